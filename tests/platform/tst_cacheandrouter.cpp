#include "GioHandlersFixture.h"
#include "HandlerCache.h"
#include "InMemoryDiscovery.h"
#include "InMemoryRouteStore.h"
#include "LaunchServicesTypes.h"
#include "MimeContentTypes.h"
#include "OwnBundle.h"
#include "OwnEntryFixture.h"
#include "PlistReader.h"
#include "ProxyRouter.h"
#include "TestApps.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QTest>

// The handler cache and the router over the real desktop of the test home: GIO, the MIME database and a few
// fixture applications.
class TestCacheAndRouter : public QObject
{
    Q_OBJECT

    std::unique_ptr<GioHandlersFixture> m_fixture;
    std::unique_ptr<UTIResolver> m_resolver;

    // Writes the content to the "files" folder of the test home and returns its URL. A file that
    // can't be opened or is written short ends the whole run through qFatal, since a plan made
    // from a broken file would prove nothing.
    QUrl file(const QString& name, const QByteArray& content)
    {
        const QString path = QDir(TestHome::makeFolder(QStringLiteral("files"))).filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
            qFatal("Cannot write %s", qPrintable(path));
        return QUrl::fromLocalFile(path);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_fixture = std::make_unique<GioHandlersFixture>();
        m_resolver =
            std::make_unique<UTIResolver>(std::make_shared<LaunchServicesTypes>(MimeContentTypes::shared()));
    }

    void cache_readsAndRefreshesTheDesktop()
    {
        const QString text = QStringLiteral("text/plain");
        const QString pdf = QStringLiteral("application/pdf");
        const AppRef editor = m_fixture->app(QStringLiteral("org.example.Editor"));
        const AppRef viewer = m_fixture->app(QStringLiteral("org.example.Viewer"));
        QVERIFY(m_fixture->setDefault(editor, text));
        const QList<Target> targets{Target::ext(QStringLiteral("txt")), Target::ext(QStringLiteral("pdf")),
                                    Target::scheme(QStringLiteral("mailto"))};
        const QList<Route> routes{Route(viewer, pdf)};
        const InMemoryDiscovery discovery;

        const HandlerCache cache = HandlerCache::read(targets, {Runner(viewer)}, routes, *m_fixture->registry,
                                                      *m_resolver, discovery, TestApps::proxy());

        // The found entry is dereferenced at once, so the extension has to be a key of `resolved`.
        // Keys are bare extensions such as "txt", while a scheme keeps its colon, as in "mailto:"
        // below.
        QCOMPARE(cache.resolved.constFind(QStringLiteral("txt"))->typeIdentifier(), std::optional(text));
        QCOMPARE(cache.handlers.value(QStringLiteral("txt")), editor);
        QCOMPARE(cache.candidates.value(text), m_fixture->registry->applicationsForType(text));
        QCOMPARE(cache.handlers.value(QStringLiteral("mailto:")), editor);
        QCOMPARE(cache.runners.value(viewer.bundleID), viewer);
        QCOMPARE(cache.routeTargets.value(pdf), viewer);
        QCOMPARE(cache.browserCandidates,
                 QList<AppRef>({m_fixture->app(QStringLiteral("org.example.Browser"))}));
        // HTML is a kind of text here: the text apps can open it too.
        QCOMPARE(cache.htmlCandidates,
                 byName(m_fixture->registry->applicationsForType(QStringLiteral("public.html"))));
        // Keeps the comparison above from passing on an empty list or on the browser alone.
        QVERIFY(cache.htmlCandidates.size() > 1);

        const AppRef opener = m_fixture->app(QStringLiteral("org.example.Opener"));
        QVERIFY(m_fixture->setDefault(opener, text));
        // The refresh is told of one changed association, text/plain, and returns a new cache.
        // "txt" must follow from the editor to the opener although only its type was named, not
        // the extension.
        const HandlerCache after = cache.refreshed({Association::contentType(text)}, targets, {}, routes,
                                                   *m_fixture->registry, *m_resolver, TestApps::proxy());
        QCOMPARE(after.handlers.value(QStringLiteral("txt")), opener);
        QCOMPARE(after.handlersByAssociation.value(text), opener);
    }

    // Quorvalen holds plain text, which its route sends to the viewer; HTML and links open in the browser,
    // their default; a file of no known type with no default gets the recovery; a file that is not there is
    // missing.
    void router_plansRealFiles()
    {
        OwnBundle::install(PlistReader());
        const ProxyApp proxy = OwnEntryFixture::install();
        const AppRef viewer = m_fixture->app(QStringLiteral("org.example.Viewer"));
        const AppRef browser = m_fixture->app(QStringLiteral("org.example.Browser"));
        // The proxy itself is the default for plain text, so the viewer can only come from the
        // route set below.
        QVERIFY(m_fixture->setDefault(proxy.ref(), QStringLiteral("text/plain")));
        QVERIFY(m_fixture->setDefault(browser, QStringLiteral("public.html")));
        auto routes = std::make_shared<InMemoryRouteStore>();
        routes->set(viewer, QStringLiteral("text/plain"));
        const ProxyRouter router(m_fixture->registry, *m_resolver, routes, proxy, ChooserSet());
        const QUrl notes = file(QStringLiteral("notes.txt"), "plain words\n");
        const QUrl page = file(QStringLiteral("page.html"), "<!DOCTYPE html><html><body>hi</body></html>\n");
        // Sixteen bytes of value 1 are neither text nor a known signature, and the extension
        // belongs to no type.
        const QUrl odd = file(QStringLiteral("data.zzzq"), QByteArray(16, '\1'));
        const QUrl link(QStringLiteral("https://example.org/"));
        const QUrl gone = QUrl::fromLocalFile(QDir(TestHome::root()).filePath(QStringLiteral("gone.txt")));

        const ProxyRouter::Plan plan = router.plan({notes, page, link, odd, gone}, {});

        // Groups follow the order in which the files first name an app: notes.txt brings the
        // viewer, then page.html the browser. The link joins the browser's group instead of
        // starting another.
        QCOMPARE(plan.grouped, (QList<ProxyRouter::Group>{{viewer, {notes}}, {browser, {page, link}}}));
        QVERIFY(plan.choices.isEmpty());
        QCOMPARE(plan.unroutable, QList<QUrl>({odd}));
        QCOMPARE(plan.missing, QList<QUrl>({gone}));
    }
};

// The test class is defined in a .cpp file, so moc's output has to be included here for Q_OBJECT
// to link.
QUORVALEN_TEST_MAIN(TestCacheAndRouter)
#include "tst_cacheandrouter.moc"
