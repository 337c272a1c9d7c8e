#include "support/ModelDoubles.h"

#include "AppModel.h"
#include "AssocEnvironment.h"
#include "BenchApps.h"
#include "FixtureApps.h"
#include "JSONFile.h"
#include "LinuxPlatform.h"
#include "OwnBundle.h"
#include "OwnEntryFixture.h"
#include "PlistReader.h"
#include "Resources.h"
#include "TestHome.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// One handler change of 100 types on the live desktop (GIO, the system MIME database, fixture applications,
// a real mimeapps.list): the model's applySelectedTypes() on a category page, until its results are stored
// and until the refreshed picture is installed, against the engine's own apply of the same resolved targets
// in the same run. Each round hands the types to the other of two apps, so every type is written each time.
class BenchModelChanges : public QObject
{
    Q_OBJECT

    std::optional<AssocEnvironment> m_env;
    std::unique_ptr<AppModel> m_model;
    QList<ResolvedTarget> m_targets;
    AppRef m_apps[2];
    int m_round = 0;

    const AppRef& nextApp() { return m_apps[m_round++ % 2]; }

    // Runs the event loop until the model tells `signal` and `done` holds; no polling, so the wait adds
    // nothing to what is timed.
    template<class Signal>
    void runUntil(Signal signal, const std::function<bool()>& done)
    {
        if (done())
            return;
        QEventLoop loop;
        const QMetaObject::Connection told = connect(m_model.get(), signal, &loop, [&] {
            if (done())
                loop.quit();
        });
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
        disconnect(told);
    }

    // Until the model's results are stored, then (untimed by the caller or not) until the refreshed picture
    // shows `app` for every row.
    void waitForResults()
    {
        runUntil(&AppModel::isApplyingChanged, [&] { return !m_model->isApplying(); });
    }
    void waitForRows(const AppRef& app)
    {
        runUntil(&AppModel::rowsChanged, [&] {
            return std::all_of(m_model->rows().cbegin(), m_model->rows().cend(), [&](const TargetRow& row) {
                return row.handler && row.handler->bundleID == app.bundleID;
            });
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        OwnBundle::install(PlistReader());
        QStringList types;
        QList<Target> targets;
        for (const auto& [type, extension] : BenchApps::typesWithOwnExtension(100)) {
            types.append(type);
            targets.append(Target::ext(extension));
        }
        for (const QString& id : {QStringLiteral("org.bench.First"), QStringLiteral("org.bench.Second")})
            FixtureApps::install({id, id.section(u'.', -1), types});
        FixtureApps::refreshDatabase();
        const ProxyApp proxy = OwnEntryFixture::install();

        const std::shared_ptr<UserDefaults> defaults = LinuxPlatform::standardDefaults();
        m_env = AssocEnvironment::live(proxy, Resources::path(QStringLiteral("groups.json")), defaults,
                                       LinuxPlatform::ports());
        QVERIFY(JSONFile::save(QList<FileGroup>{FileGroup{QStringLiteral("bench"), QStringLiteral("Bench"),
                                                          Target::Kind::FileExtension, targets}},
                               m_env->locations().groupsFile()));
        defaults->setValue(QStringLiteral("sidebarSelection"), QStringLiteral("group:bench"));
        m_apps[0] = *m_env->registry()->application(QStringLiteral("org.bench.First"));
        m_apps[1] = *m_env->registry()->application(QStringLiteral("org.bench.Second"));
        for (qsizetype i = 0; i < targets.size(); ++i) {
            const std::optional<ResolvedTarget> resolved = m_env->resolver().resolve(targets.at(i));
            QVERIFY(resolved);
            QCOMPARE(resolved->typeIdentifier(), std::optional(types.at(i)));
            m_targets.append(*resolved);
        }

        AppModelServices services{defaults, std::make_shared<ScriptedAlerts>(),
                                  std::make_shared<ScriptedPanels>(), std::make_shared<FakeLoginItem>(),
                                  std::make_shared<RecordingDesktopActions>()};
        m_model =
            std::make_unique<AppModel>(*m_env, Resources::path(QStringLiteral("groups.json")), QStringList(),
                                       QList<Changelog::Release>(), SelectionStore(defaults), services);
        QSignalSpy installed(m_model.get(), &AppModel::cacheChanged);
        QVERIFY(installed.wait(60000));
        QCOMPARE(m_model->rows().size(), 100);
        m_model->setAllEnabled(true);
        QCOMPARE(m_model->enabledTargets().size(), 100);
    }

    // The engine alone: 100 writes, each read back through GIO.
    void engineApply()
    {
        QBENCHMARK
        {
            auto applying = m_env->engine().apply(m_targets, nextApp(), QStringLiteral("Bench"));
            const QList<ApplyResult> results = QCoro::waitFor(std::move(applying));
            QCOMPARE(results.size(), 100);
        }
    }

    // The model's road, until the results are stored.
    void modelApplySelectedTypes()
    {
        AppRef app;
        QBENCHMARK
        {
            app = nextApp();
            m_model->setSelectedRunner(app);
            m_model->applySelectedTypes();
            waitForResults();
        }
        QCOMPARE(m_model->resultsByTarget().size(), 100);
        for (const ApplyResult& result : m_model->resultsByTarget())
            QCOMPARE(result.status, ApplyStatus::native());
        waitForRows(app);
    }

    // Both in turns, so the desktop's own pace (GIO noticing each write) weighs on both alike: the medians of
    // eight rounds each, and the model's overhead as their difference.
    void interleavedMedians()
    {
        QList<qint64> engine;
        QList<qint64> model;
        QElapsedTimer timer;
        for (int round = 0; round < 8; ++round) {
            timer.start();
            auto applying = m_env->engine().apply(m_targets, nextApp(), QStringLiteral("Bench"));
            QCOMPARE(QCoro::waitFor(std::move(applying)).size(), 100);
            engine.append(timer.elapsed());

            const AppRef& app = nextApp();
            timer.start();
            m_model->setSelectedRunner(app);
            m_model->applySelectedTypes();
            waitForResults();
            model.append(timer.elapsed());
            waitForRows(app);
        }
        const auto median = [](QList<qint64> values) {
            std::sort(values.begin(), values.end());
            return (values.at(values.size() / 2 - 1) + values.at(values.size() / 2)) / 2;
        };
        qInfo("engine apply %lld ms, model applySelectedTypes %lld ms (medians of 8), overhead %lld ms",
              median(engine), median(model), median(model) - median(engine));
    }

    // The model's road, until the rows show the refreshed handlers.
    void modelApplySelectedTypesUntilRefreshed()
    {
        QBENCHMARK
        {
            const AppRef& app = nextApp();
            m_model->setSelectedRunner(app);
            m_model->applySelectedTypes();
            waitForResults();
            waitForRows(app);
        }
    }
};

QUORVALEN_TEST_MAIN(BenchModelChanges)
#include "bench_modelchanges.moc"
