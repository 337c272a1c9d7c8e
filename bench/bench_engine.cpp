/*
 * Times two engine operations with QBENCHMARK. Each test builds its data first, so only the read
 * or the plan is measured, and afterwards checks the size of the last result, so that a run which
 * did too little work fails instead of looking fast.
 */
#include "HandlerCache.h"
#include "InMemoryDiscovery.h"
#include "InMemoryRegistry.h"
#include "InMemoryRouteStore.h"
#include "InMemoryTypes.h"
#include "ProxyRouter.h"
#include "TestHome.h"

#include <QTest>

// The handler cache's full read over 1,000 targets and the router's plan for 1,000 files of 20 types, both
// against a registry and a type database that answer from memory.
class BenchEngine : public QObject
{
    Q_OBJECT

    const ProxyApp m_proxy{QStringLiteral("org.quorvalen.Quorvalen"),
                           QUrl::fromLocalFile(QStringLiteral("/usr/share/applications/quorvalen.desktop"))};

    // The same number always gives an equal reference, so the registry, the defaults, the runners
    // and the routes can name one application independently.
    static AppRef app(int i)
    {
        return AppRef{QStringLiteral("org.example.App%1").arg(i), QStringLiteral("App %1").arg(i),
                      QUrl::fromLocalFile(QStringLiteral("/usr/share/applications/app%1.desktop").arg(i))};
    }

private Q_SLOTS:
    // 1,000 extension targets of 500 types (two extensions each), 50 runners and 50 routes.
    void handlerCacheRead()
    {
        auto types = std::make_shared<InMemoryTypes>();
        InMemoryRegistry registry;
        for (int i = 0; i < 100; ++i)
            registry.addApp(app(i));
        QList<Target> targets;
        // Two extensions share a type: "a0" and "b0" both lead to "application/x-type0". The 1,000
        // targets therefore come down to 500 associations, as checked at the end.
        for (int t = 0; t < 500; ++t) {
            const QString type = QStringLiteral("application/x-type%1").arg(t);
            const QString first = QStringLiteral("a%1").arg(t);
            const QString second = QStringLiteral("b%1").arg(t);
            types->add(type, {first, second});
            targets.append(Target::ext(first));
            targets.append(Target::ext(second));
            registry.setDefault(Association::contentType(type), app(t % 100));
            // The modulo keeps both candidates among the 100 registered applications: type 99 gets
            // applications 99 and 0.
            registry.setCandidates(Association::contentType(type), {app(t % 100), app((t + 1) % 100)});
        }
        types->add(QStringLiteral("public.html"), {QStringLiteral("html")});
        QList<Runner> runners;
        QList<Route> routes;
        // The routes reuse types 0 to 49, which the targets already cover, so they add no
        // association to the expected 500.
        for (int i = 0; i < 50; ++i) {
            runners.append(Runner(app(i)));
            routes.append(Route(app(i), QStringLiteral("application/x-type%1").arg(i)));
        }
        const UTIResolver resolver(types);
        const InMemoryDiscovery discovery;

        // Declared outside the measured block so that the last pass's result can be checked after
        // it.
        HandlerCache cache;
        QBENCHMARK
        {
            cache = HandlerCache::read(targets, runners, routes, registry, resolver, discovery, m_proxy);
        }
        QCOMPARE(cache.resolved.size(), 1000);
        QCOMPARE(cache.handlersByAssociation.size(), 500);
        QCOMPARE(cache.routeApps.size(), 50);
    }

    // 1,000 files of 20 types, 50 of each, in turns; one route per type.
    void proxyRouterPlan()
    {
        auto types = std::make_shared<InMemoryTypes>();
        auto registry = std::make_shared<InMemoryRegistry>();
        auto routes = std::make_shared<InMemoryRouteStore>();
        for (int i = 0; i < 20; ++i) {
            const QString type = QStringLiteral("application/x-type%1").arg(i);
            types->add(type, {QStringLiteral("e%1").arg(i)});
            registry->addApp(app(i));
            routes->set(app(i), type);
        }
        QList<QUrl> batch;
        // Neighbouring files differ in type: file 0 ends in ".e0", file 1 in ".e1", and file 20 in
        // ".e0" again. Files of one type are thus never adjacent in the batch.
        for (int f = 0; f < 1000; ++f)
            batch.append(QUrl::fromLocalFile(QStringLiteral("/home/u/files/f%1.e%2").arg(f).arg(f % 20)));
        const ProxyRouter router(registry, UTIResolver(types), routes, m_proxy, ChooserSet());

        ProxyRouter::Plan plan;
        // Reset after the setup, so that the count below covers the planning alone.
        registry->locationLookups = 0;
        QBENCHMARK
        {
            plan = router.plan(batch, {});
        }
        QCOMPARE(plan.grouped.size(), 20);
        QVERIFY(plan.unroutable.isEmpty());
        // QBENCHMARK decides how often its block runs, so the total can't be compared with a fixed
        // number. One lookup per type over three passes gives 60, a multiple of 20.
        QCOMPARE(registry->locationLookups.load() % 20, 0);
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included here, after
// the class.
QUORVALEN_TEST_MAIN(BenchEngine)
#include "bench_engine.moc"
