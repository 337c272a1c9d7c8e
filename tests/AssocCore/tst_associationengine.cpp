/*
 * Drives AssociationEngine through apply, clear, ask, record, revert and writeCount against an
 * in-memory desktop, and checks what it writes, in which order, and what it reports. A Rig joins a
 * registry that answers who holds a type, a scripted writer that takes, refuses or reverses
 * writes, a route store and a snapshot store, so one engine's effects can be read by the next.
 * Scripts are set before the engine runs; afterwards the tests compare the writer's log, the live
 * and saved routes, and the undo records.
 */
#include "AssociationEngine.h"
#include "FileRouteStore.h"
#include "InMemoryRegistry.h"
#include "InMemoryRouteStore.h"
#include "InMemorySnapshotStore.h"
#include "RecordingSignpostSink.h"
#include "ScriptedWriter.h"
#include "TestHome.h"

#include <QRegularExpression>
#include <QTest>
#include <QUuid>

#include <memory>

namespace {

AppRef app(const QString& id, const QString& name)
{
    return AppRef{
        QStringLiteral("org.example.") + id, name,
        QUrl::fromLocalFile(QStringLiteral("/opt/apps/org.example.") + id + QStringLiteral(".desktop"))};
}

// These constants are initialised in the order they stand, so each may use only constants above
// it; declaredByQuorvalen, for one, needs pdf and jpeg to be built already.
const AppRef viewer = app(QStringLiteral("Viewer"), QStringLiteral("Viewer"));
const AppRef editor = app(QStringLiteral("Editor"), QStringLiteral("Editor"));
// Another app that happens to carry the viewer's name.
const AppRef viewerNamesake = app(QStringLiteral("ViewerTwo"), QStringLiteral("Viewer"));
// The declared types stay empty here. Rig::engine() fills them in on a copy, whereas a test that
// hands this constant straight to an engine runs with a proxy that declares no content type.
const ProxyApp proxy{QStringLiteral("org.quorvalen.Quorvalen"),
                     QUrl::fromLocalFile(QStringLiteral("/opt/apps/org.quorvalen.Quorvalen.desktop"))};

const QString pdf = QStringLiteral("application/pdf");
// What the writer says when the desktop's list itself cannot be written.
const QString cannotWrite =
    QStringLiteral("/home/u/.config/mimeapps.list is read-only, so it was left unchanged.");
const QString jpeg = QStringLiteral("image/jpeg");
// Plain text, and two types that follow it while they have no line of their own.
const QString plainText = QStringLiteral("text/plain");
const QString markdown = QStringLiteral("text/markdown");
const QString csv = QStringLiteral("text/csv");
// Types whose undo the writer answers otherwise: another program chose a default since, or the recorded lines
// can never be put back.
const Association laterType = Association::contentType(QStringLiteral("application/x-later"));
const Association strangeType = Association::contentType(QStringLiteral("application/x-strange"));
// Its lines go back as a change in a session of another desktop recorded them.
const Association elsewhereType = Association::contentType(QStringLiteral("application/x-elsewhere"));
// What Quorvalen's Info.plist declares here: every content type the tables name.
const QStringList declaredByQuorvalen{pdf, QStringLiteral("image/png"), jpeg, QStringLiteral("public.html")};

// Makes an extension with a known type of its own. The third member is the list that names plain
// text for Markdown and CSV in target(); it is empty here, so the type follows no other.
ResolvedTarget typed(const QString& extension, const QString& type)
{
    return ResolvedTarget::ext(extension, TypeRef{type, true, {}, {extension}});
}

// The targets the tables name by a short key.
ResolvedTarget target(const QString& key)
{
    if (key == u"pdf")
        return typed(key, pdf);
    if (key == u"png")
        return typed(key, QStringLiteral("image/png"));
    // Two extensions lead to one content type, and md with markdown do the same below. Tests use
    // such pairs to have two targets whose writes, routes and records meet in a single
    // association.
    if (key == u"jpg" || key == u"jpeg")
        return typed(key, jpeg);
    if (key == u"html")
        return typed(key, QStringLiteral("public.html"));
    if (key == u"txt")
        return typed(key, plainText);
    // Both keys give the same type with plain text as the type it follows, so a write to
    // text/plain can change what this type answers while it has no line of its own.
    if (key == u"md" || key == u"markdown")
        return ResolvedTarget::ext(key, TypeRef{markdown, true, {plainText}, {QStringLiteral("md")}});
    if (key == u"csv")
        return ResolvedTarget::ext(key, TypeRef{csv, true, {plainText}, {key}});
    // Without a type the association is the bare extension, so there is no content type under
    // which a route could be stored.
    if (key == u"xyz") // an extension no type claims
        return ResolvedTarget{Target::ext(key), std::nullopt, {}};
    // Whatever is not listed above becomes a URL scheme. A new extension used in a table therefore
    // needs its own branch, or the test will quietly exercise the rules for schemes.
    return ResolvedTarget::scheme(key);
}

// Short keys written as one text: "jpg jpeg".
QStringList words(const char* text)
{
    // Skipping empty parts makes an empty text give an empty list. Otherwise it would give one
    // empty key, which target() would turn into a scheme without a name.
    return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts);
}

// Order and repeats are kept, because results, progress calls and record entries are later
// compared with the targets position by position.
QList<ResolvedTarget> targets(const QStringList& keys)
{
    QList<ResolvedTarget> list;
    for (const QString& key : keys)
        list.append(target(key));
    return list;
}

// Gives the text the scripted writer logs for one write, such as "org.example.Viewer ->
// application/pdf". The key is the association's: a type, a scheme with its colon, or a bare
// extension.
QString writeOf(const AppRef& app, const QString& key)
{
    return app.bundleID + QStringLiteral(" -> ") + key;
}

// How the user's list named a type: one line, the app's own.
ListLines linesNaming(const QString& type, const QString& desktopFile)
{
    // Describes a single list with one entry for the type under Default Applications. For
    // application/pdf and the editor that entry reads application/pdf=org.example.Editor.desktop.
    return ListLines{
        type,
        {ListLines::List{QStringLiteral("mimeapps.list"),
                         true,
                         2,
                         {QStringLiteral("Default Applications")},
                         {{1, QStringLiteral("Default Applications"), type + u'=' + desktopFile}}}}};
}

// Asks the store for the route it holds now. Tests pair it with savedRouteOf, because a route that
// is right in memory but not saved would be lost when the program ends.
std::optional<QString> routeOf(const InMemoryRouteStore& routes, const QString& type)
{
    const auto route = routes.route(type);
    return route ? std::optional(route->targetBundleID) : std::nullopt;
}

// The route of a type as the last save that took left it.
std::optional<QString> savedRouteOf(const InMemoryRouteStore& routes, const QString& type)
{
    // Searches the last saved list and gives none when the type is not in it, so a route that was
    // removed and one that was never saved look the same.
    for (const Route& route : routes.saved())
        if (route.typeIdentifier == type)
            return route.targetBundleID;
    return std::nullopt;
}

// One engine's world: a registry, a scripted writer and in-memory stores.
struct Rig
{
    // The registry has to stand before the writer: members are initialised in this order, and the
    // writer is built on the registry so that a write it takes changes the holder the engine reads
    // back.
    std::shared_ptr<InMemoryRegistry> registry = std::make_shared<InMemoryRegistry>();
    std::shared_ptr<ScriptedWriter> writer = std::make_shared<ScriptedWriter>(registry);
    std::shared_ptr<InMemoryRouteStore> routes = std::make_shared<InMemoryRouteStore>();
    std::shared_ptr<InMemorySnapshotStore> snapshots = std::make_shared<InMemorySnapshotStore>();
    // Counts the record ids given out by every engine of this rig, so the first record is
    // snapshot-1 and a second engine goes on with the next number instead of reusing it.
    int ids = 0;

    Rig()
    {
        // Makes the four apps known to the desktop, which a revert needs to find them by bundle ID
        // or path. org.example.Gone is left out on purpose of the tables, so looking it up finds
        // no app.
        for (const AppRef& known : {viewer, editor, viewerNamesake, proxy.ref()})
            registry->addApp(known);
    }

    // `declared`: the content types Quorvalen declares; `store`: where the undo records go, when not
    // `snapshots`.
    AssociationEngine engine(bool routerMode, const QStringList& declared = declaredByQuorvalen,
                             std::shared_ptr<SnapshotStoring> store = nullptr)
    {
        // Works on a copy, so the types one engine declares do not reach the shared constant or
        // another engine.
        ProxyApp declaring = proxy;
        declaring.declaredTypes = declared;
        // The clock is fixed and ids are counted, so a record's date and id can be compared
        // exactly. The id function holds a pointer to this rig, which must therefore outlive the
        // engine and any change still running. When a store is passed, the records go there and
        // the rig's own snapshots stay empty.
        return AssociationEngine(
            registry, writer, routes, store ? std::move(store) : snapshots, declaring, routerMode,
            [] { return QDateTime(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC); },
            [this] { return QStringLiteral("snapshot-%1").arg(++ids); });
    }

    // Sets the holder by a short name: "" none, "viewer", "editor", "namesake", "proxy".
    void hold(const Association& association, const QString& who)
    {
        registry->setDefault(association, named(who));
    }
    // Turns a table's short name into an app. An unknown name stops the run instead of passing as
    // "no holder", which would let a misspelt row test something else.
    static std::optional<AppRef> named(const QString& who)
    {
        if (who == u"viewer")
            return viewer;
        if (who == u"editor")
            return editor;
        // Same bundle ID and name as the viewer but another path. It shows whether the engine
        // recognises an app by its identifier or by its location.
        if (who == u"viewerElsewhere")
            return AppRef{viewer.bundleID, viewer.name,
                          QUrl::fromLocalFile(QStringLiteral("/usr/share/applications/viewer.desktop"))};
        if (who == u"namesake")
            return viewerNamesake;
        if (who == u"proxy")
            return proxy.ref();
        if (who.isEmpty())
            return std::nullopt;
        qFatal("unknown app %s", qPrintable(who));
    }
    // Reads the holder back as a bundle ID only, so a comparison does not depend on which copy of
    // the app the desktop names.
    std::optional<QString> holderID(const Association& association) const
    {
        const auto holder = registry->defaultApplication(association);
        return holder ? std::optional(holder->bundleID) : std::nullopt;
    }
};

QString statusName(const ApplyStatus& status)
{
    // Names only the kind: a native status that carries a notice also gives "native", so tests
    // that care about the words read the sentence or notice as well. The switch has no default,
    // which lets a compiler warn when a kind is added.
    switch (status.kind()) {
    case ApplyStatus::Kind::Native:
        return QStringLiteral("native");
    case ApplyStatus::Kind::Proxied:
        return QStringLiteral("proxied");
    case ApplyStatus::Kind::Unhandled:
        return QStringLiteral("unhandled");
    case ApplyStatus::Kind::Failed:
        return QStringLiteral("failed");
    case ApplyStatus::Kind::Unchanged:
        return QStringLiteral("unchanged");
    }
    return {};
}

// Snapshots in memory that log what happens to them, each with the number of desktop writes made by then, and
// keep every snapshot saved.
class LoggingSnapshotStore final : public SnapshotStoring
{
public:
    // Keeps a reference to the writer to read its count later, so the writer must outlive this
    // store. The tests build the rig first and the store after it.
    explicit LoggingSnapshotStore(const ScriptedWriter& writer)
        : m_writer(writer)
    {}
    // Logs before it stores, and keeps the record in two places: saved remembers it for good,
    // while m_kept forgets it once it is deleted. A test can therefore inspect a record that the
    // engine took back.
    SaveResult save(const HandlerSnapshot& snapshot) override
    {
        log(QStringLiteral("saved"));
        saved.append(snapshot);
        return m_kept.save(snapshot);
    }
    QList<HandlerSnapshot> snapshots() override { return m_kept.snapshots(); }
    void deleteSnapshot(const HandlerSnapshot& snapshot) override
    {
        log(QStringLiteral("deleted"));
        m_kept.deleteSnapshot(snapshot);
    }
    void prune() override
    {
        log(QStringLiteral("pruned"));
        m_kept.prune();
    }
    QStringList events;
    QList<HandlerSnapshot> saved;

private:
    void log(const QString& what)
    {
        // Gives texts such as "pruned after 2 writes". The number is the length of the writer's
        // log, which holds attempts that were refused too, not only those that took.
        events.append(what + QStringLiteral(" after %1 writes").arg(m_writer.writes.size()));
    }

    const ScriptedWriter& m_writer;
    InMemorySnapshotStore m_kept;
};

QList<Target> targetsOf(const QList<ApplyResult>& results)
{
    // Reduces results to their targets in order, so a test can check that each target got its
    // answer in its own place.
    QList<Target> list;
    for (const ApplyResult& result : results)
        list.append(result.target);
    return list;
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data. Each such run
// builds its own Rig, so holders, routes and scripts from one row do not reach the next.
class TestAssociationEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Applying the viewer to one target: which way is tried, what is written, where the route ends up.
    void bind_data()
    {
        // The rows below must stream their values in this order and with these types. holder and
        // route describe the state before the change, refused lists the bundle IDs whose writes
        // the desktop turns down, and routeAfter is empty when no route should remain.
        QTest::addColumn<bool>("routerMode");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("viewerDeclares");
        QTest::addColumn<bool>("proxyDeclares");
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QString>("routeAfter");

        const QString v = viewer.bundleID;
        const QString e = editor.bundleID;
        const QString q = proxy.bundleID;
        const QString pdfKey = pdf;
        // clang-format off
        QTest::newRow("the viewer already holds the type")
            << false << "pdf" << "viewer" << "" << true << true << QStringList{} << "unchanged" << QStringList{} << "";
        // The holder has the viewer's bundle ID at another path. It counts as the same app, so
        // nothing is written even in router mode, which would otherwise put the proxy in its
        // place.
        QTest::newRow("a viewer copy elsewhere counts as holding it")
            << true << "pdf" << "viewerElsewhere" << "" << true << true << QStringList{} << "unchanged" << QStringList{} << "";
        // The type already reaches the viewer by way of the proxy, so it is as asked. The next row
        // gives the same answer in native mode: a working route is not replaced by a direct write.
        QTest::newRow("Quorvalen holds it and the route names the viewer, router mode")
            << true << "pdf" << "proxy" << v << true << true << QStringList{} << "unchanged" << QStringList{} << v;
        QTest::newRow("Quorvalen holds it and the route names the viewer, native mode")
            << false << "pdf" << "proxy" << v << true << true << QStringList{} << "unchanged" << QStringList{} << v;
        // The proxy is already the handler, so exchanging the editor's route for the viewer's is
        // the whole change. The status is still "proxied", not "unchanged", because files now open
        // elsewhere.
        QTest::newRow("router mode replaces another app's route without a write")
            << true << "pdf" << "proxy" << e << true << true << QStringList{} << "proxied" << QStringList{} << v;
        // Once the viewer is the direct handler, a route to the editor has no use. Left behind, it
        // would come into force again if the proxy later became the handler.
        QTest::newRow("native mode writes the app and drops a stale route")
            << false << "pdf" << "editor" << e << true << true << QStringList{} << "native"
            << QStringList{writeOf(viewer, pdfKey)} << "";
        // The proxy holds the type but routes it to the editor, so the test for an unchanged
        // target fails. The viewer declares the type, so native mode writes it directly and
        // removes the route.
        QTest::newRow("native mode, Quorvalen held it with another route")
            << false << "pdf" << "proxy" << e << true << true << QStringList{} << "native"
            << QStringList{writeOf(viewer, pdfKey)} << "";
        // The viewer does not declare the type, so it is not written at all and the proxy stands
        // in with a route. That holds although the proxy declares nothing here: its declarations
        // decide the order in router mode only.
        QTest::newRow("native mode routes an app that does not declare the type")
            << false << "pdf" << "editor" << "" << false << false << QStringList{} << "proxied"
            << QStringList{writeOf(proxy.ref(), pdfKey)} << v;
        // The proxy is the handler but has no route. Since the viewer does not declare the type,
        // adding the route is enough and the desktop is left alone.
        QTest::newRow("native mode, Quorvalen already holds it: only the route changes")
            << false << "pdf" << "proxy" << "" << false << true << QStringList{} << "proxied" << QStringList{} << v;
        // The log ends after the viewer's write. The proxy would be refused as well, but the point
        // is that it is not even asked once a write was turned down.
        QTest::newRow("native mode, the app refused: Quorvalen is not tried")
            << false << "pdf" << "editor" << "" << true << true << QStringList{v, q} << "failed"
            << QStringList{writeOf(viewer, pdfKey)} << "";
        // With no direct write possible, the proxy's is the only attempt. When it is refused, the
        // route prepared for it must go too, since the editor is still the handler.
        QTest::newRow("native mode, undeclared app and Quorvalen refused")
            << false << "pdf" << "editor" << "" << false << true << QStringList{q} << "failed"
            << QStringList{writeOf(proxy.ref(), pdfKey)} << "";
        // Here the proxy would have been accepted, unlike two rows above, and it is still not
        // tried. So it is the refusal itself that ends the change.
        QTest::newRow("a refused native write does not fall back to the router")
            << false << "pdf" << "editor" << "" << true << true << QStringList{v} << "failed"
            << QStringList{writeOf(viewer, pdfKey)} << "";
        // The viewer could take the type itself, yet router mode writes the proxy and gives it a
        // route. This is the plain case against which the following rows vary one condition each.
        QTest::newRow("router mode goes through Quorvalen first")
            << true << "pdf" << "editor" << "" << true << true << QStringList{} << "proxied"
            << QStringList{writeOf(proxy.ref(), pdfKey)} << v;
        // Router mode needs the proxy to declare the type before it goes first. Without that it
        // behaves like native mode, as long as the app declares the type.
        QTest::newRow("router mode, a type Quorvalen does not declare: native first")
            << true << "pdf" << "editor" << "" << true << false << QStringList{} << "native"
            << QStringList{writeOf(viewer, pdfKey)} << "";
        // A refusal of the proxy, unlike one of the app, is followed by the other way. The second
        // write takes, so the route made ready for the proxy is gone at the end.
        QTest::newRow("router mode, Quorvalen refused: native next")
            << true << "pdf" << "editor" << "" << true << true << QStringList{q} << "native"
            << QStringList{writeOf(proxy.ref(), pdfKey), writeOf(viewer, pdfKey)} << "";
        // Both attempts fail. The route to the viewer that stood in for the old one must be
        // exchanged back for the editor's, or a failed change would have altered where files go.
        QTest::newRow("router mode, Quorvalen and the app refused: the old route comes back")
            << true << "pdf" << "editor" << e << true << true << QStringList{v, q} << "failed"
            << QStringList{writeOf(proxy.ref(), pdfKey), writeOf(viewer, pdfKey)} << e;
        // After the proxy is refused there is no second attempt, because an app that does not
        // declare the type is not written directly.
        QTest::newRow("router mode, Quorvalen refused, app undeclared")
            << true << "pdf" << "editor" << "" << false << true << QStringList{q} << "failed"
            << QStringList{writeOf(proxy.ref(), pdfKey)} << "";
        QTest::newRow("a scheme is written natively")
            << false << "mailto" << "editor" << "" << true << true << QStringList{} << "native"
            << QStringList{writeOf(viewer, QStringLiteral("mailto:"))} << "";
        // Routes are kept per content type and a scheme has none, so router mode makes no
        // difference: the viewer is written under the key mailto:.
        QTest::newRow("a scheme is never routed, not even in router mode")
            << true << "mailto" << "editor" << "" << true << true << QStringList{} << "native"
            << QStringList{writeOf(viewer, QStringLiteral("mailto:"))} << "";
        // For a content type this start would compare routes. A scheme has no route to compare, so
        // the proxy is just another holder and the viewer is written over it.
        QTest::newRow("a scheme Quorvalen holds has no unchanged test of its own")
            << true << "mailto" << "proxy" << "" << true << true << QStringList{} << "native"
            << QStringList{writeOf(viewer, QStringLiteral("mailto:"))} << "";
        // A type could fall back on the proxy here, but a scheme cannot, so an app that does not
        // declare it fails before any write.
        QTest::newRow("a scheme the app does not declare writes nothing")
            << false << "mailto" << "editor" << "" << false << true << QStringList{} << "failed" << QStringList{} << "";
        QTest::newRow("a scheme write refused is not routed")
            << false << "mailto" << "editor" << "" << true << true << QStringList{v} << "failed"
            << QStringList{writeOf(viewer, QStringLiteral("mailto:"))} << "";
        // Router mode is on, but without a content type there is nothing to route. The write goes
        // straight to the viewer under the key xyz.
        QTest::newRow("an extension without a type is written under its own name")
            << true << "xyz" << "" << "" << true << true << QStringList{} << "native"
            << QStringList{writeOf(viewer, QStringLiteral("xyz"))} << "";
        // clang-format on
    }
    void bind()
    {
        QFETCH(bool, routerMode);
        QFETCH(QString, key);
        QFETCH(QString, holder);
        QFETCH(QString, route);
        QFETCH(bool, viewerDeclares);
        QFETCH(bool, proxyDeclares);
        QFETCH(QStringList, refused);
        QFETCH(QString, status);
        QFETCH(QStringList, writes);
        QFETCH(QString, routeAfter);

        Rig rig;
        const ResolvedTarget resolved = target(key);
        const Association association = resolved.association();
        rig.hold(association, holder);
        // A scheme or an extension without a type gives an empty route key here. The checks at the
        // end then make sure that no route was stored under that empty key.
        const QString routeKey = resolved.typeIdentifier().value_or(QString());
        if (!route.isEmpty())
            rig.routes->set(route == viewer.bundleID ? viewer : editor, routeKey);
        // The editor declares the association in every row, so whatever decides the outcome is the
        // viewer's or the proxy's declaration.
        rig.registry->declare(editor, {association});
        if (viewerDeclares)
            rig.registry->declare(viewer, {association});
        // The refusal is tied to one bundle ID, so a row can have the app turned down and the
        // proxy accepted, or the other way round.
        for (const QString& id : refused)
            rig.writer->refuse(association, QStringLiteral("refused"), id);

        auto engine = rig.engine(routerMode, proxyDeclares ? declaredByQuorvalen : QStringList());
        // QCoro::waitFor runs an event loop until the task has finished, so the checks below see
        // the final state although the writes suspend.
        const auto results = QCoro::waitFor(engine.apply({resolved}, viewer, QStringLiteral("Set")));

        QCOMPARE(results.size(), 1);
        QCOMPARE(statusName(results[0].status), status);
        QCOMPARE(rig.writer->writes, writes);
        // The live route and the saved one must both match. If only the live one did, the next
        // start of the program would read a different route from the one this change reported.
        QCOMPARE(routeOf(*rig.routes, routeKey).value_or(QString()), routeAfter);
        QCOMPARE(savedRouteOf(*rig.routes, routeKey).value_or(QString()), routeAfter);
        const auto previous = Rig::named(holder);
        // The previous handler is reported by name, taken before the change; a type without a
        // holder gives none rather than an empty name.
        QCOMPARE(results[0].previousHandler, previous ? std::optional(previous->name) : std::nullopt);
        QCOMPARE(results[0].association, association);
    }

    // Whether router mode routes a type first is a question for Quorvalen's own declarations, never for the
    // desktop: its entry declares nothing, so the desktop lists it only for types it has held.
    void routerMode_followsQuorvalensDeclarations_data()
    {
        // The two conditions vary independently: declares sets the proxy's own list of types,
        // desktopLists what the registry says about it. Only the first is expected to move the
        // first write.
        QTest::addColumn<bool>("declares");
        QTest::addColumn<bool>("desktopLists");
        QTest::addColumn<QString>("firstWrite");
        QTest::newRow("declared, not listed: through Quorvalen") << true << false << proxy.bundleID;
        QTest::newRow("declared and listed: through Quorvalen") << true << true << proxy.bundleID;
        QTest::newRow("listed, not declared: natively") << false << true << viewer.bundleID;
    }
    void routerMode_followsQuorvalensDeclarations()
    {
        QFETCH(bool, declares);
        QFETCH(bool, desktopLists);
        QFETCH(QString, firstWrite);

        Rig rig;
        const Association association = Association::contentType(pdf);
        rig.hold(association, QStringLiteral("editor"));
        rig.registry->declare(viewer, {association});
        if (desktopLists)
            rig.registry->declare(proxy.ref(), {association});
        auto engine = rig.engine(true, declares ? QStringList{pdf} : QStringList{});
        QCoro::waitFor(engine.apply({target(QStringLiteral("pdf"))}, viewer, QString()));
        // value(0) gives an empty text when nothing was written, so that failure shows up as a
        // comparison and not as an access past the end of the list.
        QCOMPARE(rig.writer->writes.value(0), firstWrite + QStringLiteral(" -> ") + pdf);
    }

    // A write the desktop accepts while another app stays the handler counts as not taken.
    void bind_acceptedButKeptCountsAsFailed()
    {
        Rig rig;
        const Association association = Association::contentType(pdf);
        rig.hold(association, QStringLiteral("editor"));
        rig.registry->declare(viewer, {association});
        // No bundle ID is given, so the editor comes back after the viewer's write and after the
        // proxy's. Each way is therefore accepted and then undone.
        rig.writer->keep(association, editor);

        auto engine = rig.engine(false);
        const auto results = QCoro::waitFor(engine.apply({target(QStringLiteral("pdf"))}, viewer, QString()));

        QCOMPARE(statusName(results[0].status), QStringLiteral("failed"));
        QCOMPARE(rig.holderID(association), editor.bundleID);
        // The attempt through the proxy needs a route, and that route must be taken back when the
        // editor stays the handler.
        QVERIFY(!rig.routes->route(pdf));
    }

    void unbind_data()
    {
        // routed gives pdf a route before the clear, and refused turns down the write. No column
        // is needed for the app, because a clear can only write the proxy.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("holder");
        QTest::addColumn<bool>("routed");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("writes");

        const QStringList writesProxy{writeOf(proxy.ref(), pdf)};
        // clang-format off
        QTest::newRow("a scheme cannot be left unset") << "mailto" << "editor" << false << false << "failed" << QStringList{};
        QTest::newRow("nor an extension without a type") << "xyz" << "editor" << false << false << "failed" << QStringList{};
        // "Unhandled" means the proxy is made the handler and has no route. The desktop has a
        // handler on paper, while no app is chosen to receive the files.
        QTest::newRow("another app's type goes to Quorvalen") << "pdf" << "editor" << true << false << "unhandled" << writesProxy;
        QTest::newRow("a type nobody holds goes to Quorvalen") << "pdf" << "" << false << false << "unhandled" << writesProxy;
        // The holder is already right, so removing the viewer's route is the entire change and the
        // writer's log stays empty.
        QTest::newRow("Quorvalen already holds it: only the route goes") << "pdf" << "proxy" << true << false << "unhandled" << QStringList{};
        // The route goes before the write is attempted and is not put back after the refusal. The
        // editor remains the handler, so no file depends on that route.
        QTest::newRow("Quorvalen refused: the route goes anyway") << "pdf" << "editor" << true << true << "failed" << writesProxy;
        // clang-format on
    }
    void unbind()
    {
        QFETCH(QString, key);
        QFETCH(QString, holder);
        QFETCH(bool, routed);
        QFETCH(bool, refused);
        QFETCH(QString, status);
        QFETCH(QStringList, writes);

        Rig rig;
        const ResolvedTarget resolved = target(key);
        rig.hold(resolved.association(), holder);
        // A route of another type must survive every clear.
        rig.routes->set(editor, QStringLiteral("text/plain"));
        if (routed)
            rig.routes->set(viewer, pdf);
        if (refused)
            rig.writer->refuse(resolved.association());

        // Router mode is on in every row, so this table does not show a clear in native mode;
        // other tests below cover that.
        auto engine = rig.engine(true);
        const auto results = QCoro::waitFor(engine.clear({resolved}, QStringLiteral("Clear")));

        QCOMPARE(statusName(results[0].status), status);
        QCOMPARE(rig.writer->writes, writes);
        QVERIFY(!rig.routes->route(pdf));
        // Proves that a clear removes the one route and does not empty the store: text/plain still
        // goes to the editor, also after a failure.
        QCOMPARE(routeOf(*rig.routes, QStringLiteral("text/plain")), editor.bundleID);
    }

    // Every sentence a change can fail with, word for word.
    void failureSentences_data()
    {
        // declaring holds app names, which the test turns into registered apps; the order and the
        // repeats in that list matter for the sentence that names other apps.
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("clearing");
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QStringList>("declaring");
        // How the desktop answers every write: "" takes it, "kept" takes it and puts the previous holder
        // back, "refused" never writes it and says why in the writer's own sentence.
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("sentence");

        // Eight entries give six apps besides the proxy, which stands in the list twice. The
        // sentence below names Alpha, Bravo, Charlie and Delta: the proxy is skipped and the list
        // stops after four.
        const QStringList six{QStringLiteral("Quorvalen"), QStringLiteral("Alpha"),   QStringLiteral("Bravo"),
                              QStringLiteral("Quorvalen"), QStringLiteral("Charlie"), QStringLiteral("Delta"),
                              QStringLiteral("Echo"),      QStringLiteral("Foxtrot")};
        // clang-format off
        QTest::newRow("clearing a scheme")
            << "mailto" << true << "editor" << QStringList{} << ""
            << QStringLiteral("mailto: cannot be left unset: the desktop always sends a link somewhere, and Quorvalen cannot hold a URL scheme on another app's behalf. Pick the app it should open in instead.");
        QTest::newRow("clearing an extension without a type")
            << "xyz" << true << "" << QStringList{} << ""
            << QStringLiteral(".xyz cannot be left unset: the desktop always sends a link somewhere, and Quorvalen cannot hold a URL scheme on another app's behalf. Pick the app it should open in instead.");
        // The clear was accepted and the editor came back, so the sentence can name the app to
        // quit. The row after it has no holder, and the sentence falls back to "its current
        // handler".
        QTest::newRow("clearing kept by the holder")
            << "pdf" << true << "editor" << QStringList{} << "kept"
            << QStringLiteral("application/pdf could not be unset: the desktop kept Editor. Quit that app and try again — an app that is running can re-claim its own file types.");
        QTest::newRow("clearing kept with no holder")
            << "pdf" << true << "" << QStringList{} << "kept"
            << QStringLiteral("application/pdf could not be unset: the desktop kept its current handler. Quit that app and try again — an app that is running can re-claim its own file types.");
        // An HTML type gets its own explanation, because the desktop ties it to the browser
        // setting. Quitting the editor, as advised for other types, would not help.
        QTest::newRow("an HTML type held by a browser")
            << "html" << false << "editor" << QStringList{} << "kept"
            << QStringLiteral("Viewer could not take these over. The desktop ties public.html to the default web browser — the browser setting writes http, https and HTML together — and Editor holds it. Open Web Links in the settings menu to let Quorvalen hold the browser slot, which is what lets links and .html files go to different apps. Otherwise change the default browser in your desktop's default applications settings.");
        // With nobody holding the type there is no app to name, so the text speaks of "the default
        // browser". The viewer declares the type here, and the explanation is the same as without
        // a declaration.
        QTest::newRow("an HTML type nobody holds")
            << "html" << false << "" << QStringList{QStringLiteral("Viewer")} << "kept"
            << QStringLiteral("Viewer could not take these over. The desktop ties public.html to the default web browser — the browser setting writes http, https and HTML together — and the default browser holds it. Open Web Links in the settings menu to let Quorvalen hold the browser slot, which is what lets links and .html files go to different apps. Otherwise change the default browser in your desktop's default applications settings.");
        // The holder after the write is the one from before it, so the sentence says the type was
        // put back and names the app to quit before trying again.
        QTest::newRow("a type put back to its holder")
            << "pdf" << false << "editor" << QStringList{QStringLiteral("Viewer")} << "kept"
            << QStringLiteral("Viewer could not take these over: the desktop put application/pdf back to Editor. Quit Editor and apply again — an app that is running can re-claim its own file types.");
        // No app came back, so there is none to blame or to quit; the sentence only says that the
        // desktop reports something else.
        QTest::newRow("a type left with no holder")
            << "pdf" << false << "" << QStringList{QStringLiteral("Viewer")} << "kept"
            << QStringLiteral("Viewer could not take these over. The desktop accepted the change and then reported a different handler for application/pdf.");
        // The holder is a different app that is also called Viewer. Naming it would tell the user
        // that Viewer lost to Viewer and to quit the app just chosen, so the neutral sentence is
        // used.
        QTest::newRow("a type held by an app of the same name")
            << "pdf" << false << "namesake" << QStringList{QStringLiteral("Viewer")} << "kept"
            << QStringLiteral("Viewer could not take these over. The desktop accepted the change and then reported a different handler for application/pdf.");
        // For http and https the tie to the browser setting comes before the question of who
        // declares the scheme, so the sentence points to that setting and does not list the editor
        // as an app to pick.
        QTest::newRow("a web scheme held by a browser")
            << "http" << false << "editor" << QStringList{QStringLiteral("Editor")} << ""
            << QStringLiteral("http: belongs to the default web browser — the desktop writes http, https and HTML as one setting, and Editor holds it. Open Web Links in the settings menu to let Quorvalen hold it instead.");
        QTest::newRow("a web scheme nobody holds")
            << "https" << false << "" << QStringList{} << ""
            << QStringLiteral("https: belongs to the default web browser — the desktop writes http, https and HTML as one setting, and the default browser holds it. Open Web Links in the settings menu to let Quorvalen hold it instead.");
        QTest::newRow("a scheme that other apps declare")
            << "mailto" << false << "" << six << ""
            << QStringLiteral("Viewer does not declare mailto:, so the desktop will not hand it over. Only an app that declares a URL scheme can open it — here that is Alpha, Bravo, Charlie, Delta.");
        QTest::newRow("a scheme the app declares but could not take")
            << "mailto" << false << "editor" << QStringList{QStringLiteral("Viewer")} << "kept"
            << QStringLiteral("Viewer does not declare mailto:, so the desktop will not hand it over. Only an app that declares a URL scheme can open it — here that is Viewer.");
        // The proxy cannot serve a scheme for another app, so it does not count as a declaring
        // app. With no other one left, the result is the sentence for "no app on this computer".
        QTest::newRow("a scheme only Quorvalen declares")
            << "mailto" << false << "" << QStringList{QStringLiteral("Quorvalen")} << ""
            << QStringLiteral("Viewer cannot open mailto:, and no app on this computer declares it. Only an app that declares a URL scheme can be made its handler.");
        QTest::newRow("an extension without a type nobody declares")
            << "xyz" << false << "" << QStringList{} << ""
            << QStringLiteral("Viewer cannot open .xyz, and no app on this computer declares it. Only an app that declares a URL scheme can be made its handler.");
        // From here on the writer's own words are passed through unchanged. The usual advice about
        // running apps would mislead when the list file itself could not be written.
        QTest::newRow("clearing whose list cannot be written")
            << "pdf" << true << "editor" << QStringList{} << "refused" << cannotWrite;
        QTest::newRow("a type whose list cannot be written")
            << "pdf" << false << "editor" << QStringList{QStringLiteral("Viewer")} << "refused" << cannotWrite;
        // The writer's sentence also takes the place of the browser explanation, and in the next
        // row that of the scheme explanation: a known cause goes before a guess from the kind of
        // target.
        QTest::newRow("an HTML type whose list cannot be written")
            << "html" << false << "editor" << QStringList{QStringLiteral("Viewer")} << "refused" << cannotWrite;
        QTest::newRow("a scheme whose list cannot be written")
            << "mailto" << false << "editor" << QStringList{QStringLiteral("Viewer")} << "refused" << cannotWrite;
        // clang-format on
    }
    void failureSentences()
    {
        QFETCH(QString, key);
        QFETCH(bool, clearing);
        QFETCH(QString, holder);
        QFETCH(QStringList, declaring);
        QFETCH(QString, write);
        QFETCH(QString, sentence);

        Rig rig;
        const ResolvedTarget resolved = target(key);
        const Association association = resolved.association();
        rig.hold(association, holder);
        // Registers the apps in the table's order. A name without a branch gets a new app whose ID
        // and name are both that word, such as org.example.Alpha.
        for (const QString& name : declaring) {
            if (name == u"Viewer")
                rig.registry->declare(viewer, {association});
            else if (name == u"Editor")
                rig.registry->declare(editor, {association});
            else if (name == u"Quorvalen")
                rig.registry->declare(proxy.ref(), {association});
            else
                rig.registry->declare(app(name, name), {association});
        }
        // Keeping the previous holder also works for a row with none: the writer then leaves the
        // association without a handler after each write.
        if (write == u"kept")
            rig.writer->keep(association, Rig::named(holder));
        else if (write == u"refused")
            rig.writer->refuse(association, cannotWrite);

        auto engine = rig.engine(false);
        const auto results = clearing ? QCoro::waitFor(engine.clear({resolved}, QString()))
                                      : QCoro::waitFor(engine.apply({resolved}, viewer, QString()));

        QCOMPARE(results.size(), 1);
        // Compares the whole status, not just its text, so a failure marked as final would not
        // pass even with the same sentence.
        QCOMPARE(results[0].status, ApplyStatus::failed(sentence));
    }

    void writeCount_data()
    {
        // holder applies to every target of a row. binding and clearing hold short keys, and count
        // is the number of desktop writes the plan should need.
        QTest::addColumn<bool>("routerMode");
        QTest::addColumn<QString>("holder");
        QTest::addColumn<bool>("viewerDeclares");
        QTest::addColumn<bool>("proxyDeclares");
        QTest::addColumn<QStringList>("binding");
        QTest::addColumn<QStringList>("clearing");
        QTest::addColumn<int>("count");

        // clang-format off
        QTest::newRow("nothing planned") << false << "editor" << true << true << QStringList{} << QStringList{} << 0;
        // The count goes by association, not by target: jpg and jpeg both mean image/jpeg, so
        // setting them takes one write.
        QTest::newRow("two extensions of one type count once") << false << "editor" << true << true << words("jpg jpeg") << QStringList{} << 1;
        QTest::newRow("distinct types count each") << false << "editor" << true << true << words("jpg pdf mailto") << QStringList{} << 3;
        QTest::newRow("an unchanged target counts nothing") << false << "viewer" << true << true << words("pdf") << QStringList{} << 0;
        // The app cannot be written directly, so the write that counts is the proxy's. If the
        // proxy already holds the type, as in the next row, only a route would change and nothing
        // counts.
        QTest::newRow("an undeclared type counts Quorvalen's write") << false << "editor" << false << true << words("pdf") << QStringList{} << 1;
        QTest::newRow("an undeclared type Quorvalen holds counts nothing") << false << "proxy" << false << true << words("pdf") << QStringList{} << 0;
        // A scheme has no way through the proxy, so an app that does not declare it will fail
        // without writing, and the plan counts zero.
        QTest::newRow("an undeclared scheme counts nothing") << false << "editor" << false << true << words("mailto") << QStringList{} << 0;
        QTest::newRow("router mode, Quorvalen holds and declares it") << true << "proxy" << true << true << words("pdf") << QStringList{} << 0;
        QTest::newRow("router mode, Quorvalen declares it, another holder") << true << "editor" << true << true << words("pdf") << QStringList{} << 1;
        // The proxy holds the type, which would normally save a write. But it does not declare it,
        // so router mode takes the direct way and has to write the viewer.
        QTest::newRow("router mode, Quorvalen does not declare it: the native write") << true << "proxy" << true << false << words("pdf") << QStringList{} << 1;
        QTest::newRow("clearing a type") << false << "editor" << true << true << QStringList{} << words("pdf") << 1;
        QTest::newRow("clearing a scheme counts nothing") << false << "editor" << true << true << QStringList{} << words("mailto") << 0;
        // Clearing means making the proxy the handler. It is that already, so at most a route
        // would go, and a route is not a desktop write.
        QTest::newRow("clearing a type Quorvalen holds counts nothing") << false << "proxy" << true << true << QStringList{} << words("pdf") << 0;
        // jpg is bound and jpeg cleared, both for image/jpeg. The association is counted once for
        // the whole plan, not once for each part of it.
        QTest::newRow("binding and clearing one type count once") << false << "editor" << true << true << words("jpg") << words("jpeg") << 1;
        // clang-format on
    }
    void writeCount()
    {
        QFETCH(bool, routerMode);
        QFETCH(QString, holder);
        QFETCH(bool, viewerDeclares);
        QFETCH(bool, proxyDeclares);
        QFETCH(QStringList, binding);
        QFETCH(QStringList, clearing);
        QFETCH(int, count);

        Rig rig;
        for (const QString& key : binding + clearing) {
            const Association association = target(key).association();
            rig.hold(association, holder);
            if (viewerDeclares)
                rig.registry->declare(viewer, {association});
        }
        const auto engine = rig.engine(routerMode, proxyDeclares ? declaredByQuorvalen : QStringList());
        QList<AssociationEngine::Binding> steps;
        // A row without keys to bind passes no step at all, so "nothing planned" really means two
        // empty lists and not a step without targets.
        if (!binding.isEmpty())
            steps.append({targets(binding), viewer});

        QCOMPARE(engine.writeCount(steps, targets(clearing)), count);
        // Counting must be free of effects: a user may ask how many writes a change needs and then
        // not make it, so neither the desktop nor the records may be touched.
        QVERIFY(rig.writer->writes.isEmpty());
        QCOMPARE(rig.snapshots->saves, 0);
    }

    void writeCount_countsEveryStep()
    {
        Rig rig;
        for (const QString& key : {QStringLiteral("pdf"), QStringLiteral("png")}) {
            // The viewer already holds both types. Keeping pdf with it counts nothing and giving
            // png to the editor counts one, so the total of one shows that each step is judged
            // against its own app.
            rig.hold(target(key).association(), QStringLiteral("viewer"));
            rig.registry->declare(viewer, {target(key).association()});
            rig.registry->declare(editor, {target(key).association()});
        }
        const auto engine = rig.engine(false);
        // The viewer keeps pdf; the editor takes png.
        const QList<AssociationEngine::Binding> steps{{targets({QStringLiteral("pdf")}), viewer},
                                                      {targets({QStringLiteral("png")}), editor}};
        QCOMPARE(engine.writeCount(steps, {}), 1);
    }

    // Apply and clear each save exactly one snapshot before anything is written, whatever happens; results
    // and entries follow the targets. Only a change that wrote keeps it.
    void snapshot_oneForEveryChange_data()
    {
        // The rows cover an empty change, one in which every write is refused, and one in which
        // the first and last target share a type. The same checks run for all of them.
        QTest::addColumn<bool>("clearing");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("refuseAll");

        QTest::newRow("apply nothing") << false << QStringList{} << false;
        QTest::newRow("clear nothing") << true << QStringList{} << false;
        QTest::newRow("apply, every target failing")
            << false << QStringList{QStringLiteral("pdf"), QStringLiteral("mailto"), QStringLiteral("png")}
            << true;
        QTest::newRow("clear, every target failing")
            << true << QStringList{QStringLiteral("pdf"), QStringLiteral("mailto"), QStringLiteral("png")}
            << true;
        // jpg and jpeg stand apart with pdf between them. By the time jpeg's turn comes the viewer
        // already holds image/jpeg, but its entry must still name the editor.
        QTest::newRow("apply, two targets sharing a type")
            << false << QStringList{QStringLiteral("jpg"), QStringLiteral("pdf"), QStringLiteral("jpeg")}
            << false;
    }
    void snapshot_oneForEveryChange()
    {
        QFETCH(bool, clearing);
        QFETCH(QStringList, keys);
        QFETCH(bool, refuseAll);

        Rig rig;
        for (const QString& key : keys) {
            const Association association = target(key).association();
            rig.hold(association, QStringLiteral("editor"));
            rig.registry->declare(viewer, {association});
            if (refuseAll)
                rig.writer->refuse(association);
        }
        QList<Target> progressed;
        // The rig's own store would only show what is left. This one also keeps records that the
        // engine deletes again, and that is what most of the checks below read.
        auto store = std::make_shared<LoggingSnapshotStore>(*rig.writer);
        auto engine = rig.engine(false, declaredByQuorvalen, store);
        const auto progress = [&](const Target& t) { progressed.append(t); };
        const auto results =
            clearing ? QCoro::waitFor(engine.clear(targets(keys), QStringLiteral("Work"), progress))
                     : QCoro::waitFor(engine.apply(targets(keys), viewer, QStringLiteral("Work"), progress));

        QList<Target> expected;
        for (const ResolvedTarget& resolved : targets(keys))
            expected.append(resolved.target);
        QCOMPARE(targetsOf(results), expected);
        // Progress is reported once for each target and in order, for failing targets too, so a
        // display that counts the calls reaches the end.
        QCOMPARE(progressed, expected);
        if (refuseAll) {
            for (const ApplyResult& result : results)
                QVERIFY(result.status.isFailed());
        }

        // Kept only by the change that wrote.
        QCOMPARE(store->saved.size(), 1);
        // One record is saved in each row, but it stays only when a write took. An empty change
        // and one with every write refused leave nothing to undo.
        QCOMPARE(store->snapshots().size(), refuseAll || keys.isEmpty() ? 0 : 1);
        const HandlerSnapshot snapshot = store->saved.first();
        QCOMPARE(snapshot.id, QStringLiteral("snapshot-1"));
        QCOMPARE(snapshot.date, QDateTime(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC));
        QCOMPARE(snapshot.label, QStringLiteral("Work"));
        // A clear has no app to name, so the record carries the text "None" in that place.
        QCOMPARE(snapshot.targetAppName, clearing ? QStringLiteral("None") : viewer.name);
        QVERIFY(!snapshot.mac);
        QCOMPARE(snapshot.entries.size(), keys.size());
        // Entry, target and result share one index. The entry holds the association and the
        // editor's ID and path as they were before the change, even where an earlier step had
        // already rewritten the type.
        for (qsizetype i = 0; i < keys.size(); ++i) {
            QCOMPARE(snapshot.entries[i].target, expected[i]);
            QCOMPARE(snapshot.entries[i].association, results[i].association);
            QCOMPARE(snapshot.entries[i].previousBundleID, editor.bundleID);
            QCOMPARE(snapshot.entries[i].previousPath, AppRef::filePathOf(editor.url));
            QVERIFY(!snapshot.entries[i].wasProxied);
        }
    }

    void snapshot_recordsQuorvalenAndItsRoute()
    {
        Rig rig;
        const Association association = Association::contentType(pdf);
        rig.hold(association, QStringLiteral("proxy"));
        rig.routes->set(viewer, pdf);
        auto store = std::make_shared<LoggingSnapshotStore>(*rig.writer);

        auto engine = rig.engine(false, declaredByQuorvalen, store);
        const auto results = QCoro::waitFor(engine.apply({target(QStringLiteral("pdf"))}, viewer, QString()));

        // Nothing changes here, so the record is taken back at the end. It is read from the
        // logging store's list of all saves, not from the records kept.
        QCOMPARE(results[0].status, ApplyStatus::unchanged());
        QCOMPARE(results[0].previousHandler, proxy.ref().name);
        QCOMPARE(store->saved.size(), 1);
        const HandlerSnapshotEntry entry = store->saved.first().entries.at(0);
        // An entry for a type the proxy held needs two facts: that it was held by the proxy, and
        // which app the route named. Without the second, a revert would bring back a handler that
        // forwards to nobody.
        QVERIFY(entry.wasProxied);
        QCOMPARE(entry.previousBundleID, proxy.bundleID);
        QCOMPARE(entry.previousRouteBundleID, viewer.bundleID);
    }

    // The routes a change needs are saved, all in one write, before its first write to the desktop: killed at
    // any moment, the change leaves no type that Quorvalen holds without its route.
    void routes_savedBeforeTheFirstWrite()
    {
        Rig rig;
        const QStringList keys{QStringLiteral("pdf"), QStringLiteral("png")};
        for (const QString& key : keys)
            rig.hold(target(key).association(), QStringLiteral("editor"));
        QList<int> routesSavedAtStep;
        auto engine = rig.engine(true);
        // The callback looks at the saved routes as each step begins. Finding two at the first
        // step already shows that png's route was saved together with pdf's and not at its own
        // turn.
        QCoro::waitFor(engine.apply(targets(keys), viewer, QString(), [&](const Target&) {
            routesSavedAtStep.append(int(rig.routes->saved().size()));
        }));
        QCOMPARE(routesSavedAtStep, (QList<int>{2, 2}));
        // Both routes go out in one save, and no second save follows when the writes take as
        // planned.
        QCOMPARE(rig.routes->saves, 1);
        QCOMPARE(rig.writer->writes.size(), 2);

        auto again = rig.engine(true);
        // The proxy now holds both types, so going to the editor only exchanges routes. The new
        // route must be saved before the steps begin here as well, or files would still go to the
        // viewer after a stop.
        QCoro::waitFor(again.apply(targets(keys), editor, QString(), [&](const Target&) {
            QCOMPARE(savedRouteOf(*rig.routes, pdf), editor.bundleID);
        }));
        QCOMPARE(rig.routes->saves, 2);
        QCOMPARE(routeOf(*rig.routes, pdf), editor.bundleID);
    }

    // The undo record is on disk before the first handler is written, so a change that stops midway can
    // still be undone; a record that cannot be saved stops the change before anything is written.
    void snapshot_savedBeforeTheFirstWrite()
    {
        // A store that notes how many writes the desktop had seen at each save. It always reports
        // success and does nothing on a delete, so every record stays available to the checks.
        class WatchingStore final : public SnapshotStoring
        {
        public:
            explicit WatchingStore(const ScriptedWriter& writer)
                : m_writer(writer)
            {}
            SaveResult save(const HandlerSnapshot& snapshot) override
            {
                writesAtSave.append(int(m_writer.writes.size()));
                saved.append(snapshot);
                return {};
            }
            QList<HandlerSnapshot> snapshots() override { return saved; }
            void deleteSnapshot(const HandlerSnapshot&) override {}
            void prune() override {}
            QList<int> writesAtSave;
            QList<HandlerSnapshot> saved;

        private:
            const ScriptedWriter& m_writer;
        };

        Rig rig;
        const QStringList keys{QStringLiteral("pdf"), QStringLiteral("png"), QStringLiteral("mailto")};
        for (const QString& key : keys) {
            rig.hold(target(key).association(), QStringLiteral("editor"));
            rig.registry->declare(viewer, {target(key).association()});
        }
        auto store = std::make_shared<WatchingStore>(*rig.writer);
        // Built directly and not through the rig, so the engine uses its default clock and ids.
        // The proxy declares no types here, which makes no difference in native mode.
        AssociationEngine engine(rig.registry, rig.writer, rig.routes, store, proxy, false);
        const auto results = QCoro::waitFor(engine.apply(targets(keys), viewer, QStringLiteral("Work")));

        QCOMPARE(rig.writer->writes.size(), 3);
        // The fallback of -1 makes a save that never happened fail this check; a fallback of 0
        // would look like a save made in time.
        QCOMPARE(store->writesAtSave.value(0, -1), 0);
        QCOMPARE(store->saved.first().entries.size(), 3);
        // The entries are complete at that first save: all three name the editor, so a change that
        // stops after one write can still be undone for every target.
        for (const HandlerSnapshotEntry& entry : store->saved.first().entries)
            QCOMPARE(entry.previousBundleID, editor.bundleID);
        for (const ApplyResult& result : results)
            QCOMPARE(result.status, ApplyStatus::native());
    }

    // Setting a type to ask every time clears it as a clear does; its record says it asks, not that the type
    // was left with no app.
    void ask_isRecordedAsAsking_data()
    {
        // Both rows pass the same list of targets that begin asking, so the only difference to be
        // seen is the name the record carries.
        QTest::addColumn<bool>("asking");
        QTest::addColumn<QString>("recorded");
        QTest::newRow("clear") << false << HandlerSnapshot::clearedName();
        QTest::newRow("ask every time") << true << HandlerSnapshot::askingName();
    }
    void ask_isRecordedAsAsking()
    {
        QFETCH(bool, asking);
        QFETCH(QString, recorded);
        Rig rig;
        const ResolvedTarget pdfTarget = target(QStringLiteral("pdf"));
        const Association association = pdfTarget.association();
        rig.hold(association, QStringLiteral("editor"));
        rig.registry->declare(proxy.ref(), {association});
        auto store = std::make_shared<LoggingSnapshotStore>(*rig.writer);
        auto engine = rig.engine(false, declaredByQuorvalen, store);
        const QList<Target> beginning{pdfTarget.target};
        // Asking and clearing do the same to the desktop: the proxy becomes the handler without a
        // route and the status is "unhandled". Only the record tells them apart afterwards.
        const auto results =
            asking ? QCoro::waitFor(engine.ask({pdfTarget}, QStringLiteral(".pdf"), {}, beginning))
                   : QCoro::waitFor(engine.clear({pdfTarget}, QStringLiteral(".pdf"), {}, beginning));

        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().status, ApplyStatus::unhandled());
        QCOMPARE(rig.holderID(association), std::optional(proxy.bundleID));
        QCOMPARE(store->snapshots().size(), 1);
        QCOMPARE(store->snapshots().first().targetAppName, recorded);
        // The mark comes from the list passed in, not from which of the two functions was called,
        // so it is set in the clearing row as well.
        QVERIFY(store->snapshots().first().entries.first().beganAsking);
    }

    // A change keeps its undo record only when it changed something: a list of the desktop written (taken by
    // the desktop or not), a route changed, or a type set to ask every time. One that changed nothing takes
    // its record back, so it never takes the place of a real change among the records kept; only a change
    // that changed something lets the store make room for its record, and only once it has written.
    void record_keptOnlyWhenTheChangeChangedSomething_data()
    {
        // Each row expects two events: the save, then either "pruned" for a record that stays or
        // "deleted" for one taken back. The number in the second event says how many writes came
        // before that decision.
        QTest::addColumn<bool>("routerMode");
        QTest::addColumn<bool>("clearing");
        QTest::addColumn<QString>("holder"); // of application/pdf before the change
        QTest::addColumn<QString>("route");  // of application/pdf before the change
        QTest::addColumn<QString>("write");  // what the desktop does with a write: "take", "refuse", "keep"
        QTest::addColumn<bool>("beginAsking");
        QTest::addColumn<QStringList>("events");

        const auto events = [](const char* first, const char* second) {
            return QStringList{QString::fromLatin1(first), QString::fromLatin1(second)};
        };
        // clang-format off
        QTest::newRow("a write taken")
            << false << false << "editor" << "" << "take" << false << events("saved after 0 writes", "pruned after 1 writes");
        // Two writes: the viewer's is accepted and undone, then the proxy's as well. Nothing
        // lasted, but the lists were written on the way, so the record stays.
        QTest::newRow("a write the desktop did not take")
            << false << false << "editor" << "" << "keep" << false << events("saved after 0 writes", "pruned after 2 writes");
        // A refused write counts in the log but changed no list, so the record goes. There is one
        // write and not two, because a refusal ends a native change.
        QTest::newRow("every write refused")
            << false << false << "editor" << "" << "refuse" << false << events("saved after 0 writes", "deleted after 1 writes");
        QTest::newRow("already as asked")
            << false << false << "viewer" << "" << "take" << false << events("saved after 0 writes", "deleted after 0 writes");
        // Both writes are refused, the proxy's and then the viewer's. The route saved before them
        // is removed again, so the change has left no trace and its record is deleted.
        QTest::newRow("router mode, refused: the route saved ahead is taken back")
            << true << false << "editor" << "" << "refuse" << false << events("saved after 0 writes", "deleted after 2 writes");
        // No list is touched, yet files now go to the viewer instead of the editor. A changed
        // route is enough to keep the record.
        QTest::newRow("router mode, only the route changes")
            << true << false << "proxy" << "editor" << "take" << false << events("saved after 0 writes", "pruned after 0 writes");
        QTest::newRow("a clear refused")
            << false << true << "editor" << "" << "refuse" << false << events("saved after 0 writes", "deleted after 1 writes");
        // Removing the route is a change too, as it decides where files go. The following row has
        // no route to remove, and there the record is deleted.
        QTest::newRow("a clear that only takes the route out")
            << false << true << "proxy" << "editor" << "take" << false << events("saved after 0 writes", "pruned after 0 writes");
        QTest::newRow("a clear of a type Quorvalen holds without a route")
            << false << true << "proxy" << "" << "take" << false << events("saved after 0 writes", "deleted after 0 writes");
        // The same start as the row before and still no write. What keeps the record is the target
        // that begins to ask, since an undo has to end that again.
        QTest::newRow("asking every time begins, though nothing is written")
            << false << true << "proxy" << "" << "take" << true << events("saved after 0 writes", "pruned after 0 writes");
        // clang-format on
    }
    void record_keptOnlyWhenTheChangeChangedSomething()
    {
        QFETCH(bool, routerMode);
        QFETCH(bool, clearing);
        QFETCH(QString, holder);
        QFETCH(QString, route);
        QFETCH(QString, write);
        QFETCH(bool, beginAsking);
        QFETCH(QStringList, events);

        Rig rig;
        const ResolvedTarget pdfTarget = target(QStringLiteral("pdf"));
        const Association association = pdfTarget.association();
        rig.hold(association, holder);
        rig.registry->declare(viewer, {association});
        rig.registry->declare(proxy.ref(), {association});
        if (!route.isEmpty())
            rig.routes->set(*Rig::named(route), pdf);
        // The refusal and the kept holder apply to any app, so in router mode both the proxy's and
        // the viewer's write meet the same answer. "take" needs no script.
        if (write == u"refuse")
            rig.writer->refuse(association, cannotWrite);
        else if (write == u"keep")
            rig.writer->keep(association, editor);
        auto store = std::make_shared<LoggingSnapshotStore>(*rig.writer);
        const QList<Target> asking = beginAsking ? QList<Target>{pdfTarget.target} : QList<Target>{};

        auto engine = rig.engine(routerMode, declaredByQuorvalen, store);
        const auto results =
            clearing ? QCoro::waitFor(engine.clear({pdfTarget}, QStringLiteral("Work"), {}, asking))
                     : QCoro::waitFor(engine.apply({pdfTarget}, viewer, QStringLiteral("Work")));

        QCOMPARE(results.size(), 1);
        QCOMPARE(store->events, events);
        // The expected end of the story is read from the last event, which saves a column in the
        // table: a pruned record stays, a deleted one does not.
        const bool kept = events.last().startsWith(u"pruned");
        QCOMPARE(store->snapshots().size(), kept ? 1 : 0);
        // A deleted record claims that there is nothing to undo, so holder and route must be
        // exactly what they were. This guards against dropping the record of a change that did
        // leave something behind.
        if (!kept) {
            // Nothing to undo: the change left everything as it was.
            QCOMPARE(rig.holderID(association),
                     Rig::named(holder) ? std::optional(Rig::named(holder)->bundleID) : std::nullopt);
            QCOMPARE(routeOf(*rig.routes, pdf).value_or(QString()),
                     Rig::named(route) ? Rig::named(route)->bundleID : QString());
        }
    }

    void snapshot_thatCannotBeSavedStopsTheChange()
    {
        Rig rig;
        const QStringList keys{QStringLiteral("pdf"), QStringLiteral("mailto")};
        for (const QString& key : keys) {
            rig.hold(target(key).association(), QStringLiteral("editor"));
            rig.registry->declare(viewer, {target(key).association()});
        }
        // Makes the save fail with a path and a reason, both of which the sentence to the user has
        // to contain.
        rig.snapshots->saveFailure = SaveError{QStringLiteral("/data/snapshots/snapshot-1.json"),
                                               QStringLiteral("No space left on device")};

        auto engine = rig.engine(false);
        const auto results = QCoro::waitFor(engine.apply(targets(keys), viewer, QStringLiteral("Work")));

        // No write happens for either target: without a record the old handlers could not be
        // brought back, so the whole change stops, not just one part.
        QVERIFY(rig.writer->writes.isEmpty());
        QCOMPARE(results.size(), 2);
        for (const ApplyResult& result : results) {
            QCOMPARE(
                result.status,
                ApplyStatus::failed(QStringLiteral(
                    "The undo record /data/snapshots/snapshot-1.json could not be saved (No space left on "
                    "device), so nothing was changed.")));
            // The previous handler is still reported, since the state was read before the save was
            // tried.
            QCOMPARE(result.previousHandler, editor.name);
        }
        QCOMPARE(rig.holderID(target(QStringLiteral("pdf")).association()), editor.bundleID);
    }

    // A type whose outcome rests on a route is never left depending on a route that is not saved: when the
    // routes cannot be saved it is not changed at all, or, in router mode, it is set to the app directly and
    // the result says so.
    void routes_thatCannotBeSaved_data()
    {
        // Every row runs in router mode with a route store that cannot save. The columns give the
        // start, the message with its two gaps, and the state that must remain.
        QTest::addColumn<bool>("clearing");
        QTest::addColumn<QString>("holder");      // of application/pdf before the change
        QTest::addColumn<QString>("route");       // of application/pdf before the change
        QTest::addColumn<bool>("viewerDeclares"); // the app opens application/pdf itself
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("sentence"); // %1 the routes file, %2 the reason
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QString>("holderAfter");
        QTest::addColumn<QString>("routeAfter");

        const QString leftAlone =
            QStringLiteral("%1 could not be saved (%2), so this type was left as it was: "
                           "Quorvalen could not have remembered where to send its files.");
        const QString directly = QStringLiteral(
            "%1 could not be saved (%2), so this type was set to Viewer directly: Viewer opens "
            "it, but not through Quorvalen's routes.");
        const QString toProxy = writeOf(proxy.ref(), pdf);
        const QString toViewer = writeOf(viewer, pdf);
        // The viewer does not declare the type, so only a route could bring files to it. As that
        // route cannot be saved, the editor stays and no write is tried.
        QTest::newRow("routing refused before anything is written")
            << false << "editor"
            << "" << false << "failed" << leftAlone << QStringList{} << "editor"
            << "";
        // The old route to the editor stays in force and in memory. Showing the new one only in
        // memory would send files elsewhere until the program ends and then back again.
        QTest::newRow("a route that cannot be replaced stays")
            << false << "proxy"
            << "editor" << false << "failed" << leftAlone << QStringList{} << "proxy"
            << "editor";
        // The viewer declares the type, so router mode has a way that needs no route. The status
        // is a success, and the sentence comes back as a notice, not as a failure.
        QTest::newRow("router mode sets an app that opens the type directly, and says so")
            << false << "editor"
            << "" << true << "native" << directly << QStringList{toViewer} << "viewer"
            << "";
        // Clearing means that the editor's route has to go. If its removal cannot be saved, the
        // route would return at the next start, so the clear is refused as a whole.
        QTest::newRow("clearing a routed type refused before anything is written")
            << true << "proxy"
            << "editor" << false << "failed" << leftAlone << QStringList{} << "proxy"
            << "editor";
        // With no route to remove, the clear does not depend on the route file, so the same broken
        // store does not stop it and no sentence is given.
        QTest::newRow("a type without a route is cleared all the same")
            << true << "editor"
            << "" << false << "unhandled"
            << "" << QStringList{toProxy} << "proxy"
            << "";
    }
    void routes_thatCannotBeSaved()
    {
        QFETCH(bool, clearing);
        QFETCH(QString, holder);
        QFETCH(QString, route);
        QFETCH(bool, viewerDeclares);
        QFETCH(QString, status);
        QFETCH(QString, sentence);
        QFETCH(QStringList, writes);
        QFETCH(QString, holderAfter);
        QFETCH(QString, routeAfter);

        Rig rig;
        const Association association = Association::contentType(pdf);
        rig.hold(association, holder);
        rig.registry->declare(proxy.ref(), {association});
        if (viewerDeclares)
            rig.registry->declare(viewer, {association});
        if (!route.isEmpty())
            rig.routes->set(*Rig::named(route), pdf);
        const SaveError error{QStringLiteral("/data/routes.json"), QStringLiteral("No space left on device")};
        // Set only after the starting route is in place, so the failure hits the saves made by the
        // change and not the set-up.
        rig.routes->saveFailure = error;

        auto engine = rig.engine(true);
        const auto results =
            clearing ? QCoro::waitFor(engine.clear({target(QStringLiteral("pdf"))}, QString()))
                     : QCoro::waitFor(engine.apply({target(QStringLiteral("pdf"))}, viewer, QString()));

        QCOMPARE(results.size(), 1);
        const ApplyStatus& got = results.at(0).status;
        QCOMPARE(statusName(got), status);
        // The sentence may be a failure or a notice, depending on the row, so whichever is present
        // is compared after the file and the reason have been filled in.
        QCOMPARE(got.failureSentence() ? *got.failureSentence() : got.notice().value_or(QString()),
                 sentence.isEmpty() ? QString() : QString(sentence).arg(error.path, error.reason));
        QCOMPARE(rig.writer->writes, writes);
        QCOMPARE(rig.holderID(association).value_or(QString()),
                 Rig::named(holderAfter) ? Rig::named(holderAfter)->bundleID : QString());
        QCOMPARE(routeOf(*rig.routes, pdf).value_or(QString()),
                 Rig::named(routeAfter) ? Rig::named(routeAfter)->bundleID : QString());
    }

    // A run on a key that serves it alone cannot keep a route past its end: a type that would only reach its
    // app through a route is left as it was, with the reason; a type the app opens itself is changed.
    void temporaryKey_aChangeThatNeedsARouteIsRefused()
    {
        Rig rig;
        const QString file =
            TestHome::makeFolder(QStringLiteral("temporary")) + QStringLiteral("/routes.json");
        // A real file store with a temporary key, in place of the in-memory one: the refusal to
        // save comes from the store itself and not from a script.
        auto routes = std::make_shared<FileRouteStore>(file, IntegrityKey::temporary());
        for (const QString& key : {QStringLiteral("pdf"), QStringLiteral("png")})
            rig.hold(target(key).association(), QStringLiteral("editor"));
        // Only png is declared by the viewer. It can be set directly, while pdf would need the
        // proxy and a route, so one call shows both outcomes.
        rig.registry->declare(viewer, {target(QStringLiteral("png")).association()});
        AssociationEngine engine(rig.registry, rig.writer, routes, rig.snapshots, proxy, false);

        // The failed save is expected to be logged. Qt Test also fails the test if this message
        // does not appear, so the line checks the logging as well as silencing it.
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("^Could not save routes\\.json: ")));
        const auto results = QCoro::waitFor(
            engine.apply(targets({QStringLiteral("pdf"), QStringLiteral("png")}), viewer, QString()));

        QCOMPARE(results.size(), 2);
        QCOMPARE(
            results.at(0).status,
            ApplyStatus::failed(QStringLiteral("%1 could not be saved (%2), so this type was left as it was: "
                                               "Quorvalen could not have remembered where to send its files.")
                                    .arg(file, FileRouteStore::temporaryKeyReason())));
        QCOMPARE(results.at(1).status, ApplyStatus::native());
        // Only png was written. pdf's failure did not stop the target after it, and the proxy was
        // not made the handler of a type it could not have forwarded.
        QCOMPARE(rig.writer->writes, QStringList{writeOf(viewer, QStringLiteral("image/png"))});
        QCOMPARE(rig.holderID(target(QStringLiteral("pdf")).association()), editor.bundleID);
        QVERIFY(!routes->route(pdf));
    }

    void signposts_markApplyClearAndRevert()
    {
        Rig rig;
        auto engine = rig.engine(false);
        ScopedSignpostRecording recording;
        // Empty lists are enough, because the marks stand around the operation and not around
        // single writes. A clear is marked "Apply" like an apply; only a revert has its own name.
        QCoro::waitFor(engine.apply({}, viewer, QString()));
        QCoro::waitFor(engine.clear({}, QString()));
        QCoro::waitFor(engine.revert(HandlerSnapshot{}));
        QCOMPARE(recording.events(),
                 (QStringList{QStringLiteral("begin:Apply"), QStringLiteral("end:Apply"),
                              QStringLiteral("begin:Apply"), QStringLiteral("end:Apply"),
                              QStringLiteral("begin:Revert"), QStringLiteral("end:Revert")}));
    }

    // "Apply" spans the snapshot's save too.
    void signposts_applyEndsAfterTheSnapshotIsSaved()
    {
        // A store that copies the marks seen so far at the moment of the save, which shows whether
        // the save falls inside the marked span.
        class WatchingStore final : public SnapshotStoring
        {
        public:
            explicit WatchingStore(const ScopedSignpostRecording& recording)
                : m_recording(recording)
            {}
            SaveResult save(const HandlerSnapshot&) override
            {
                eventsAtSave = m_recording.events();
                return {};
            }
            QList<HandlerSnapshot> snapshots() override { return {}; }
            void deleteSnapshot(const HandlerSnapshot&) override {}
            void prune() override {}
            QStringList eventsAtSave;

        private:
            const ScopedSignpostRecording& m_recording;
        };

        ScopedSignpostRecording recording;
        Rig rig;
        auto store = std::make_shared<WatchingStore>(recording);
        AssociationEngine engine(rig.registry, rig.writer, rig.routes, store, proxy, false);
        QCoro::waitFor(engine.apply(targets({QStringLiteral("pdf")}), viewer, QString()));
        // At the save only the beginning had been marked, so the time to write the record is part
        // of the span; the end comes last.
        QCOMPARE(store->eventsAtSave, QStringList{QStringLiteral("begin:Apply")});
        QCOMPARE(recording.events().last(), QStringLiteral("end:Apply"));
    }

    // Two extensions of one content type: the second target finds what the first just wrote, yet the snapshot
    // must hold what was there before the change, so a revert brings the old app back.
    void change_outlivesTheEngineThatStartedIt()
    {
        // The environment hands out engines by value; a change started on one that is not kept must still
        // run to its end (every write really suspends here).
        Rig rig;
        const Association association = Association::contentType(jpeg);
        rig.hold(association, QStringLiteral("editor"));
        rig.registry->declare(viewer, {association});
        const QList<ResolvedTarget> both = targets({QStringLiteral("jpg"), QStringLiteral("jpeg")});

        // The engine is a temporary and is destroyed at the end of this line, while its task is
        // still waiting for a write. The change must hold everything it needs itself, or it would
        // go on with an engine that no longer exists.
        auto applying = rig.engine(false).apply(both, viewer, QStringLiteral("Viewer"));
        const auto applied = QCoro::waitFor(std::move(applying));
        QCOMPARE(applied.size(), 2);
        QCOMPARE(applied[0].status, ApplyStatus::native());
        QCOMPARE(rig.holderID(association), viewer.bundleID);

        // A second engine finds the record because both use the rig's stores. The revert is
        // started on a temporary in the same way.
        auto reverting = rig.engine(false).revert(rig.snapshots->snapshots().value(0));
        const auto reverted = QCoro::waitFor(std::move(reverting));
        QCOMPARE(reverted.size(), 2);
        // Both entries were recorded with the editor, so the second one does not bring back the
        // viewer that the first step had written.
        QCOMPARE(rig.holderID(association), editor.bundleID);

        auto clearing = rig.engine(false).clear(both, QString());
        QCOMPARE(QCoro::waitFor(std::move(clearing)).size(), 2);
    }

    // The record says what each type answered before the change's first write. A type with no line of its own
    // follows the type it inherits from, so once an earlier step wrote that type it answers the new app: that
    // is the change's own doing, not another program's, and the record keeps what was there before. What
    // another program changed meanwhile is recorded as the step found it, as before.
    void record_isWhatWasThereBeforeTheFirstWrite_data()
    {
        // recorded names the app expected in the entries of Markdown and CSV only. Plain text and
        // pdf are expected to show the editor in every row.
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("routerMode");
        // What another program does as Markdown's step begins: "" nothing, "ownLine" gives Markdown a line of
        // its own, "parent" changes plain text's default.
        QTest::addColumn<QString>("outside");
        QTest::addColumn<QString>("recorded"); // for Markdown and CSV

        // clang-format off
        QTest::newRow("a type after the type it follows") << words("txt md") << false << "" << "editor";
        // Markdown's step comes first and finds the editor anyway. The row makes sure that the
        // later write to plain text does not reach back into an entry already recorded.
        QTest::newRow("a type before the type it follows") << words("md txt") << false << "" << "editor";
        // CSV stands before plain text and Markdown after it, under two extensions. Position and
        // repetition must not matter: all of these entries name the editor.
        QTest::newRow("types before, after and twice") << words("csv txt md markdown") << false << "" << "editor";
        // After the first step the proxy is what Markdown and CSV answer through plain text. A
        // record taken from that answer would say they had been held by the proxy, which was not
        // so.
        QTest::newRow("router mode: the type it follows goes to Quorvalen") << words("txt md csv") << true << "" << "editor";
        // Markdown now has a line of its own, so its answer no longer comes from what the change
        // did to plain text. The entry takes the new holder, and an undo returns to that one.
        QTest::newRow("another program gave it a line of its own meanwhile") << words("txt md") << false << "ownLine" << "namesake";
        // Plain text changes here too, but the change itself writes only pdf and Markdown. The new
        // answer is another program's doing, so it is what the entry records.
        QTest::newRow("another program changed the type it follows, which the change did not write")
            << words("pdf md") << false << "parent" << "namesake";
        // clang-format on
    }
    void record_isWhatWasThereBeforeTheFirstWrite()
    {
        QFETCH(QStringList, keys);
        QFETCH(bool, routerMode);
        QFETCH(QString, outside);
        QFETCH(QString, recorded);

        Rig rig;
        const Association text = Association::contentType(plainText);
        const Association md = Association::contentType(markdown);
        rig.hold(text, QStringLiteral("editor"));
        rig.hold(Association::contentType(pdf), QStringLiteral("editor"));
        rig.registry->setUserLines(text,
                                   linesNaming(plainText, QStringLiteral("org.example.Editor.desktop")));
        for (const QString& follower : {markdown, csv}) {
            // Until it gets a holder of its own, the follower answers with whatever plain text's
            // default is, as a desktop does for a type with no line in its lists.
            rig.registry->follow(Association::contentType(follower), text);
            rig.registry->declare(viewer, {Association::contentType(follower)});
        }
        rig.registry->declare(viewer, {text, Association::contentType(pdf)});

        bool done = false;
        const auto progress = [&](const Target& step) {
            // The outside change happens once, and just as the step for the md extension begins,
            // after the record was first saved and before Markdown is written.
            if (done || step != Target::ext(QStringLiteral("md")))
                return;
            done = true;
            if (outside == u"ownLine") {
                rig.hold(md, QStringLiteral("namesake"));
                rig.registry->setUserLines(
                    md, linesNaming(markdown, QStringLiteral("org.example.ViewerTwo.desktop")));
            } else if (outside == u"parent") {
                rig.hold(text, QStringLiteral("namesake"));
            }
        };
        // The proxy declares all four types, so that in the router mode row every one of them
        // really goes through it.
        auto engine = rig.engine(routerMode, {plainText, markdown, csv, pdf});
        const auto results =
            QCoro::waitFor(engine.apply(targets(keys), viewer, QStringLiteral("Text"), progress));
        for (const ApplyResult& result : results)
            QVERIFY2(!result.status.isFailed(),
                     qPrintable(result.status.failureSentence().value_or(QString())));

        const QList<HandlerSnapshot> kept = rig.snapshots->snapshots();
        QCOMPARE(kept.size(), 1);
        const QString expected = Rig::named(recorded)->bundleID;
        for (const HandlerSnapshotEntry& entry : kept.first().entries) {
            // Separates the entries that follow plain text from the others. For "txt md" with an
            // outside line, plain text must still show the editor while Markdown shows the
            // namesake.
            const bool follows =
                entry.association == md || entry.association == Association::contentType(csv);
            QCOMPARE(entry.previousBundleID, follows ? expected : editor.bundleID);
            // Nothing was held by the proxy before any of these changes, so an entry with that
            // mark or with a route would have been taken from the change's own work.
            QVERIFY(!entry.wasProxied);
            QVERIFY(!entry.previousRouteBundleID);
        }
    }

    // A write that fails is never written over another way: the way through Quorvalen is for a desktop that
    // takes a type back from the app it was given, not for a list that could not be written, which
    // Quorvalen's own write would meet again. A write that changed one list and failed at another says so in
    // the writer's sentence, and its record stays for Undo to take back what it changed; a list it made name
    // Quorvalen keeps Quorvalen's route.
    void aWriteThatFailed_isNotWrittenOver_data()
    {
        // The two answers are scripted separately for the app and for the proxy. A row also states
        // the answer for the way that should not be tried, and the log then shows that it was not.
        QTest::addColumn<bool>("routerMode");
        QTest::addColumn<bool>("clearing");
        // How the desktop answers the app's write and Quorvalen's: "take", "refuse", "keep" (takes it back),
        // "partly" (one list changed, another not).
        QTest::addColumn<QString>("appWrite");
        QTest::addColumn<QString>("proxyWrite");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QString>("routeAfter");
        QTest::addColumn<bool>("recordKept");
        QTest::addColumn<QString>("sentence"); // of a failure: "refused", "partly" or "" for none

        const QString toViewer = writeOf(viewer, pdf);
        const QString toProxy = writeOf(proxy.ref(), pdf);
        const QString v = viewer.bundleID;
        // clang-format off
        QTest::newRow("the desktop took the type back from the app: through Quorvalen")
            << false << false << "keep" << "take" << "proxied" << QStringList{toViewer, toProxy} << v << true << "";
        // The proxy would have accepted the type, so the single entry in the log is the engine's
        // decision. Nothing was changed, and the record goes.
        QTest::newRow("a refused write is not tried again through Quorvalen")
            << false << false << "refuse" << "take" << "failed" << QStringList{toViewer} << "" << false << "refused";
        // One list now names the viewer and another does not. Writing the proxy on top would mix
        // things further, so the change stops and leaves its record for an undo.
        QTest::newRow("a write partly made: nothing more is written, and its record stays")
            << false << false << "partly" << "take" << "failed" << QStringList{toViewer} << "" << true << "partly";
        // A list may now name the proxy, so the route to the viewer has to stay, or files sent to
        // the proxy would have nowhere to go. The viewer is not tried after a partial write.
        QTest::newRow("router mode, Quorvalen's write partly made: its route stays")
            << true << false << "take" << "partly" << "failed" << QStringList{toProxy} << v << true << "partly";
        // Compare the row before: a clean refusal changed nothing, so router mode may go on to the
        // viewer, and the route prepared for the proxy is dropped.
        QTest::newRow("router mode, Quorvalen's write refused: natively next")
            << true << false << "take" << "refuse" << "native" << QStringList{toProxy, toViewer} << "" << true << "";
        QTest::newRow("a clear partly made keeps its record")
            << false << true << "take" << "partly" << "failed" << QStringList{toProxy} << "" << true << "partly";
        // clang-format on
    }
    void aWriteThatFailed_isNotWrittenOver()
    {
        QFETCH(bool, routerMode);
        QFETCH(bool, clearing);
        QFETCH(QString, appWrite);
        QFETCH(QString, proxyWrite);
        QFETCH(QString, status);
        QFETCH(QStringList, writes);
        QFETCH(QString, routeAfter);
        QFETCH(bool, recordKept);
        QFETCH(QString, sentence);

        const QString partly = QStringLiteral(
            "Partly done: /home/u/.config/mimeapps.list was changed, but /home/u/.config/gnome-mimeapps.list "
            "could not be written: Device or resource busy");
        Rig rig;
        const Association association = Association::contentType(pdf);
        rig.hold(association, QStringLiteral("editor"));
        rig.registry->declare(viewer, {association});
        rig.registry->declare(proxy.ref(), {association});
        // Sets a script for each app by its bundle ID. "take" matches none of the branches and
        // leaves the writer's normal behaviour, which is to accept.
        for (const auto& [how, who] : {std::pair{appWrite, viewer}, std::pair{proxyWrite, proxy.ref()}}) {
            if (how == u"refuse")
                rig.writer->refuse(association, cannotWrite, who.bundleID);
            else if (how == u"keep")
                rig.writer->keep(association, editor, who.bundleID);
            else if (how == u"partly")
                rig.writer->partlyWrite(association, partly, editor, who.bundleID);
        }

        auto engine = rig.engine(routerMode);
        const auto results =
            clearing ? QCoro::waitFor(engine.clear({target(QStringLiteral("pdf"))}, QStringLiteral("Work")))
                     : QCoro::waitFor(
                           engine.apply({target(QStringLiteral("pdf"))}, viewer, QStringLiteral("Work")));

        QCOMPARE(results.size(), 1);
        QCOMPARE(statusName(results.at(0).status), status);
        const QString expected = sentence == u"refused"  ? cannotWrite
                                 : sentence == u"partly" ? partly
                                                         : QString();
        QCOMPARE(results.at(0).status.failureSentence().value_or(QString()), expected);
        QCOMPARE(rig.writer->writes, writes);
        QCOMPARE(routeOf(*rig.routes, pdf).value_or(QString()), routeAfter);
        // The route is checked in the saved list too: after a partial write it must survive a
        // restart for as long as a list names the proxy.
        QCOMPARE(savedRouteOf(*rig.routes, pdf).value_or(QString()), routeAfter);
        QCOMPARE(rig.snapshots->snapshots().size(), recordKept ? 1 : 0);
    }

    void revert_restoresTheStateBeforeTargetsSharingAType_data()
    {
        // All rows change jpg and jpeg, which share image/jpeg, and then undo the change. They
        // differ in the mode, in whether the type is cleared, and in whether the proxy held it
        // with a route.
        QTest::addColumn<bool>("routerMode");
        QTest::addColumn<bool>("clearing");
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("route");

        QTest::newRow("native") << false << false << "editor"
                                << "";
        QTest::newRow("router mode") << true << false << "editor"
                                     << "";
        // The hardest start for router mode: the handler stays the proxy throughout and only the
        // route moves from the editor to the viewer, so the old route exists nowhere but in the
        // record.
        QTest::newRow("router mode, Quorvalen held it with a route")
            << true << false << "proxy" << editor.bundleID;
        QTest::newRow("clearing") << false << true << "editor"
                                  << "";
        // The route goes before the first write; the record keeps it all the same.
        QTest::newRow("clearing a type Quorvalen held with a route")
            << false << true << "proxy" << editor.bundleID;
    }
    void revert_restoresTheStateBeforeTargetsSharingAType()
    {
        QFETCH(bool, routerMode);
        QFETCH(bool, clearing);
        QFETCH(QString, holder);
        QFETCH(QString, route);

        Rig rig;
        const Association association = Association::contentType(jpeg);
        rig.hold(association, holder);
        if (!route.isEmpty())
            rig.routes->set(editor, jpeg);
        rig.registry->declare(editor, {association});
        rig.registry->declare(viewer, {association});
        const QList<ResolvedTarget> both = targets({QStringLiteral("jpg"), QStringLiteral("jpeg")});

        auto engine = rig.engine(routerMode);
        const auto applied = clearing ? QCoro::waitFor(engine.clear(both, QString()))
                                      : QCoro::waitFor(engine.apply(both, viewer, QString()));
        QVERIFY(!applied[0].status.isFailed());
        QVERIFY(!applied[1].status.isFailed());
        // The results keep what each step found.
        const AppRef previous = *Rig::named(holder);
        // A result describes its own step, so the second one names the app that the first step had
        // just written. The record, checked below, names the holder from before the change for
        // both entries.
        QCOMPARE(applied[0].previousHandler, previous.name);
        QCOMPARE(applied[1].previousHandler, rig.registry->defaultApplication(association)->name);
        // The second target meets the type as the first left it. An apply calls that unchanged,
        // while a clear reports "unhandled" again, since it has no separate status for a type
        // already cleared.
        QCOMPARE(applied[1].status, clearing ? ApplyStatus::unhandled() : ApplyStatus::unchanged());

        const HandlerSnapshot snapshot = rig.snapshots->snapshots().value(0);
        for (const HandlerSnapshotEntry& entry : snapshot.entries) {
            QCOMPARE(entry.previousBundleID, previous.bundleID);
            QCOMPARE(entry.previousPath, AppRef::filePathOf(previous.url));
            QCOMPARE(entry.wasProxied, holder == u"proxy");
            QCOMPARE(entry.previousRouteBundleID, route.isEmpty() ? std::nullopt : std::optional(route));
        }

        // The revert runs on a new engine, so it can rely only on the record and the stores, as an
        // undo after a restart would.
        auto reverting = rig.engine(routerMode);
        const auto reverted = QCoro::waitFor(reverting.revert(snapshot));
        // A revert reports "native" even when it brings the proxy back: the status says that the
        // recorded handler was written, not which kind of app it is.
        QCOMPARE(reverted[0].status, ApplyStatus::native());
        QCOMPARE(reverted[1].status, ApplyStatus::native());
        QCOMPARE(rig.holderID(association), previous.bundleID);
        QCOMPARE(routeOf(*rig.routes, jpeg), route.isEmpty() ? std::nullopt : std::optional(route));
    }

    void revert_data()
    {
        // refused turns down the writer's answer for the entry's association. result is compared
        // whole, and commits counts how often the routes were saved during the revert.
        QTest::addColumn<HandlerSnapshotEntry>("entry");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<ApplyResult>("result");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QString>("routeAfter");
        QTest::addColumn<int>("commits");

        const Target pdfTarget = Target::ext(QStringLiteral("pdf"));
        const Association pdfType = Association::contentType(pdf);
        const Association mailto = Association::urlScheme(QStringLiteral("mailto"));
        const QString editorPath = AppRef::filePathOf(editor.url);
        const QString v = viewer.bundleID;
        // Neither can ever be put back: the sentence says that Undo drops them.
        const ApplyStatus noneRecorded = ApplyStatus::failedForGood(
            QStringLiteral("no previous handler recorded, so there is nothing to put "
                           "back: Undo leaves this type out from now on."));
        const ApplyStatus appGone = ApplyStatus::failedForGood(QStringLiteral(
            "org.example.Gone, which opened it before, is no longer installed, so it cannot be put "
            "back: Undo leaves this type out from now on."));
        // Every row starts with a route of pdf to the viewer; commits count the batch's closing save, and one
        // more where a route is saved before Quorvalen is written back.
        // clang-format off
        QTest::newRow("a path without a bundle identifier restores nothing")
            << HandlerSnapshotEntry{pdfTarget, pdfType, std::nullopt, editorPath} << false
            << ApplyResult{pdfTarget, pdfType, noneRecorded} << QStringList{} << "" << 1;
        // The recorded app is not among those registered, so nothing is written and the failure is
        // final. The viewer's route is removed all the same, as the expected empty route shows.
        QTest::newRow("an app no longer installed restores nothing")
            << HandlerSnapshotEntry{pdfTarget, pdfType, QStringLiteral("org.example.Gone"), QStringLiteral("/opt/gone.desktop")} << false
            << ApplyResult{pdfTarget, pdfType, appGone} << QStringList{} << "" << 1;
        QTest::newRow("the app at its recorded location")
            << HandlerSnapshotEntry{pdfTarget, pdfType, editor.bundleID, editorPath} << false
            << ApplyResult{pdfTarget, pdfType, ApplyStatus::native(), editor.name}
            << QStringList{writeOf(editor, pdf)} << "" << 1;
        // No app is at the recorded path any more, so the bundle ID is used and the editor is
        // written from where it is now.
        QTest::newRow("a moved app is found by its bundle identifier")
            << HandlerSnapshotEntry{pdfTarget, pdfType, editor.bundleID, QStringLiteral("/old/place/editor.desktop")} << false
            << ApplyResult{pdfTarget, pdfType, ApplyStatus::native(), editor.name}
            << QStringList{writeOf(editor, pdf)} << "" << 1;
        // The path and the ID point to different apps here, and the path decides. The ID is only
        // the second choice, for a path at which no app is found.
        QTest::newRow("a recorded location another copy now has wins")
            << HandlerSnapshotEntry{pdfTarget, pdfType, editor.bundleID, AppRef::filePathOf(viewerNamesake.url)} << false
            << ApplyResult{pdfTarget, pdfType, ApplyStatus::native(), viewerNamesake.name}
            << QStringList{writeOf(viewerNamesake, pdf)} << "" << 1;
        // The first save stores the editor's route before the proxy is written, the second closes
        // the batch. In the other order, the proxy could hold the type for a moment with a route
        // to the viewer.
        QTest::newRow("Quorvalen comes back with its route")
            << HandlerSnapshotEntry{pdfTarget, pdfType, proxy.bundleID, AppRef::filePathOf(proxy.url), true, editor.bundleID} << false
            << ApplyResult{pdfTarget, pdfType, ApplyStatus::native(), proxy.ref().name}
            << QStringList{writeOf(proxy.ref(), pdf)} << editor.bundleID << 2;
        // The app the route named is gone, so there is no route worth saving ahead, and the
        // viewer's is removed. The proxy still comes back as handler, and one save is enough.
        QTest::newRow("Quorvalen comes back, its route's app is gone")
            << HandlerSnapshotEntry{pdfTarget, pdfType, proxy.bundleID, AppRef::filePathOf(proxy.url), true, QStringLiteral("org.example.Gone")} << false
            << ApplyResult{pdfTarget, pdfType, ApplyStatus::native(), proxy.ref().name}
            << QStringList{writeOf(proxy.ref(), pdf)} << "" << 1;
        // The entry carries a route but says the editor was the direct handler. The route is
        // ignored and the existing one removed, since files do not pass through the proxy.
        QTest::newRow("a route is only restored for an entry that was proxied")
            << HandlerSnapshotEntry{pdfTarget, pdfType, editor.bundleID, editorPath, false, v} << false
            << ApplyResult{pdfTarget, pdfType, ApplyStatus::native(), editor.name}
            << QStringList{writeOf(editor, pdf)} << "" << 1;
        // Routes belong to content types, so undoing a scheme leaves pdf's route to the viewer in
        // place.
        QTest::newRow("a scheme touches no route")
            << HandlerSnapshotEntry{Target::scheme(QStringLiteral("mailto")), mailto, editor.bundleID, editorPath} << false
            << ApplyResult{Target::scheme(QStringLiteral("mailto")), mailto, ApplyStatus::native(), editor.name}
            << QStringList{writeOf(editor, QStringLiteral("mailto:"))} << v << 1;
        // The editor could not be written, so the handler is still the one that may need the
        // route. It stays, and the writer's message is passed on.
        QTest::newRow("a refused write keeps the route and gives the desktop's message")
            << HandlerSnapshotEntry{pdfTarget, pdfType, editor.bundleID, editorPath} << true
            << ApplyResult{pdfTarget, pdfType, ApplyStatus::failed(QStringLiteral("The desktop refused."))}
            << QStringList{writeOf(editor, pdf)} << v << 1;
        const ListLines lines = linesNaming(pdf, QStringLiteral("org.example.Editor.desktop"));
        const QString putBack = QStringLiteral("lists -> ") + pdf;
        const QString confirmed = QStringLiteral("confirm -> ") + pdf;
        // Two steps in the log: the recorded lines go back, then the desktop is asked whether the
        // editor really answers. No line "editor -> type" follows, which would pin a default the
        // user's lists did not have in that form.
        QTest::newRow("the lists come back as recorded, rather than a default written")
            << HandlerSnapshotEntry{pdfTarget, pdfType, editor.bundleID, editorPath, false, std::nullopt, lines} << false
            << ApplyResult{pdfTarget, pdfType, ApplyStatus::native(), editor.name}
            << QStringList{putBack, confirmed} << "" << 1;
        // With no app recorded there is no answer to compare, so the confirming step is left out.
        // The result is a success without a previous handler, unlike an entry with neither lines
        // nor app.
        QTest::newRow("the lists come back for a type nobody held")
            << HandlerSnapshotEntry{pdfTarget, pdfType, std::nullopt, std::nullopt, false, std::nullopt, lines} << false
            << ApplyResult{pdfTarget, pdfType, ApplyStatus::native()}
            << QStringList{QStringLiteral("lists -> ") + pdf} << "" << 1;
        // Lines and route belong together: the route to the editor is saved before the lines can
        // make the proxy the handler, which gives the second save.
        QTest::newRow("the lists come back with Quorvalen and its route")
            << HandlerSnapshotEntry{pdfTarget, pdfType, proxy.bundleID, AppRef::filePathOf(proxy.url), true, editor.bundleID, lines} << false
            << ApplyResult{pdfTarget, pdfType, ApplyStatus::native(), proxy.ref().name}
            << QStringList{putBack, confirmed} << editor.bundleID << 2;
        // The entries below name other types, which the writer treats specially (see revert()); pdf's route
        // stays.
        QTest::newRow("a default another program chose since stays, and is told")
            << HandlerSnapshotEntry{pdfTarget, laterType, editor.bundleID, editorPath, false, std::nullopt, lines} << false
            << ApplyResult{pdfTarget, laterType, ApplyStatus::nativeInstead(QStringLiteral(
                   "After this change another program made Viewer the default for application/x-later, so it "
                   "stays: Undo took back only what this change did."))}
            << QStringList{QStringLiteral("lists -> application/x-later")} << v << 1;
        // The recorded lines are refused for good, so the engine falls back on writing the
        // recorded app. The status stays a success, and its notice joins the writer's reason with
        // what was done instead.
        QTest::newRow("lines that can never be put back give the recorded app, told")
            << HandlerSnapshotEntry{pdfTarget, strangeType, editor.bundleID, editorPath, false, std::nullopt, lines} << false
            << ApplyResult{pdfTarget, strangeType, ApplyStatus::nativeInstead(QStringLiteral(
                   "These lines are not the type's own. Editor was made its default instead.")), editor.name}
            << QStringList{QStringLiteral("lists -> application/x-strange"), writeOf(editor, QStringLiteral("application/x-strange"))} << v << 1;
        // The lines cannot go back and no app was recorded, so nothing is left to try. Marking the
        // failure as final keeps later undos from offering the entry again.
        QTest::newRow("lines that can never be put back, with no app, are dropped for good")
            << HandlerSnapshotEntry{pdfTarget, strangeType, std::nullopt, std::nullopt, false, std::nullopt, lines} << false
            << ApplyResult{pdfTarget, strangeType, ApplyStatus::failedForGood(QStringLiteral(
                   "These lines are not the type's own. Undo leaves this type out from now on."))}
            << QStringList{QStringLiteral("lists -> application/x-strange")} << v << 1;
        // Lines that cannot go back now keep the record, and say why; no default is pinned instead.
        QTest::newRow("lists refused give the desktop's message, and nothing is pinned")
            << HandlerSnapshotEntry{pdfTarget, pdfType, editor.bundleID, editorPath, false, std::nullopt, lines} << true
            << ApplyResult{pdfTarget, pdfType, ApplyStatus::failed(QStringLiteral("The desktop refused."))}
            << QStringList{QStringLiteral("lists -> ") + pdf} << v << 1;
        // This session reads other lists than the one the change was made in: its answer is not asked.
        QTest::newRow("lists put back for another desktop's session are not judged by this session's answer")
            << HandlerSnapshotEntry{pdfTarget, elsewhereType, editor.bundleID, editorPath, false, std::nullopt, lines} << false
            << ApplyResult{pdfTarget, elsewhereType, ApplyStatus::native(), editor.name}
            << QStringList{QStringLiteral("lists -> application/x-elsewhere")} << v << 1;
        // clang-format on
    }
    void revert()
    {
        QFETCH(HandlerSnapshotEntry, entry);
        QFETCH(bool, refused);
        QFETCH(ApplyResult, result);
        QFETCH(QStringList, writes);
        QFETCH(QString, routeAfter);
        QFETCH(int, commits);

        Rig rig;
        rig.routes->set(viewer, pdf);
        // The count starts again after the set-up, so the number compared at the end holds only
        // the saves of the revert.
        rig.routes->commits = 0;
        if (refused)
            rig.writer->refuse(entry.association);
        // These scripts are set in every row but only touch their own types, so the rows about pdf
        // or mailto are not affected by them.
        rig.writer->laterDefaults = {laterType.key()};
        rig.writer->linesRefusedForGood = {strangeType.key()};
        rig.writer->linesOfAnotherDesktop = {elsewhereType.key()};
        // Gives the type whose default was changed later a holder, because the notice to the user
        // names the app that stays.
        rig.hold(laterType, QStringLiteral("viewer"));
        QList<Target> progressed;

        auto engine = rig.engine(false);
        const auto results =
            QCoro::waitFor(engine.revert(HandlerSnapshot{QStringLiteral("s"), {}, {}, {}, {entry}},
                                         [&](const Target& t) { progressed.append(t); }));

        QCOMPARE(results, QList<ApplyResult>{result});
        QCOMPARE(progressed, QList<Target>{entry.target});
        QCOMPARE(rig.writer->writes, writes);
        QCOMPARE(routeOf(*rig.routes, pdf).value_or(QString()), routeAfter);
        QCOMPARE(rig.routes->commits, commits);
        // A revert does not save a record of its own, so undoing does not add to the list of
        // changes that can be undone.
        QCOMPARE(rig.snapshots->saves, 0);
    }

    // Quorvalen is written back only once the route it forwarded with is saved again, before the revert's
    // first write; when writing it back fails, the route returns to what it was.
    void revert_savesTheRouteBeforeQuorvalenComesBack_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("holderAfter");
        QTest::addColumn<QString>("routeAfter");
        // In the first row pdf ends with the proxy and a route to the editor; in the second both
        // the handler and the route are the viewer's, as at the start.
        QTest::newRow("written back") << false << proxy.bundleID << editor.bundleID;
        QTest::newRow("refused") << true << viewer.bundleID << viewer.bundleID;
    }
    void revert_savesTheRouteBeforeQuorvalenComesBack()
    {
        QFETCH(bool, refused);
        QFETCH(QString, holderAfter);
        QFETCH(QString, routeAfter);

        Rig rig;
        const Association pdfType = Association::contentType(pdf);
        const Association pngType = Association::contentType(QStringLiteral("image/png"));
        rig.hold(pdfType, QStringLiteral("viewer"));
        rig.hold(pngType, QStringLiteral("viewer"));
        rig.routes->set(viewer, pdf);
        if (refused)
            rig.writer->refuse(pdfType);
        // png comes first and needs no route; pdf comes second and needs one. That order lets the
        // test see whether the route waits for its own step or is saved ahead of them all.
        const HandlerSnapshot snapshot{QStringLiteral("s"),
                                       {},
                                       {},
                                       {},
                                       {{Target::ext(QStringLiteral("png")), pngType, editor.bundleID},
                                        {Target::ext(QStringLiteral("pdf")), pdfType, proxy.bundleID,
                                         std::nullopt, true, editor.bundleID}}};

        QStringList savedAtStep;
        auto engine = rig.engine(true);
        const auto results = QCoro::waitFor(engine.revert(snapshot, [&](const Target&) {
            savedAtStep.append(savedRouteOf(*rig.routes, pdf).value_or(QString()));
        }));

        // The editor's route is saved when png's step begins, although it belongs to pdf. A stop
        // between the two steps therefore cannot leave the proxy with the wrong route.
        QCOMPARE(savedAtStep, (QStringList{editor.bundleID, editor.bundleID}));
        QCOMPARE(results.at(1).status.isFailed(), refused);
        QCOMPARE(rig.holderID(pdfType), holderAfter);
        QCOMPARE(routeOf(*rig.routes, pdf), routeAfter);
        // After the refusal the route saved ahead must be taken back in the file too, not just in
        // memory, or the viewer's route would be lost at the next start.
        QCOMPARE(savedRouteOf(*rig.routes, pdf), routeAfter);
    }

    // What a revert leaves to try again: the entries whose write failed, under the snapshot's id, date and
    // label. Entries put back, and entries that never can be (nothing recorded, the app gone), are not kept.
    void stillToRevert_keepsOnlyWhatCanBeTriedAgain()
    {
        Rig rig;
        const Association pdfType = Association::contentType(pdf);
        const Association pngType = Association::contentType(QStringLiteral("image/png"));
        const Association jpegType = Association::contentType(jpeg);
        const Association mailto = Association::urlScheme(QStringLiteral("mailto"));
        rig.writer->refuse(pdfType);
        rig.writer->linesRefusedForGood = {strangeType.key()};
        // The only entry of the five that should remain: its app is installed and recorded, and
        // just the write was turned down, so another attempt may succeed.
        const HandlerSnapshotEntry refused{Target::ext(QStringLiteral("pdf")), pdfType, editor.bundleID};
        // Has lines that are refused for good and no recorded app, so there is nothing to fall
        // back on and the entry can be dropped.
        HandlerSnapshotEntry strange{Target::ext(QStringLiteral("xs")), strangeType};
        strange.previousLines = linesNaming(strangeType.text(), QStringLiteral("org.example.Editor.desktop"));
        const HandlerSnapshot snapshot{
            QStringLiteral("s"),
            QDateTime(QDate(2024, 4, 1), QTime(8, 0), Qt::UTC),
            QStringLiteral("Work"),
            viewer.name,
            {{Target::ext(QStringLiteral("png")), pngType, editor.bundleID},
             refused,
             {Target::ext(QStringLiteral("jpg")), jpegType},
             {Target::scheme(QStringLiteral("mailto")), mailto, QStringLiteral("org.example.Gone")},
             strange}};

        auto engine = rig.engine(false);
        const auto results = QCoro::waitFor(engine.revert(snapshot));

        // Starts from a copy so that id, date, label and app name have to match too. The shortened
        // record can then take the place of the original under the same id.
        HandlerSnapshot expected = snapshot;
        expected.entries = {refused};
        QCOMPARE(engine.stillToRevert(snapshot, results), expected);
        QCOMPARE(results.at(0).status, ApplyStatus::native());
        // Entries two to four fail as well: nothing recorded, an app that is gone, and lines that
        // can never go back. They show that a failure alone does not keep an entry.
        QVERIFY(results.at(2).status.isFailed());
        QVERIFY(results.at(3).status.isFailed());
        QVERIFY(results.at(4).status.isFailedForGood());
    }

    // A type that follows another's default (a raw format that opens as TIFF) answers for that type until its
    // entry is put back too: every entry's lines go back before the desktop is asked about any, so no answer
    // of a half-done undo leads to a default being pinned.
    void revert_putsEveryEntrysLinesBackBeforeJudgingAny()
    {
        Rig rig;
        const QString raw = QStringLiteral("image/x-canon-cr2");
        const QString tiff = QStringLiteral("image/tiff");
        HandlerSnapshotEntry rawEntry{Target::ext(QStringLiteral("cr2")), Association::contentType(raw),
                                      viewer.bundleID, AppRef::filePathOf(viewer.url)};
        // The recorded list holds no line for the raw type, so putting it back means removing the
        // line a change added, and the type then follows image/tiff again.
        rawEntry.previousLines = ListLines{raw, {{QStringLiteral("mimeapps.list"), true, 0, {}, {}}}};
        HandlerSnapshotEntry tiffEntry{Target::ext(QStringLiteral("tif")), Association::contentType(tiff),
                                       viewer.bundleID, AppRef::filePathOf(viewer.url)};
        tiffEntry.previousLines = linesNaming(tiff, QStringLiteral("org.example.Viewer.desktop"));

        auto engine = rig.engine(false);
        const auto results = QCoro::waitFor(
            engine.revert(HandlerSnapshot{QStringLiteral("s"), {}, {}, {}, {rawEntry, tiffEntry}}));

        // All "lists" entries stand before the first "confirm". Asked too early, the raw type
        // would answer through a TIFF line that is still the changed one and would look wrongly
        // restored.
        QCOMPARE(rig.writer->writes,
                 (QStringList{QStringLiteral("lists -> ") + raw, QStringLiteral("lists -> ") + tiff,
                              QStringLiteral("confirm -> ") + raw, QStringLiteral("confirm -> ") + tiff}));
        QCOMPARE(results.at(0).status, ApplyStatus::native());
        QCOMPARE(results.at(1).status, ApplyStatus::native());
    }

    // An undo goes one entry at a time, and what the change wrote for an association stands in the lists
    // until that entry's lines go back: each entry's lines are put back knowing the lines recorded for the
    // entries still to go back (those after it, and one before it whose lines could not go back). Two
    // extensions of one type are one type's lines.
    void revert_tellsEachEntryTheLinesStillToGoBack()
    {
        Rig rig;
        const QString plain = QStringLiteral("text/plain");
        const QString markdown = QStringLiteral("text/markdown");
        // Builds an entry with lines that name the viewer. Both extensions of Markdown get the
        // same type, so two of the entries made this way describe the same lines.
        const auto entry = [](const QString& extension, const QString& type) {
            HandlerSnapshotEntry made{Target::ext(extension), Association::contentType(type), viewer.bundleID,
                                      AppRef::filePathOf(viewer.url)};
            made.previousLines = linesNaming(type, QStringLiteral("org.example.Viewer.desktop"));
            return made;
        };
        HandlerSnapshotEntry noLines = entry(QStringLiteral("png"), QStringLiteral("image/png"));
        // An entry without recorded lines has none to put back, so png must not appear among the
        // lines the other entries are told about.
        noLines.previousLines.reset();
        // The lines of plain text cannot go back, so they still stand as the change wrote them
        // when the Markdown entries after it are handled.
        rig.writer->refuse(Association::contentType(plain));

        auto engine = rig.engine(false);
        QCoro::waitFor(engine.revert(HandlerSnapshot{
            QStringLiteral("s"),
            {},
            {},
            {},
            {entry(QStringLiteral("pdf"), pdf), entry(QStringLiteral("txt"), plain), noLines,
             entry(QStringLiteral("md"), markdown), entry(QStringLiteral("markdown"), markdown)}}));

        // pdf is told of the three later entries that have lines. Markdown is told only of
        // text/plain, which came before it and failed; the other Markdown entry is left out
        // because it concerns the same type.
        QCOMPARE(rig.writer->undoneLater,
                 (QStringList{pdf + QStringLiteral(" before text/plain text/markdown text/markdown"),
                              plain + QStringLiteral(" before text/markdown text/markdown"),
                              markdown + QStringLiteral(" before text/plain"),
                              markdown + QStringLiteral(" before text/plain")}));
    }

    // Lists that can never be put back (on a desktop that keeps none, say) still give the recorded app back:
    // it is written as the default. Lists that cannot go back now pin nothing: the entry fails with the
    // reason, to be tried again.
    void revert_listsThatCannotBePutBack_data()
    {
        // forGood picks the kind of refusal and pinned says whether the editor should then be
        // written as the default; the two go together in both rows.
        QTest::addColumn<bool>("forGood");
        QTest::addColumn<bool>("pinned");
        QTest::newRow("never: the recorded app is written") << true << true;
        QTest::newRow("not now: nothing is written") << false << false;
    }
    void revert_listsThatCannotBePutBack()
    {
        QFETCH(bool, forGood);
        QFETCH(bool, pinned);
        Rig rig;
        const Target pdfTarget = Target::ext(QStringLiteral("pdf"));
        const Association pdfType = Association::contentType(pdf);
        rig.hold(pdfType, QStringLiteral("viewer"));
        // The first script marks this type's lines as impossible for good, the second makes each
        // attempt fail for now. The engine has to tell these apart by the answer and not by the
        // words.
        if (forGood)
            rig.writer->linesRefusedForGood = {pdfType.key()};
        else
            rig.writer->restoresFail = true;
        HandlerSnapshotEntry entry{pdfTarget, pdfType, editor.bundleID};
        entry.previousLines = linesNaming(pdf, QStringLiteral("org.example.Editor.desktop"));
        const HandlerSnapshot snapshot{QStringLiteral("s"), {}, {}, {}, {entry}};

        auto engine = rig.engine(false);
        const auto results = QCoro::waitFor(engine.revert(snapshot));

        const ApplyStatus status =
            pinned ? ApplyStatus::nativeInstead(QStringLiteral(
                         "These lines are not the type's own. Editor was made its default instead."))
                   : ApplyStatus::failed(QStringLiteral("The lists cannot be put back."));
        QCOMPARE(results, (QList<ApplyResult>{{pdfTarget, pdfType, status,
                                               pinned ? std::optional(editor.name) : std::nullopt}}));
        QStringList writes{QStringLiteral("lists -> ") + pdf};
        if (pinned)
            writes.append(writeOf(editor, pdf));
        // The attempt to put the lists back comes first in both rows. Only the final refusal is
        // followed by a write of the editor.
        QCOMPARE(rig.writer->writes, writes);
        QCOMPARE(rig.holderID(pdfType), pinned ? editor.bundleID : viewer.bundleID);
        // The passing failure leaves its entry for the next undo. The pinned one is done, since
        // the recorded app is the default again.
        QCOMPARE(engine.stillToRevert(snapshot, results).entries.size(), pinned ? 0 : 1);
    }

    // A change records how the user's lists named each target's association before its first write, and
    // which targets it set to ask every time; targets sharing an association share the first one's lines.
    void snapshot_recordsTheListsAndTheAskingItBegan()
    {
        Rig rig;
        rig.hold(Association::contentType(jpeg), QStringLiteral("viewer"));
        const ListLines lines = linesNaming(jpeg, QStringLiteral("org.example.Viewer.desktop"));
        // Only image/jpeg has lines in the user's lists. pdf has none, and its entry must say so
        // with "none" and not with an empty set of lines.
        rig.registry->setUserLines(Association::contentType(jpeg), lines);

        auto engine = rig.engine(false);
        // The third argument is an empty progress callback and the fourth names the targets that
        // begin to ask. Only jpeg is named, although jpg shares its type.
        QCoro::waitFor(engine.clear(targets(words("jpg jpeg pdf")), QStringLiteral("Ask"), {},
                                    {Target::ext(QStringLiteral("jpeg"))}));

        const QList<HandlerSnapshot> saved = rig.snapshots->snapshots();
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().entries.size(), 3);
        QCOMPARE(saved.first().entries[0].previousLines, std::optional(lines));
        QCOMPARE(saved.first().entries[1].previousLines, std::optional(lines));
        QCOMPARE(saved.first().entries[2].previousLines, std::nullopt);
        // The mark follows the target and not the association: jpg and jpeg share their lines but
        // not this flag, so an undo ends the asking only where it began.
        QCOMPARE(saved.first().entries[0].beganAsking, false);
        QCOMPARE(saved.first().entries[1].beganAsking, true);
        QCOMPARE(saved.first().entries[2].beganAsking, false);
        // A clear can only make Quorvalen the default.
        for (const HandlerSnapshotEntry& entry : saved.first().entries)
            QCOMPARE(entry.changedTo, QStringList{proxy.bundleID});
        // The steps found the same: the record was saved once.
        QCOMPARE(rig.snapshots->saves, 1);

        // An apply may write the app, or Quorvalen with a route to it.
        QCoro::waitFor(engine.apply(targets(words("pdf")), editor, QStringLiteral("Edit")));
        // The newest record comes first in the list, so this is the apply and not the clear made
        // before it.
        const HandlerSnapshot applied = rig.snapshots->snapshots().first();
        // Both possible holders are listed, the app and the proxy, because the record is saved
        // before it is known which way the write will go.
        QCOMPARE(applied.entries.first().changedTo, (QStringList{editor.bundleID, proxy.bundleID}));
    }

    // Recording a change that is written some other way saves the same record an apply would, before
    // anything is written; when it cannot be saved, the sentence says so.
    void record_savesWhatAnApplyWouldRecord()
    {
        Rig rig;
        rig.hold(Association::contentType(pdf), QStringLiteral("proxy"));
        // The proxy holds pdf with a route to the editor, the start that needs the most in a
        // record: the holder, the mark and the route.
        rig.routes->set(editor, pdf);
        auto engine = rig.engine(false);

        QVERIFY(
            engine.record(targets(words("pdf https")), QStringLiteral("Web"), QStringLiteral("Quorvalen")));
        const HandlerSnapshot recorded = rig.snapshots->snapshots().first();
        QCOMPARE(recorded.label, QStringLiteral("Web"));
        QCOMPARE(recorded.targetAppName, QStringLiteral("Quorvalen"));
        QCOMPARE(recorded.entries.size(), 2);
        QVERIFY(recorded.entries[0].wasProxied);
        QCOMPARE(recorded.entries[0].previousRouteBundleID, std::optional(editor.bundleID));
        QCOMPARE(recorded.entries[1].association, Association::urlScheme(QStringLiteral("https")));
        // No app was passed, so the record makes no claim about what the lists will name after the
        // change.
        QVERIFY(recorded.entries[0].changedTo.isEmpty());
        QVERIFY(rig.writer->writes.isEmpty());

        // The app each target goes to, or one for all.
        QVERIFY(engine.record(targets(words("pdf https")), QStringLiteral("Back"),
                              QStringLiteral("Editor, Viewer"), {editor, viewer}));
        // Two apps for two targets are matched by position: pdf goes to the editor, https to the
        // viewer. The call after it passes one app, which is then taken for both targets.
        const HandlerSnapshot handedBack = rig.snapshots->snapshots().first();
        QCOMPARE(handedBack.entries[0].changedTo, QStringList{editor.bundleID});
        QCOMPARE(handedBack.entries[1].changedTo, QStringList{viewer.bundleID});
        QVERIFY(engine.record(targets(words("pdf https")), QStringLiteral("Web"), QStringLiteral("Quorvalen"),
                              {proxy.ref()}));
        QCOMPARE(rig.snapshots->snapshots().first().entries[1].changedTo, QStringList{proxy.bundleID});

        rig.snapshots->saveFailure = SaveError{QStringLiteral("/s/x.json"), QStringLiteral("no room")};
        const auto refused =
            engine.record(targets(words("pdf")), QStringLiteral("Web"), QStringLiteral("Quorvalen"));
        // The answer works as a yes or no and carries the sentence when it is no, so a caller can
        // stop before it writes anything and tell the user why.
        QVERIFY(!refused);
        QCOMPARE(refused.error(),
                 QStringLiteral(
                     "The undo record /s/x.json could not be saved (no room), so nothing was changed."));
    }

    void revert_emptySnapshotWritesAndSavesNothing()
    {
        Rig rig;
        auto engine = rig.engine(true);
        // An empty record gives an empty result at once: no list is written and no new record
        // appears, even in router mode.
        QVERIFY(QCoro::waitFor(engine.revert(HandlerSnapshot{})).isEmpty());
        QVERIFY(rig.writer->writes.isEmpty());
        QCOMPARE(rig.snapshots->saves, 0);
    }

    void revert_oneFailureDoesNotStopTheOthers()
    {
        Rig rig;
        const Target pdfTarget = Target::ext(QStringLiteral("pdf"));
        const Target pngTarget = Target::ext(QStringLiteral("png"));
        const Association pngType = Association::contentType(QStringLiteral("image/png"));
        // The refusal is for the first of the two entries, so a revert that stopped at its first
        // failure would leave png without the editor.
        rig.writer->refuse(Association::contentType(pdf));
        const HandlerSnapshot snapshot{QStringLiteral("s"),
                                       {},
                                       {},
                                       {},
                                       {{pdfTarget, Association::contentType(pdf), editor.bundleID},
                                        {pngTarget, pngType, editor.bundleID}}};

        auto engine = rig.engine(false);
        const auto results = QCoro::waitFor(engine.revert(snapshot));

        // The failed entry keeps its place in the results, so a caller can match results and
        // entries by index.
        QCOMPARE(targetsOf(results), (QList<Target>{pdfTarget, pngTarget}));
        QVERIFY(results[0].status.isFailed());
        QCOMPARE(results[1].status, ApplyStatus::native());
        QCOMPARE(rig.holderID(pngType), editor.bundleID);
    }

    void failuresByReason()
    {
        const Target pdfT = Target::ext(QStringLiteral("pdf"));
        const Target pngT = Target::ext(QStringLiteral("png"));
        const Target txtT = Target::ext(QStringLiteral("txt"));
        const Target mdT = Target::ext(QStringLiteral("md"));
        const Association any = Association::contentType(QStringLiteral("x"));
        const QString a = QStringLiteral("Sentence A.");
        const QString b = QStringLiteral("Sentence B.");
        // Sentence A comes first, then again after sentence B, and once more for a target already
        // named. A success stands between them and must not appear.
        const QList<ApplyResult> results{{pdfT, any, ApplyStatus::failed(a)},
                                         {pngT, any, ApplyStatus::native()},
                                         {txtT, any, ApplyStatus::failed(b)},
                                         {mdT, any, ApplyStatus::failed(a)},
                                         {pdfT, any, ApplyStatus::failed(a)}};

        // Groups stand in the order in which their sentence was first met, and so do the targets
        // inside them. pdf is listed twice because it failed twice; repeats are not merged.
        const QList<AssociationEngine::FailureGroup> expected{{a, {pdfT, mdT, pdfT}}, {b, {txtT}}};
        QCOMPARE(AssociationEngine::failuresByReason(results), expected);
        // Results without a failure give no group at all, so an empty list can be read as "nothing
        // to tell".
        QVERIFY(AssociationEngine::failuresByReason({{pngT, any, ApplyStatus::unchanged()}}).isEmpty());
    }

    // What went ahead otherwise than asked is told as failures are, one paragraph per sentence.
    void noticesByReason()
    {
        const Target pdfT = Target::ext(QStringLiteral("pdf"));
        const Target pngT = Target::ext(QStringLiteral("png"));
        const Target txtT = Target::ext(QStringLiteral("txt"));
        const Association any = Association::contentType(QStringLiteral("x"));
        const QString a = QStringLiteral("Sentence A.");
        // The failure carries the same words as the notices. It must not join their group, so the
        // choice goes by the status and not by the text.
        const QList<ApplyResult> results{{pdfT, any, ApplyStatus::nativeInstead(a)},
                                         {pngT, any, ApplyStatus::native()},
                                         {txtT, any, ApplyStatus::failed(a)},
                                         {pngT, any, ApplyStatus::nativeInstead(a)}};

        const QList<AssociationEngine::FailureGroup> expected{{a, {pdfT, pngT}}};
        QCOMPARE(AssociationEngine::noticesByReason(results), expected);
        // A notice does not make a change a failure: the kind stays native, and the other way
        // round a failure has no notice, so no result is told twice.
        QVERIFY(!ApplyStatus::nativeInstead(a).isFailed());
        QCOMPARE(ApplyStatus::nativeInstead(a).kind(), ApplyStatus::Kind::Native);
        QVERIFY(!ApplyStatus::failed(a).notice());
    }

    void defaults_dateIsNowAndIdsAreFreshUuids()
    {
        const QString first = AssociationEngine::randomID();
        // A UUID written without braces has 36 characters: 32 hexadecimal digits and four hyphens.
        // With braces it would have 38, and they would end up in the record's id.
        QCOMPARE(first.size(), 36);
        QVERIFY(!QUuid::fromString(first).isNull());
        QVERIFY(first != AssociationEngine::randomID());
        // The two clocks are read one after the other, so they may differ slightly; five seconds
        // leaves room for a slow machine and still catches a date that is an hour off.
        QVERIFY(qAbs(AssociationEngine::currentDate().secsTo(QDateTime::currentDateTimeUtc())) < 5);
    }
};

QUORVALEN_TEST_MAIN(TestAssociationEngine)
#include "tst_associationengine.moc"
