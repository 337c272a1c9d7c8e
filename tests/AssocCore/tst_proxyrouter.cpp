#include "InMemoryRegistry.h"
#include "InMemoryRouteStore.h"
#include "InMemoryTypes.h"
#include "ProxyRouter.h"
#include "TestApps.h"
#include "TestHome.h"

#include <QTest>

namespace {

using TestApps::app;
const ProxyApp& proxy = TestApps::proxy();

const QStringList installed{QStringLiteral("Quorvalen"), QStringLiteral("Viewer"), QStringLiteral("Editor"),
                            QStringLiteral("Browser"), QStringLiteral("Reader")};

// Short names the table uses for URLs: "a.pdf" is the file /home/u/a.pdf, "/work/c.pdf" a file at that path,
// and anything with "://" or a ":" before any "/" a link.
QUrl url(const QString& text)
{
    if (text.contains(u"://") || (text.contains(u':') && !text.startsWith(u'/')))
        return QUrl(text);
    return QUrl::fromLocalFile(text.startsWith(u'/') ? text : QStringLiteral("/home/u/") + text);
}

QString shortName(const QUrl& url)
{
    if (!url.isLocalFile())
        return url.toString();
    const QString path = url.toLocalFile();
    return path.startsWith(u"/home/u/") ? path.mid(8) : path;
}

QString names(const QList<QUrl>& urls)
{
    QStringList out;
    for (const QUrl& each : urls)
        out.append(shortName(each));
    return out.join(u' ');
}

// One line per group ("Viewer: a.pdf c.pdf"), per question ("ask pdf: b.pdf"), for the unroutable files, for
// the missing ones and for the links no app opens.
QStringList dump(const ProxyRouter::Plan& plan)
{
    QStringList lines;
    for (const auto& group : plan.grouped)
        lines.append(group.app.name + QStringLiteral(": ") + names(group.urls));
    for (const auto& choice : plan.choices)
        lines.append(QStringLiteral("ask ") + choice.chooser.target.key() + QStringLiteral(": ") +
                     names(choice.urls));
    if (!plan.unroutable.isEmpty())
        lines.append(QStringLiteral("unroutable: ") + names(plan.unroutable));
    if (!plan.missing.isEmpty())
        lines.append(QStringLiteral("missing: ") + names(plan.missing));
    if (!plan.noApp.isEmpty())
        lines.append(QStringLiteral("no app: ") + names(plan.noApp));
    return lines;
}

std::optional<Runner> runner(const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    return Runner(app(name));
}

// "pdf: Viewer Editor; Editor=/work/" asks about pdf files among Viewer and Editor, and picks Editor for
// paths containing /work/.
Chooser chooser(const QString& text)
{
    const QStringList parts = text.split(QStringLiteral("; "));
    const qsizetype colon = parts[0].indexOf(u':');
    Chooser chooser{*Target::parse(parts[0].left(colon), Target::Kind::FileExtension), {}, {}};
    for (const QString& name : parts[0].mid(colon + 1).split(u' ', Qt::SkipEmptyParts))
        chooser.apps.append(Runner(app(name)));
    for (const QString& rule : parts.mid(1)) {
        const QStringList pair = rule.split(u'=');
        chooser.paths.insert(app(pair[0]).bundleID, pair[1]);
    }
    return chooser;
}

const QStringList typeNames{QStringLiteral("application/pdf"),
                            QStringLiteral("image/png"),
                            QStringLiteral("text/plain"),
                            QStringLiteral("text/csv"),
                            QStringLiteral("text/markdown"),
                            QStringLiteral("text/x-web-markdown"),
                            QStringLiteral("text/x-csrc"),
                            QStringLiteral("text/x-c++src"),
                            QStringLiteral("application/x-executable"),
                            QStringLiteral("application/x-shellscript"),
                            QStringLiteral("public.html"),
                            QStringLiteral("public.xhtml")};
const QStringList schemeNames{QStringLiteral("https"), QStringLiteral("mailto"), QStringLiteral("ftp")};

// "image/png" names a content type, "https:" a scheme.
Association association(const QString& key)
{
    return key.endsWith(u':') ? Association::urlScheme(key.chopped(1)) : Association::contentType(key);
}

// A desktop with PDF, PNG, plain text (two extensions), Markdown (two types), HTML and XHTML, and kinds of
// plain text that inherit from it: comma-separated values, Markdown (its first type), C source, C++ source (a
// kind of C source) and shell scripts (executables first, then plain text). "notes.txt" is reported as plain
// text by its content, "README" too, although it has no extension. Quorvalen is the default of every type and
// every scheme until a test says otherwise: the kinds of plain text and of executables have no line of their
// own and take it from the types they inherit from, every other type and scheme by a line of its own. Files
// whose names begin with "gone" do not exist.
struct World
{
    explicit World(const QStringList& browsers)
        : registry(std::make_shared<InMemoryRegistry>())
        , types(std::make_shared<InMemoryTypes>())
        , routes(std::make_shared<InMemoryRouteStore>())
    {
        types->add(QStringLiteral("application/pdf"), {QStringLiteral("pdf")});
        types->add(QStringLiteral("image/png"), {QStringLiteral("png")});
        types->add(QStringLiteral("text/plain"), {QStringLiteral("txt"), QStringLiteral("text")});
        const QString plain = QStringLiteral("text/plain");
        types->addSubtype(QStringLiteral("text/csv"), {QStringLiteral("csv")}, {plain});
        types->addSubtype(QStringLiteral("text/markdown"), {QStringLiteral("md")}, {plain});
        types->add(QStringLiteral("text/x-web-markdown"), {QStringLiteral("md")});
        types->addSubtype(QStringLiteral("text/x-csrc"), {QStringLiteral("c")}, {plain});
        types->addSubtype(QStringLiteral("text/x-c++src"), {QStringLiteral("cpp")},
                          {QStringLiteral("text/x-csrc"), plain});
        types->add(QStringLiteral("application/x-executable"), {});
        types->addSubtype(QStringLiteral("application/x-shellscript"), {QStringLiteral("sh")},
                          {QStringLiteral("application/x-executable"), plain});
        types->add(QStringLiteral("public.html"), {QStringLiteral("html"), QStringLiteral("htm")});
        types->add(QStringLiteral("public.xhtml"), {QStringLiteral("xhtml")});
        types->prefer(QStringLiteral("md"), QStringLiteral("text/markdown"));
        types->setFileType(QStringLiteral("/home/u/README"), QStringLiteral("text/plain"));
        for (const QString& name : installed)
            registry->addApp(app(name));
        QList<AppRef> https;
        for (const QString& name : browsers)
            https.append(app(name));
        registry->setCandidates(Association::urlScheme(QStringLiteral("https")), https);
        for (const QString& type : typeNames) {
            const Association association = Association::contentType(type);
            if (type == u"application/x-executable" || !types->ancestors(type).isEmpty())
                registry->setInheritedDefault(association, app(QStringLiteral("Quorvalen")));
            else
                registry->setDefault(association, app(QStringLiteral("Quorvalen")));
        }
        for (const QString& scheme : schemeNames)
            registry->setDefault(Association::urlScheme(scheme), app(QStringLiteral("Quorvalen")));
    }

    // "application/pdf=Reader" makes Reader the type's default by a line of its own ("text/csv=Quorvalen":
    // the type was cleared), "https:=" leaves the scheme without one.
    void setDefaults(const QStringList& defaults) const
    {
        for (const QString& line : defaults) {
            const QStringList pair = line.split(u'=');
            registry->setDefault(association(pair[0]),
                                 pair[1].isEmpty() ? std::nullopt : std::optional(app(pair[1])));
        }
    }

    ProxyRouter router(const QList<Chooser>& choosers = {}) const
    {
        return ProxyRouter(registry, UTIResolver(types), routes, proxy, ChooserSet(choosers),
                           [](const QUrl& file) { return !file.fileName().startsWith(u"gone"); });
    }

    std::shared_ptr<InMemoryRegistry> registry;
    std::shared_ptr<InMemoryTypes> types;
    std::shared_ptr<InMemoryRouteStore> routes;
};

} // namespace

class TestProxyRouter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plan_data()
    {
        QTest::addColumn<QStringList>("browsers");
        QTest::addColumn<QStringList>("defaults");
        QTest::addColumn<QStringList>("routes");
        QTest::addColumn<QStringList>("choosers");
        QTest::addColumn<QString>("linkApp");
        QTest::addColumn<QString>("htmlApp");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QStringList>("plan");

        const QStringList browsers{QStringLiteral("Quorvalen"), QStringLiteral("Browser"),
                                   QStringLiteral("Reader")};
        const QStringList none;
        const auto list = [](const QString& text) { return text.split(u'|', Qt::SkipEmptyParts); };

        QTest::newRow("empty batch") << browsers << none << none << none << QString() << QString() << none
                                     << none;

        // Links
        QTest::newRow("links go to the first other https app")
            << browsers << none << none << none << QString() << QString()
            << list(QStringLiteral("https://example.org|mailto:me@example.org|ftp://host/f"))
            << list(QStringLiteral("Browser: https://example.org mailto:me@example.org ftp://host/f"));
        QTest::newRow("links go to the link app")
            << browsers << none << none << none << QStringLiteral("Reader") << QString()
            << list(QStringLiteral("https://example.org"))
            << list(QStringLiteral("Reader: https://example.org"));
        QTest::newRow("link app no longer installed")
            << browsers << none << none << none << QStringLiteral("Gone") << QString()
            << list(QStringLiteral("https://example.org"))
            << list(QStringLiteral("Browser: https://example.org"));
        QTest::newRow("link app that is Quorvalen counts as unset")
            << browsers << none << none << none << QStringLiteral("Quorvalen") << QString()
            << list(QStringLiteral("https://example.org"))
            << list(QStringLiteral("Browser: https://example.org"));
        QTest::newRow("no link target: no app opens the link")
            << QStringList{QStringLiteral("Quorvalen")} << none << none << none << QString() << QString()
            << list(QStringLiteral("https://example.org|a.pdf"))
            << list(QStringLiteral("unroutable: a.pdf|no app: https://example.org"));

        // Routes
        QTest::newRow("apps in first-seen order, files in arrival order")
            << browsers << none << list(QStringLiteral("application/pdf=Viewer|image/png=Editor")) << none
            << QString() << QString() << list(QStringLiteral("a.pdf|b.png|https://x.org|c.pdf|b.png"))
            << list(QStringLiteral("Viewer: a.pdf c.pdf|Editor: b.png b.png|Browser: https://x.org"));
        QTest::newRow("no route, no type")
            << browsers << none << list(QStringLiteral("application/pdf=Viewer")) << none << QString()
            << QString() << list(QStringLiteral("a.png|b.zzz|c"))
            << list(QStringLiteral("unroutable: a.png b.zzz c"));
        QTest::newRow("a file's own content type comes first")
            << browsers << none << list(QStringLiteral("text/plain=Editor")) << none << QString() << QString()
            << list(QStringLiteral("README")) << list(QStringLiteral("Editor: README"));
        QTest::newRow("a route to Quorvalen is skipped for the extension's next type")
            << browsers << none << list(QStringLiteral("text/markdown=Quorvalen|text/x-web-markdown=Reader"))
            << none << QString() << QString() << list(QStringLiteral("a.md"))
            << list(QStringLiteral("Reader: a.md"));
        QTest::newRow("a route whose app is gone is skipped for the extension's next type")
            << browsers << none << list(QStringLiteral("text/markdown=Gone|text/x-web-markdown=Reader"))
            << none << QString() << QString() << list(QStringLiteral("a.md"))
            << list(QStringLiteral("Reader: a.md"));
        QTest::newRow("only routes to Quorvalen or gone apps")
            << browsers << none << list(QStringLiteral("text/markdown=Quorvalen|text/x-web-markdown=Gone"))
            << none << QString() << QString() << list(QStringLiteral("a.md"))
            << list(QStringLiteral("unroutable: a.md"));
        QTest::newRow("a route that finds Quorvalen at its path is skipped")
            << browsers << none << list(QStringLiteral("image/png=Impostor")) << none << QString()
            << QString() << list(QStringLiteral("a.png")) << list(QStringLiteral("unroutable: a.png"));

        // A type with no usable route of its own follows the types it inherits from, as the desktop gives it
        // their default when it has none of its own
        QTest::newRow("a type with no route follows its parent's")
            << browsers << none << list(QStringLiteral("text/plain=Editor")) << none << QString() << QString()
            << list(QStringLiteral("a.csv|b.txt")) << list(QStringLiteral("Editor: a.csv b.txt"));
        QTest::newRow("a type's own route wins over its parent's")
            << browsers << none << list(QStringLiteral("text/csv=Viewer|text/plain=Editor")) << none
            << QString() << QString() << list(QStringLiteral("a.csv|b.txt"))
            << list(QStringLiteral("Viewer: a.csv|Editor: b.txt"));
        QTest::newRow("the extension's other type's route wins over a parent's")
            << browsers << none << list(QStringLiteral("text/x-web-markdown=Reader|text/plain=Editor"))
            << none << QString() << QString() << list(QStringLiteral("a.md"))
            << list(QStringLiteral("Reader: a.md"));
        QTest::newRow("a grandparent's route when the parent has none")
            << browsers << none << list(QStringLiteral("text/plain=Editor")) << none << QString() << QString()
            << list(QStringLiteral("a.cpp")) << list(QStringLiteral("Editor: a.cpp"));
        QTest::newRow("the nearest ancestor's route wins; parents in the database's order")
            << browsers << none
            << list(QStringLiteral("text/x-csrc=Viewer|application/x-executable=Reader|text/plain=Editor"))
            << none << QString() << QString() << list(QStringLiteral("a.cpp|b.sh"))
            << list(QStringLiteral("Viewer: a.cpp|Reader: b.sh"));
        QTest::newRow("an ancestor's route to Quorvalen or to an app that is gone is skipped")
            << browsers << none
            << list(QStringLiteral("text/x-csrc=Quorvalen|application/x-executable=Gone|text/plain=Editor"))
            << none << QString() << QString() << list(QStringLiteral("a.cpp|b.sh"))
            << list(QStringLiteral("Editor: a.cpp b.sh"));
        QTest::newRow("no ancestor with a usable route")
            << browsers << none << list(QStringLiteral("text/x-csrc=Quorvalen|text/plain=Gone")) << none
            << QString() << QString() << list(QStringLiteral("a.cpp"))
            << list(QStringLiteral("unroutable: a.cpp"));
        // Only a type with no line of its own follows: one that names Quorvalen by a line of its own (a type
        // the user cleared) asks, and so does every type that reaches Quorvalen through it
        QTest::newRow("a cleared type asks rather than follow its parent's route")
            << browsers << list(QStringLiteral("text/csv=Quorvalen"))
            << list(QStringLiteral("text/plain=Editor")) << none << QString() << QString()
            << list(QStringLiteral("a.csv|b.txt|c.md"))
            << list(QStringLiteral("Editor: b.txt c.md|unroutable: a.csv"));
        QTest::newRow("a type that reaches Quorvalen through a cleared parent asks")
            << browsers << list(QStringLiteral("text/x-csrc=Quorvalen"))
            << list(QStringLiteral("text/plain=Editor")) << none << QString() << QString()
            << list(QStringLiteral("a.cpp|b.c|c.sh"))
            << list(QStringLiteral("Editor: c.sh|unroutable: a.cpp b.c"));
        QTest::newRow("a cleared type asks while its parent is routed; its own route still wins")
            << browsers << list(QStringLiteral("text/x-c++src=Quorvalen|text/csv=Quorvalen"))
            << list(QStringLiteral("text/x-csrc=Viewer|text/csv=Reader|text/plain=Editor")) << none
            << QString() << QString() << list(QStringLiteral("a.cpp|b.c|c.csv"))
            << list(QStringLiteral("Viewer: b.c|Reader: c.csv|unroutable: a.cpp"));
        QTest::newRow("a kind of a routed type that another app holds opens in that app")
            << browsers << list(QStringLiteral("text/csv=Reader"))
            << list(QStringLiteral("text/plain=Editor")) << none << QString() << QString()
            << list(QStringLiteral("a.csv|b.txt")) << list(QStringLiteral("Reader: a.csv|Editor: b.txt"));

        // Choosers
        QTest::newRow("ask, unless a path rule picks an app")
            << browsers << none << list(QStringLiteral("application/pdf=Viewer"))
            << QStringList{QStringLiteral("pdf: Viewer Editor; Editor=/work/")} << QString() << QString()
            << list(QStringLiteral("a.pdf|b.pdf|/work/c.pdf"))
            << list(QStringLiteral("Editor: /work/c.pdf|ask pdf: a.pdf b.pdf"));
        QTest::newRow("a path rule that picks Quorvalen asks")
            << browsers << none << none
            << QStringList{QStringLiteral("pdf: Quorvalen Viewer; Quorvalen=/home/")} << QString()
            << QString() << list(QStringLiteral("a.pdf")) << list(QStringLiteral("ask pdf: a.pdf"));
        QTest::newRow("a path rule for an uninstalled app asks")
            << browsers << none << none << QStringList{QStringLiteral("pdf: Gone Viewer; Gone=/home/")}
            << QString() << QString() << list(QStringLiteral("a.pdf"))
            << list(QStringLiteral("ask pdf: a.pdf"));
        QTest::newRow("choosers in first-seen order; upper-case extension")
            << browsers << none << none
            << QStringList{QStringLiteral("pdf: Viewer Editor"), QStringLiteral("png: Viewer Editor")}
            << QString() << QString() << list(QStringLiteral("a.png|B.PDF|c.png"))
            << list(QStringLiteral("ask png: a.png c.png|ask pdf: B.PDF"));
        // A type with no line of its own asks where the type it follows asks: the nearest that has a line of
        // its own, or the file's own type when another of its extensions asks
        QTest::newRow("a type with no line of its own asks as its parent's chooser, path rules included")
            << browsers << none << none << QStringList{QStringLiteral("txt: Viewer Editor; Editor=/work/")}
            << QString() << QString() << list(QStringLiteral("a.csv|b.txt|/work/c.csv|d.cpp|e.sh|f.md"))
            << list(QStringLiteral("Editor: /work/c.csv|ask txt: a.csv b.txt d.cpp e.sh f.md"));
        QTest::newRow("another extension of the asking type asks too")
            << browsers << none << none << QStringList{QStringLiteral("text: Viewer Editor")} << QString()
            << QString() << list(QStringLiteral("a.txt|b.csv|README|c.text"))
            << list(QStringLiteral("ask text: a.txt b.csv README c.text"));
        QTest::newRow("a chooser, a route or a routed parent nearer than the asking type wins")
            << browsers << none << list(QStringLiteral("text/x-csrc=Viewer|text/x-web-markdown=Reader"))
            << QStringList{QStringLiteral("txt: Viewer Editor"), QStringLiteral("csv: Reader")} << QString()
            << QString() << list(QStringLiteral("a.csv|b.c|c.md|d.cpp|e.sh"))
            << list(QStringLiteral("Viewer: b.c d.cpp|Reader: c.md|ask csv: a.csv|ask txt: e.sh"));
        QTest::newRow("an asking parent wins over a routed grandparent")
            << browsers << list(QStringLiteral("text/x-csrc=Quorvalen"))
            << list(QStringLiteral("text/plain=Editor")) << QStringList{QStringLiteral("c: Viewer Reader")}
            << QString() << QString() << list(QStringLiteral("a.cpp|b.c|c.csv"))
            << list(QStringLiteral("Editor: c.csv|ask c: a.cpp b.c"));
        QTest::newRow("a cleared type, or one that reaches Quorvalen through it, does not ask as an ancestor")
            << browsers << list(QStringLiteral("text/csv=Quorvalen|text/x-csrc=Quorvalen")) << none
            << QStringList{QStringLiteral("txt: Viewer Editor")} << QString() << QString()
            << list(QStringLiteral("a.csv|b.cpp|c.md"))
            << list(QStringLiteral("ask txt: c.md|unroutable: a.csv b.cpp"));
        QTest::newRow("a kind of an asking type that another app holds opens in that app")
            << browsers << list(QStringLiteral("text/csv=Reader")) << none
            << QStringList{QStringLiteral("txt: Viewer Editor")} << QString() << QString()
            << list(QStringLiteral("a.csv|b.txt")) << list(QStringLiteral("Reader: a.csv|ask txt: b.txt"));
        QTest::newRow("a chooser does not catch links or other files")
            << browsers << none << list(QStringLiteral("image/png=Editor"))
            << QStringList{QStringLiteral("pdf: Viewer Editor")} << QString() << QString()
            << list(QStringLiteral("https://x.org/a.pdf|a.png"))
            << list(QStringLiteral("Browser: https://x.org/a.pdf|Editor: a.png"));

        // HTML
        QTest::newRow("HTML goes to the HTML app, never by route")
            << browsers << none << list(QStringLiteral("public.html=Viewer")) << none
            << QStringLiteral("Reader") << QStringLiteral("Editor")
            << list(QStringLiteral("a.html|b.HTM|c.xhtml"))
            << list(QStringLiteral("Editor: a.html b.HTM c.xhtml"));
        QTest::newRow("HTML without an HTML app goes to the link target")
            << browsers << none << none << none << QStringLiteral("Reader") << QString()
            << list(QStringLiteral("a.html")) << list(QStringLiteral("Reader: a.html"));
        QTest::newRow("an HTML app that is Quorvalen counts as unset")
            << browsers << none << none << none << QString() << QStringLiteral("Quorvalen")
            << list(QStringLiteral("a.htm")) << list(QStringLiteral("Browser: a.htm"));
        QTest::newRow("HTML with nowhere to go")
            << QStringList{QStringLiteral("Quorvalen")} << none << none << none << QStringLiteral("Quorvalen")
            << QStringLiteral("Quorvalen") << list(QStringLiteral("a.html"))
            << list(QStringLiteral("unroutable: a.html"));

        // What Quorvalen does not hold opens where the desktop opens it
        QTest::newRow("a type another app holds opens in it, whatever the routes and choosers say")
            << browsers << list(QStringLiteral("application/pdf=Reader|image/png=Editor"))
            << list(QStringLiteral("application/pdf=Viewer"))
            << QStringList{QStringLiteral("png: Viewer Reader")} << QString() << QString()
            << list(QStringLiteral("a.pdf|b.png|c.pdf|README"))
            << list(QStringLiteral("Reader: a.pdf c.pdf|Editor: b.png|unroutable: README"));
        QTest::newRow("a type nobody holds gets the recovery, whatever its route")
            << browsers << list(QStringLiteral("application/pdf="))
            << list(QStringLiteral("application/pdf=Viewer")) << none << QString() << QString()
            << list(QStringLiteral("a.pdf")) << list(QStringLiteral("unroutable: a.pdf"));
        QTest::newRow("HTML another app holds opens in it, not in the web routing's apps")
            << browsers << list(QStringLiteral("public.html=Browser")) << none << none
            << QStringLiteral("Reader") << QStringLiteral("Editor") << list(QStringLiteral("a.html|b.xhtml"))
            << list(QStringLiteral("Browser: a.html|Editor: b.xhtml"));
        QTest::newRow("a link whose scheme another app holds opens in it")
            << browsers << list(QStringLiteral("https:=Reader|mailto:=Editor")) << none << none
            << QStringLiteral("Viewer") << QString()
            << list(QStringLiteral("https://x.org|mailto:me@x.org|ftp://host/f"))
            << list(QStringLiteral("Reader: https://x.org|Editor: mailto:me@x.org|Viewer: ftp://host/f"));
        QTest::newRow("a link whose scheme has no default: no app opens it")
            << browsers << list(QStringLiteral("mailto:=")) << none << none << QString() << QString()
            << list(QStringLiteral("mailto:me@x.org|https://x.org|mailto:you@x.org"))
            << list(QStringLiteral("Browser: https://x.org|no app: mailto:me@x.org mailto:you@x.org"));
        QTest::newRow("a file that does not exist is missing, whatever its type")
            << browsers << list(QStringLiteral("application/pdf=Reader"))
            << list(QStringLiteral("image/png=Viewer")) << QStringList{QStringLiteral("txt: Viewer Editor")}
            << QString() << QString() << list(QStringLiteral("gone.pdf|gone.png|a.png|gone.txt|gone"))
            << list(QStringLiteral("Viewer: a.png|missing: gone.pdf gone.png gone.txt gone"));
    }

    void plan()
    {
        QFETCH(QStringList, browsers);
        QFETCH(QStringList, defaults);
        QFETCH(QStringList, routes);
        QFETCH(QStringList, choosers);
        QFETCH(QString, linkApp);
        QFETCH(QString, htmlApp);
        QFETCH(QStringList, urls);
        QFETCH(QStringList, plan);

        World world(browsers);
        world.setDefaults(defaults);
        for (const QString& route : std::as_const(routes)) {
            const QStringList pair = route.split(u'=');
            // An app that claims another bundle identifier but sits where Quorvalen is.
            const AppRef to = pair[1] == u"Impostor"
                                  ? AppRef{QStringLiteral("org.example.Impostor"), pair[1], proxy.url}
                                  : app(pair[1]);
            world.routes->set(to, pair[0]);
        }
        QList<Chooser> askers;
        for (const QString& text : std::as_const(choosers))
            askers.append(chooser(text));
        QList<QUrl> batch;
        for (const QString& text : std::as_const(urls))
            batch.append(url(text));

        const ProxyRouter router = world.router(askers);
        const WebRouting routing{runner(linkApp), runner(htmlApp)};
        QCOMPARE(dump(router.plan(batch, routing)), plan);
    }

    void plan_resolvesOneRoutePerTypeAndExtension()
    {
        World world({QStringLiteral("Browser")});
        world.routes->set(app(QStringLiteral("Viewer")), QStringLiteral("application/pdf"));
        QList<QUrl> batch;
        for (int i = 0; i < 10; ++i)
            batch.append(url(QStringLiteral("f%1.pdf").arg(i)));
        // The same type by another extension text is a new question.
        batch.append(url(QStringLiteral("upper.PDF")));

        const ProxyRouter::Plan plan = world.router().plan(batch, {});

        QCOMPARE(plan.grouped.size(), 1);
        QCOMPARE(plan.grouped[0].urls, batch);
        QCOMPARE(world.registry->locationLookups.load(), 2);
        // Who holds the type is asked once for the batch.
        QCOMPARE(world.registry->defaultQueries.load(), 1);
    }

    // Whether a type has a line of its own is read from the user's lists once per batch, and only when a
    // type Quorvalen holds without a route of its own has an ancestor with one.
    void plan_readsTheUsersOwnLinesOnlyForATypeThatMayFollow_data()
    {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<int>("reads");
        QTest::newRow("routed types") << QStringList{QStringLiteral("a.txt"), QStringLiteral("b.pdf")} << 0;
        QTest::newRow("no ancestor with a route") << QStringList{QStringLiteral("a.png")} << 0;
        QTest::newRow("kinds of a routed type")
            << QStringList{QStringLiteral("a.csv"), QStringLiteral("b.cpp"), QStringLiteral("c.csv"),
                           QStringLiteral("d.sh")}
            << 1;
    }
    void plan_readsTheUsersOwnLinesOnlyForATypeThatMayFollow()
    {
        QFETCH(QStringList, urls);
        QFETCH(int, reads);
        World world({QStringLiteral("Browser")});
        world.routes->set(app(QStringLiteral("Editor")), QStringLiteral("text/plain"));
        world.routes->set(app(QStringLiteral("Viewer")), QStringLiteral("application/pdf"));
        QList<QUrl> batch;
        for (const QString& text : std::as_const(urls))
            batch.append(url(text));

        const ProxyRouter::Plan plan = world.router().plan(batch, {});

        QCOMPARE(plan.unroutable.isEmpty(), reads > 0 || urls.size() > 1);
        QCOMPARE(world.registry->userDefaultsQueries.load(), reads);
    }

    // Files a chooser asks about are typed, since only a type Quorvalen holds asks; the desktop is asked who
    // holds it once per type.
    void plan_askingFilesAskTheDesktopOncePerType()
    {
        World world({QStringLiteral("Browser")});
        const ProxyRouter router = world.router({chooser(QStringLiteral("pdf: Viewer Editor"))});

        const ProxyRouter::Plan plan = router.plan(
            {url(QStringLiteral("a.pdf")), url(QStringLiteral("b.pdf")), url(QStringLiteral("c.pdf"))}, {});

        QCOMPARE(plan.choices.size(), 1);
        QCOMPARE(plan.choices[0].urls.size(), 3);
        QCOMPARE(world.registry->defaultQueries.load(), 1);
    }

    // Each scheme's holder is asked once for the batch.
    void plan_asksTheDesktopOncePerScheme()
    {
        World world({QStringLiteral("Browser")});
        world.setDefaults({QStringLiteral("mailto:=Editor")});

        const ProxyRouter::Plan plan =
            world.router().plan({url(QStringLiteral("https://a.org")), url(QStringLiteral("mailto:a@b.org")),
                                 url(QStringLiteral("https://b.org")), url(QStringLiteral("mailto:c@d.org"))},
                                {});

        QCOMPARE(dump(plan), QStringList({QStringLiteral("Browser: https://a.org https://b.org"),
                                          QStringLiteral("Editor: mailto:a@b.org mailto:c@d.org")}));
        QCOMPARE(world.registry->defaultQueries.load(), 2);
    }

    void singleItems()
    {
        World world({QStringLiteral("Quorvalen"), QStringLiteral("Reader"), QStringLiteral("Browser")});
        world.routes->set(app(QStringLiteral("Viewer")), QStringLiteral("application/pdf"));
        const ProxyRouter router = world.router({chooser(QStringLiteral("png: Viewer Editor"))});

        QCOMPARE(router.browserCandidates(),
                 QList<AppRef>({app(QStringLiteral("Reader")), app(QStringLiteral("Browser"))}));
        QCOMPARE(router.linkTarget({}), std::optional(app(QStringLiteral("Reader"))));
        QCOMPARE(router.chooser(url(QStringLiteral("a.PNG")))->target, Target::ext(QStringLiteral("png")));
        QVERIFY(!router.chooser(url(QStringLiteral("a.pdf"))));
        QVERIFY(!router.chooser(url(QStringLiteral("png"))));
        QCOMPARE(router.target(url(QStringLiteral("a.pdf")), {}),
                 std::optional(app(QStringLiteral("Viewer"))));
        QCOMPARE(router.target(url(QStringLiteral("a.html")), {}),
                 std::optional(app(QStringLiteral("Reader"))));
        QVERIFY(!router.target(url(QStringLiteral("a.txt")), {}));
    }
};

QUORVALEN_TEST_MAIN(TestProxyRouter)
#include "tst_proxyrouter.moc"
