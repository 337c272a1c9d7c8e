#include "AppModelProbe.h"
#include "AssocEnvironment.h"
#include "FixtureApps.h"
#include "GioHandlerDatabase.h"
#include "JSONFile.h"
#include "LinuxPlatform.h"
#include "LiveModel.h"
#include "LoginItem.h"
#include "ModelDoubles.h"
#include "OwnDesktopEntry.h"
#include "ProfileOnShow.h"
#include "Resources.h"
#include "XvfbSession.h"

#include "FileGroup.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString sinkID = QStringLiteral("org.example.Sink");

// The first `count` file extensions of the built-in categories: types Quorvalen declares, so router mode
// sends each of them through Quorvalen.
QList<Target> builtInExtensions(qsizetype count)
{
    const auto groups = JSONFile::load<QList<FileGroup>>(Resources::path(QStringLiteral("groups.json")));
    QList<Target> extensions;
    for (const FileGroup& group : groups.value_or(QList<FileGroup>{}))
        for (const Target& target : group.targets)
            if (!target.isScheme() && !extensions.contains(target) && extensions.size() < count)
                extensions.append(target);
    return extensions;
}

// The types the user's list gives to Quorvalen now, read from the file itself: it is replaced whole, so every
// read sees one complete list.
QStringList typesGivenToQuorvalen()
{
    QFile file(GioHandlerDatabase::userList());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString entry = OwnDesktopEntry::fileName;
    QStringList types;
    bool defaults = false;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            defaults = line == u"[Default Applications]";
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!defaults || equals < 0)
            continue;
        if (line.mid(equals + 1).split(u';', Qt::SkipEmptyParts).value(0) == entry)
            types.append(line.left(equals));
    }
    return types;
}

} // namespace

// The real program in router mode applies a profile of 150 extensions from its window, and is killed with
// SIGKILL as soon as the user's list gives a few types to Quorvalen. Every type the list gives to Quorvalen
// must then have its route, as Quorvalen itself reads the routes file: otherwise its files would meet the
// recovery alert, some of them with no earlier app to go back to. And the change's record, saved before its
// first write, still undoes it: the next start's Undo leaves the lists and the routes as they were before.
class TestKilledRouterChange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(XvfbSession::shared().isReady(), qPrintable(XvfbSession::shared().error()));
        m_listBefore = listBytes();
        const QString sink =
            FixtureApps::install({sinkID, QStringLiteral("Sink"), {QStringLiteral("application/x-sink")}});
        FixtureApps::refreshDatabase();

        m_extensions = builtInExtensions(150);
        QCOMPARE(m_extensions.size(), 150);
        Profile profile{QStringLiteral("many"), QStringLiteral("Many"), {}};
        const Runner runner(AppRef{sinkID, QStringLiteral("Sink"), QUrl::fromLocalFile(sink)});
        for (const Target& extension : std::as_const(m_extensions))
            profile.entries.append(ProfileEntry(extension, runner));
        // Router mode on, and the profile's page open, as the user left them.
        ProfileOnShow::leaveOpen(profile, true);
    }

    void killedMidway_everyTypeGivenToQuorvalenHasItsRoute()
    {
        XvfbSession& session = XvfbSession::shared();
        QProcessEnvironment changes;
        // Nothing listens there: the integrity key stays in the local data folder, for this test to read.
        changes.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") +
                           QDir(TestHome::root()).filePath(QStringLiteral("no-bus")));
        m_program = session.start(QStringLiteral(QUORVALEN_BINARY), {}, changes);
        QVERIFY(m_program->waitForStarted(10000));
        // In router mode the title names it.
        const auto window = session.findWindow(QStringLiteral("^Quorvalen — "));
        QVERIFY2(window, "no window titled Quorvalen appeared");
        QVERIFY(session.activate(*window));
        // The first read of the handlers arrives after the first paint; the page settles with it.
        QTest::qWait(1500);

        // Return applies the profile that is shown; pressed again, as a person would, while nothing happens
        // (a change that runs ignores it).
        QStringList given;
        QDeadlineTimer deadline(std::chrono::seconds(60));
        QDeadlineTimer pressAgain;
        while ((given = typesGivenToQuorvalen()).size() < 3 && !deadline.hasExpired()) {
            if (given.isEmpty() && pressAgain.hasExpired()) {
                QVERIFY(session.sendKeys(QStringLiteral("Return")));
                pressAgain.setRemainingTime(std::chrono::seconds(5));
            }
            QThread::usleep(500);
        }
        m_program->kill();
        QVERIFY(m_program->waitForFinished(10000));
        QCOMPARE(m_program->exitStatus(), QProcess::CrashExit);

        given = typesGivenToQuorvalen();
        QVERIFY2(given.size() >= 3, qPrintable(given.join(u' ')));
        // Killed midway: a change that had ended would prove nothing.
        QVERIFY2(given.size() < m_extensions.size() / 2, qPrintable(QString::number(given.size())));

        // The routes as Quorvalen reads them: signed with the key it kept.
        const ProxyApp proxy{
            OwnDesktopEntry::bundleID,
            QUrl::fromLocalFile(QDir(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation))
                                    .filePath(OwnDesktopEntry::fileName))};
        const AssocEnvironment env = AssocEnvironment::live(
            proxy, std::nullopt, LinuxPlatform::standardDefaults(), LinuxPlatform::ports());
        QVERIFY2(!env.integrityKeyIsTemporary(), "the key is kept in the local data folder");
        QVERIFY(env.routes()->rejected().isEmpty());
        QStringList withoutRoute;
        for (const QString& type : std::as_const(given)) {
            const std::optional<Route> route = env.routes()->route(type);
            if (!route || route->targetBundleID != sinkID)
                withoutRoute.append(type);
        }
        QVERIFY2(withoutRoute.isEmpty(), qPrintable(withoutRoute.join(u' ')));

        // The next start undoes the change the killed one left half done.
        const auto model = startNextRun(proxy);
        QCOMPARE(model->recentChanges().size(), 1);
        model->revertLast();
        QTRY_VERIFY_WITH_TIMEOUT(!model->isApplying(), 60000);
        QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
        QCOMPARE(listBytes(), m_listBefore);
        QVERIFY(typesGivenToQuorvalen().isEmpty());
        QCOMPARE(AppModelProbe::env(*model).routes()->all().size(), 0);
        QVERIFY(model->recentChanges().isEmpty());
    }

    void cleanupTestCase()
    {
        if (m_program && m_program->state() != QProcess::NotRunning) {
            m_program->kill();
            m_program->waitForFinished(5000);
        }
    }

private:
    // The user's list as it stands, or none.
    static std::optional<QByteArray> listBytes()
    {
        QFile file(GioHandlerDatabase::userList());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }

    std::optional<QByteArray> m_listBefore;
    QList<Target> m_extensions;
    std::unique_ptr<QProcess> m_program;
};

QUORVALEN_DISPLAY_TEST_MAIN(TestKilledRouterChange)
#include "tst_killedrouterchange.moc"
