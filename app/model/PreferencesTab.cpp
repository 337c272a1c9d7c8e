/*
 * Maps a settings page to its title key and its title; a value other than WebLinks gets the
 * General texts.
 */
#include "PreferencesTab.h"

#include "AppCopy.h"

QString labelKey(PreferencesTab tab)
{
    return tab == PreferencesTab::WebLinks ? QStringLiteral("preferences.webLinks")
                                           : QStringLiteral("preferences.general");
}

QString label(PreferencesTab tab)
{
    return tab == PreferencesTab::WebLinks ? AppCopy::Preferences::webLinks()
                                           : AppCopy::Preferences::general();
}
