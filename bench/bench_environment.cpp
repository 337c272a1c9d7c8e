#include "AssocEnvironment.h"
#include "BenchApps.h"
#include "GioHandlerDatabase.h"
#include "LinuxPlatform.h"
#include "MimeBridge.h"
#include "OwnEntryFixture.h"
#include "Resources.h"
#include "TestHome.h"

#include <QCoroTask>
#include <QTest>

// The handler cache read through the live environment, off the GUI thread as the application runs it, over
// the system MIME database, the 200 fixture applications of BenchApps and the built-in categories; a refresh
// after one type changed; and the bare GIO loop (default and candidates) over the same associations as the
// floor.
class BenchEnvironment : public QObject
{
    Q_OBJECT

    std::optional<AssocEnvironment> m_env;
    QList<Target> m_targets;
    QStringList m_gioTypes;
    HandlerCache m_cache;

private Q_SLOTS:
    void initTestCase()
    {
        BenchApps::install();
        const ProxyApp proxy = OwnEntryFixture::install();
        m_env = LinuxPlatform::environment(proxy, Resources::path(QStringLiteral("groups.json")));
        for (const FileGroup& group : m_env->groupStore().load())
            m_targets += group.targets;

        auto reading = m_env->readCache(m_targets, {}, {});
        m_cache = QCoro::waitFor(std::move(reading));
        // The same associations the read asked about, in GIO's own names.
        const GioHandlerDatabase names(BundleReading::installed());
        for (const QString& key : m_cache.candidates.keys()) {
            const Association association = Association::fromKey(key);
            const auto type = association.isScheme()
                                  ? std::optional(MimeBridge::schemeType(association.text()))
                                  : names.systemType(association.text());
            if (type)
                m_gioTypes.append(*type);
        }
        qInfo("%lld targets, %lld resolved, %lld associations", qlonglong(m_targets.size()),
              qlonglong(m_cache.resolved.size()), qlonglong(m_gioTypes.size()));
    }

    void readCache()
    {
        qsizetype resolved = 0;
        QBENCHMARK
        {
            auto reading = m_env->readCache(m_targets, {}, {});
            resolved = QCoro::waitFor(std::move(reading)).resolved.size();
        }
        QCOMPARE(resolved, m_cache.resolved.size());
    }

    void refreshCacheAfterOneType()
    {
        const QString text = QStringLiteral("text/plain");
        const auto other = m_env->registry()->applicationsForType(text);
        QVERIFY(!other.isEmpty());
        auto writing = m_env->writer()->setDefaultApplicationForType(other.last(), text);
        QVERIFY(QCoro::waitFor(std::move(writing)));
        const QList<Association> changed{Association::contentType(text)};
        HandlerCache refreshed;
        QBENCHMARK
        {
            auto refreshing = m_env->refreshCache(m_cache, changed, m_targets, {}, {});
            refreshed = QCoro::waitFor(std::move(refreshing));
        }
        QCOMPARE(refreshed.handlersByAssociation.value(text).bundleID, other.last().bundleID);
    }

    void bareGioFloor()
    {
        int found = 0;
        QBENCHMARK
        {
            found = BenchApps::bareGioQueries(m_gioTypes);
        }
        QVERIFY(found > 0);
    }
};

QUORVALEN_TEST_MAIN(BenchEnvironment)
#include "bench_environment.moc"
