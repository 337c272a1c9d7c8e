#include "AssocEnvironment.h"
#include "FixtureApps.h"
#include "GioHandlerDatabase.h"
#include "LinuxPlatform.h"
#include "OwnEntryFixture.h"
#include "Resources.h"
#include "TestHome.h"

#include <QCoroTask>
#include <QMimeDatabase>
#include <QTest>

#include <gio/gio.h>

#include <algorithm>

// The handler cache read through the live environment, off the GUI thread as the application runs it, over the
// system MIME database, 200 fixture applications declaring 20 types each and the built-in categories; a refresh
// after one type changed; and the bare GIO loop (default and candidates) over the same associations as the
// floor.
class BenchEnvironment : public QObject
{
    Q_OBJECT

    std::optional<AssocEnvironment> m_env;
    QList<Target> m_targets;
    QList<QByteArray> m_gioTypes;
    HandlerCache m_cache;

private Q_SLOTS:
    void initTestCase()
    {
        QList<QMimeType> all = QMimeDatabase().allMimeTypes();
        std::sort(all.begin(), all.end(), [](const QMimeType& a, const QMimeType& b) { return a.name() < b.name(); });
        for (int app = 0; app < 200; ++app) {
            QStringList types;
            for (int k = 0; k < 20; ++k)
                types.append(all[(app * 7 + k * 41) % all.size()].name());
            if (app % 10 == 0)
                types.append(QStringLiteral("x-scheme-handler/bench%1").arg(app));
            FixtureApps::install({QStringLiteral("org.bench.App%1").arg(app), QStringLiteral("App %1").arg(app), types});
        }
        FixtureApps::refreshDatabase();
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
            const auto type = association.isScheme() ? std::optional(GioHandlerDatabase::schemeType(association.text()))
                                                     : names.systemType(association.text());
            if (type)
                m_gioTypes.append(type->toUtf8());
        }
        qInfo("%lld targets, %lld resolved, %lld associations", qlonglong(m_targets.size()),
              qlonglong(m_cache.resolved.size()), qlonglong(m_gioTypes.size()));
    }

    void readCache()
    {
        qsizetype resolved = 0;
        QBENCHMARK {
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
        QBENCHMARK {
            auto refreshing = m_env->refreshCache(m_cache, changed, m_targets, {});
            refreshed = QCoro::waitFor(std::move(refreshing));
        }
        QCOMPARE(refreshed.handlersByAssociation.value(text).bundleID, other.last().bundleID);
    }

    void bareGioFloor()
    {
        int found = 0;
        QBENCHMARK {
            found = 0;
            for (const QByteArray& type : std::as_const(m_gioTypes)) {
                if (GAppInfo* info = g_app_info_get_default_for_type(type.constData(), FALSE)) {
                    ++found;
                    g_object_unref(info);
                }
                GList* candidates = g_app_info_get_all_for_type(type.constData());
                found += int(g_list_length(candidates));
                g_list_free_full(candidates, g_object_unref);
            }
        }
        QVERIFY(found > 0);
    }
};

QUORVALEN_TEST_MAIN(BenchEnvironment)
#include "bench_environment.moc"
