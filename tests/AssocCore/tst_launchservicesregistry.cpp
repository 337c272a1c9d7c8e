/*
 * Checks what LaunchServicesRegistry answers and how often it asks its database to get there. Each
 * test fills a fake database with types, bundles, plain files, defaults or candidate lists,
 * queries the registry, and compares the answer and often the fake's counters too, since only the
 * counters show whether a cached answer was used. The test and the registry share the fake by
 * pointer, so a test can change what lies at a location between two questions. Several tests then
 * call invalidate() and check what is read again and what is kept.
 */
#include "FakeHandlerDatabase.h"
#include "LaunchServicesRegistry.h"
#include "TestHome.h"

#include <QTest>
#include <QThread>

namespace {

QUrl at(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

// The order of the members matters: they are initialised as declared, and the registry is built
// from the database pointer. The fixture keeps its own pointer so that a test can go on changing
// the fake and reading its counters.
struct Fixture
{
    std::shared_ptr<FakeHandlerDatabase> database = std::make_shared<FakeHandlerDatabase>();
    LaunchServicesRegistry registry{database};
};

} // namespace

class TestLaunchServicesRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The type is never added with addType(), yet a default is set for it. The registry must stop
    // at the unknown type, so the default stays unseen and the count of type queries stays at 0.
    void unknownType_givesNothingWithoutAsking()
    {
        Fixture f;
        f.database->setDefault(QStringLiteral("x/unknown"), QStringLiteral("/Applications/Foo.app"));
        QCOMPARE(f.registry.defaultApplicationForType(QStringLiteral("x/unknown")), std::nullopt);
        QVERIFY(f.registry.applicationsForType(QStringLiteral("x/unknown")).isEmpty());
        QCOMPARE(f.database->typeQueries.load(), 0);
    }

    // The fake keeps scheme entries under the scheme with a colon, "mailto:", while the registry
    // has to ask with a whole URL. Comparing against a list of one also proves that a single
    // question was asked. Names under .invalid are reserved and never resolve, so the probe cannot
    // name a real host.
    void scheme_isAskedThroughProbeURL()
    {
        Fixture f;
        f.database->addBundle(QStringLiteral("/Applications/Mail.app"), QStringLiteral("org.mail"));
        f.database->setDefault(QStringLiteral("mailto:"), QStringLiteral("/Applications/Mail.app"));
        const auto mail = f.registry.defaultApplicationForScheme(QStringLiteral("mailto"));
        QVERIFY(mail);
        QCOMPARE(mail->bundleID, QStringLiteral("org.mail"));
        QCOMPARE(f.database->askedURLs, QStringList{QStringLiteral("mailto://quorvalen.invalid")});
    }

    // A scheme starts with a letter and goes on with letters, digits, plus, minus or dot. Each row
    // breaks that rule in one way. Qt Test pairs this function with the test by the "_data"
    // suffix, so the two names must change together.
    void invalidScheme_givesNothingWithoutAsking_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::newRow("empty") << QString();
        QTest::newRow("space") << QStringLiteral("my scheme");
        QTest::newRow("leading digit") << QStringLiteral("1abc");
        QTest::newRow("slash") << QStringLiteral("a/b");
    }
    void invalidScheme_givesNothingWithoutAsking()
    {
        QFETCH(QString, scheme);
        Fixture f;
        QCOMPARE(f.registry.defaultApplicationForScheme(scheme), std::nullopt);
        QVERIFY(f.registry.applicationsForScheme(scheme).isEmpty());
        QVERIFY(f.database->askedURLs.isEmpty());
    }

    // The answer follows the order the database lists, not the order the bundles were added. Of
    // the four locations, /a/NotAnApp has no bundle and drops out, /b/Editor.app is taken,
    // /a/Viewer.app is taken, and /a/Editor.app drops out because org.editor is already there.
    void candidates_keepFirstCopyOfEachApp()
    {
        Fixture f;
        f.database->addType(QStringLiteral("text/plain"));
        f.database->addBundle(QStringLiteral("/a/Editor.app"), QStringLiteral("org.editor"));
        f.database->addBundle(QStringLiteral("/a/Viewer.app"), QStringLiteral("org.viewer"));
        f.database->addBundle(QStringLiteral("/b/Editor.app"), QStringLiteral("org.editor"));
        f.database->addFile(QStringLiteral("/a/NotAnApp"));
        const QStringList listed{QStringLiteral("/a/NotAnApp"), QStringLiteral("/b/Editor.app"),
                                 QStringLiteral("/a/Viewer.app"), QStringLiteral("/a/Editor.app")};
        f.database->setCandidates(QStringLiteral("text/plain"), listed);
        // The same list under a scheme key, so that one expected value holds both lookups to the
        // same filtering and order.
        f.database->setCandidates(QStringLiteral("web:"), listed);
        const QList<AppRef> expected{AppRef{QStringLiteral("org.editor"), QStringLiteral("Editor"),
                                            at(QStringLiteral("/b/Editor.app"))},
                                     AppRef{QStringLiteral("org.viewer"), QStringLiteral("Viewer"),
                                            at(QStringLiteral("/a/Viewer.app"))}};
        QCOMPARE(f.registry.applicationsForType(QStringLiteral("text/plain")), expected);
        QCOMPARE(f.registry.applicationsForScheme(QStringLiteral("web")), expected);
    }

    // Both spellings mean one location, so the bundle is read once. The second answer carries the
    // URL of the first, slash included: a caller cannot count on getting back the spelling it
    // asked with.
    void trailingSlash_isOneKey_firstLocationKept()
    {
        Fixture f;
        f.database->addBundle(QStringLiteral("/Applications/Foo.app"), QStringLiteral("org.foo"));
        const auto first = f.registry.applicationAt(at(QStringLiteral("/Applications/Foo.app/")));
        const auto second = f.registry.applicationAt(at(QStringLiteral("/Applications/./Foo.app")));
        QVERIFY(first && second);
        QCOMPARE(second->url, at(QStringLiteral("/Applications/Foo.app/")));
        QCOMPARE(second->name, QStringLiteral("Foo"));
        QCOMPARE(f.database->bundleReads.load(), 1);
    }

    // The file exists but has no bundle identifier. Two questions cost two reads, so an empty
    // answer for a location given by a caller is not remembered, even without an invalidate() in
    // between.
    void noBundleIdentifier_isNotCached()
    {
        Fixture f;
        f.database->addFile(QStringLiteral("/a/Plain.app"));
        QCOMPARE(f.registry.applicationAt(at(QStringLiteral("/a/Plain.app"))), std::nullopt);
        QCOMPARE(f.registry.applicationAt(at(QStringLiteral("/a/Plain.app"))), std::nullopt);
        QCOMPARE(f.database->bundleReads.load(), 2);
    }

    // The first call fills the cache, and no invalidate() follows the removal. The registry
    // therefore has to check that the path still exists before it trusts a cached entry.
    void missingPath_givesNothingEvenWhenCached()
    {
        Fixture f;
        f.database->addBundle(QStringLiteral("/a/Gone.app"), QStringLiteral("org.gone"));
        QVERIFY(f.registry.applicationAt(at(QStringLiteral("/a/Gone.app"))));
        f.database->removeBundle(QStringLiteral("/a/Gone.app"));
        QCOMPARE(f.registry.applicationAt(at(QStringLiteral("/a/Gone.app"))), std::nullopt);
    }

    // The name is the last part of the path without its ".app". Only that last suffix goes, so
    // "Foo.Bar.app" gives "Foo.Bar" and not "Foo".
    void names_comeFromTheLocation_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("space") << QStringLiteral("/Applications/Photo Tool.app")
                               << QStringLiteral("Photo Tool");
        QTest::newRow("trailing slash") << QStringLiteral("/Applications/Foo.app/") << QStringLiteral("Foo");
        QTest::newRow("inner dot") << QStringLiteral("/Applications/Foo.Bar.app")
                                   << QStringLiteral("Foo.Bar");
    }
    void names_comeFromTheLocation()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        Fixture f;
        // The bundle is stored under the cleaned path while the installed location keeps the row's
        // spelling. For "/Applications/Foo.app/" the two differ by the slash, and the lookup must
        // still find the bundle.
        f.database->addBundle(QDir::cleanPath(path), QStringLiteral("org.any"));
        f.database->setInstalled(QStringLiteral("org.any"), path);
        const auto app = f.registry.application(QStringLiteral("org.any"));
        QVERIFY(app);
        QCOMPARE(app->name, name);
    }

    // Two questions cost one read because the second is served from the cache. After invalidate()
    // the third question brings the total to two.
    void invalidate_readsTheBundleAgain()
    {
        Fixture f;
        f.database->addType(QStringLiteral("text/plain"));
        f.database->addBundle(QStringLiteral("/a/Editor.app"), QStringLiteral("org.editor"));
        f.database->setDefault(QStringLiteral("text/plain"), QStringLiteral("/a/Editor.app"));
        f.registry.defaultApplicationForType(QStringLiteral("text/plain"));
        f.registry.defaultApplicationForType(QStringLiteral("text/plain"));
        QCOMPARE(f.database->bundleReads.load(), 1);
        f.registry.invalidate();
        f.registry.defaultApplicationForType(QStringLiteral("text/plain"));
        QCOMPARE(f.database->bundleReads.load(), 2);
    }

    // A database that vouches for its applications keeps what it named across reads, a miss too, until its
    // generation moves on; a location a caller made up is asked again each read.
    void invalidate_keepsWhatTheDatabaseVouchesFor_data()
    {
        QTest::addColumn<std::optional<quint64>>("before");
        QTest::addColumn<std::optional<quint64>>("after");
        // The total after both rounds, not the reads of the second round alone. The first round
        // always costs 2, so 2 means nothing was read again and 4 means both locations were.
        QTest::addColumn<int>("reads");
        QTest::newRow("same generation") << std::optional<quint64>(4) << std::optional<quint64>(4) << 2;
        QTest::newRow("generation moved on") << std::optional<quint64>(4) << std::optional<quint64>(5) << 4;
        // Both values are empty and so compare equal, yet this must not count as an unchanged
        // generation: a database without one vouches for nothing.
        QTest::newRow("cannot tell") << std::optional<quint64>() << std::optional<quint64>() << 4;
    }
    void invalidate_keepsWhatTheDatabaseVouchesFor()
    {
        QFETCH(std::optional<quint64>, before);
        QFETCH(std::optional<quint64>, after);
        QFETCH(int, reads);
        Fixture f;
        f.database->addType(QStringLiteral("text/plain"));
        f.database->addBundle(QStringLiteral("/a/Editor.app"), QStringLiteral("org.editor"));
        f.database->addFile(QStringLiteral("/a/Plain.app"));
        f.database->setCandidates(QStringLiteral("text/plain"),
                                  {QStringLiteral("/a/Editor.app"), QStringLiteral("/a/Plain.app")});
        // The generation is set and invalidate() called before the first question, so the first
        // reads already happen under the starting generation.
        f.database->generation = before;
        f.registry.invalidate();
        // One application from two locations: /a/Plain.app has no identifier and gives none, but
        // finding that out costs a read too, hence 2 reads below.
        QCOMPARE(f.registry.applicationsForType(QStringLiteral("text/plain")).size(), 1);
        QCOMPARE(f.database->bundleReads.load(), 2);

        f.database->generation = after;
        f.registry.invalidate();
        const QList<AppRef> apps = f.registry.applicationsForType(QStringLiteral("text/plain"));
        QCOMPARE(apps.size(), 1);
        QCOMPARE(apps.first().bundleID, QStringLiteral("org.editor"));
        QCOMPARE(f.database->bundleReads.load(), reads);

        // Made up by a caller: looked at again after every invalidate, whatever the generation.
        f.database->addBundle(QStringLiteral("/b/Tool.app"), QStringLiteral("org.tool"));
        QVERIFY(f.registry.applicationAt(at(QStringLiteral("/b/Tool.app"))));
        f.registry.invalidate();
        // A plain file takes the bundle's place, so the path still exists. Removing the bundle
        // alone would not do, since a missing path gives nothing even from the cache; here only a
        // fresh read can tell that the application is gone.
        f.database->removeBundle(QStringLiteral("/b/Tool.app"));
        f.database->addFile(QStringLiteral("/b/Tool.app"));
        QCOMPARE(f.registry.applicationAt(at(QStringLiteral("/b/Tool.app"))), std::nullopt);
    }

    // An application list read before is given again only while the database lists the same locations and
    // they hold what they held; then nothing is asked of them again.
    void applicationList_followsWhatTheDatabaseListsAndHolds_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<std::optional<quint64>>("generationAfter");
        QTest::addColumn<QStringList>("expected");
        // Reads made after the change, on top of those of the first question. With a new location
        // listed under the same generation it is 1, for the viewer alone, as the editor is still
        // vouched for.
        QTest::addColumn<int>("newReads");
        const std::optional<quint64> same = 4, moved = 5, unknown = std::nullopt;
        const QString editor = QStringLiteral("org.editor"), viewer = QStringLiteral("org.viewer");
        QTest::newRow("nothing") << QStringLiteral("nothing") << same << QStringList{editor} << 0;
        QTest::newRow("another location listed")
            << QStringLiteral("listed") << same << QStringList{editor, viewer} << 1;
        QTest::newRow("the location holds another app, generation moved on")
            << QStringLiteral("replaced") << moved << QStringList{viewer} << 1;
        // The generation is empty before and after and the listed location is the same, so nothing
        // signals a change. The registry must read the location again all the same.
        QTest::newRow("the location holds another app, database cannot tell")
            << QStringLiteral("replaced") << unknown << QStringList{viewer} << 1;
    }
    void applicationList_followsWhatTheDatabaseListsAndHolds()
    {
        QFETCH(QString, change);
        QFETCH(std::optional<quint64>, generationAfter);
        QFETCH(QStringList, expected);
        QFETCH(int, newReads);
        Fixture f;
        f.database->addType(QStringLiteral("text/plain"));
        f.database->addBundle(QStringLiteral("/a/Editor.app"), QStringLiteral("org.editor"));
        f.database->addBundle(QStringLiteral("/a/Viewer.app"), QStringLiteral("org.viewer"));
        f.database->setCandidates(QStringLiteral("text/plain"), {QStringLiteral("/a/Editor.app")});
        // A database that cannot tell never could.
        f.database->generation = generationAfter ? std::optional<quint64>(4) : std::nullopt;
        f.registry.invalidate();
        QCOMPARE(f.registry.applicationsForType(QStringLiteral("text/plain")).size(), 1);
        // The later check adds newReads to this count, so the cost of the first question does not
        // matter to the rows.
        const int reads = f.database->bundleReads.load();

        if (change == QLatin1String("listed")) {
            f.database->setCandidates(QStringLiteral("text/plain"),
                                      {QStringLiteral("/a/Editor.app"), QStringLiteral("/a/Viewer.app")});
        } else if (change == QLatin1String("replaced")) {
            // The path stays the same and the candidate list is left alone. A registry that
            // compared only the listed locations would go on answering org.editor.
            f.database->removeBundle(QStringLiteral("/a/Editor.app"));
            f.database->addBundle(QStringLiteral("/a/Editor.app"), QStringLiteral("org.viewer"));
        }
        f.database->generation = generationAfter;
        f.registry.invalidate();
        QStringList ids;
        for (const AppRef& app : f.registry.applicationsForType(QStringLiteral("text/plain")))
            ids.append(app.bundleID);
        QCOMPARE(ids, expected);
        QCOMPARE(f.database->bundleReads.load(), reads + newReads);
    }

    // Four threads ask 200 times each while each of them also invalidates in rounds 0, 50, 100 and
    // 150, which makes 16 invalidations among the reads. Every answer must still hold all 50
    // applications, so a half-filled cache may never be seen. The fake is filled before the first
    // thread starts and is not changed afterwards.
    void concurrentReaders_agree()
    {
        Fixture f;
        f.database->addType(QStringLiteral("text/plain"));
        QStringList paths;
        for (int i = 0; i < 50; ++i) {
            paths.append(QStringLiteral("/a/App%1.app").arg(i));
            f.database->addBundle(paths.last(), QStringLiteral("org.app%1").arg(i));
        }
        f.database->setCandidates(QStringLiteral("text/plain"), paths);
        QList<QThread*> threads;
        std::atomic_int wrong{0};
        for (int t = 0; t < 4; ++t) {
            // A thread only counts wrong answers. A QCOMPARE in here would return from the lambda
            // alone and leave the test running, so the verdict waits until the threads have ended.
            threads.append(QThread::create([&] {
                for (int round = 0; round < 200; ++round) {
                    if (f.registry.applicationsForType(QStringLiteral("text/plain")).size() != 50)
                        ++wrong;
                    if (round % 50 == 0)
                        f.registry.invalidate();
                }
            }));
            threads.last()->start();
        }
        for (QThread* thread : threads) {
            // Must come before the delete, as destroying a running QThread crashes the program,
            // and before the test returns, as the threads use the fixture and the counter by
            // reference.
            thread->wait();
            delete thread;
        }
        QCOMPARE(wrong.load(), 0);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the .moc include below has to stay for its
// meta-object code to be compiled.
QUORVALEN_TEST_MAIN(TestLaunchServicesRegistry)
#include "tst_launchservicesregistry.moc"
