#pragma once

#include "SettingsPage.h"
#include "SyncAdoptionDialog.h"
#include "SyncSettings.h"
#include "UninstallSheet.h"

#include <QPointer>

class AppModel;
class ProgressSpinner;
class ElidedLabel;
class QButtonGroup;
class QCheckBox;
class QRadioButton;

// The General settings page: launch at login and the status icon, where the setup is kept, handing unrouted
// types back, and uninstalling. Every control shows the model and every action is one model call; the page's
// own state is only which of its two sheets is up, one at a time over its window: the uninstall sheet, or
// the question about a setup found at the sync place just chosen here.
class GeneralSettings : public SettingsPage
{
    Q_OBJECT

public:
    explicit GeneralSettings(AppModel& model, QWidget* parent = nullptr);

    bool isConfirmingUninstall() const { return m_isConfirmingUninstall; }
    // Shows the uninstall sheet over the settings window (true) or closes it (false).
    void setConfirmingUninstall(bool confirming);
    // The sheet while it is shown.
    UninstallSheet* uninstallSheet() const { return m_sheet; }
    // The question about the setup files at a newly chosen sync place, while it is asked.
    SyncAdoptionDialog* syncQuestion() const { return m_syncQuestion; }

    // Whether the iCloud Drive folder exists here; on Linux it never does, so that choice is offered only
    // while it is the mode in force.
    static bool hasCloudDrive();

private:
    void buildStartup();
    void buildSync();
    void buildHandBack();
    void buildUninstall();
    // Switches the sync place; one that holds a setup already is asked about over this page's window.
    void chooseSync(SyncMode mode);
    // Shows the model as it is now.
    void refresh();

    AppModel& m_model;
    bool m_isConfirmingUninstall = false;
    QPointer<UninstallSheet> m_sheet;
    QPointer<SyncAdoptionDialog> m_syncQuestion;

    QCheckBox* m_launchAtLogin = nullptr;
    QCheckBox* m_showsMenuBarItem = nullptr;
    QButtonGroup* m_syncModes = nullptr;
    QRadioButton* m_syncICloud = nullptr;
    QWidget* m_folderRow = nullptr;
    ElidedLabel* m_folder = nullptr;
    QWidget* m_unavailable = nullptr;
    QPushButton* m_handBack = nullptr;
    ProgressSpinner* m_handBackProgress = nullptr;
    QLabel* m_handBackStatus = nullptr;
    QPushButton* m_uninstall = nullptr;
    ProgressSpinner* m_uninstallProgress = nullptr;
    ElidedLabel* m_uninstallStep = nullptr;
};
