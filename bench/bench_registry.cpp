#include "BenchApps.h"
#include "DesktopBundleReader.h"
#include "GioHandlerDatabase.h"
#include "LaunchServicesRegistry.h"
#include "PlistReader.h"
#include "TestHome.h"

#include <QTest>

// The registry over the system MIME database and 200 fixture applications declaring 20 types each, asked for
// the default and the candidates of every declared type: with an emptied cache, with a warm one, and the bare
// GIO loop over the same types as the floor.
class BenchRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_types = BenchApps::install();
        const auto bundles = std::make_shared<DesktopBundleReader>(std::make_shared<PlistReader>());
        BundleReading::install(bundles);
        m_registry = std::make_unique<LaunchServicesRegistry>(std::make_shared<GioHandlerDatabase>(bundles));
        qInfo("%lld types over 200 applications", qlonglong(m_types.size()));
    }

    void registryColdCache()
    {
        int found = 0;
        QBENCHMARK
        {
            m_registry->invalidate();
            found = askRegistry();
        }
        QVERIFY(found > 0);
    }

    void registryWarmCache()
    {
        askRegistry();
        int found = 0;
        QBENCHMARK
        {
            found = askRegistry();
        }
        QVERIFY(found > 0);
    }

    void bareGioFloor()
    {
        int found = 0;
        QBENCHMARK
        {
            found = BenchApps::bareGioQueries(m_types);
        }
        QVERIFY(found > 0);
    }

private:
    int askRegistry() const
    {
        int found = 0;
        for (const QString& type : m_types) {
            found += m_registry->defaultApplicationForType(type) ? 1 : 0;
            found += int(m_registry->applicationsForType(type).size());
        }
        return found;
    }

    QStringList m_types;
    std::unique_ptr<LaunchServicesRegistry> m_registry;
};

QUORVALEN_TEST_MAIN(BenchRegistry)
#include "bench_registry.moc"
