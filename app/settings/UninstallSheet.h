#pragma once

#include <QDialog>

class AppModel;
class ProgressSpinner;
class QCheckBox;
class QLabel;
class QPushButton;

// Asks how to leave the desktop when Quorvalen goes: hand every type back to the app it had before
// Quorvalen, or keep the apps in force now; and, while the setup is synced, whether to delete the synced
// copy too. A choice closes the sheet first and then starts the model's uninstall; Cancel and Escape only
// close it. Counts what a reset would change each time it is shown.
class UninstallSheet : public QDialog
{
    Q_OBJECT

public:
    static constexpr int sheetWidth = 520;

    explicit UninstallSheet(AppModel& model, QWidget* parent = nullptr);

    bool deletesSharedSetup() const;
    // Closes the sheet, then uninstalls, restoring the first recorded handlers or not.
    void uninstall(bool restoring);

    // The colour the reset warning is drawn in.
    QColor warningColor() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    AppModel& m_model;
    QWidget* m_synced = nullptr;
    QCheckBox* m_deletesSharedSetup = nullptr;
    QLabel* m_syncedMessage = nullptr;
    QPushButton* m_reset = nullptr;
    QWidget* m_counting = nullptr;
    QLabel* m_warning = nullptr;
};
