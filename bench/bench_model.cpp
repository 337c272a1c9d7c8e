#include "support/AppModelProbe.h"
#include "support/ModelWorld.h"

#include <QTest>

// What the model recomputes while the user watches, against one 16 ms frame: the rows of the all-types page
// rebuilt and filtered by a typed search at 1,000 targets, and one read of the apps in use (the sidebar reads
// it on every redraw) over 1,000 targets and 200 apps. The desktop is in memory, so only the model is timed.
class BenchModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelWorld> m_world;
    std::unique_ptr<AppModel> m_model;

private Q_SLOTS:
    void initTestCase()
    {
        m_world = std::make_unique<ModelWorld>();
        ModelWorld& world = *m_world;
        QList<AppRef> apps;
        for (int i = 0; i < 200; ++i)
            apps.append(world.app(QStringLiteral("App %1").arg(i, 3, 10, QLatin1Char('0'))));
        const AppRef self = world.app(QStringLiteral("Quorvalen"));
        QList<FileGroup> groups;
        DiscoveredTypes discovered;
        // 500 content types of two extensions each; every tenth is held by Quorvalen with a route.
        for (int i = 0; i < 500; ++i) {
            const QString type = QStringLiteral("application/x-bench-%1").arg(i);
            const QString first = QStringLiteral("x%1").arg(2 * i, 4, 10, QLatin1Char('0'));
            const QString second = QStringLiteral("x%1").arg(2 * i + 1, 4, 10, QLatin1Char('0'));
            world.type(type, {first, second});
            const QList<AppRef> candidates{apps[i % 200], apps[(i + 1) % 200], apps[(i + 7) % 200], self};
            const bool held = i % 10 == 0;
            world.handlers(Association::contentType(type), candidates, held ? self : apps[i % 200]);
            if (held)
                world.routes->set(apps[i % 200], type);
            discovered.extensions += {first, second};
            if (i % 25 == 0)
                groups.append(
                    category(QStringLiteral("g%1").arg(i), QStringLiteral("Category %1").arg(i / 25), {}));
            groups.last().targets += {ext(first), ext(second)};
        }
        world.discovery->found = discovered;
        world.writeGroups(groups);
        m_model = world.start();
        m_model->select(SidebarSelection::allTypes());
        qInfo("%lld rows, %lld apps in use", qlonglong(m_model->rows().size()),
              qlonglong(m_model->appsInUse().size()));
    }

    void cleanupTestCase()
    {
        m_model.reset();
        m_world.reset();
    }

    void allTypesRowsAndTypedFilter()
    {
        QBENCHMARK
        {
            m_model->setExtensionFilter(QString());
            AppModelProbe::reloadRows(*m_model);
            m_model->setExtensionFilter(QStringLiteral("x01"));
        }
        QCOMPARE(m_model->rows().size(), 1000);
        QCOMPARE(m_model->visibleRows().size(), 100);
    }

    void appsInUse()
    {
        qsizetype count = 0;
        QBENCHMARK
        {
            count = m_model->appsInUse().size();
        }
        QCOMPARE(count, 200);
    }
};

QUORVALEN_TEST_MAIN(BenchModel)
#include "bench_model.moc"
