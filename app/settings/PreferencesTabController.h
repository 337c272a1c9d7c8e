#pragma once

#include "PreferencesTab.h"

#include <QTabWidget>

#include <memory>
#include <optional>

class AppModel;
class Screens;
class SettingsPageController;

// The settings window's content: one tab per settings page, each tab with its symbol and label, Ctrl+Tab and
// Ctrl+Shift+Tab between them. It keeps the model's last shown tab and the window's title in step with the
// tab the user or a caller chooses, and fits the window to the page shown: when it is shown, when the tab
// changes, and whenever the page shown wants another size.
class PreferencesTabController : public QTabWidget
{
    Q_OBJECT

public:
    explicit PreferencesTabController(AppModel& model, QWidget* parent = nullptr);

    // Shows the tab; when it is shown already, only fits the window again.
    void select(PreferencesTab tab);
    // The tab shown; none while no tab is (a controller without pages).
    std::optional<PreferencesTab> selected() const;
    SettingsPageController* pageController(PreferencesTab tab) const;

    // The screens the window is fitted to; the desktop's unless a test hands in its own.
    void setScreens(std::shared_ptr<const Screens> screens);

    // Resizes (and where the platform allows, places) the window for the page shown.
    void fitWindow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void tabSelected(int index);
    // The window content around the page: the tab bar, the pane's frame and whatever the window adds.
    QSize chrome() const;

    AppModel& m_model;
    std::shared_ptr<const Screens> m_screens;
    bool m_titled = false;
};
