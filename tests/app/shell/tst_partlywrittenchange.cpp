#include "AppModelProbe.h"
#include "AssocEnvironment.h"
#include "Changes.h"
#include "FixtureApps.h"
#include "GioHandlerDatabase.h"
#include "GioMime.h"
#include "LinuxPlatform.h"
#include "LiveModel.h"
#include "LoginItem.h"
#include "ModelDoubles.h"
#include "OwnDesktopEntry.h"
#include "ProfileOnShow.h"
#include "XvfbSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString writerID = QStringLiteral("org.example.Writer");
const QString notesID = QStringLiteral("org.example.Notes");
const QString text = QStringLiteral("text/plain");
const QString markdown = QStringLiteral("text/markdown");
// A bare window manager's session of the same user: no list of its own.
const QString otherSession = QStringLiteral("openbox");

QString desktopFile(const QString& id)
{
    return id + QStringLiteral(".desktop");
}

QString gnomeList()
{
    return QDir(TestHome::configHome()).filePath(QStringLiteral("gnome-mimeapps.list"));
}

ProxyApp proxy()
{
    return ProxyApp{
        OwnDesktopEntry::bundleID,
        QUrl::fromLocalFile(QDir(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation))
                                .filePath(OwnDesktopEntry::fileName))};
}

// What both sessions' tools say opens Text files, and the bytes of both lists.
QStringList seen()
{
    return GioMime::seenBy({text}, {QStringLiteral("GNOME"), otherSession},
                           {GioHandlerDatabase::userList(), gnomeList()});
}

} // namespace

// In a GNOME session a change writes two lists: the one every session shares, then GNOME's own, whose line
// for the type would hide the new default there. Here GNOME's list cannot be replaced (a rename onto it
// fails, as onto a file bind-mounted in place). The real program, asked in its window to give Text files to
// Notes, has then changed the shared list and not GNOME's: it says the change is partly done, writes nothing
// over it (never Quorvalen without its route), and keeps the change's record, whose Undo, at the next run,
// puts both lists back byte for byte.
class TestPartlyWrittenChange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(XvfbSession::shared().isReady(), qPrintable(XvfbSession::shared().error()));
        for (const QString& id : {writerID, notesID})
            FixtureApps::install({id, id.section(u'.', -1), {text, markdown}});
        FixtureApps::refreshDatabase();
        TestHome::writeFile(GioHandlerDatabase::userList(),
                            "# mine\n[Default Applications]\ntext/plain=org.example.Writer.desktop;\n");
        TestHome::writeFile(gnomeList(), "# GNOME's own\n[Default Applications]\nimage/png=org.example.Notes."
                                         "desktop;\ntext/plain=org.example.Writer.desktop;\n");
        QVERIFY(GioMime::waitForDefault(text, desktopFile(writerID)));

        // The profile "Text" gives Text files to Notes; its page is open, as the user left it.
        const Runner notes(
            AppRef{notesID, QStringLiteral("Notes"),
                   QUrl::fromLocalFile(TestHome::fixtureData() + QStringLiteral("/applications/") +
                                       desktopFile(notesID))});
        ProfileOnShow::leaveOpen(Profile{QStringLiteral("text"),
                                         QStringLiteral("Text"),
                                         {ProfileEntry(Target::ext(QStringLiteral("txt")), notes)}});
    }

    void changeThatWroteOneListAndFailedAtAnother_keepsItsRecord_undoPutsBothBack()
    {
        const QStringList before = seen();
        const QByteArray gnomeBefore = *Changes::bytesOf(gnomeList());

        XvfbSession& session = XvfbSession::shared();
        QProcessEnvironment changes;
        changes.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUORVALEN_REFUSED_RENAME));
        changes.insert(QStringLiteral("REFUSED_RENAME_NAME"), QFileInfo(gnomeList()).fileName());
        // A sanitized program (make sanitize) would refuse a library loaded before its runtime.
        changes.insert(QStringLiteral("ASAN_OPTIONS"),
                       qEnvironmentVariable("ASAN_OPTIONS") + QStringLiteral(":verify_asan_link_order=0"));
        // Nothing listens there: the integrity key stays in the local data folder, for the next run to read.
        changes.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") +
                           QDir(TestHome::root()).filePath(QStringLiteral("no-bus")));
        m_program = session.start(QStringLiteral(QUORVALEN_BINARY), {}, changes);
        QVERIFY(m_program->waitForStarted(10000));
        const auto window = session.findWindow(QStringLiteral("^Quorvalen$"));
        QVERIFY2(window, "no window titled Quorvalen appeared");
        // The first read of the handlers arrives after the first paint; the page settles with it.
        QTest::qWait(1500);

        // Return applies the profile on show; what went wrong comes in an alert of its own.
        const auto alert = ProfileOnShow::applyUntilAlert(session, *window, 4, 10000);
        QVERIFY2(alert, "no alert told what happened");
        if (const QString folder = qEnvironmentVariable("QUORVALEN_SCREENSHOT_DIR"); !folder.isEmpty())
            XvfbSession::grabScreen().save(QDir(folder).filePath(QStringLiteral("partly-written.png")));
        QVERIFY(session.activate(*alert));
        QVERIFY(session.sendKeys(QStringLiteral("Return")));
        QVERIFY(session.activate(*window));
        QVERIFY(session.sendKeys(QStringLiteral("ctrl+q")));
        QVERIFY(m_program->waitForFinished(10000));
        QCOMPARE(m_program->exitCode(), 0);

        // The shared list names Notes, as asked, and nothing names Quorvalen; GNOME's own list is as it was,
        // so a GNOME session still opens Text files in Writer and a bare session in Notes.
        const QByteArray shared = *Changes::bytesOf(GioHandlerDatabase::userList());
        QVERIFY2(shared.contains("text/plain=org.example.Notes.desktop"), shared.constData());
        QVERIFY2(!shared.contains(OwnDesktopEntry::fileName.toUtf8()), shared.constData());
        QCOMPARE(*Changes::bytesOf(gnomeList()), gnomeBefore);
        QCOMPARE(GioMime::query(text, otherSession).defaultDesktopFile, desktopFile(notesID));

        // The next run: the change is there to undo, and its Undo puts both lists back.
        const auto model = startNextRun(proxy());
        QVERIFY(AppModelProbe::env(*model).routes()->all().isEmpty());
        QCOMPARE(model->recentChanges().size(), 1);
        QCOMPARE(model->recentChanges().first().label, QStringLiteral("Text"));
        model->revertLast();
        QVERIFY(Changes::waitForRefresh(*model, 20000));
        QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
        QCOMPARE(seen(), before);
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
    std::unique_ptr<QProcess> m_program;
};

QUORVALEN_DISPLAY_TEST_MAIN_ON_DESKTOP(TestPartlyWrittenChange, QStringLiteral("GNOME"))
#include "tst_partlywrittenchange.moc"
