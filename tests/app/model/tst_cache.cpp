#include "support/AppModelProbe.h"
#include "support/ModelWorld.h"

#include <QSignalSpy>
#include <QTest>

// The model's copy of the handler picture: which read or refresh installs, what an install records, and the
// lookups over the installed picture.
class TestCache : public QObject
{
    Q_OBJECT

    // Editor opens txt, Viewer pdf; Quorvalen holds md (Writer listed after it) and png (nobody else).
    static void populate(ModelWorld& world)
    {
        world.type(QStringLiteral("text/plain"), {QStringLiteral("txt")});
        world.type(QStringLiteral("application/pdf"), {QStringLiteral("pdf")});
        world.type(QStringLiteral("text/markdown"), {QStringLiteral("md")});
        world.type(QStringLiteral("image/png"), {QStringLiteral("png")});
        world.type(QStringLiteral("application/x-late"), {QStringLiteral("late")});
        const AppRef editor = world.app(QStringLiteral("Editor"));
        const AppRef viewer = world.app(QStringLiteral("Viewer"));
        const AppRef writer = world.app(QStringLiteral("Writer"));
        const AppRef self = world.app(QStringLiteral("Quorvalen"));
        using A = Association;
        world.handlers(A::contentType(QStringLiteral("text/plain")), {editor, viewer}, editor);
        world.handlers(A::contentType(QStringLiteral("application/pdf")), {viewer, editor}, viewer);
        world.handlers(A::contentType(QStringLiteral("text/markdown")), {self, writer, editor}, self);
        world.handlers(A::contentType(QStringLiteral("image/png")), {self}, self);
        world.writeGroups({category(QStringLiteral("docs"), QStringLiteral("Docs"),
                                    {ext(QStringLiteral("txt")), ext(QStringLiteral("pdf")),
                                     ext(QStringLiteral("md")), ext(QStringLiteral("png"))})});
    }

    static QString handlerName(const AppModel& model, const QString& key)
    {
        return model.cache().handlers.value(key).name;
    }

private Q_SLOTS:
    // A model closed before its first read and a refresh began (the application quitting at once) left them
    // waiting for ever on a turn of the event loop that was not to come, holding all they were given.
    void closedBeforeItsTasksBegan_freesWhatTheyHeld()
    {
        std::weak_ptr<InMemoryRouteStore> routes;
        {
            ModelWorld world;
            populate(world);
            routes = world.routes;
            auto model = world.startWithoutWaiting();
            AppModelProbe::refreshCache(*model, {Association::contentType(QStringLiteral("text/plain"))}, {});
        }
        QVERIFY(routes.expired());
    }

    // What the desktop answers is recorded, and nothing where it answers Quorvalen: Markdown, which Quorvalen
    // holds, gets no app, though Writer is listed for it. A baseline, once recorded, stays whatever the
    // handler becomes.
    void install_recordsBaselinesOnce()
    {
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        const auto baseline = [&](const QString& type) {
            const auto runner = world.baselines->handler(Association::contentType(type));
            return runner ? runner->name : QString();
        };
        QCOMPARE(baseline(QStringLiteral("text/plain")), QStringLiteral("Editor"));
        QCOMPARE(baseline(QStringLiteral("text/markdown")), QString());
        QCOMPARE(baseline(QStringLiteral("image/png")), QString());
        QCOMPARE(world.baselines->saves, 1);

        world.registry->setDefault(Association::contentType(QStringLiteral("text/plain")),
                                   TestApps::app(QStringLiteral("Viewer")));
        AppModelProbe::refreshCache(*model, {Association::contentType(QStringLiteral("text/plain"))}, {});
        ModelWorld::waitForInstall(*model);
        QCOMPARE(baseline(QStringLiteral("text/plain")), QStringLiteral("Editor"));
        QCOMPARE(world.baselines->saves, 1);
        const auto txt = AppModelProbe::resolvedTarget(*model, ext(QStringLiteral("txt")));
        QCOMPARE(AppModelProbe::recordedDefault(*model, txt, TestApps::app(QStringLiteral("Viewer")))->name,
                 QStringLiteral("Editor"));
        QVERIFY(!AppModelProbe::recordedDefault(*model, txt, TestApps::app(QStringLiteral("Editor"))));
        QCOMPARE(AppModelProbe::recordedDefault(*model, txt, std::nullopt)->name, QStringLiteral("Editor"));
        QVERIFY(!AppModelProbe::recordedDefault(*model, std::nullopt, std::nullopt));
    }

    // A full read cancels the read before it, which then never installs even though its work finishes.
    void readDuringRead_onlyTheNewerInstalls()
    {
        ModelWorld world;
        populate(world);
        world.discovery->gate.close();
        const auto model = world.startWithoutWaiting();
        QSignalSpy installs(model.get(), &AppModel::cacheChanged);
        QVERIFY(world.discovery->gate.waitForHeld(1));
        world.discovery->found.extensions = {QStringLiteral("second")};
        AppModelProbe::reloadCache(*model);
        QVERIFY(world.discovery->gate.waitForHeld(2));
        world.discovery->gate.open();
        QTRY_COMPARE(world.discovery->gate.passed.load(), 2);
        QTRY_COMPARE(installs.size(), 1);
        QTest::qWait(100);
        QCOMPARE(installs.size(), 1);
        QVERIFY(model->cache().discovered.extensions.contains(QStringLiteral("second")));
    }

    // A full read requested while a refresh waits behind an earlier read cancels both; only it installs, and
    // the cancelled refresh never asks the desktop anything.
    void readCancelsTheWholeChain()
    {
        ModelWorld world;
        populate(world);
        world.discovery->gate.close();
        const auto model = world.startWithoutWaiting();
        QSignalSpy installs(model.get(), &AppModel::cacheChanged);
        QVERIFY(world.discovery->gate.waitForHeld(1));
        AppModelProbe::refreshCache(*model, {Association::contentType(QStringLiteral("text/plain"))}, {});
        AppModelProbe::reloadCache(*model);
        QVERIFY(world.discovery->gate.waitForHeld(2));
        // From here on only the newer read may ask the registry: its handler questions pass the registry
        // gate.
        world.discovery->gate.open();
        QTRY_COMPARE(installs.size(), 1);
        const int asked = world.registry->gate.passed.load();
        QTest::qWait(150);
        QCOMPARE(installs.size(), 1);
        QCOMPARE(world.registry->gate.passed.load(), asked);
        QCOMPARE(handlerName(*model, QStringLiteral("txt")), QStringLiteral("Editor"));
    }

    // Refreshes run one after another, each on the picture the one before installed: none is lost.
    void refreshesQueue_eachOnItsPredecessorsPicture()
    {
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        QList<std::pair<QString, QString>> installed;
        connect(model.get(), &AppModel::cacheChanged, this, [&] {
            installed.append(
                {handlerName(*model, QStringLiteral("txt")), handlerName(*model, QStringLiteral("pdf"))});
        });

        world.registry->gate.close();
        world.registry->setDefault(Association::contentType(QStringLiteral("text/plain")),
                                   TestApps::app(QStringLiteral("Viewer")));
        AppModelProbe::refreshCache(*model, {Association::contentType(QStringLiteral("text/plain"))}, {});
        QVERIFY(world.registry->gate.waitForHeld(1));
        world.registry->setDefault(Association::contentType(QStringLiteral("application/pdf")),
                                   TestApps::app(QStringLiteral("Editor")));
        AppModelProbe::refreshCache(*model, {Association::contentType(QStringLiteral("application/pdf"))},
                                    {});
        // The second waits for the first instead of asking the desktop.
        QVERIFY(!world.registry->gate.waitForHeld(2, 200));
        world.registry->gate.open();
        QTRY_COMPARE(installed.size(), 2);
        QCOMPARE(installed,
                 (QList<std::pair<QString, QString>>{{QStringLiteral("Viewer"), QStringLiteral("Viewer")},
                                                     {QStringLiteral("Viewer"), QStringLiteral("Editor")}}));
    }

    // A refresh names new targets: their handlers join the picture, the rows follow the install.
    void refresh_newTargetsAndRowsFollow()
    {
        ModelWorld world;
        populate(world);
        const AppRef editor = world.app(QStringLiteral("Editor"));
        world.handlers(Association::contentType(QStringLiteral("application/x-late")), {editor}, editor);
        const auto model = world.start();
        model->select(SidebarSelection::group(QStringLiteral("docs")));
        QVERIFY(!model->cache().handlers.contains(QStringLiteral("late")));
        AppModelProbe::refreshCache(*model, {Association::contentType(QStringLiteral("application/x-late"))},
                                    {ext(QStringLiteral("late"))});
        QSignalSpy rows(model.get(), &AppModel::rowsChanged);
        ModelWorld::waitForInstall(*model);
        QCOMPARE(handlerName(*model, QStringLiteral("late")), QStringLiteral("Editor"));
        QCOMPARE(rows.size(), 1);
    }

    // Targets the picture lacks are resolved once until the next install; one without a type every time.
    void resolvedTarget_remembersUntilInstall()
    {
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        const int before = world.types->extensionQueries.load();
        QVERIFY(AppModelProbe::resolvedTarget(*model, ext(QStringLiteral("late"))));
        QVERIFY(AppModelProbe::resolvedTarget(*model, ext(QStringLiteral("late"))));
        QCOMPARE(world.types->extensionQueries.load() - before, 1);
        QVERIFY(AppModelProbe::resolvedTarget(*model, ext(QStringLiteral("txt"))));
        QCOMPARE(world.types->extensionQueries.load() - before, 1);

        QVERIFY(!AppModelProbe::resolvedTarget(*model, ext(QStringLiteral("nope"))));
        QVERIFY(!AppModelProbe::resolvedTarget(*model, ext(QStringLiteral("nope"))));
        QCOMPARE(world.types->extensionQueries.load() - before, 3);
        QCOMPARE(AppModelProbe::extraResolvedCount(*model), 1);

        AppModelProbe::install(*model, model->cache());
        QCOMPARE(AppModelProbe::extraResolvedCount(*model), 0);
        QVERIFY(AppModelProbe::resolvedTarget(*model, ext(QStringLiteral("late"))));
        QCOMPARE(world.types->extensionQueries.load() - before, 4);
        // A scheme resolves to itself without asking.
        QCOMPARE(AppModelProbe::resolvedTarget(*model, scheme(QStringLiteral("mailto")))->target,
                 scheme(QStringLiteral("mailto")));
    }

    void opener_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("routed");
        QTest::addColumn<QString>("opener");
        QTest::newRow("the handler") << "txt" << false << "Editor";
        QTest::newRow("held with a route") << "md" << true << "Viewer";
        QTest::newRow("held without a route") << "md" << false << "";
        QTest::newRow("held, nobody else") << "png" << false << "";
        QTest::newRow("unknown") << "late" << false << "";
    }

    void opener()
    {
        QFETCH(QString, key);
        QFETCH(bool, routed);
        QFETCH(QString, opener);
        ModelWorld world;
        populate(world);
        if (routed)
            world.routes->set(world.app(QStringLiteral("Viewer")), QStringLiteral("text/markdown"));
        const auto model = world.start();
        const auto found = AppModelProbe::opener(*model, ext(key));
        QCOMPARE(found ? found->name : QString(), opener);
    }

    // A route to an app that is gone has no entry in the picture; a scheme never has a route.
    void routeTarget_edges()
    {
        ModelWorld world;
        populate(world);
        world.routes->set(TestApps::app(QStringLiteral("Gone")), QStringLiteral("text/markdown"));
        const auto model = world.start();
        QVERIFY(!AppModelProbe::opener(*model, ext(QStringLiteral("md"))));
        const AppRef self = TestApps::app(QStringLiteral("Quorvalen"));
        QVERIFY(!AppModelProbe::routeTarget(*model, self, ResolvedTarget::scheme(QStringLiteral("mailto"))));
        QVERIFY(!AppModelProbe::routeTarget(*model, std::nullopt, std::nullopt));
    }

    // The web routing's apps as installed: an app that is no longer installed gives none at the next install.
    void webRoutingRunners_followTheInstall()
    {
        ModelWorld world;
        populate(world);
        const AppRef browser = world.app(QStringLiteral("Browser"));
        world.writeWebRouting(WebRouting{Runner(browser), Runner(TestApps::app(QStringLiteral("Gone")))});
        world.writeProfiles({Profile{QStringLiteral("p"),
                                     QStringLiteral("P"),
                                     {ProfileEntry(ext(QStringLiteral("txt")), Runner(browser)),
                                      ProfileEntry(ext(QStringLiteral("md"))),
                                      ProfileEntry(ext(QStringLiteral("pdf")), Runner(browser))}}});
        const auto model = world.start();
        QCOMPARE(model->linkRunner(), std::optional(browser));
        QVERIFY(!model->htmlRunner());
        QStringList referenced;
        for (const Runner& runner : AppModelProbe::referencedRunners(*model))
            referenced.append(runner.name);
        QCOMPARE(referenced, words("Browser Browser Browser Gone"));
    }

    void referencedRunners_noneWithoutDocuments()
    {
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        QVERIFY(AppModelProbe::referencedRunners(*model).isEmpty());
        QCOMPARE(model->cache().handlers.size(), 4);
    }
};

QUORVALEN_TEST_MAIN(TestCache)
#include "tst_cache.moc"
