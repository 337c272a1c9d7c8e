#pragma once

#include <QList>
#include <QString>

// The pages of the settings window, in tab order: a tab's position is its index in the window. Kept apart
// from the window so that everything that only sends the user to a page can name it.
enum class PreferencesTab
{
    General,
    WebLinks
};

inline QList<PreferencesTab> allPreferencesTabs()
{
    return {PreferencesTab::General, PreferencesTab::WebLinks};
}

// The key of the tab's title ("preferences.general"), and the title in the user's language.
QString labelKey(PreferencesTab tab);
QString label(PreferencesTab tab);
