/*
 * Owns the application model and presents it through the ShellModel interface, so that a caller
 * holding only that interface can drive it. The overrides speak of tabs as SettingsTab, while the
 * two static functions convert between that type and PreferencesTab. Code that needs the model
 * itself gets it from either of two accessors, and both lend it without giving up ownership.
 */
#pragma once

#include "AppModel.h"
#include "ShellModel.h"

#include <memory>

// The application model as the shell sees it: every call passes straight through.
class AppModelShellAdapter final : public ShellModel
{
public:
    // Takes the model over for good. It must not be null, because model() dereferences it
    // unchecked.
    explicit AppModelShellAdapter(std::unique_ptr<AppModel> model);

    AppModel& model() { return *m_model; }

    static PreferencesTab toPreferencesTab(SettingsTab tab);
    static SettingsTab toSettingsTab(PreferencesTab tab);

    void setMessageHandler(std::function<bool(const QString&)> handler) override;
    void setOnMenuBarVisibilityChange(std::function<void(bool)> handler) override;
    void setOpenPreferences(std::function<void(SettingsTab)> handler) override;
    void setOnRouterModeChange(std::function<void(bool)> handler) override;
    void setHidesSetupWarnings(bool hides) override;
    void reviewOutsideChanges() override;
    void forwardEnded() override;

    bool showsMenuBarItem() const override;
    bool isRouterMode() const override;
    bool isApplying() const override;
    QList<Profile> profiles() const override;
    QList<Profile> profilesByName() const override;
    void apply(const Profile& profile) override;

    void selectAllTypes() override;
    void setExtensionFilter(const QString& filter) override;

    SettingsTab preferencesTab() const override;
    void showPreferences(SettingsTab tab) override;

    const QList<Changelog::Release>& changelog() const override;
    void setShowingJump(bool showing) override;
    void setShowingWhatsNew(bool showing) override;
    void setShowingRouterIntro(bool showing) override;
    void setWhatsNewHighlighted(bool highlighted) override;
    // Lent, not given: the pointer dangles once the adapter is destroyed.
    AppModel* applicationModel() override { return m_model.get(); }

private:
    std::unique_ptr<AppModel> m_model;
};
