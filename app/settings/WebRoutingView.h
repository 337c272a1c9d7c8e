#pragma once

#include "SettingsPage.h"

#include "AppRef.h"

#include <functional>
#include <optional>

class AppModel;
class MenuButton;
class QHBoxLayout;
class QLabel;
class QMenu;
class QShortcut;
class RunnerPicker;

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
    // The app pickers of the web-link row and the HTML-file row.
    RunnerPicker* linksPicker() const { return m_links.picker; }
    RunnerPicker* filesPicker() const { return m_files.picker; }

    static constexpr int pickerWidth = 220;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // One labelled application choice and what its picker shows now.
    struct AppRow
    {
        QHBoxLayout* line = nullptr;
        RunnerPicker* picker = nullptr;
        QList<AppRef> choices;
        std::optional<AppRef> selected;
        std::optional<QString> missing;
        std::function<void(const AppRef&)> onSelect;
    };

    QWidget* row(const QString& title, const QString& detail, const char* name, AppRow& appRow);
    // Builds the row's picker anew when what it shows changed (an open picker is left alone otherwise).
    void showPicker(AppRow& row, const QList<AppRef>& choices, const std::optional<AppRef>& selected,
                    const std::optional<QString>& missing);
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
    AppRow m_links;
    AppRow m_files;
};
