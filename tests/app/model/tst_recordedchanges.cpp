#include "support/Changes.h"
#include "support/ModelDoubles.h"

#include "AppCopy.h"
#include "AppModel.h"
#include "AssocEnvironment.h"
#include "FixtureApps.h"
#include "GioHandlerDatabase.h"
#include "GioMime.h"
#include "LinuxPlatform.h"
#include "LoginItem.h"
#include "MimeAppsFile.h"
#include "OwnBundle.h"
#include "OwnEntryFixture.h"
#include "PlistReader.h"
#include "Resources.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <atomic>

// Which changes leave an undo record, on the live desktop of the test home: a change that changed something
// leaves exactly one, which Undo takes back exactly; a change that wrote nothing leaves none. Writes are
// refused with a read-only mimeapps.list, which refuses root too (the writer checks the mode itself). A
// refused change then never shows under Recent Changes and never pushes the record of a real change out of
// the twenty kept.
class TestRecordedChanges : public QObject
{
    Q_OBJECT

    const QString writerID = QStringLiteral("org.example.Writer");
    const QString notesID = QStringLiteral("org.example.Notes");
    const QString atlasID = QStringLiteral("org.example.Atlas");
    const QString text = QStringLiteral("text/plain");
    const QString markdown = QStringLiteral("text/markdown");
    const QStringList web{QStringLiteral("x-scheme-handler/http"), QStringLiteral("x-scheme-handler/https"),
                          QStringLiteral("text/html")};
    const Target txt = Target::ext(QStringLiteral("txt"));
    const Target md = Target::ext(QStringLiteral("md"));
    ProxyApp m_proxy;
    std::shared_ptr<UserDefaults> m_defaults;
    std::optional<AssocEnvironment> m_env;

    static QString desktopFile(const QString& id) { return id + QStringLiteral(".desktop"); }
    static QString list() { return GioHandlerDatabase::userList(); }
    AppRef app(const QString& id) const { return *m_env->registry()->application(id); }

    static void makeListReadOnly(bool readOnly)
    {
        const QFile::Permissions readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        if (!QFile::setPermissions(list(), readOnly ? readable : readable | QFile::WriteOwner))
            qFatal("The list's permissions could not be set");
    }

    // Text and Markdown files with Writer and Notes, web links and HTML files with Atlas; written behind the
    // desktop's back, once GIO follows them.
    void startFromOrdinaryLists() const
    {
        QByteArray shared("[Default Applications]\n");
        shared += "text/plain=" + desktopFile(writerID).toUtf8() + ";\n";
        shared += "text/markdown=" + desktopFile(notesID).toUtf8() + ";\n";
        for (const QString& type : web)
            shared += type.toUtf8() + '=' + desktopFile(atlasID).toUtf8() + ";\n";
        QFile::remove(list());
        TestHome::writeFile(list(), shared);
        if (!GioMime::waitForDefault(web.last(), desktopFile(atlasID)) ||
            !GioMime::waitForDefault(text, desktopFile(writerID)))
            qFatal("GIO did not follow the starting lists");
    }

    // What `gio mime` says opens each type the cases change, and the bytes of the list.
    QStringList seen() const
    {
        QStringList lines;
        for (const QString& type : QStringList{text, markdown} + web)
            lines.append(type + QStringLiteral(": ") + GioMime::query(type).defaultDesktopFile);
        lines.append(QString::fromUtf8(Changes::bytesOf(list()).value_or("(none)")));
        return lines;
    }

    QStringList recordIDs() const
    {
        QStringList ids;
        for (const HandlerSnapshot& snapshot : m_env->snapshots()->snapshots())
            ids.append(snapshot.id);
        return ids;
    }

    // A model over a fresh live environment, as a new start of the program makes it; Quorvalen declares
    // Text and Markdown files.
    std::unique_ptr<AppModel> start()
    {
        m_env = AssocEnvironment::live(m_proxy, Resources::path(QStringLiteral("groups.json")), m_defaults,
                                       LinuxPlatform::ports());
        AppModelServices services{m_defaults, std::make_shared<ScriptedAlerts>(),
                                  std::make_shared<ScriptedPanels>(), std::make_shared<LoginItem>(),
                                  std::make_shared<RecordingDesktopActions>()};
        auto model = std::make_unique<AppModel>(*m_env, Resources::path(QStringLiteral("groups.json")),
                                                QStringList{text, markdown}, QList<Changelog::Release>(),
                                                SelectionStore(m_defaults), services);
        QSignalSpy installed(model.get(), &AppModel::cacheChanged);
        if (!installed.wait(20000))
            qFatal("The first read of the handlers did not arrive");
        return model;
    }

    // Runs one operation as the user asks for it and waits until it has ended, told the user its outcome
    // and refreshed the picture; `refused`: the desktop is to refuse it.
    bool run(AppModel& model, const QString& operation, bool refused = false) const
    {
        model.setMessage(std::nullopt);
        if (operation == u"md to Writer") {
            model.setHandler(app(writerID), md);
            return Changes::waitForRefresh(model, 20000);
        }
        if (operation == u"clear md") {
            model.clearHandler(md);
            return Changes::waitForRefresh(model, 20000);
        }
        if (operation == u"apply") {
            model.apply(Profile{
                QStringLiteral("many"), QStringLiteral("Many"), {ProfileEntry(txt, Runner(app(notesID)))}});
            return Changes::waitForRefresh(model, 20000);
        }
        if (operation == u"hand back") {
            model.handBackUnroutedTypes();
            return QTest::qWaitFor([&] { return model.handBackReport().has_value(); }, 20000);
        }
        const bool taking = operation == u"take the browser slot";
        if (taking)
            model.takeBrowserSlot();
        else
            model.releaseBrowserSlot(app(atlasID));
        // Done once the refusal is told, or once the picture shows the slot where it was to go.
        return QTest::qWaitFor(
            [&] { return refused ? model.message().has_value() : model.holdsBrowserSlot() == taking; },
            20000);
    }

    // Undoes the newest change and waits for its refreshed picture.
    static bool undo(AppModel& model)
    {
        model.setMessage(std::nullopt);
        model.revertLast();
        return Changes::waitForRefresh(model, 20000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        OwnBundle::install(PlistReader());
        for (const QString& id : {writerID, notesID})
            FixtureApps::install({id, id.section(u'.', -1), {text, markdown}});
        FixtureApps::install({atlasID, QStringLiteral("Atlas"), web});
        FixtureApps::refreshDatabase();
        m_proxy = OwnEntryFixture::install();
        m_defaults = LinuxPlatform::standardDefaults();
    }

    void init()
    {
        QDir(TestHome::localDataDir()).removeRecursively();
        startFromOrdinaryLists();
    }

    // After a real change, the operation runs `times` times. Refused, it leaves no record, the real change is
    // still the newest one under Recent Changes, and Undo takes it back exactly. Taken, it leaves exactly one
    // record however often it ran (a run that found everything as asked wrote nothing), and Undo takes it
    // back exactly, then the real change.
    void change_leavesARecordOnlyWhenItWrote_data()
    {
        QTest::addColumn<QString>("realChange");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("times");
        QTest::addColumn<bool>("refused");

        const QString toWriter = QStringLiteral("md to Writer");
        const QString apply = QStringLiteral("apply");
        const QString handBack = QStringLiteral("hand back");
        const QString take = QStringLiteral("take the browser slot");
        const QString giveBack = QStringLiteral("give the browser slot back");
        QTest::newRow("25 Applies refused") << toWriter << apply << 25 << true;
        QTest::newRow("25 Applies, the first writes") << toWriter << apply << 25 << false;
        QTest::newRow("a hand-back refused") << QStringLiteral("clear md") << handBack << 3 << true;
        QTest::newRow("a hand-back") << QStringLiteral("clear md") << handBack << 1 << false;
        QTest::newRow("a take of the browser slot refused") << toWriter << take << 3 << true;
        QTest::newRow("a take of the browser slot") << toWriter << take << 1 << false;
        QTest::newRow("Give Back To refused") << take << giveBack << 3 << true;
        QTest::newRow("Give Back To") << take << giveBack << 1 << false;
    }
    void change_leavesARecordOnlyWhenItWrote()
    {
        QFETCH(QString, realChange);
        QFETCH(QString, operation);
        QFETCH(int, times);
        QFETCH(bool, refused);

        const QStringList beforeTheRealChange = seen();
        const auto model = start();
        QVERIFY(run(*model, realChange));
        QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
        const QStringList records = recordIDs();
        QCOMPARE(records.size(), 1);
        const QStringList beforeTheOperation = seen();

        makeListReadOnly(refused);
        bool ended = true;
        for (int i = 0; i < times && ended; ++i)
            ended = run(*model, operation, refused);
        makeListReadOnly(false);
        QVERIFY(ended);

        if (refused) {
            if (operation == u"give the browser slot back")
                QCOMPARE(
                    model->message(),
                    std::optional(QStringLiteral("%1 is read-only, so it was left unchanged.").arg(list())));
            QCOMPARE(seen(), beforeTheOperation);
            QCOMPARE(recordIDs(), records);
            QCOMPARE(model->recentChanges().size(), 1);
            QCOMPARE(model->recentChanges().first().id, records.first());
        } else {
            QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
            QVERIFY(seen() != beforeTheOperation);
            QCOMPARE(recordIDs().size(), 2);
            QCOMPARE(recordIDs().last(), records.first());
            QCOMPARE(model->recentChanges().first().id, recordIDs().first());
            QVERIFY(undo(*model));
            QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
            QCOMPARE(seen(), beforeTheOperation);
        }

        QVERIFY(undo(*model));
        QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
        QCOMPARE(seen(), beforeTheRealChange);
        QVERIFY(recordIDs().isEmpty());
    }

    // Twenty records are kept. A refused change makes no room for a record of its own; the twenty-first
    // change that writes lets the oldest go only once its write is on disk: at its write, all twenty and its
    // own record are there.
    void twentyFirstChange_letsTheOldestGoOnlyOnceItHasWritten()
    {
        const auto model = start();
        for (int i = 0; i < 20; ++i) {
            model->setHandler(app(i % 2 == 0 ? writerID : notesID), md);
            QVERIFY(Changes::waitForRefresh(*model, 20000));
            QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
        }
        const QStringList twenty = recordIDs();
        QCOMPARE(twenty.size(), 20);
        const QString oldest =
            QDir(m_env->locations().snapshotsDirectory()).filePath(twenty.last() + QStringLiteral(".json"));
        QVERIFY(QFile::exists(oldest));

        makeListReadOnly(true);
        QVERIFY(run(*model, QStringLiteral("apply"), true));
        makeListReadOnly(false);
        QVERIFY(model->message());
        QCOMPARE(recordIDs(), twenty);

        std::atomic<bool> oldestAtTheWrite = false;
        std::atomic<int> recordsAtTheWrite = 0;
        const QString snapshots = m_env->locations().snapshotsDirectory();
        MimeAppsFile::setBeforeChangeCheck([&](const QString&) {
            oldestAtTheWrite = QFile::exists(oldest);
            recordsAtTheWrite =
                int(QDir(snapshots).entryList({QStringLiteral("*.json")}, QDir::Files).size());
        });
        const bool ended = run(*model, QStringLiteral("apply"));
        MimeAppsFile::setBeforeChangeCheck({});
        QVERIFY(ended);
        QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
        QCOMPARE(GioMime::query(text).defaultDesktopFile, desktopFile(notesID));

        QVERIFY(oldestAtTheWrite);
        QCOMPARE(recordsAtTheWrite.load(), 21);
        const QStringList kept = recordIDs();
        QCOMPARE(kept.size(), 20);
        QVERIFY(!QFile::exists(oldest));
        QCOMPARE(kept.mid(1), twenty.mid(0, 19));
        QCOMPARE(model->recentChanges().first().id, kept.first());
    }
};

QUORVALEN_TEST_MAIN(TestRecordedChanges)
#include "tst_recordedchanges.moc"
