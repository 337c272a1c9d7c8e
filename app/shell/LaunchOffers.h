#pragma once

#include "Changelog.h"

#include <QList>
#include <QString>

class UserDefaults;

// The two offers made each time the main window is built: the router introduction and the What's New
// highlight. Each answers whether to switch its flag on and records what it needs for next time.
namespace LaunchOffers {

inline const QString routerIntroSeenKey = QStringLiteral("routerIntroSeen");
inline const QString showRouterIntroKey = QStringLiteral("showRouterIntro");
inline const QString whatsNewSeenVersionKey = QStringLiteral("whatsNewSeenVersion");
inline const QString highlightWhatsNewKey = QStringLiteral("highlightWhatsNew");

// Unasked only on the newest system, once, outside router mode; always when "showRouterIntro" is set.
bool offerRouterIntro(UserDefaults& defaults, bool isNewestSystem, bool isRouterMode);
// When the newest release differs from the one seen last time, or when "highlightWhatsNew" is set.
// Records the newest release as seen; without release notes nothing is read or written.
bool highlightWhatsNew(UserDefaults& defaults, const QList<Changelog::Release>& changelog);

} // namespace LaunchOffers
