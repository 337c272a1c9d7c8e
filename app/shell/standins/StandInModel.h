/*
 * Declares a model with real reads and mostly empty writes. Profiles, router mode and the menu-bar
 * preference come from the two objects passed to the constructor, while the selected settings tab
 * lives in the model itself.
 */
#pragma once

#include "AssocEnvironment.h"
#include "ShellModel.h"

#include <memory>

class UserDefaults;

// Stand-in for the application model until it is wired in: reads the menu-bar preference, router mode and
// the profiles from the environment, keeps the flags the windows set, and applies nothing.
class StandInModel final : public ShellModel
{
public:
    // `defaults` must not be null: showsMenuBarItem() uses it unchecked.
    StandInModel(AssocEnvironment environment, std::shared_ptr<UserDefaults> defaults,
                 QList<Changelog::Release> changelog);

    void setMessageHandler(std::function<bool(const QString&)> handler) override;
    // The handler is dropped, so a change of the preference is not reported through it.
    void setOnMenuBarVisibilityChange(std::function<void(bool)> handler) override;
    void setOpenPreferences(std::function<void(SettingsTab)> handler) override;
    void setOnRouterModeChange(std::function<void(bool)> handler) override;
    void setHidesSetupWarnings(bool hides) override;
    void reviewOutsideChanges() override {}

    bool showsMenuBarItem() const override;
    bool isRouterMode() const override;
    // Constant, because apply() starts no work that could be in progress.
    bool isApplying() const override { return false; }
    QList<Profile> profiles() const override;
    QList<Profile> profilesByName() const override;
    void apply(const Profile&) override {}

    void selectAllTypes() override {}
    void setExtensionFilter(const QString&) override {}

    SettingsTab preferencesTab() const override { return m_preferencesTab; }
    void showPreferences(SettingsTab tab) override;

    // Refers to the model's own list, so the reference must not outlive the model.
    const QList<Changelog::Release>& changelog() const override { return m_changelog; }
    void setShowingJump(bool) override {}
    void setShowingWhatsNew(bool) override {}
    void setShowingRouterIntro(bool) override {}
    void setWhatsNewHighlighted(bool) override {}

private:
    AssocEnvironment m_environment;
    std::shared_ptr<UserDefaults> m_defaults;
    QList<Changelog::Release> m_changelog;
    SettingsTab m_preferencesTab = SettingsTab::general;
    // Empty until setOpenPreferences() is called; until then showPreferences() just records the
    // tab.
    std::function<void(SettingsTab)> m_openPreferences;
};
