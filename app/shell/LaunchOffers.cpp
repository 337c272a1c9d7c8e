/*
 * Decides both offers from stored defaults and updates those defaults in the same call, so asking
 * twice can give different answers.
 */
#include "LaunchOffers.h"

#include "UserDefaults.h"

bool LaunchOffers::offerRouterIntro(UserDefaults& defaults, bool isNewestSystem, bool isRouterMode)
{
    const bool unasked = isNewestSystem && !defaults.isTrue(routerIntroSeenKey) && !isRouterMode;
    if (!unasked && !defaults.isTrue(showRouterIntroKey))
        return false;
    defaults.setValue(routerIntroSeenKey, true);
    return true;
}

bool LaunchOffers::highlightWhatsNew(UserDefaults& defaults, const QList<Changelog::Release>& changelog)
{
    if (changelog.isEmpty())
        return false;
    const QString current = changelog.first().version;
    const auto seen = defaults.stringValue(whatsNewSeenVersionKey);
    // The old value must be read first. With "1.2" stored and "1.3" newest this call highlights,
    // the next does not unless forced.
    defaults.setValue(whatsNewSeenVersionKey, current);
    if (seen && *seen != current)
        return true;
    return defaults.isTrue(highlightWhatsNewKey);
}
