/*
 * Answers the shell's questions from the stored preference and the environment, reading them on
 * each call instead of caching. Of the handlers it is given it keeps one, the preferences opener,
 * which showPreferences() calls; the others are discarded.
 */
#include "StandInModel.h"

#include "UserDefaults.h"

#include <QCollator>

StandInModel::StandInModel(AssocEnvironment environment, std::shared_ptr<UserDefaults> defaults,
                           QList<Changelog::Release> changelog)
    : m_environment(std::move(environment))
    , m_defaults(std::move(defaults))
    , m_changelog(std::move(changelog))
{}

void StandInModel::setMessageHandler(std::function<bool(const QString&)>)
{}

void StandInModel::setOnMenuBarVisibilityChange(std::function<void(bool)>)
{}

void StandInModel::setOpenPreferences(std::function<void(SettingsTab)> handler)
{
    m_openPreferences = std::move(handler);
}

void StandInModel::setOnRouterModeChange(std::function<void(bool)>)
{}

void StandInModel::setHidesSetupWarnings(bool)
{}

bool StandInModel::showsMenuBarItem() const
{
    // A preference that was never stored counts as on.
    return m_defaults->boolValue(QStringLiteral("showsMenuBarItem")).value_or(true);
}

bool StandInModel::isRouterMode() const
{
    return m_environment.routerMode().isOn();
}

QList<Profile> StandInModel::profiles() const
{
    return m_environment.profileStore().load();
}

QList<Profile> StandInModel::profilesByName() const
{
    QList<Profile> sorted = profiles();
    QCollator collator;
    // Numbers compare by value: "Work 2" sorts before "Work 10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names that differ in case alone compare equal and keep the order in which they were loaded.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Profile& a, const Profile& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return sorted;
}

void StandInModel::showPreferences(SettingsTab tab)
{
    // Stored before the handler runs, so a handler that asks for preferencesTab() gets the new
    // tab.
    m_preferencesTab = tab;
    if (m_openPreferences)
        m_openPreferences(tab);
}
