#include "HandlerCache.h"
#include "InMemoryDiscovery.h"
#include "InMemoryRegistry.h"
#include "InMemoryTypes.h"
#include "RecordingSignpostSink.h"
#include "TestApps.h"
#include "TestHome.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrentRun>

#include <functional>

namespace {

using TestApps::app;
const ProxyApp& proxy = TestApps::proxy();
const AppRef self = app(QStringLiteral("Quorvalen"));
const AppRef viewer = app(QStringLiteral("Viewer"));
const AppRef editor = app(QStringLiteral("Editor"));
const AppRef mailer = app(QStringLiteral("Mailer"));
const AppRef browser = app(QStringLiteral("Browser"));
const AppRef aardvark = app(QStringLiteral("aardvark"));

const QString jpeg = QStringLiteral("image/jpeg");
const QString png = QStringLiteral("image/png");
const QString pdf = QStringLiteral("application/pdf");
const QString html = QStringLiteral("public.html");

Target ext(const char* text)
{
    return Target::ext(QString::fromLatin1(text));
}

// Logs every question by association key ("default image/png", "candidates mailto:"), and can run a hook on
// each default-app question.
class LoggingRegistry final : public InMemoryRegistry
{
public:
    std::optional<AppRef> defaultApplicationForType(const QString& type) const override
    {
        asked.append(QStringLiteral("default ") + type);
        if (onDefault)
            onDefault();
        return InMemoryRegistry::defaultApplicationForType(type);
    }
    std::optional<AppRef> defaultApplicationForScheme(const QString& scheme) const override
    {
        asked.append(QStringLiteral("default ") + scheme + u':');
        if (onDefault)
            onDefault();
        return InMemoryRegistry::defaultApplicationForScheme(scheme);
    }
    QList<AppRef> applicationsForType(const QString& type) const override
    {
        asked.append(QStringLiteral("candidates ") + type);
        return InMemoryRegistry::applicationsForType(type);
    }
    QList<AppRef> applicationsForScheme(const QString& scheme) const override
    {
        asked.append(QStringLiteral("candidates ") + scheme + u':');
        return InMemoryRegistry::applicationsForScheme(scheme);
    }

    qsizetype count(const QString& question) const { return asked.count(question); }

    mutable QStringList asked;
    std::function<void()> onDefault;
};

// A desktop with JPEG (three extensions), PNG, PDF and HTML, and a few apps.
struct World
{
    World()
        : types(std::make_shared<InMemoryTypes>())
        , resolver(types)
    {
        types->add(jpeg, {QStringLiteral("jpeg"), QStringLiteral("jpg"), QStringLiteral("jpe")});
        types->add(png, {QStringLiteral("png")});
        types->add(pdf, {QStringLiteral("pdf")});
        types->add(html, {QStringLiteral("html"), QStringLiteral("htm")});
        for (const AppRef& each : {self, viewer, editor, mailer, browser, aardvark})
            registry.addApp(each);
        registry.setDefault(Association::contentType(jpeg), viewer);
        registry.setCandidates(Association::contentType(jpeg), {viewer, editor, self});
        registry.setDefault(Association::contentType(png), viewer);
        registry.setCandidates(Association::contentType(png), {viewer});
        registry.setCandidates(Association::contentType(pdf), {editor});
        registry.setDefault(Association::urlScheme(QStringLiteral("mailto")), mailer);
        registry.setCandidates(Association::urlScheme(QStringLiteral("mailto")), {mailer});
        registry.setDefault(Association::urlScheme(QStringLiteral("https")), self);
        registry.setCandidates(Association::urlScheme(QStringLiteral("https")), {self, browser, aardvark});
        registry.setCandidates(Association::contentType(html), {browser, self, aardvark});
    }

    HandlerCache read(const QList<Target>& targets, const QList<Runner>& runners = {},
                      const QList<Route>& routes = {},
                      const CancellationToken& token = CancellationToken::none())
    {
        return HandlerCache::read(targets, runners, routes, registry, resolver, discovery, proxy, token);
    }

    // A read as the process's first: the types are not loaded yet, so the read loads them, and scans the
    // apps, beside its own work. It runs as the task of a pool with no other thread free, as on a two-core
    // machine; none when it does not end.
    std::optional<HandlerCache> firstRead(const QList<Target>& targets,
                                          const CancellationToken& token = CancellationToken::none())
    {
        types->loaded = false;
        QThreadPool* pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        QFuture<HandlerCache> reading = QtConcurrent::run([&] { return read(targets, {}, {}, token); });
        QDeadlineTimer deadline(30000);
        while (!reading.isFinished() && !deadline.hasExpired())
            QThread::msleep(5);
        pool->setMaxThreadCount(threads);
        if (!reading.isFinished() || !types->loaded)
            return std::nullopt;
        return reading.result();
    }

    std::shared_ptr<InMemoryTypes> types;
    UTIResolver resolver;
    LoggingRegistry registry;
    InMemoryDiscovery discovery;
};

// Each row reads once with the types loaded, and once as the first read, which loads them itself.
void firstLoadRows()
{
    QTest::addColumn<bool>("firstLoad");
    QTest::newRow("types loaded") << false;
    QTest::newRow("first read") << true;
}

} // namespace

class TestHandlerCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void read_asksOncePerAssociation_data() { firstLoadRows(); }
    void read_asksOncePerAssociation()
    {
        QFETCH(bool, firstLoad);
        World world;
        world.discovery.found = {{QStringLiteral("jpe"), QStringLiteral("pdf")}, {QStringLiteral("mailto")}};
        const ScopedSignpostRecording signposts;

        const QList<Target> targets{ext("jpg"), ext("jpeg"), Target::scheme(QStringLiteral("mailto")),
                                    ext("png")};
        const std::optional<HandlerCache> read =
            firstLoad ? world.firstRead(targets) : std::optional(world.read(targets));
        QVERIFY(read);
        const HandlerCache& cache = *read;

        QCOMPARE(world.registry.count(QStringLiteral("default ") + jpeg), 1);
        QCOMPARE(world.registry.count(QStringLiteral("candidates ") + jpeg), 1);
        QCOMPARE(world.registry.count(QStringLiteral("default mailto:")), 1);
        QCOMPARE(world.registry.count(QStringLiteral("candidates mailto:")), 1);
        QCOMPARE(world.registry.invalidations.load(), 1);
        QCOMPARE(world.discovery.scans.load(), 1);
        QCOMPARE(signposts.events(),
                 QStringList({QStringLiteral("begin:App scan"), QStringLiteral("end:App scan")}));
        // jpg, jpeg, jpe (a target and a sibling), png, pdf and html: each extension resolved once.
        QCOMPARE(world.types->extensionQueries.load(), 6);

        QCOMPARE(cache.discovered, world.discovery.found);
        QCOMPARE(cache.resolved.keys().size(), 6); // jpg, jpeg, jpe, png, pdf, mailto:
        QCOMPARE(cache.handlers.value(QStringLiteral("jpg")), viewer);
        QCOMPARE(cache.handlers.value(QStringLiteral("jpeg")), viewer);
        QCOMPARE(cache.handlers.value(QStringLiteral("jpe")), viewer);
        QCOMPARE(cache.handlersByAssociation.value(jpeg), viewer);
        // Exactly as the registry lists them, Quorvalen included.
        QCOMPARE(cache.candidates.value(jpeg), QList<AppRef>({viewer, editor, self}));
        QCOMPARE(cache.sharedExtensions.value(jpeg),
                 QStringList({QStringLiteral("jpe"), QStringLiteral("jpeg"), QStringLiteral("jpg")}));
        QVERIFY(!cache.sharedExtensions.contains(png));

        QCOMPARE(cache.resolved.constFind(QStringLiteral("mailto:"))->association().key(),
                 QStringLiteral("mailto:"));
        QCOMPARE(cache.handlers.value(QStringLiteral("mailto:")), mailer);

        // A type with no default app: asked, listed with its candidates, no handler entry.
        QVERIFY(cache.candidates.contains(pdf));
        QVERIFY(!cache.handlers.contains(QStringLiteral("pdf")));
        QVERIFY(!cache.handlersByAssociation.contains(pdf));
    }

    // A later read takes what an extension resolved to from the read before, as long as the type database
    // tells that its answers are the same; one that moved on, or cannot tell, is asked again.
    void read_resolvesAgainOnlyWhenTheTypesMayHaveChanged_data()
    {
        QTest::addColumn<quint64>("before");
        QTest::addColumn<quint64>("after");
        QTest::addColumn<bool>("asksAgain");
        QTest::newRow("same generation") << quint64(4) << quint64(4) << false;
        QTest::newRow("generation moved on") << quint64(4) << quint64(5) << true;
        QTest::newRow("cannot tell") << quint64(0) << quint64(0) << true;
    }
    void read_resolvesAgainOnlyWhenTheTypesMayHaveChanged()
    {
        QFETCH(quint64, before);
        QFETCH(quint64, after);
        QFETCH(bool, asksAgain);
        World world;
        world.discovery.found = {{QStringLiteral("pdf")}, {}};
        const QList<Target> targets{ext("jpg"), ext("png"), ext("tiff")};
        const auto typeOf = [](const HandlerCache& cache, const char* key) -> QString {
            const auto found = cache.resolved.constFind(QString::fromLatin1(key));
            return found == cache.resolved.constEnd() || !found->type ? QString() : found->type->identifier;
        };
        world.types->answersGeneration = before;
        const HandlerCache first = world.read(targets);
        QCOMPARE(typeOf(first, "png"), png);
        QVERIFY(!first.resolved.contains(QStringLiteral("tiff")));

        // png and tiff change hands in the database; only a new generation says so.
        const QString tiff = QStringLiteral("image/tiff");
        world.types->add(tiff, {QStringLiteral("tiff"), QStringLiteral("png")});
        world.types->prefer(QStringLiteral("png"), tiff);
        world.types->answersGeneration = after;
        const int asked = world.types->extensionQueries;
        const HandlerCache second = world.read(targets);
        QCOMPARE(world.types->extensionQueries > asked, asksAgain);
        if (!asksAgain) {
            QCOMPARE(second.resolved, first.resolved);
        } else {
            QCOMPARE(typeOf(second, "png"), tiff);
            QCOMPARE(typeOf(second, "tiff"), tiff);
        }
        QCOMPARE(typeOf(second, "jpg"), jpeg);
    }

    void read_leavesOutWhatDoesNotResolve()
    {
        World world;
        world.discovery.found = {{QStringLiteral("zzz"), QStringLiteral(" .. ")}, {}};
        const HandlerCache cache = world.read({ext("zzz"), ext("png")});

        QCOMPARE(cache.resolved.keys(), QStringList({QStringLiteral("png")}));
        QCOMPARE(cache.handlers.keys(), QStringList({QStringLiteral("png")}));
        QCOMPARE(cache.candidates.keys(), QStringList({png}));
        QVERIFY(cache.sharedExtensions.isEmpty());
        // zzz is asked once, although it is both a target and discovered.
        QCOMPARE(world.registry.count(QStringLiteral("default zzz")), 0);
    }

    void read_runnersRoutesAndBrowser()
    {
        World world;
        const AppRef viewerCopy{viewer.bundleID, viewer.name,
                                QUrl::fromLocalFile(QStringLiteral("/opt/viewer.desktop"))};
        world.registry.addApp(viewerCopy);
        const QList<Runner> runners{
            // Not found at all: the next runner of the bundle is still asked about.
            Runner(QStringLiteral("org.example.Gone"), QStringLiteral("/nowhere/gone.desktop"),
                   QStringLiteral("Gone")),
            Runner(QStringLiteral("org.example.Gone"), AppRef::filePathOf(editor.url),
                   QStringLiteral("Gone")),
            // Found: the later runner with the same bundle identifier is not asked about.
            Runner(viewerCopy),
            Runner(viewer),
        };
        const QList<Route> routes{Route(editor, jpeg), Route(viewer, png), Route(editor, pdf),
                                  Route(QStringLiteral("text/plain"), QStringLiteral("org.example.Gone"),
                                        QStringLiteral("/nowhere/gone.desktop"))};

        const HandlerCache cache = world.read({}, runners, routes);

        QCOMPARE(cache.runners.value(QStringLiteral("org.example.Gone")), editor);
        QCOMPARE(cache.runners.value(viewer.bundleID), viewerCopy);
        QCOMPARE(cache.askedRunners, QSet<QString>({QStringLiteral("org.example.Gone"), viewer.bundleID}));
        QCOMPARE(cache.routeApps, QList<AppRef>({editor, viewer}));
        QCOMPARE(cache.routeTargets.value(jpeg), editor);
        QCOMPARE(cache.routeTargets.value(pdf), editor);
        QVERIFY(!cache.routeTargets.contains(QStringLiteral("text/plain")));

        QCOMPARE(cache.browserHolder, std::optional(self));
        QCOMPARE(cache.browserCandidates, QList<AppRef>({aardvark, browser}));
        QCOMPARE(cache.htmlCandidates, QList<AppRef>({aardvark, browser}));
    }

    void read_cancelled_handsBackWhatItGathered_data() { firstLoadRows(); }
    void read_cancelled_handsBackWhatItGathered()
    {
        QFETCH(bool, firstLoad);
        World world;
        world.discovery.found = {{QStringLiteral("pdf")}, {}};
        const CancellationToken token;
        // Cancelled while the second target is being asked about.
        world.registry.onDefault = [&] {
            if (world.registry.asked.count() > 2)
                token.cancel();
        };
        const QList<Target> targets{ext("jpg"), ext("png"), Target::scheme(QStringLiteral("mailto"))};
        const std::optional<HandlerCache> read =
            firstLoad ? world.firstRead(targets, token)
                      : std::optional(world.read(targets, {Runner(viewer)}, {Route(editor, jpeg)}, token));
        QVERIFY(read);
        const HandlerCache& cache = *read;

        QCOMPARE(cache.resolved.keys().size(), 2);
        QVERIFY(cache.resolved.contains(QStringLiteral("jpg")));
        QVERIFY(cache.resolved.contains(QStringLiteral("png")));
        QCOMPARE(cache.handlers.value(QStringLiteral("png")), viewer);
        QCOMPARE(cache.candidates.keys().size(), 2);
        QVERIFY(cache.sharedExtensions.contains(jpeg));
        QCOMPARE(cache.discovered, world.discovery.found);
        QVERIFY(cache.runners.isEmpty());
        QVERIFY(cache.askedRunners.isEmpty());
        QVERIFY(cache.routeApps.isEmpty());
        QVERIFY(cache.routeTargets.isEmpty());
        QVERIFY(!cache.browserHolder);
        QVERIFY(cache.browserCandidates.isEmpty());
        QVERIFY(cache.htmlCandidates.isEmpty());
        QVERIFY(!world.registry.asked.contains(QStringLiteral("default mailto:")));
    }

    void refresh_changedType()
    {
        World world;
        const QList<Target> targets{ext("png"), ext("jpg"), ext("jpeg"),
                                    Target::scheme(QStringLiteral("mailto"))};
        const QList<Route> routes{Route(editor, png), Route(viewer, jpeg),
                                  Route(QStringLiteral("text/plain"), QStringLiteral("org.example.Gone"),
                                        QStringLiteral("/nowhere/gone.desktop"))};
        const HandlerCache before = world.read(targets, {}, routes);
        const HandlerCache kept = before;

        world.registry.setDefault(Association::contentType(png), editor);
        world.registry.setCandidates(Association::contentType(png), {editor, viewer});
        world.registry.setDefault(Association::contentType(jpeg), editor);
        world.registry.setDefault(Association::urlScheme(QStringLiteral("https")), browser);
        world.registry.asked.clear();
        world.registry.locationLookups = 0;

        const HandlerCache after = before.refreshed({Association::contentType(png)}, targets, {}, routes,
                                                    world.registry, world.resolver, proxy);

        QCOMPARE(before, kept);
        QCOMPARE(world.registry.asked,
                 QStringList({QStringLiteral("default ") + png, QStringLiteral("default https:")}));
        QCOMPARE(world.registry.invalidations.load(), 1);
        QCOMPARE(world.discovery.scans.load(), 1);

        QCOMPARE(after.handlers.value(QStringLiteral("png")), editor);
        QCOMPARE(after.handlersByAssociation.value(png), editor);
        // Not changed, so not asked: still what the full read saw.
        QCOMPARE(after.handlers.value(QStringLiteral("jpg")), viewer);
        QCOMPARE(after.candidates.value(png), QList<AppRef>({viewer}));
        // Resolved again: the route of the changed type and the route that never resolved; the other is kept.
        QCOMPARE(world.registry.locationLookups.load(), 2);
        QCOMPARE(after.routeTargets, before.routeTargets);
        QCOMPARE(after.routeApps, QList<AppRef>({editor, viewer}));
        QCOMPARE(after.browserHolder, std::optional(browser));
        QCOMPARE(after.browserCandidates, before.browserCandidates);
    }

    // A type that takes its default from a parent (text/csv from text/plain, with none of its own) changes
    // with it on the desktop: a refresh after a change of the parent asks for the subtype again too.
    void refresh_changedParentType_asksItsSubtypesAgain()
    {
        World world;
        const QString plain = QStringLiteral("text/plain");
        const QString csv = QStringLiteral("text/csv");
        world.types->add(plain, {QStringLiteral("txt")});
        world.types->add(csv, {QStringLiteral("csv")}, true, {plain});
        world.registry.setDefault(Association::contentType(plain), viewer);
        world.registry.setDefault(Association::contentType(csv), viewer);
        const QList<Target> targets{ext("txt"), ext("csv"), ext("png")};
        const HandlerCache before = world.read(targets);
        QCOMPARE(before.handlers.value(QStringLiteral("csv")), viewer);

        world.registry.setDefault(Association::contentType(plain), editor);
        world.registry.setDefault(Association::contentType(csv), editor); // what the desktop answers now
        world.registry.asked.clear();
        const HandlerCache after = before.refreshed({Association::contentType(plain)}, targets, {}, {},
                                                    world.registry, world.resolver, proxy);

        QCOMPARE(after.handlers.value(QStringLiteral("txt")), editor);
        QCOMPARE(after.handlers.value(QStringLiteral("csv")), editor);
        QCOMPARE(after.handlersByAssociation.value(csv), editor);
        QCOMPARE(after.handlers.value(QStringLiteral("png")), viewer);
        QVERIFY(!world.registry.asked.contains(QStringLiteral("default ") + png));
    }

    // A type Quorvalen holds only through the type it inherits from (no line of its own) goes where that
    // type's route goes, also through a grandparent; a type that names Quorvalen by a line of its own (one
    // the user cleared), or a type that reaches Quorvalen through such a type, follows no route, and a type
    // routed itself keeps its route. A refresh after the parent's route changes follows the new one. A type
    // left with no route to go by is held through the type that names Quorvalen by a line of its own: itself,
    // else the nearest type it inherits from with one.
    void read_typeHeldThroughItsParent_followsTheParentsRoute()
    {
        World world;
        const QString plain = QStringLiteral("text/plain");
        const QString log = QStringLiteral("text/x-log");
        const QString csv = QStringLiteral("text/csv");
        const QString tsv = QStringLiteral("text/tab-separated-values");
        const QString source = QStringLiteral("text/x-csrc");
        const QString header = QStringLiteral("text/x-chdr");
        const QString rst = QStringLiteral("text/x-rst");
        world.types->add(plain, {QStringLiteral("txt")});
        world.types->addSubtype(log, {QStringLiteral("log")}, {plain});
        world.types->addSubtype(csv, {QStringLiteral("csv")}, {plain});
        world.types->addSubtype(tsv, {QStringLiteral("tsv")}, {csv, plain});
        world.types->addSubtype(source, {QStringLiteral("c")}, {plain});
        world.types->addSubtype(header, {QStringLiteral("h")}, {source, plain});
        world.types->addSubtype(rst, {QStringLiteral("rst")}, {plain});
        world.registry.setDefault(Association::contentType(plain), self);
        world.registry.setDefault(Association::contentType(csv), self);
        world.registry.setDefault(Association::contentType(rst), self);
        for (const QString& type : {log, tsv, source, header})
            world.registry.setInheritedDefault(Association::contentType(type), self);
        const QList<Target> targets{ext("txt"), ext("log"), ext("csv"), ext("tsv"),
                                    ext("c"),   ext("h"),   ext("rst"), ext("png")};

        const HandlerCache before =
            world.read(targets, {}, {Route(editor, plain), Route(aardvark, rst), Route(self, source)});
        QCOMPARE(before.inheritedRouteTargets,
                 (QHash<QString, AppRef>{{log, editor}, {source, editor}, {header, editor}}));
        QCOMPARE(before.heldThrough, (QHash<QString, QString>{{csv, csv}, {tsv, csv}}));

        const HandlerCache after = before.refreshed({Association::contentType(plain)}, targets, {},
                                                    {Route(viewer, plain), Route(aardvark, rst)},
                                                    world.registry, world.resolver, proxy);
        QCOMPARE(after.inheritedRouteTargets,
                 (QHash<QString, AppRef>{{log, viewer}, {source, viewer}, {header, viewer}}));
        const HandlerCache none =
            after.refreshed({Association::contentType(plain)}, targets, {}, {Route(aardvark, rst)},
                            world.registry, world.resolver, proxy);
        QVERIFY(none.inheritedRouteTargets.isEmpty());
        QCOMPARE(
            none.heldThrough,
            (QHash<QString, QString>{
                {plain, plain}, {log, plain}, {csv, csv}, {tsv, csv}, {source, plain}, {header, plain}}));
    }

    void refresh_changedScheme_keepsEveryRoute()
    {
        World world;
        const QList<Target> targets{ext("png"), Target::scheme(QStringLiteral("mailto"))};
        const QList<Route> routes{Route(editor, png)};
        const HandlerCache before = world.read(targets, {}, routes);
        world.registry.setDefault(Association::urlScheme(QStringLiteral("mailto")), browser);
        world.registry.setDefault(Association::contentType(png), editor);
        const int lookups = world.registry.locationLookups + world.registry.bundleLookups;

        const HandlerCache after =
            before.refreshed({Association::urlScheme(QStringLiteral("mailto"))}, targets, {}, routes,
                             world.registry, world.resolver, proxy);

        QCOMPARE(after.handlers.value(QStringLiteral("mailto:")), browser);
        QCOMPARE(after.handlersByAssociation.value(QStringLiteral("mailto:")), browser);
        QCOMPARE(after.handlers.value(QStringLiteral("png")), viewer);
        QCOMPARE(world.registry.locationLookups + world.registry.bundleLookups, lookups);
        QCOMPARE(after.routeTargets, before.routeTargets);
    }

    void refresh_lostDefault_removesEntries()
    {
        World world;
        const QList<Target> targets{ext("jpg"), ext("jpeg")};
        const HandlerCache before = world.read(targets);
        world.registry.setDefault(Association::contentType(jpeg), std::nullopt);

        const HandlerCache after = before.refreshed(
            {Association::contentType(jpeg), Association::contentType(QStringLiteral("text/plain"))}, targets,
            {}, {}, world.registry, world.resolver, proxy);

        QVERIFY(!after.handlers.contains(QStringLiteral("jpg")));
        QVERIFY(!after.handlers.contains(QStringLiteral("jpeg")));
        QVERIFY(!after.handlersByAssociation.contains(jpeg));
        // One question for both targets; a changed type no target has is not asked about.
        QCOMPARE(world.registry.count(QStringLiteral("default ") + jpeg), 2);
        QCOMPARE(world.registry.count(QStringLiteral("default text/plain")), 0);
    }

    // A runner named after the read (a profile entry picked since) is looked for by the next refresh, like a
    // new target; runners looked for before, found or not, are not asked about again.
    void refresh_looksForRunnersNamedSinceTheRead()
    {
        World world;
        const Runner gone(QStringLiteral("org.example.Gone"), QStringLiteral("/nowhere/gone.desktop"),
                          QStringLiteral("Gone"));
        const HandlerCache before = world.read({ext("png")}, {Runner(viewer), gone});
        QCOMPARE(before.runners.keys(), QStringList({viewer.bundleID}));
        world.registry.bundleLookups = 0;
        world.registry.locationLookups = 0;

        const HandlerCache after = before.refreshed({}, {ext("png")}, {Runner(viewer), gone, Runner(editor)},
                                                    {}, world.registry, world.resolver, proxy);

        QCOMPARE(world.registry.bundleLookups + world.registry.locationLookups, 1);
        QCOMPARE(after.runners.value(editor.bundleID), editor);
        QCOMPARE(after.runners.value(viewer.bundleID), viewer);
        QVERIFY(!after.runners.contains(gone.bundleID));
        QCOMPARE(after.askedRunners, QSet<QString>({viewer.bundleID, gone.bundleID, editor.bundleID}));
    }

    void refresh_newTarget_isIncludedAndAskedOnce()
    {
        World world;
        const HandlerCache before = world.read({ext("png")});
        world.registry.asked.clear();

        const HandlerCache after =
            before.refreshed({}, {ext("png"), ext("jpg")}, {}, {}, world.registry, world.resolver, proxy);

        QCOMPARE(world.registry.count(QStringLiteral("default ") + jpeg), 1);
        QCOMPARE(world.registry.count(QStringLiteral("candidates ") + jpeg), 1);
        QCOMPARE(world.registry.count(QStringLiteral("default ") + png), 0);
        QCOMPARE(after.resolved.constFind(QStringLiteral("jpg"))->typeIdentifier(), std::optional(jpeg));
        QCOMPARE(after.handlers.value(QStringLiteral("jpg")), viewer);
        QCOMPARE(after.handlersByAssociation.value(jpeg), viewer);
        QCOMPARE(after.candidates.value(jpeg), QList<AppRef>({viewer, editor, self}));
        QCOMPARE(after.sharedExtensions.value(jpeg).size(), 3);
    }
};

QUORVALEN_TEST_MAIN(TestHandlerCache)
#include "tst_handlercache.moc"
