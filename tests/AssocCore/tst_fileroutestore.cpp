#include "FileRouteStore.h"
#include "FileSystemFaults.h"
#include "JSONFile.h"
#include "RecordingSignpostSink.h"
#include "TestHome.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLockFile>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

// Why a save did not happen; nothing for a save that did.
SaveError errorOf(const SaveResult& result)
{
    return result ? SaveError{} : result.error();
}

const IntegrityKey oldKey(QByteArray(32, 'k'), false);
const IntegrityKey newKey(QByteArray(32, 'k'), true);
const IntegrityKey otherKey(QByteArray(32, 'o'), false);

const QString pdf = QStringLiteral("application/pdf");
const QString png = QStringLiteral("image/png");
const QString html = QStringLiteral("text/html");
// A type an earlier version stored under the name the desktop no longer reads for it.
const QString earlierName = QStringLiteral("application/pkcs12");
const QString nameReadNow = QStringLiteral("application/x-pkcs12");

QHash<QString, QString> renamed(const QStringList& names)
{
    return names.contains(earlierName) ? QHash<QString, QString>{{earlierName, nameReadNow}}
                                       : QHash<QString, QString>();
}

AppRef app(const QString& id)
{
    return AppRef{
        id, id,
        QUrl::fromLocalFile(QStringLiteral("/usr/share/applications/") + id + QStringLiteral(".desktop"))};
}

Route route(const QString& type, const QString& appID)
{
    return Route(app(appID), type);
}

QString routesFile()
{
    return TestHome::makeFolder(QStringLiteral("routes")) + QStringLiteral("/routes.json");
}

QStringList typesOf(const QList<Route>& routes)
{
    QStringList types;
    for (const Route& r : routes)
        types.append(r.typeIdentifier + u'>' + r.targetBundleID);
    return types;
}

// What the file holds now, as type>app in file order; "unreadable" when it does not decode.
QStringList stored(const QString& path)
{
    const auto routes = JSONFile::load<QList<Route>>(path);
    return routes ? typesOf(*routes) : QStringList{QStringLiteral("unreadable")};
}

int writes(const ScopedSignpostRecording& recording)
{
    return static_cast<int>(recording.events().count(QStringLiteral("begin:Routes save")));
}

QStringList setAsideFiles(const QString& path, const QString& why = QStringLiteral("unreadable"))
{
    const QFileInfo info(path);
    return info.dir().entryList(
        {info.completeBaseName() + QStringLiteral(" (") + why + QStringLiteral(" *).json")}, QDir::Files);
}

// One route record as JSON text, with its "mac" member replaced by the given JSON text (none: left out).
QByteArray record(const Route& route, const std::optional<QByteArray>& mac)
{
    QJsonObject object = Json::encode(route).toObject();
    object.remove(QStringLiteral("mac"));
    QByteArray text = JSONFile::encode(QJsonValue(object));
    if (mac)
        text.insert(text.lastIndexOf('}'), ",\"mac\":" + *mac);
    return text;
}

QCoro::Task<> nextTurn()
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(1);
    co_await timer;
}

} // namespace

class TestFileRouteStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void load_unusableFileStartsEmptyAndIsLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("object") << QByteArray("{}");
        QTest::newRow("not JSON") << QByteArray("[{ broken");
    }
    void load_unusableFileStartsEmptyAndIsLeftAlone()
    {
        QFETCH(QByteArray, content);
        const QString file = routesFile();
        TestHome::writeFile(file, content);
        ScopedSignpostRecording recording;
        const FileRouteStore store(file, newKey);
        QVERIFY(store.all().isEmpty());
        QVERIFY(store.rejected().isEmpty());
        QCOMPARE(writes(recording), 0);
        QCOMPARE(JSONFile::read(file), std::optional<QByteArray>(content));
    }

    void load_missingFileWritesNothing()
    {
        const QString file = routesFile();
        const FileRouteStore store(file, newKey);
        QVERIFY(store.all().isEmpty());
        QVERIFY(!QFile::exists(file));
    }

    // Each route is judged on its own. A route an earlier version stored under a name the desktop no longer
    // reads for its type goes under the name read now, signed again, and the file is written back at once, so
    // a later run, another process or a removal of the route finds it there; a route already stored under the
    // name read now was chosen later.
    void load_judgesEachRoute_data()
    {
        QTest::addColumn<QList<Route>>("inFile");
        QTest::addColumn<bool>("isNewKey");
        QTest::addColumn<QStringList>("trusted");
        QTest::addColumn<QStringList>("rejected");
        QTest::addColumn<bool>("rewritten");
        const Route unsignedPdf = route(pdf, QStringLiteral("viewer"));
        const Route signedPng = route(png, QStringLiteral("paint")).signedWith(oldKey);
        const Route foreignHtml = route(html, QStringLiteral("browser")).signedWith(otherKey);
        QTest::newRow("unsigned, old key") << QList<Route>{unsignedPdf} << false << QStringList{}
                                           << QStringList{pdf + QStringLiteral(">viewer")} << false;
        QTest::newRow("unsigned, new key: adopted")
            << QList<Route>{unsignedPdf} << true << QStringList{pdf + QStringLiteral(">viewer")}
            << QStringList{} << true;
        QTest::newRow("all signed, one wrong, new key: nothing signed")
            << QList<Route>{signedPng, foreignHtml} << true << QStringList{png + QStringLiteral(">paint")}
            << QStringList{html + QStringLiteral(">browser")} << false;
        QTest::newRow("unsigned and wrong, new key")
            << QList<Route>{foreignHtml, unsignedPdf} << true << QStringList{pdf + QStringLiteral(">viewer")}
            << QStringList{html + QStringLiteral(">browser")} << true;

        const Route earlier = route(earlierName, QStringLiteral("first")).signedWith(oldKey);
        const Route now = route(nameReadNow, QStringLiteral("later")).signedWith(oldKey);
        QTest::newRow("the earlier name")
            << QList<Route>{earlier, signedPng} << false
            << QStringList{nameReadNow + QStringLiteral(">first"), png + QStringLiteral(">paint")}
            << QStringList{} << true;
        QTest::newRow("both names") << QList<Route>{now, earlier} << false
                                    << QStringList{nameReadNow + QStringLiteral(">later")} << QStringList{}
                                    << true;
        QTest::newRow("the name read now")
            << QList<Route>{now} << false << QStringList{nameReadNow + QStringLiteral(">later")}
            << QStringList{} << false;
        QTest::newRow("the earlier name, failing its check")
            << QList<Route>{route(earlierName, QStringLiteral("first")).signedWith(otherKey)} << false
            << QStringList{} << QStringList{earlierName + QStringLiteral(">first")} << false;
    }
    void load_judgesEachRoute()
    {
        QFETCH(QList<Route>, inFile);
        QFETCH(bool, isNewKey);
        QFETCH(QStringList, trusted);
        QFETCH(QStringList, rejected);
        QFETCH(bool, rewritten);
        const QString file = routesFile();
        QVERIFY(JSONFile::saveLogged(inFile, file));
        const auto before = JSONFile::read(file);
        const IntegrityKey key(QByteArray(32, 'k'), isNewKey);

        ScopedSignpostRecording recording;
        FileRouteStore store(file, key, renamed);
        QCOMPARE(typesOf(store.all()), trusted);
        QCOMPARE(typesOf(store.rejected()), rejected);
        for (const Route& r : store.all())
            QVERIFY(r.isSignedBy(key));
        QCOMPARE(writes(recording), rewritten ? 1 : 0);
        if (rewritten)
            QCOMPARE(stored(file), trusted); // rejected routes are not written back
        else
            QCOMPARE(JSONFile::read(file), before);

        // Adopted routes carry their MAC now: the next run, whose key is no longer new, trusts them.
        const FileRouteStore nextRun(file, oldKey);
        QCOMPARE(typesOf(nextRun.all()), trusted);

        // Routes taken away stay away: no run finds them again, under any name.
        for (const Route& r : store.all())
            store.remove(r.typeIdentifier);
        QVERIFY(FileRouteStore(file, oldKey, renamed).all().isEmpty());
    }

    // Another process of an earlier version stores a route under the earlier name: the next save here reads
    // it under the name read now.
    void save_routeAnotherProcessStoredUnderANameNoLongerRead_goesUnderTheNameReadNow()
    {
        const QString file = routesFile();
        FileRouteStore store(file, oldKey, renamed);
        store.set(app(QStringLiteral("viewer")), pdf);
        FileRouteStore(file, oldKey).set(app(QStringLiteral("first")), earlierName);

        store.set(app(QStringLiteral("paint")), png);
        const QStringList expected{pdf + QStringLiteral(">viewer"), nameReadNow + QStringLiteral(">first"),
                                   png + QStringLiteral(">paint")};
        QCOMPARE(stored(file), expected);
        QCOMPARE(typesOf(store.all()), expected);
        QVERIFY(store.route(nameReadNow)->isSignedBy(oldKey));
        QVERIFY(setAsideFiles(file, QStringLiteral("unverified")).isEmpty());
    }

    void load_rejectedRoutesLeaveTheFileWithTheNextSave()
    {
        const QString file = routesFile();
        QVERIFY(JSONFile::saveLogged(QList<Route>{route(pdf, QStringLiteral("viewer"))}, file));
        FileRouteStore store(file, oldKey);
        QCOMPARE(store.rejected().size(), 1);
        store.set(app(QStringLiteral("paint")), png);
        QCOMPARE(stored(file), QStringList{png + QStringLiteral(">paint")});
        QCOMPARE(store.rejected().size(), 1); // still reported for the rest of the run
    }

    void load_laterRouteOfTheSameTypeWins()
    {
        const QString file = routesFile();
        QVERIFY(JSONFile::saveLogged(QList<Route>{route(pdf, QStringLiteral("first")).signedWith(oldKey),
                                                  route(pdf, QStringLiteral("second")).signedWith(oldKey)},
                                     file));
        const FileRouteStore store(file, oldKey);
        QCOMPARE(store.route(pdf)->targetBundleID, QStringLiteral("second"));
        QVERIFY(store.rejected().isEmpty());
    }

    void set_signsStoresAndWritesAtOnce()
    {
        const QString file = routesFile();
        ScopedSignpostRecording recording;
        FileRouteStore store(file, oldKey);
        store.set(app(QStringLiteral("viewer")), pdf);

        const auto stored = store.route(pdf);
        QVERIFY(stored);
        QCOMPARE(stored->targetPath, QStringLiteral("/usr/share/applications/viewer.desktop"));
        QCOMPARE(stored->bookmark, std::nullopt);
        QVERIFY(stored->isSignedBy(oldKey));
        QCOMPARE(recording.events(),
                 (QStringList{QStringLiteral("begin:Routes save"), QStringLiteral("end:Routes save")}));
        QCOMPARE(JSONFile::load<QList<Route>>(file), std::optional<QList<Route>>({*stored}));

        // Nothing is compared: the same route again is written again.
        store.set(app(QStringLiteral("viewer")), pdf);
        QCOMPARE(writes(recording), 2);
        QCOMPARE(store.route(QStringLiteral("text/plain")), std::nullopt);
    }

    void remove_writesOnlyWhenARouteWasThere()
    {
        const QString file = routesFile();
        FileRouteStore store(file, oldKey);
        store.set(app(QStringLiteral("viewer")), pdf);
        ScopedSignpostRecording recording;
        store.remove(png);
        QCOMPARE(writes(recording), 0);
        store.remove(pdf);
        QCOMPARE(writes(recording), 1);
        QCOMPARE(stored(file), QStringList{});
        QVERIFY(store.all().isEmpty());
    }

    void batch_writesOnceWhenTheOutermostEnds()
    {
        const QString file = routesFile();
        FileRouteStore store(file, oldKey);
        ScopedSignpostRecording recording;
        int writesInside = -1;
        const int result = QCoro::waitFor(store.batch([&]() -> QCoro::Task<int> {
            for (int i = 0; i < 10; ++i)
                store.set(app(QStringLiteral("viewer")), QStringLiteral("type/t%1").arg(i));
            co_await nextTurn();
            co_await store.batch([&]() -> QCoro::Task<> {
                co_await nextTurn();
                store.remove(QStringLiteral("type/t0"));
            });
            writesInside = writes(recording);
            co_return 42;
        }));
        QCOMPARE(result, 42);
        QCOMPARE(writesInside, 0);
        QCOMPARE(writes(recording), 1);
        QCOMPARE(stored(file).size(), 9);
    }

    void batch_workOutsideTheBodySeesItOpen()
    {
        // While the body is suspended, other work on the GUI thread uses the store with the batch still open.
        const QString file = routesFile();
        FileRouteStore store(file, oldKey);
        ScopedSignpostRecording recording;
        int writesWhileSuspended = -1;
        QTimer::singleShot(0, [&] {
            store.set(app(QStringLiteral("paint")), png);
            writesWhileSuspended = writes(recording);
        });
        QCoro::waitFor(store.batch([&]() -> QCoro::Task<> {
            co_await nextTurn();
            co_await nextTurn();
        }));
        QCOMPARE(writesWhileSuspended, 0);
        QCOMPARE(writes(recording), 1);
        QCOMPARE(stored(file), QStringList{png + QStringLiteral(">paint")});
    }

    void commit_insideABatchWritesAtOnce_data()
    {
        QTest::addColumn<bool>("changeAfterCommit");
        QTest::addColumn<int>("expectedWrites");
        QTest::newRow("nothing after") << false << 1;
        QTest::newRow("a change after") << true << 2;
    }
    void commit_insideABatchWritesAtOnce()
    {
        QFETCH(bool, changeAfterCommit);
        QFETCH(int, expectedWrites);
        const QString file = routesFile();
        FileRouteStore store(file, oldKey);
        ScopedSignpostRecording recording;
        QStringList storedAfterCommit;
        SaveResult committed;
        QCoro::waitFor(store.batch([&]() -> QCoro::Task<> {
            store.set(app(QStringLiteral("viewer")), pdf);
            committed = co_await store.commit();
            storedAfterCommit = stored(file);
            if (changeAfterCommit)
                store.set(app(QStringLiteral("paint")), png);
            co_return;
        }));
        QVERIFY(committed.has_value());
        QCOMPARE(storedAfterCommit, QStringList{pdf + QStringLiteral(">viewer")});
        QCOMPARE(writes(recording), expectedWrites);
        QVERIFY(QCoro::waitFor(store.commit()).has_value()); // nothing pending
        QCOMPARE(writes(recording), expectedWrites);
    }

    void save_failedWriteIsTriedAgain()
    {
        // Below a regular file nothing can be written, even as root.
        const QString folder = TestHome::makeFolder(QStringLiteral("blocked"));
        const QString blocker = folder + QStringLiteral("/local");
        TestHome::writeFile(blocker, "a file where the folder belongs");
        const QString file = blocker + QStringLiteral("/routes.json");
        FileRouteStore store(file, oldKey);

        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("^Could not save routes\\.json: .+")));
        store.set(app(QStringLiteral("viewer")), pdf);
        QCOMPARE(store.route(pdf)->targetBundleID, QStringLiteral("viewer")); // kept in memory

        QVERIFY(QFile::remove(blocker));
        QVERIFY(QDir().mkpath(blocker));
        QVERIFY(QCoro::waitFor(store.commit()).has_value());
        QCOMPARE(stored(file), QStringList{pdf + QStringLiteral(">viewer")});
    }

    void save_undecodableFileIsMovedAsideFirst()
    {
        const QString file = routesFile();
        const QByteArray handEdited = R"({"application/pdf":"viewer"})";
        TestHome::writeFile(file, handEdited);
        FileRouteStore store(file, oldKey);
        QVERIFY(store.all().isEmpty());

        store.set(app(QStringLiteral("paint")), png);
        QCOMPARE(stored(file), QStringList{png + QStringLiteral(">paint")});
        const QStringList aside = setAsideFiles(file);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(JSONFile::read(QFileInfo(file).dir().filePath(aside.first())),
                 std::optional<QByteArray>(handEdited));

        // A readable file is simply replaced.
        store.set(app(QStringLiteral("viewer")), pdf);
        QCOMPARE(setAsideFiles(file).size(), 1);
    }

    void save_abandonedWhenTheUndecodableFileCannotBeMoved()
    {
        // The moved-aside name of a file whose name is this long exceeds what the file system allows, so the
        // move fails, even as root.
        const QString file = TestHome::makeFolder(QStringLiteral("long")) + u'/' + QString(240, u'r') +
                             QStringLiteral(".json");
        TestHome::writeFile(file, "not routes");
        FileRouteStore store(file, oldKey);

        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("File name too long")));
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("^Could not save r+\\.json: .+")));
        store.set(app(QStringLiteral("viewer")), pdf);
        QCOMPARE(JSONFile::read(file), std::optional<QByteArray>("not routes"));
        QCOMPARE(store.route(pdf)->targetBundleID, QStringLiteral("viewer"));

        // Once the file is out of the way, the pending change is written by the next commit.
        QVERIFY(QFile::rename(file, file.left(file.size() - 40) + QStringLiteral(".kept")));
        QVERIFY(QCoro::waitFor(store.commit()).has_value());
        QCOMPARE(stored(file), QStringList{pdf + QStringLiteral(">viewer")});
    }

    // One bad record spoils only itself; before a save drops it, the file is kept aside as it was.
    void load_badRecordIsRefusedAlone_andKeptAsideBeforeASaveDropsIt_data()
    {
        QTest::addColumn<QByteArray>("bad");
        const Route png = route(::png, QStringLiteral("paint"));
        QTest::newRow("MAC not Base64") << record(png, QByteArray(R"("%%%")"));
        QTest::newRow("MAC unpadded") << record(png, QByteArray(R"("YWI")"));
        QTest::newRow("MAC a number") << record(png, QByteArray("5"));
        QTest::newRow("MAC of another key") << JSONFile::encode(png.signedWith(otherKey));
        QTest::newRow("no targetPath")
            << QByteArray(R"({"typeIdentifier":"image\/png","targetBundleID":"paint"})");
    }
    void load_badRecordIsRefusedAlone_andKeptAsideBeforeASaveDropsIt()
    {
        QFETCH(QByteArray, bad);
        const QString file = routesFile();
        const QByteArray content =
            '[' + JSONFile::encode(route(pdf, QStringLiteral("viewer")).signedWith(oldKey)) + ',' + bad + ']';
        TestHome::writeFile(file, content);

        FileRouteStore store(file, oldKey);
        QCOMPARE(typesOf(store.all()), QStringList{pdf + QStringLiteral(">viewer")});
        QCOMPARE(typesOf(store.rejected()), QStringList{png + QStringLiteral(">paint")});

        store.set(app(QStringLiteral("editor")), html);
        QCOMPARE(stored(file),
                 (QStringList{pdf + QStringLiteral(">viewer"), html + QStringLiteral(">editor")}));
        const QStringList aside = setAsideFiles(file, QStringLiteral("unverified"));
        QCOMPARE(aside.size(), 1);
        QCOMPARE(JSONFile::read(QFileInfo(file).dir().filePath(aside.first())), std::optional(content));

        // Once dropped, nothing more is set aside.
        store.set(app(QStringLiteral("paint")), png);
        QCOMPARE(setAsideFiles(file, QStringLiteral("unverified")).size(), 1);
    }

    // A forwarding process stores routes while the main one does: each save applies only its own changes to
    // what the file holds now.
    void twoStoresOnOneFile_loseNothing()
    {
        const QString file = routesFile();
        FileRouteStore main(file, oldKey);
        FileRouteStore forwarding(file, oldKey);

        main.set(app(QStringLiteral("viewer")), pdf);
        forwarding.set(app(QStringLiteral("paint")), png);
        QCOMPARE(stored(file),
                 (QStringList{pdf + QStringLiteral(">viewer"), png + QStringLiteral(">paint")}));

        main.remove(pdf);
        forwarding.set(app(QStringLiteral("browser")), html);
        QCOMPARE(stored(file),
                 (QStringList{png + QStringLiteral(">paint"), html + QStringLiteral(">browser")}));
        QCOMPARE(typesOf(forwarding.all()), stored(file));
        QVERIFY(setAsideFiles(file, QStringLiteral("unverified")).isEmpty());
    }

    // Saves after the first write only the routes they change; the file is still the whole table, canonical.
    void save_againAndAgainWritesTheWholeTableCanonically()
    {
        const QString file = routesFile();
        FileRouteStore store(file, oldKey);
        QCoro::waitFor(store.batch([&]() -> QCoro::Task<> {
            for (int i = 0; i < 5; ++i)
                store.set(app(QStringLiteral("viewer")), QStringLiteral("type/t%1").arg(i));
            co_return;
        }));
        store.set(app(QStringLiteral("paint")), QStringLiteral("type/t2"));
        store.remove(QStringLiteral("type/t0"));
        store.set(app(QStringLiteral("browser")), QStringLiteral("type/a"));

        QCOMPARE(JSONFile::read(file), std::optional(JSONFile::encode(store.all())));
        QCOMPARE(stored(file),
                 (QStringList{QStringLiteral("type/a>browser"), QStringLiteral("type/t1>viewer"),
                              QStringLiteral("type/t2>paint"), QStringLiteral("type/t3>viewer"),
                              QStringLiteral("type/t4>viewer")}));
        QCOMPARE(FileRouteStore(file, oldKey).all(), store.all());
    }

    // A file edited outside after this store wrote it is judged again route by route: a route re-pointed
    // elsewhere fails its check, is kept aside and is not followed.
    void save_afterAnOutsideEditChecksEveryRouteAgain()
    {
        const QString file = routesFile();
        FileRouteStore store(file, oldKey);
        store.set(app(QStringLiteral("viewer")), pdf);
        store.set(app(QStringLiteral("paint")), png);

        Route tampered = *store.route(pdf);
        tampered.targetBundleID = QStringLiteral("evil");
        const QByteArray edited = JSONFile::encode(QList<Route>{tampered, *store.route(png)});
        TestHome::writeFile(file, edited);

        store.set(app(QStringLiteral("editor")), html);
        QCOMPARE(stored(file),
                 (QStringList{png + QStringLiteral(">paint"), html + QStringLiteral(">editor")}));
        QCOMPARE(store.route(pdf), std::nullopt);
        const QStringList aside = setAsideFiles(file, QStringLiteral("unverified"));
        QCOMPARE(aside.size(), 1);
        QCOMPARE(JSONFile::read(QFileInfo(file).dir().filePath(aside.first())), std::optional(edited));
    }

    // A change taken back returns the route to what the file holds: before any save, after a failed one,
    // after another process changed the file, and while a save of an earlier change of the same type runs.
    void revertUnsaved_givesBackWhatTheFileHolds_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("expected"); // the app the route names afterwards; empty: no route
        QTest::newRow("new route taken back") << QStringLiteral("new") << QString();
        QTest::newRow("changed route taken back") << QStringLiteral("changed") << QStringLiteral("viewer");
        QTest::newRow("removed route taken back") << QStringLiteral("removed") << QStringLiteral("viewer");
        QTest::newRow("changed twice, taken back") << QStringLiteral("twice") << QStringLiteral("viewer");
        QTest::newRow("another process saved it meanwhile")
            << QStringLiteral("other process") << QStringLiteral("browser");
        QTest::newRow("changed again while its save ran")
            << QStringLiteral("during save") << QStringLiteral("paint");
    }
    void revertUnsaved_givesBackWhatTheFileHolds()
    {
        QFETCH(QString, situation);
        QFETCH(QString, expected);
        const QString file = routesFile();
        FileRouteStore store(file, oldKey);
        if (situation != QStringLiteral("new"))
            store.set(app(QStringLiteral("viewer")), pdf);
        store.set(app(QStringLiteral("viewer")), png); // a route the changes never touch
        const QStringList before = stored(file);

        QCoro::waitFor(store.batch([&]() -> QCoro::Task<> {
            if (situation == QStringLiteral("removed")) {
                store.remove(pdf);
            } else if (situation == QStringLiteral("other process")) {
                FileRouteStore(file, oldKey).set(app(QStringLiteral("browser")), html);
                // The save takes in what the other process wrote; the change made after it is what goes back.
                store.set(app(QStringLiteral("paint")), png);
                (void)co_await store.commit();
                store.set(app(QStringLiteral("editor")), html);
                store.remove(png);
                store.revertUnsaved({html, png});
                store.set(app(QStringLiteral("editor")), pdf);
            } else if (situation == QStringLiteral("during save")) {
                store.set(app(QStringLiteral("paint")), pdf);
                auto saving = store.commit();
                store.set(app(QStringLiteral("editor")), pdf);
                (void)co_await std::move(saving);
            } else {
                store.set(app(QStringLiteral("paint")), pdf);
                if (situation == QStringLiteral("twice"))
                    store.set(app(QStringLiteral("editor")), pdf);
            }
            store.revertUnsaved({pdf});
            co_return;
        }));

        const std::optional<Route> after = store.route(pdf);
        const bool otherProcess = situation == QStringLiteral("other process");
        QCOMPARE(after ? after->targetBundleID : QString(),
                 otherProcess ? QStringLiteral("viewer") : expected);
        QCOMPARE(store.route(png)->targetBundleID,
                 otherProcess ? QStringLiteral("paint") : QStringLiteral("viewer"));
        if (otherProcess)
            QCOMPARE(store.route(html)->targetBundleID, expected);
        // Nothing taken back is written, and the file agrees with the store.
        if (situation == QStringLiteral("new") || situation == QStringLiteral("changed") ||
            situation == QStringLiteral("removed") || situation == QStringLiteral("twice"))
            QCOMPARE(stored(file), before);
        QCOMPARE(typesOf(store.all()), stored(file));
    }

    // A route the table held before comes back as it was, and is saved like any other change; a route this
    // key did not sign, or one of another type, is not taken.
    void restore_givesBackAnEarlierRoute_data()
    {
        QTest::addColumn<QString>(
            "earlier"); // what is given back: "viewer", "none", "unsigned" or "other type"
        QTest::addColumn<QString>("expected"); // the app the route names afterwards; empty: no route
        QTest::newRow("an earlier route") << QStringLiteral("viewer") << QStringLiteral("viewer");
        QTest::newRow("no route") << QStringLiteral("none") << QString();
        QTest::newRow("a route this key did not sign")
            << QStringLiteral("unsigned") << QStringLiteral("paint");
        QTest::newRow("another type's route") << QStringLiteral("other type") << QStringLiteral("paint");
    }
    void restore_givesBackAnEarlierRoute()
    {
        QFETCH(QString, earlier);
        QFETCH(QString, expected);
        const QString file = routesFile();
        FileRouteStore store(file, oldKey);
        store.set(app(QStringLiteral("viewer")), pdf);
        const Route viewerRoute = *store.route(pdf);
        store.set(app(QStringLiteral("paint")), pdf);

        std::optional<Route> given;
        if (earlier == u"viewer")
            given = viewerRoute;
        else if (earlier == u"unsigned")
            given = route(pdf, QStringLiteral("viewer"));
        else if (earlier == u"other type")
            given = route(png, QStringLiteral("viewer")).signedWith(oldKey);
        store.restore(pdf, given);

        const std::optional<Route> after = store.route(pdf);
        QCOMPARE(after ? after->targetBundleID : QString(), expected);
        if (earlier == u"viewer")
            QCOMPARE(after, std::optional(viewerRoute));
        QVERIFY(!store.route(png));
        QCOMPARE(stored(file), typesOf(store.all()));
        QCOMPARE(typesOf(FileRouteStore(file, oldKey).all()), typesOf(store.all()));
    }

    void save_waitsForTheLockOfAnotherWriter()
    {
        const QString file = routesFile();
        FileRouteStore store(file, oldKey);
        QLockFile other(file + QStringLiteral(".lock"));
        QVERIFY(other.tryLock(0));

        QTest::ignoreMessage(QtCriticalMsg,
                             "Could not save routes.json: another Quorvalen process holds its lock");
        store.set(app(QStringLiteral("viewer")), pdf);
        QVERIFY(!QFile::exists(file));
        QCOMPARE(store.route(pdf)->targetBundleID, QStringLiteral("viewer"));

        other.unlock();
        QVERIFY(QCoro::waitFor(store.commit()).has_value());
        QCOMPARE(stored(file), QStringList{pdf + QStringLiteral(">viewer")});
    }

    // A lock that cannot be made is logged with the file system's own reason, not blamed on another process;
    // the change waits in memory for the next save.
    void save_namesWhyItsLockCannotBeMade_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("read-only folder") << QStringLiteral("read-only folder");
        QTest::newRow("full disk") << QStringLiteral("full disk");
        QTest::newRow("lock is a folder") << QStringLiteral("lock is a folder");
    }
    void save_namesWhyItsLockCannotBeMade()
    {
        QFETCH(QString, cause);
        FileSystemFaults::RefusingFolder folder(cause, QStringLiteral("routes.json.lock"));
        if (folder.whyNot())
            QSKIP(qPrintable(*folder.whyNot()));
        const QString file = folder.path() + QStringLiteral("/routes.json");
        FileRouteStore store(file, oldKey);

        const QByteArray expected =
            "Could not save routes.json: its lock file routes.json.lock could not be created (" +
            FileSystemFaults::RefusingFolder::reason(cause).toUtf8() + ")";
        QTest::ignoreMessage(QtCriticalMsg, expected.constData());
        store.set(app(QStringLiteral("viewer")), pdf);
        // The caller of a save is told the same reason.
        QTest::ignoreMessage(QtCriticalMsg, expected.constData());
        const SaveResult refused = QCoro::waitFor(store.commit());
        QCOMPARE(errorOf(refused),
                 (SaveError{file, QStringLiteral("its lock file routes.json.lock could not be created (%1)")
                                      .arg(FileSystemFaults::RefusingFolder::reason(cause))}));
        folder.end();
        QVERIFY(!QFile::exists(file));

        QVERIFY(QCoro::waitFor(store.commit()).has_value());
        QCOMPARE(stored(file), QStringList{pdf + QStringLiteral(">viewer")});
    }

    // With a key that serves this run only, no route is written and every save and check says why: a route
    // the next run could not verify would be lost at quit.
    void temporaryKey_everySaveIsRefusedWithItsReason()
    {
        const QString file = routesFile();
        FileRouteStore store(file, IntegrityKey::temporary());
        const SaveError expected{file, FileRouteStore::temporaryKeyReason()};

        // Said in the log once.
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("^Could not save routes\\.json: ")));
        QCOMPARE(errorOf(QCoro::waitFor(store.checkSave())), expected);
        store.set(app(QStringLiteral("viewer")), pdf);
        QCOMPARE(errorOf(QCoro::waitFor(store.commit())), expected);
        QVERIFY(!QFile::exists(file));
        QCOMPARE(store.route(pdf)->targetBundleID, QStringLiteral("viewer"));
    }
};

QUORVALEN_TEST_MAIN_WITH_OWN_MOUNTS(TestFileRouteStore)
#include "tst_fileroutestore.moc"
