#include "AssocEnvironment.h"
#include "BenchApps.h"
#include "FixtureApps.h"
#include "LinuxPlatform.h"
#include "OwnBundle.h"
#include "OwnEntryFixture.h"
#include "PlistReader.h"
#include "Resources.h"
#include "TestHome.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>

// A router change of 100 types on the live desktop (GIO, the system MIME database, fixture applications, a
// real mimeapps.list, a real routes.json), with 10,000 routes stored beside it, against the same change with
// 10 routes stored, in the same run. Each round hands the types to the other of two apps: one opens none of
// them, so Quorvalen takes every type and routes it there; the other opens all of them, so every type goes to
// it natively and its route goes. Every round thus writes each type to the desktop and changes each route.
class BenchRouterChange : public QObject
{
    Q_OBJECT

    static constexpr int rounds = 6;

    ProxyApp m_proxy;
    QList<Target> m_targets;

    struct Timings
    {
        double minMs = 0;
        double medianMs = 0;
    };

    // Rounds of the change in a fresh data folder holding `stored` routes of other types.
    Timings change(int stored)
    {
        const QString local = TestHome::makeFolder(QStringLiteral("local-%1").arg(stored));
        qputenv("ASSOC_LOCAL_DIR", QFile::encodeName(local));
        const AssocEnvironment env =
            AssocEnvironment::live(m_proxy, Resources::path(QStringLiteral("groups.json")),
                                   LinuxPlatform::standardDefaults(), LinuxPlatform::ports());
        qunsetenv("ASSOC_LOCAL_DIR");

        const AppRef routed = *env.registry()->application(QStringLiteral("org.bench.Routed"));
        const AppRef native = *env.registry()->application(QStringLiteral("org.bench.Native"));
        QCoro::waitFor(env.routes()->batch([&]() -> QCoro::Task<> {
            for (int i = 0; i < stored; ++i)
                env.routes()->set(routed, QStringLiteral("application/x-stored-%1").arg(i));
            co_return;
        }));
        QList<ResolvedTarget> targets;
        for (const Target& target : std::as_const(m_targets))
            targets.append(*env.resolver().resolve(target));

        QList<double> times;
        for (int round = 0; round < rounds; ++round) {
            const AppRef& app = round % 2 == 0 ? routed : native;
            QElapsedTimer timer;
            timer.start();
            auto applying = env.engine().apply(targets, app, QStringLiteral("Bench"));
            const QList<ApplyResult> results = QCoro::waitFor(std::move(applying));
            times.append(double(timer.nsecsElapsed()) / 1e6);
            for (const ApplyResult& result : results)
                if (result.status.isFailed())
                    qFatal("A bench change failed: %s",
                           qPrintable(result.status.failureSentence().value_or(QString())));
        }
        // The last round was native: only the stored routes are left.
        if (env.routes()->all().size() != stored)
            qFatal("The stored routes did not stay");
        std::sort(times.begin(), times.end());
        return {times.first(), times.at(times.size() / 2)};
    }

private Q_SLOTS:
    void initTestCase()
    {
        OwnBundle::install(PlistReader());
        QStringList types;
        for (const auto& [type, extension] : BenchApps::typesWithOwnExtension(100)) {
            types.append(type);
            m_targets.append(Target::ext(extension));
        }
        QCOMPARE(m_targets.size(), 100);
        FixtureApps::install({QStringLiteral("org.bench.Native"), QStringLiteral("Native"), types});
        FixtureApps::install({QStringLiteral("org.bench.Routed"),
                              QStringLiteral("Routed"),
                              {QStringLiteral("image/x-bench")}});
        FixtureApps::refreshDatabase();
        m_proxy = OwnEntryFixture::install();
    }

    // Goal: the change with 10,000 stored routes within 1.2 times the change with 10.
    void routerChangeOf100Types()
    {
        const Timings few = change(10);
        const Timings many = change(10000);
        qInfo("10 routes:     min %.1f ms, median %.1f ms", few.minMs, few.medianMs);
        qInfo("10,000 routes: min %.1f ms, median %.1f ms", many.minMs, many.medianMs);
        qInfo("ratio: min %.2fx, median %.2fx", many.minMs / few.minMs, many.medianMs / few.medianMs);
    }
};

QUORVALEN_TEST_MAIN(BenchRouterChange)
#include "bench_routerchange.moc"
