#include "support/ModelWorld.h"

#include <QTest>

// The home page reads the setup warnings on every redraw, so one read must fit well inside one 16 ms frame:
// 100 profiles of 50 entries (one app in ten not installed, every fifth entry only asking) and 200 choosers
// over 200 types, most of them held by other apps, with web routing set while another browser holds the slot.
// The desktop is in memory, so only the model is timed.
class BenchSetupWarnings : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelWorld> m_world;
    std::unique_ptr<AppModel> m_model;

private Q_SLOTS:
    void initTestCase()
    {
        m_world = std::make_unique<ModelWorld>();
        ModelWorld& world = *m_world;
        const AppRef self = world.app(QStringLiteral("Quorvalen"));
        QList<Runner> runners;
        QList<AppRef> installed;
        for (int i = 0; i < 300; ++i) {
            const QString name = QStringLiteral("App %1").arg(i, 3, 10, QLatin1Char('0'));
            if (i % 10 == 3)
                runners.append(Runner(QStringLiteral("org.gone.") + QString::number(i),
                                      QStringLiteral("/nowhere"), name));
            else {
                installed.append(world.app(name));
                runners.append(Runner(installed.last()));
            }
        }

        QList<Target> targets;
        QList<Chooser> choosers;
        for (int i = 0; i < 200; ++i) {
            const QString extension = QStringLiteral("b%1").arg(i, 3, 10, QLatin1Char('0'));
            const QString type = QStringLiteral("application/x-bench-") + extension;
            world.type(type, {extension});
            const AppRef holder = i % 4 == 0 ? self : installed[i % 9];
            world.handlers(Association::contentType(type), {holder, self}, holder);
            targets.append(ext(extension));
            choosers.append(Chooser{ext(extension), {runners[1], runners[2]}, {}});
        }
        world.writeGroups({category(QStringLiteral("bench"), QStringLiteral("Bench"), targets)});
        world.writeChoosers(choosers);

        QList<Profile> profiles;
        for (int p = 0; p < 100; ++p) {
            Profile profile{QStringLiteral("p%1").arg(p), QStringLiteral("Profile %1").arg(p), {}};
            for (int e = 0; e < 50; ++e) {
                const Target target = targets[(p + e) % targets.size()];
                if (e % 5 == 0)
                    profile.entries.append(
                        ProfileEntry(target, std::nullopt, QList<Runner>{runners[e], runners[e + 1]}));
                else
                    profile.entries.append(ProfileEntry(target, runners[(p * 50 + e) % runners.size()]));
            }
            profiles.append(profile);
        }
        world.writeProfiles(profiles);
        world.handlers(Association::urlScheme(QStringLiteral("https")),
                       {world.app(QStringLiteral("Browser")), self}, world.app(QStringLiteral("Browser")));
        world.writeWebRouting({Runner(world.app(QStringLiteral("Browser"))), std::nullopt});
        m_model = world.start();
    }

    void cleanupTestCase()
    {
        m_model.reset();
        m_world.reset();
    }

    void setupWarnings()
    {
        QList<AppModel::SetupWarning> warnings;
        QBENCHMARK
        {
            warnings = m_model->setupWarnings();
        }
        QCOMPARE(warnings.size(), 3); // web routing, missing apps, choosers not in force
        QCOMPARE(m_model->choosersNotInForce().size(), 150);
    }
};

QUORVALEN_TEST_MAIN(BenchSetupWarnings)
#include "bench_setupwarnings.moc"
