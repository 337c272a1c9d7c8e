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
// The two tables take turns, a pair of rounds each, so that both meet the same load on the machine.
class BenchRouterChange : public QObject
{
    Q_OBJECT

    static constexpr int pairs = 4;

    ProxyApp m_proxy;
    QList<Target> m_targets;

    // A data folder of its own holding `stored` routes of other types, and the round times measured in it.
    struct Table
    {
        std::unique_ptr<AssocEnvironment> env;
        QList<ResolvedTarget> targets;
        QList<double> times;
    };

    Table table(int stored) const
    {
        const QString local = TestHome::makeFolder(QStringLiteral("local-%1").arg(stored));
        qputenv("ASSOC_LOCAL_DIR", QFile::encodeName(local));
        Table table{std::make_unique<AssocEnvironment>(
                        AssocEnvironment::live(m_proxy, Resources::path(QStringLiteral("groups.json")),
                                               LinuxPlatform::standardDefaults(), LinuxPlatform::ports())),
                    {},
                    {}};
        qunsetenv("ASSOC_LOCAL_DIR");
        const AssocEnvironment& env = *table.env;
        const AppRef routed = *env.registry()->application(QStringLiteral("org.bench.Routed"));
        QCoro::waitFor(env.routes()->batch([&]() -> QCoro::Task<> {
            for (int i = 0; i < stored; ++i)
                env.routes()->set(routed, QStringLiteral("application/x-stored-%1").arg(i));
            co_return;
        }));
        for (const Target& target : m_targets)
            table.targets.append(*env.resolver().resolve(target));
        return table;
    }

    // Two rounds: the types routed, then native again.
    static void pairOfRounds(Table& table)
    {
        const AssocEnvironment& env = *table.env;
        for (const QString& id : {QStringLiteral("org.bench.Routed"), QStringLiteral("org.bench.Native")}) {
            const AppRef app = *env.registry()->application(id);
            QElapsedTimer timer;
            timer.start();
            auto applying = env.engine().apply(table.targets, app, QStringLiteral("Bench"));
            const QList<ApplyResult> results = QCoro::waitFor(std::move(applying));
            table.times.append(double(timer.nsecsElapsed()) / 1e6);
            for (const ApplyResult& result : results)
                if (result.status.isFailed())
                    qFatal("A bench change failed: %s",
                           qPrintable(result.status.failureSentence().value_or(QString())));
        }
    }

    static double minimum(QList<double> times) { return *std::ranges::min_element(times); }
    static double median(QList<double> times)
    {
        std::ranges::sort(times);
        return times.at(times.size() / 2);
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
        Table few = table(10);
        Table many = table(10000);
        for (int pair = 0; pair < pairs; ++pair) {
            pairOfRounds(few);
            pairOfRounds(many);
        }
        // The last round was native: only the stored routes are left.
        QCOMPARE(few.env->routes()->all().size(), 10);
        QCOMPARE(many.env->routes()->all().size(), 10000);
        qInfo("10 routes:     min %.1f ms, median %.1f ms", minimum(few.times), median(few.times));
        qInfo("10,000 routes: min %.1f ms, median %.1f ms", minimum(many.times), median(many.times));
        qInfo("ratio: min %.2fx, median %.2fx", minimum(many.times) / minimum(few.times),
              median(many.times) / median(few.times));
    }
};

QUORVALEN_TEST_MAIN(BenchRouterChange)
#include "bench_routerchange.moc"
