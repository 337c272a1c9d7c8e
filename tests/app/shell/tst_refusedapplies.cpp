#include "AppModel.h"
#include "AssocEnvironment.h"
#include "Changes.h"
#include "FixtureApps.h"
#include "GioHandlerDatabase.h"
#include "GioMime.h"
#include "LinuxPlatform.h"
#include "LoginItem.h"
#include "ModelDoubles.h"
#include "OwnDesktopEntry.h"
#include "ProfileOnShow.h"
#include "Resources.h"
#include "XvfbSession.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString writerID = QStringLiteral("org.example.Writer");
const QString notesID = QStringLiteral("org.example.Notes");
const QString text = QStringLiteral("text/plain");
const QString markdown = QStringLiteral("text/markdown");

QString desktopFile(const QString& id)
{
    return id + QStringLiteral(".desktop");
}

void makeListReadOnly(bool readOnly)
{
    const QFile::Permissions readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    if (!QFile::setPermissions(GioHandlerDatabase::userList(),
                               readOnly ? readable : readable | QFile::WriteOwner))
        qFatal("The list's permissions could not be set");
}

// What `gio mime` says opens Text and Markdown files, and the bytes of the list.
QStringList seen()
{
    QStringList lines;
    for (const QString& type : {text, markdown})
        lines.append(type + QStringLiteral(": ") + GioMime::query(type).defaultDesktopFile);
    lines.append(QString::fromUtf8(Changes::bytesOf(GioHandlerDatabase::userList()).value_or("(none)")));
    return lines;
}

} // namespace

// The user's list of defaults is read-only (the writer checks the mode itself, so it refuses root too). In
// the real program's window the user applies the profile on show 25 times, and each time is told it was
// refused. None of those changes wrote anything, so none leaves an undo record: the change made before them
// is still the newest under Recent Changes, and its Undo puts back exactly what it changed.
class TestRefusedApplies : public QObject
{
    Q_OBJECT

    ProxyApp proxy() const
    {
        return ProxyApp{
            OwnDesktopEntry::bundleID,
            QUrl::fromLocalFile(QDir(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation))
                                    .filePath(OwnDesktopEntry::fileName))};
    }

    // A run of the program without a window, over the same files: the model a start builds.
    std::unique_ptr<AppModel> startModel(AssocEnvironment& env) const
    {
        const auto defaults = LinuxPlatform::standardDefaults();
        AppModelServices services{defaults, std::make_shared<ScriptedAlerts>(),
                                  std::make_shared<ScriptedPanels>(), std::make_shared<LoginItem>(),
                                  std::make_shared<RecordingDesktopActions>()};
        auto model =
            std::make_unique<AppModel>(env, Resources::path(QStringLiteral("groups.json")), QStringList(),
                                       QList<Changelog::Release>(), SelectionStore(defaults), services);
        QSignalSpy installed(model.get(), &AppModel::cacheChanged);
        if (!installed.wait(20000))
            qFatal("The first read of the handlers did not arrive");
        return model;
    }

    QStringList recordIDs() const
    {
        const AssocEnvironment env = AssocEnvironment::live(
            proxy(), std::nullopt, LinuxPlatform::standardDefaults(), LinuxPlatform::ports());
        QStringList ids;
        for (const HandlerSnapshot& snapshot : env.snapshots()->snapshots())
            ids.append(snapshot.id);
        return ids;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(XvfbSession::shared().isReady(), qPrintable(XvfbSession::shared().error()));
        for (const QString& id : {writerID, notesID})
            FixtureApps::install({id, id.section(u'.', -1), {text, markdown}});
        FixtureApps::refreshDatabase();
        TestHome::writeFile(GioHandlerDatabase::userList(),
                            "[Default Applications]\ntext/plain=org.example.Writer.desktop;\n"
                            "text/markdown=org.example.Notes.desktop;\n");
        QVERIFY(GioMime::waitForDefault(markdown, desktopFile(notesID)));

        // The profile "Many" gives Text files to Notes; its page is open, as the user left it.
        const Runner notes(
            AppRef{notesID, QStringLiteral("Notes"),
                   QUrl::fromLocalFile(TestHome::fixtureData() + QStringLiteral("/applications/") +
                                       desktopFile(notesID))});
        ProfileOnShow::leaveOpen(Profile{QStringLiteral("many"),
                                         QStringLiteral("Many"),
                                         {ProfileEntry(Target::ext(QStringLiteral("txt")), notes)}});
    }

    void refusedApplies_leaveNoRecord_theEarlierChangeCanBeUndone()
    {
        // The earlier change: Markdown files to Writer, made by a run of the program before this one.
        const QStringList beforeTheChange = seen();
        QString earlier;
        {
            AssocEnvironment env =
                AssocEnvironment::live(proxy(), Resources::path(QStringLiteral("groups.json")),
                                       LinuxPlatform::standardDefaults(), LinuxPlatform::ports());
            QVERIFY2(!env.integrityKeyIsTemporary(), "the key is kept in the local data folder");
            const auto model = startModel(env);
            model->setHandler(*env.registry()->application(writerID), Target::ext(QStringLiteral("md")));
            QVERIFY(Changes::waitForRefresh(*model, 20000));
            QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
            QCOMPARE(model->recentChanges().size(), 1);
            earlier = model->recentChanges().first().id;
        }
        const QStringList afterTheChange = seen();
        QVERIFY(afterTheChange != beforeTheChange);

        XvfbSession& session = XvfbSession::shared();
        m_program = session.start(QStringLiteral(QUORVALEN_BINARY));
        QVERIFY(m_program->waitForStarted(10000));
        const auto window = session.findWindow(QStringLiteral("^Quorvalen$"));
        QVERIFY2(window, "no window titled Quorvalen appeared");
        QVERIFY(session.activate(*window));
        // The first read of the handlers arrives after the first paint; the page settles with it.
        QTest::qWait(1500);

        makeListReadOnly(true);
        int told = 0;
        for (int i = 0; i < 25; ++i) {
            // Return applies the profile on show; the refusal comes in an alert of its own, which Return
            // closes.
            const auto alert =
                ProfileOnShow::applyUntilAlert(session, *window, i == 0 ? 4 : 1, i == 0 ? 5000 : 20000);
            if (!alert)
                break;
            ++told;
            QVERIFY(session.activate(*alert));
            QVERIFY(session.sendKeys(QStringLiteral("Return")));
            QTRY_VERIFY_WITH_TIMEOUT(!session.visibleWindows(QStringLiteral("^Quorvalen$")).contains(*alert),
                                     10000);
        }
        makeListReadOnly(false);
        QCOMPARE(told, 25);
        QCOMPARE(seen(), afterTheChange);
        if (const QString folder = qEnvironmentVariable("QUORVALEN_SCREENSHOT_DIR"); !folder.isEmpty())
            XvfbSession::grabScreen().save(QDir(folder).filePath(QStringLiteral("refused-applies.png")));

        QVERIFY(session.activate(*window));
        QVERIFY(session.sendKeys(QStringLiteral("ctrl+q")));
        QVERIFY(m_program->waitForFinished(10000));
        QCOMPARE(m_program->exitCode(), 0);

        QCOMPARE(recordIDs(), QStringList{earlier});

        // Undo, as the next run of the program offers it: the earlier change goes back exactly.
        AssocEnvironment env =
            AssocEnvironment::live(proxy(), Resources::path(QStringLiteral("groups.json")),
                                   LinuxPlatform::standardDefaults(), LinuxPlatform::ports());
        const auto model = startModel(env);
        QCOMPARE(model->recentChanges().size(), 1);
        QCOMPARE(model->recentChanges().first().id, earlier);
        model->revertLast();
        QVERIFY(Changes::waitForRefresh(*model, 20000));
        QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
        QCOMPARE(seen(), beforeTheChange);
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

QUORVALEN_DISPLAY_TEST_MAIN(TestRefusedApplies)
#include "tst_refusedapplies.moc"
