#pragma once

#include "SettingsPage.h"

class AppModel;
class MenuButton;
class QLabel;
class QMenu;
class QShortcut;
struct AppRef;

// The Web links settings page: whether Quorvalen is the default browser (taking it, the desktop's own
// setting, giving it back to a browser, re-reading), and the apps Quorvalen forwards web links and HTML files
// to while it is. No state of its own: it shows the model and calls one model operation per control. Each
// time it is shown it has the model re-read everything.
class WebRoutingView : public SettingsPage
{
    Q_OBJECT

public:
    explicit WebRoutingView(AppModel& model, QWidget* parent = nullptr);

    // The one-line state of the browser slot.
    QString status() const;
    // The give-back menu's entries, in the order shown.
    QMenu* giveBackMenu() const { return m_giveBackMenu; }
    // Return takes the slot while the page is shown and the slot is not held.
    QShortcut* takeShortcut() const { return m_takeShortcut; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* row(const QString& title, const QString& detail, const char* name);
    void refresh();

    AppModel& m_model;
    QWidget* m_rows = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_heldDetail = nullptr;
    QPushButton* m_take = nullptr;
    QPushButton* m_systemSettings = nullptr;
    MenuButton* m_giveBack = nullptr;
    QMenu* m_giveBackMenu = nullptr;
    QShortcut* m_takeShortcut = nullptr;
};
