#pragma once

#include "AppModel.h"
#include "Changes.h"
#include "FixtureApps.h"
#include "GioHandlerDatabase.h"
#include "GioMime.h"
#include "JSONFile.h"
#include "JsonUserDefaults.h"
#include "LinuxPlatform.h"
#include "LiveModel.h"
#include "Locations.h"
#include "LoginItem.h"
#include "ModelDoubles.h"
#include "OwnDesktopEntry.h"
#include "Profile.h"
#include "TestHome.h"
#include "XvfbSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

// One person, two sessions of the same home: a GNOME session, whose own list of defaults names Notes for
// Text and Markdown files, and a session of a bare window manager, which reads only the list every session
// shares (Writer for Text files, and so for Markdown, which follows Text there). The real program, started in
// one of them, gives Text files to Fourth; the next start of the program, in the other session, undoes that.
// Afterwards both lists hold the bytes they held before, and each session opens each type as it did.
namespace UndoAcrossSessions {

inline const QString gnome = QStringLiteral("GNOME");
// A session of a bare window manager: no list of its own.
inline const QString bare = QStringLiteral("openbox");
inline const QString text = QStringLiteral("text/plain");
inline const QString markdown = QStringLiteral("text/markdown");
inline const QString writerID = QStringLiteral("org.example.Writer");
inline const QString notesID = QStringLiteral("org.example.Notes");
inline const QString fourthID = QStringLiteral("org.example.Fourth");

inline QString desktopFile(const QString& id)
{
    return id + QStringLiteral(".desktop");
}

inline QString gnomeList()
{
    return QDir(TestHome::configHome()).filePath(QStringLiteral("gnome-mimeapps.list"));
}

inline ProxyApp proxy()
{
    return ProxyApp{
        OwnDesktopEntry::bundleID,
        QUrl::fromLocalFile(QDir(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation))
                                .filePath(OwnDesktopEntry::fileName))};
}

// What each session's tools say opens both types, and the bytes of both lists.
inline QStringList seen()
{
    return GioMime::seenBy({text, markdown}, {gnome, bare}, {GioHandlerDatabase::userList(), gnomeList()});
}

// The apps, and the profile "Fourth" (Text files) on show in the program's window.
inline void prepareAppsAndProfile()
{
    for (const QString& id : {writerID, notesID, fourthID})
        FixtureApps::install({id, id.section(u'.', -1), {text, markdown}});
    FixtureApps::refreshDatabase();
    const Runner fourth(
        AppRef{fourthID, QStringLiteral("Fourth"),
               QUrl::fromLocalFile(FixtureApps::applicationsFolder() + u'/' + desktopFile(fourthID))});
    const Profile profile{QStringLiteral("fourth"),
                          QStringLiteral("Fourth"),
                          {ProfileEntry(Target::ext(QStringLiteral("txt")), fourth)}};
    const Locations locations(TestHome::localDataDir(), TestHome::portableDataDir());
    if (!JSONFile::save(QList<Profile>{profile}, locations.profilesFile()))
        qFatal("The profile could not be saved");
    const QJsonObject settings{{QStringLiteral("sidebarSelection"), QStringLiteral("profile:fourth")},
                               {QStringLiteral("routerIntroSeen"), true},
                               {QStringLiteral("whatsNewSeenVersion"), QStringLiteral("9999")}};
    TestHome::writeFile(QDir(TestHome::configHome()).filePath(QStringLiteral("org.quorvalen.Quorvalen.json")),
                        QJsonDocument(settings).toJson());
}

// The apps, both lists, and the profile.
inline void prepare()
{
    prepareAppsAndProfile();
    TestHome::writeFile(GioHandlerDatabase::userList(),
                        "[Default Applications]\ntext/plain=org.example.Writer.desktop;\n");
    TestHome::writeFile(gnomeList(), "# GNOME's own\n[Default Applications]\n"
                                     "text/markdown=org.example.Notes.desktop;\n"
                                     "text/plain=org.example.Notes.desktop;\n");
    if (!GioMime::waitForDefault(text, desktopFile(notesID), gnome))
        qFatal("GIO did not follow the starting lists");
}

// The real program, started in a session of `desktop`, applies the profile on show (Return) and is quit.
inline void applyInTheProgram(const QString& desktop)
{
    XvfbSession& session = XvfbSession::shared();
    QProcessEnvironment changes;
    changes.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
    // Nothing listens there: the integrity key stays in the local data folder, for the next start to read.
    changes.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + QDir(TestHome::root()).filePath(QStringLiteral("no-bus")));
    const std::unique_ptr<QProcess> program = session.start(QStringLiteral(QUORVALEN_BINARY), {}, changes);
    QVERIFY(program->waitForStarted(10000));
    const auto window = session.findWindow(QStringLiteral("^Quorvalen$"));
    QVERIFY2(window, "no window titled Quorvalen appeared");
    // The first read of the handlers arrives after the first paint; Return is pressed again, as a person
    // would, while nothing happens.
    const auto applied = [&] {
        return GioMime::query(text, desktop).defaultDesktopFile == desktopFile(fourthID);
    };
    QDeadlineTimer deadline(std::chrono::seconds(60));
    while (!applied() && !deadline.hasExpired()) {
        QVERIFY(session.activate(*window));
        QVERIFY(session.sendKeys(QStringLiteral("Return")));
        QTest::qWait(2000);
    }
    QVERIFY(applied());
    QVERIFY(session.activate(*window));
    QVERIFY(session.sendKeys(QStringLiteral("ctrl+q")));
    QVERIFY(program->waitForFinished(20000));
    QCOMPARE(program->exitCode(), 0);
}

// The next start of the program, in this process's session, undoes the newest change.
inline void undoHere()
{
    const auto model = startNextRun(proxy());
    QCOMPARE(model->recentChanges().size(), 1);
    model->revertLast();
    QVERIFY(Changes::waitForRefresh(*model, 20000));
    QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
    QVERIFY(model->recentChanges().isEmpty());
}

// The whole story, with the change made in a session of `changedIn` and undone in this process's.
inline void run(const QString& changedIn)
{
    QVERIFY2(XvfbSession::shared().isReady(), qPrintable(XvfbSession::shared().error()));
    prepare();
    const QStringList before = seen();
    applyInTheProgram(changedIn);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(seen() != before);
    undoHere();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(seen(), before);
}

} // namespace UndoAcrossSessions
