#include "DesktopBundleReader.h"
#include "FixtureApps.h"
#include "GioHandlerDatabase.h"
#include "LaunchServicesRegistry.h"
#include "PlistReader.h"
#include "TestHome.h"

#include <QMimeDatabase>
#include <QTest>

#include <gio/gio.h>

#include <algorithm>

// The registry over the system MIME database and 200 fixture applications declaring 20 types each, asked for
// the default and the candidates of every declared type: with an emptied cache, with a warm one, and the bare
// GIO loop over the same types as the floor.
class BenchRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QList<QMimeType> all = QMimeDatabase().allMimeTypes();
        std::sort(all.begin(), all.end(),
                  [](const QMimeType& a, const QMimeType& b) { return a.name() < b.name(); });
        QSet<QString> declared;
        for (int app = 0; app < 200; ++app) {
            QStringList types;
            for (int k = 0; k < 20; ++k)
                types.append(all[(app * 7 + k * 41) % all.size()].name());
            declared.unite(QSet<QString>(types.begin(), types.end()));
            FixtureApps::install(
                {QStringLiteral("org.bench.App%1").arg(app), QStringLiteral("App %1").arg(app), types});
        }
        FixtureApps::refreshDatabase();
        m_types = declared.values();
        std::sort(m_types.begin(), m_types.end());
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
            found = 0;
            for (const QString& type : std::as_const(m_types)) {
                const QByteArray name = type.toUtf8();
                if (GAppInfo* info = g_app_info_get_default_for_type(name.constData(), FALSE)) {
                    ++found;
                    g_object_unref(info);
                }
                GList* candidates = g_app_info_get_all_for_type(name.constData());
                found += int(g_list_length(candidates));
                g_list_free_full(candidates, g_object_unref);
            }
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
