#pragma once

#include "JSONFile.h"
#include "Locations.h"
#include "Profile.h"
#include "TestHome.h"
#include "XvfbSession.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

#include <optional>

// A profile's page open when the real program starts, as the user left it, and the Return that applies it.
namespace ProfileOnShow {

// Saves the profile as the only one and leaves its page selected, with no introduction or news to show
// first; `routerMode`: Router Mode on.
inline void leaveOpen(const Profile& profile, bool routerMode = false)
{
    const Locations locations(TestHome::localDataDir(), TestHome::portableDataDir());
    if (!JSONFile::save(QList<Profile>{profile}, locations.profilesFile()))
        qFatal("The profile could not be saved");
    QJsonObject settings{{QStringLiteral("sidebarSelection"), QStringLiteral("profile:") + profile.id},
                         {QStringLiteral("routerIntroSeen"), true},
                         {QStringLiteral("whatsNewSeenVersion"), QStringLiteral("9999")}};
    if (routerMode)
        settings.insert(QStringLiteral("routerMode"), true);
    TestHome::writeFile(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                            .filePath(QStringLiteral("org.quorvalen.Quorvalen.json")),
                        QJsonDocument(settings).toJson());
}

// Presses Return in the program's window, up to `presses` times, until an alert of the program comes up (a
// press may come before the page is ready: then it is pressed again, as a person would); the alert's window,
// none when none came.
inline std::optional<QString> applyUntilAlert(const XvfbSession& session, const QString& window, int presses,
                                              int timeoutMs)
{
    for (int press = 0; press < presses; ++press) {
        if (!session.activate(window) || !session.sendKeys(QStringLiteral("Return")))
            return std::nullopt;
        QStringList alerts;
        const bool shown = QTest::qWaitFor(
            [&] {
                alerts = session.visibleWindows(QStringLiteral("^Quorvalen$"));
                alerts.removeAll(window);
                return !alerts.isEmpty();
            },
            timeoutMs);
        if (shown)
            return alerts.first();
    }
    return std::nullopt;
}

} // namespace ProfileOnShow
