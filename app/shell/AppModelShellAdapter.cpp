/*
 * Lets the shell drive an AppModel through the ShellModel interface. Calls go straight to the
 * owned model, and no state is kept besides it. Work is done only where the two sides differ:
 * settings tabs are converted in both directions, and a few shell requests are turned into the
 * model's own terms.
 */
#include "AppModelShellAdapter.h"

#include "SidebarSelection.h"

// Takes over the model, which must not be null: the methods below dereference it unchecked.
AppModelShellAdapter::AppModelShellAdapter(std::unique_ptr<AppModel> model)
    : m_model(std::move(model))
{}

PreferencesTab AppModelShellAdapter::toPreferencesTab(SettingsTab tab)
{
    // Every tab other than webLinks becomes General, so a tab added later would land there until
    // this function and toSettingsTab() are both extended.
    return tab == SettingsTab::webLinks ? PreferencesTab::WebLinks : PreferencesTab::General;
}

ShellModel::SettingsTab AppModelShellAdapter::toSettingsTab(PreferencesTab tab)
{
    return tab == PreferencesTab::WebLinks ? SettingsTab::webLinks : SettingsTab::general;
}

void AppModelShellAdapter::setMessageHandler(std::function<bool(const QString&)> handler)
{
    m_model->setMessageHandler(std::move(handler));
}

void AppModelShellAdapter::setOnMenuBarVisibilityChange(std::function<void(bool)> handler)
{
    m_model->setOnMenuBarVisibilityChange(std::move(handler));
}

void AppModelShellAdapter::setOpenPreferences(std::function<void(SettingsTab)> handler)
{
    // The model reports its own kind of tab, so the handler is wrapped to receive the shell's:
    // WebLinks arrives as webLinks. An empty handler is accepted and makes the request do nothing.
    m_model->setOpenPreferences([handler = std::move(handler)](PreferencesTab tab) {
        if (handler)
            handler(toSettingsTab(tab));
    });
}

void AppModelShellAdapter::setOnRouterModeChange(std::function<void(bool)> handler)
{
    m_model->setOnRouterModeChange(std::move(handler));
}

void AppModelShellAdapter::setHidesSetupWarnings(bool hides)
{
    m_model->setHidesSetupWarnings(hides);
}

void AppModelShellAdapter::reviewOutsideChanges()
{
    m_model->reviewOutsideChanges();
}

void AppModelShellAdapter::forwardEnded()
{
    // The end of a forward reaches the model as a request to read changes recorded outside it.
    m_model->readChangesRecordedElsewhere();
}

bool AppModelShellAdapter::showsMenuBarItem() const
{
    return m_model->showsMenuBarItem();
}

bool AppModelShellAdapter::isRouterMode() const
{
    return m_model->isRouterMode();
}

bool AppModelShellAdapter::isApplying() const
{
    return m_model->isApplying();
}

QList<Profile> AppModelShellAdapter::profiles() const
{
    return m_model->profiles();
}

QList<Profile> AppModelShellAdapter::profilesByName() const
{
    return m_model->profilesByName();
}

void AppModelShellAdapter::apply(const Profile& profile)
{
    m_model->apply(profile);
}

void AppModelShellAdapter::selectAllTypes()
{
    // The shell knows no sidebar selections, so the one for all types is made here.
    m_model->select(SidebarSelection::allTypes());
}

void AppModelShellAdapter::setExtensionFilter(const QString& filter)
{
    m_model->setExtensionFilter(filter);
}

ShellModel::SettingsTab AppModelShellAdapter::preferencesTab() const
{
    // Converted on the way out, and AppDelegate::showPreferences() converts it back; both tabs
    // survive the round trip.
    return toSettingsTab(m_model->preferencesTab());
}

void AppModelShellAdapter::showPreferences(SettingsTab tab)
{
    m_model->showPreferences(toPreferencesTab(tab));
}

const QList<Changelog::Release>& AppModelShellAdapter::changelog() const
{
    return m_model->changelog();
}

void AppModelShellAdapter::setShowingJump(bool showing)
{
    m_model->setIsShowingJump(showing);
}

void AppModelShellAdapter::setShowingWhatsNew(bool showing)
{
    m_model->setIsShowingWhatsNew(showing);
}

void AppModelShellAdapter::setShowingRouterIntro(bool showing)
{
    m_model->setIsShowingRouterIntro(showing);
}

void AppModelShellAdapter::setWhatsNewHighlighted(bool highlighted)
{
    m_model->setIsWhatsNewHighlighted(highlighted);
}
