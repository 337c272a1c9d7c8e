/*
 * Times building the extension index, scanning applications and resolving extensions. The setup
 * must run first: it fills m_extensions for the resolving test and installs the applications the
 * scan finds. The scanner and the resolver are built outside the timed blocks, and both tests
 * check their last result, so a partial answer cannot pass as a fast one.
 */
#include "DesktopBundleReader.h"
#include "FixtureApps.h"
#include "InstalledAppScanner.h"
#include "LaunchServicesTypes.h"
#include "MimeContentTypes.h"
#include "PlistReader.h"
#include "TestHome.h"
#include "UTIResolver.h"

#include <QMimeDatabase>
#include <QTest>

// Over the system MIME database and 200 fixture applications declaring 20 types each: one scan of the
// installed applications, and resolving every extension the database knows.
class BenchTypes : public QObject
{
    Q_OBJECT

    QStringList m_extensions;

private Q_SLOTS:
    void initTestCase()
    {
        QStringList mimeTypes;
        QSet<QString> extensions;
        const QList<QMimeType> all = QMimeDatabase().allMimeTypes();
        for (const QMimeType& type : all) {
            const QStringList suffixes = type.suffixes();
            if (suffixes.isEmpty())
                continue;
            mimeTypes.append(type.name());
            for (const QString& suffix : suffixes)
                extensions.insert(suffix);
        }
        m_extensions = QStringList(extensions.begin(), extensions.end());
        m_extensions.sort();
        for (int app = 0; app < 200; ++app) {
            FixtureApps::Entry entry;
            entry.id = QStringLiteral("org.example.App%1").arg(app);
            entry.name = entry.id;
            // Application 0 takes types 0 to 19, application 1 types 20 to 39, and so on. The
            // modulo wraps round at the end of the list: with 900 types, application 45 starts at
            // type 0 again.
            for (int i = 0; i < 20; ++i)
                entry.mimeTypes.append(mimeTypes[(app * 20 + i) % mimeTypes.size()]);
            // The 200 applications share ten schemes, app0 to app9, which discover() must report
            // once each.
            entry.mimeTypes.append(QStringLiteral("x-scheme-handler/app%1").arg(app % 10));
            FixtureApps::install(entry);
        }
        qInfo("%lld extensions from %lld MIME types; 200 applications", qlonglong(m_extensions.size()),
              qlonglong(mimeTypes.size()));
    }

    void extensionIndex_build()
    {
        // A new object in each pass, so no pass reuses what an earlier object held.
        QBENCHMARK
        {
            const MimeContentTypes fresh;
            fresh.typesWithExtension(QStringLiteral("txt"));
        }
    }

    void discover()
    {
        const InstalledAppScanner scanner(
            InstalledAppScanner::defaultSearchPaths(), InstalledAppScanner::defaultMaxDepth,
            std::make_shared<DesktopBundleReader>(std::make_shared<PlistReader>()));
        DiscoveredTypes found;
        QBENCHMARK
        {
            found = scanner.discover();
        }
        QVERIFY(found.extensions.size() > 100);
        QCOMPARE(found.schemes.size(), 10);
    }

    void resolveEveryExtension()
    {
        const UTIResolver resolver(std::make_shared<LaunchServicesTypes>(MimeContentTypes::shared()));
        qsizetype resolved = 0;
        // The body may run many times, so the count restarts in each pass; otherwise it would add
        // up and miss the comparison below.
        QBENCHMARK
        {
            resolved = 0;
            for (const QString& extension : std::as_const(m_extensions))
                resolved += resolver.resolve(extension).has_value();
        }
        QCOMPARE(resolved, m_extensions.size());
    }
};

QUORVALEN_TEST_MAIN(BenchTypes)
#include "bench_types.moc"
