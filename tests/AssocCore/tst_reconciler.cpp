#include "InMemoryRegistry.h"
#include "InMemoryRouteStore.h"
#include "InMemorySnapshotStore.h"
#include "InMemoryTypes.h"
#include "Reconciler.h"
#include "ScriptedWriter.h"
#include "TestApps.h"
#include "TestHome.h"

#include <QTest>

namespace {

using TestApps::app;
// Passed to each reconciler built here as the app whose claims are examined. The tests make it a
// holder through app("Quorvalen"), and the undo record is expected to carry this object's bundleID
// for such a holder.
const ProxyApp& proxy = TestApps::proxy();

// Turns a space-separated list of names into apps in the same order, which matters because
// candidate order decides who takes a type: "Reader Viewer" puts Reader first.
QList<AppRef> apps(const QString& names)
{
    QList<AppRef> out;
    // Skipping empty parts makes an empty string give an empty list rather than one app with no
    // name; the "none" row of bestAlternative depends on it.
    for (const QString& name : names.split(u' ', Qt::SkipEmptyParts))
        out.append(app(name));
    return out;
}

// A reconciler over the registry and writer with fresh stores; `snapshots` keeps its undo records.
// `subtypes`: the types that inherit from others, with their ancestors.
Reconciler reconciler(const std::shared_ptr<InMemoryRegistry>& registry,
                      const std::shared_ptr<ScriptedWriter>& writer,
                      const std::shared_ptr<InMemoryRouteStore>& routes, const QStringList& types,
                      std::shared_ptr<InMemorySnapshotStore> snapshots = nullptr,
                      const QHash<QString, QStringList>& subtypes = {})
{
    auto known = std::make_shared<InMemoryTypes>();
    // QHash iterates in no fixed order, so nothing here may depend on which subtype is added
    // first.
    for (auto it = subtypes.cbegin(); it != subtypes.cend(); ++it)
        known->addSubtype(it.key(), {}, it.value());
    // This extension is what lets the undo record for image/png be filed under the target "png",
    // which repair_recordsTheChangeBeforeItWrites checks.
    known->add(QStringLiteral("image/png"), {QStringLiteral("png")});
    known->add(QStringLiteral("application/pdf"), {QStringLiteral("pdf")});
    // Callers that do not inspect undo records pass no store; the reconciler still gets a real
    // one, since a hand-back saves its record before it writes.
    if (!snapshots)
        snapshots = std::make_shared<InMemorySnapshotStore>();
    return Reconciler(registry, writer, routes, proxy, types, std::move(snapshots), UTIResolver(known));
}

// Flattens the result to one string, such as "image/png -> Viewer, application/pdf -> Reader", so
// a single comparison covers types, apps and order. An empty list gives an empty string, which
// equals the QString() that rows expect when nothing is handed back.
QString dump(const QList<Reconciler::HandBack>& handedBack)
{
    QStringList out;
    for (const auto& each : handedBack)
        out.append(each.type + QStringLiteral(" -> ") + each.app.name);
    return out.join(QStringLiteral(", "));
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot of the same name without the suffix. The column names and types declared there must
// match the QFETCH calls.
class TestReconciler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row declares "type holder candidates…" lines; a type marked "routed" has a route, one marked
    // "refused" has its write refused, one marked "kept" has its write accepted while Quorvalen stays its
    // handler. "desktop:App": the app the desktop would answer were Quorvalen not named; "follows:type": no
    // line of its own, it answers as the type it inherits from.
    void repair_data()
    {
        QTest::addColumn<QStringList>("declared");
        QTest::addColumn<bool>("holdsBrowserSlot");
        QTest::addColumn<QString>("handedBack");
        // Attempts in order, as "bundle ID -> type". Refused writes are listed too, so this column
        // can be longer than handedBack.
        QTest::addColumn<QStringList>("writes");
        // Whether an undo record is still in the store at the end, not whether one was ever saved:
        // a record saved before writes that are all refused is gone again.
        QTest::addColumn<bool>("recorded");

        QTest::newRow("nothing held by Quorvalen")
            << QStringList{QStringLiteral("image/png Viewer : Viewer Quorvalen"),
                           QStringLiteral("application/pdf - : Reader")}
            << false << QString() << QStringList() << false;
        QTest::newRow("held and routed: untouched")
            << QStringList{QStringLiteral("image/png Quorvalen routed : Viewer")} << false << QString()
            << QStringList() << false;
        // Editor is not among the candidates, yet it stays: only a type that Quorvalen holds is up
        // for repair, however odd its holder looks.
        QTest::newRow("held by another app without a route: untouched")
            << QStringList{QStringLiteral("image/png Editor : Viewer")} << false << QString() << QStringList()
            << false;
        QTest::newRow("the first other candidate takes it")
            << QStringList{QStringLiteral("image/png Quorvalen : Quorvalen Viewer Editor")} << false
            << QStringLiteral("image/png -> Viewer")
            << QStringList{QStringLiteral("org.example.Viewer -> image/png")} << true;
        // Code comes before Editor among the candidates, so Editor can only win through the
        // desktop's own answer.
        QTest::newRow("the desktop's own default before the first other candidate")
            << QStringList{QStringLiteral("text/plain Quorvalen desktop:Editor : Quorvalen Code Editor")}
            << false << QStringLiteral("text/plain -> Editor")
            << QStringList{QStringLiteral("org.example.Editor -> text/plain")} << true;
        // text/x-log is declared before the type it follows and must still be reported, in its
        // declared place. Its own first candidate, Code, plays no part: once text/plain goes to
        // Editor, both followers answer Editor, so four types come back from two writes.
        QTest::newRow("types that follow a handed-back type come back with it, unwritten")
            << QStringList{QStringLiteral("text/x-log - follows:text/plain : Code Editor"),
                           QStringLiteral("text/plain Quorvalen desktop:Editor : Quorvalen Code Editor"),
                           QStringLiteral("text/csv Quorvalen : Sheets"),
                           QStringLiteral("text/markdown - follows:text/plain : Code")}
            << false
            << QStringLiteral("text/x-log -> Editor, text/plain -> Editor, text/csv -> Sheets, "
                              "text/markdown -> Editor")
            << QStringList{QStringLiteral("org.example.Editor -> text/plain"),
                           QStringLiteral("org.example.Sheets -> text/csv")}
            << true;
        QTest::newRow("types that follow a routed type: untouched")
            << QStringList{QStringLiteral("text/x-log - follows:text/plain : Code"),
                           QStringLiteral("text/plain Quorvalen routed : Code")}
            << false << QString() << QStringList() << false;
        // The write for text/plain is attempted and refused, so Quorvalen still answers for
        // text/x-log through it. Reporting the follower would claim a change that did not happen;
        // only image/png counts.
        QTest::newRow("types that follow a refused type: not counted")
            << QStringList{QStringLiteral("text/plain Quorvalen refused : Editor"),
                           QStringLiteral("text/x-log - follows:text/plain : Editor"),
                           QStringLiteral("image/png Quorvalen : Viewer")}
            << false << QStringLiteral("image/png -> Viewer")
            << QStringList{QStringLiteral("org.example.Editor -> text/plain"),
                           QStringLiteral("org.example.Viewer -> image/png")}
            << true;
        QTest::newRow("no other candidate: skipped")
            << QStringList{QStringLiteral("image/png Quorvalen : Quorvalen")} << false << QString()
            << QStringList() << false;
        QTest::newRow("HTML is handed back without the browser slot")
            << QStringList{QStringLiteral("public.html Quorvalen : Browser")} << false
            << QStringLiteral("public.html -> Browser")
            << QStringList{QStringLiteral("org.example.Browser -> public.html")} << true;
        // The same public.html claim as in the row above, now with holdsBrowserSlot true: both
        // HTML types are left out before any write, while image/png in the same run is still
        // handed back.
        QTest::newRow("HTML stays with the browser slot")
            << QStringList{QStringLiteral("public.html Quorvalen : Browser"),
                           QStringLiteral("public.xhtml Quorvalen : Browser"),
                           QStringLiteral("image/png Quorvalen : Viewer")}
            << true << QStringLiteral("image/png -> Viewer")
            << QStringList{QStringLiteral("org.example.Viewer -> image/png")} << true;
        // A refusal in the first place does not stop the run: the two later types are still
        // written and reported.
        QTest::newRow("a refused write is left out, in declaration order")
            << QStringList{QStringLiteral("text/plain Quorvalen refused : Editor"),
                           QStringLiteral("image/png Quorvalen : Viewer"),
                           QStringLiteral("application/pdf Quorvalen : Reader Viewer")}
            << false << QStringLiteral("image/png -> Viewer, application/pdf -> Reader")
            << QStringList{QStringLiteral("org.example.Editor -> text/plain"),
                           QStringLiteral("org.example.Viewer -> image/png"),
                           QStringLiteral("org.example.Reader -> application/pdf")}
            << true;
        // A record is saved before the first write, then removed because no write was accepted:
        // one save, no snapshot left and no prune.
        QTest::newRow("every write refused: nothing to undo, no record")
            << QStringList{QStringLiteral("text/plain Quorvalen refused : Editor"),
                           QStringLiteral("image/png Quorvalen refused : Viewer")}
            << false << QString()
            << QStringList{QStringLiteral("org.example.Editor -> text/plain"),
                           QStringLiteral("org.example.Viewer -> image/png")}
            << false;
        // The write is accepted but Quorvalen still answers afterwards, so the type is not
        // reported as handed back. The record stays all the same, because something was written.
        QTest::newRow("a write the desktop did not take is recorded")
            << QStringList{QStringLiteral("image/png Quorvalen kept : Viewer")} << false << QString()
            << QStringList{QStringLiteral("org.example.Viewer -> image/png")} << true;
    }

    // Builds the world a row describes, runs one repair and checks its result from several sides:
    // what is reported, what was written, what the registry now answers and what the snapshot
    // store went through.
    void repair()
    {
        QFETCH(QStringList, declared);
        QFETCH(bool, holdsBrowserSlot);
        QFETCH(QString, handedBack);
        QFETCH(QStringList, writes);
        QFETCH(bool, recorded);

        auto registry = std::make_shared<InMemoryRegistry>();
        auto routes = std::make_shared<InMemoryRouteStore>();
        auto writer = std::make_shared<ScriptedWriter>(registry);
        QStringList types;
        QHash<QString, QStringList> subtypes;
        for (const QString& line : std::as_const(declared)) {
            // The separator is a colon with a space on each side, so the colon in "desktop:Editor"
            // does not split the line. For "text/plain Quorvalen desktop:Editor : Quorvalen Code
            // Editor" the first half holds type, holder and flags, the second the candidates. Both
            // halves must be there, as halves[1] is read unchecked.
            const QStringList halves = line.split(QStringLiteral(" : "));
            const QStringList head = halves[0].split(u' ');
            const QString type = head[0];
            // Types are collected in row order, and the expected hand-backs and writes rely on
            // that order.
            types.append(type);
            // A dash means that no default is set for the type.
            if (head[1] != u"-")
                registry->setDefault(Association::contentType(type), app(head[1]));
            // The loop also passes over the type and the holder, which begin with neither prefix.
            // Both prefixes are eight characters long, hence mid(8): "desktop:Editor" gives
            // "Editor" and "follows:text/plain" gives "text/plain".
            for (const QString& flag : head) {
                if (flag.startsWith(QStringLiteral("desktop:")))
                    registry->setDefaultWithout(Association::contentType(type), app(flag.mid(8)));
                if (flag.startsWith(QStringLiteral("follows:"))) {
                    registry->follow(Association::contentType(type), Association::contentType(flag.mid(8)));
                    // The relation is entered twice: the registry answers by it, and the known
                    // types behind the UTIResolver report it as ancestry. Setting just one would
                    // leave the two at odds.
                    subtypes.insert(type, {flag.mid(8)});
                }
            }
            // The route goes to Viewer whatever the row's candidates are; for these rows it
            // matters only that the type has one.
            if (head.contains(QStringLiteral("routed")))
                routes->set(app(QStringLiteral("Viewer")), type);
            if (head.contains(QStringLiteral("refused")))
                writer->refuse(Association::contentType(type));
            if (head.contains(QStringLiteral("kept")))
                writer->keep(Association::contentType(type), app(head[1]));
            registry->setCandidates(Association::contentType(type), apps(halves[1]));
        }
        // Read after the rows' routes are set, so the later comparison sees only saves made by the
        // repair itself, which must leave the route store alone.
        const int saves = routes->saves;
        auto snapshots = std::make_shared<InMemorySnapshotStore>();

        const QList<Reconciler::HandBack> result =
            QCoro::waitFor(reconciler(registry, writer, routes, types, snapshots, subtypes)
                               .repairUnroutedClaims(holdsBrowserSlot, QStringLiteral("Hand back")))
                .value();

        QCOMPARE(dump(result), handedBack);
        QCOMPARE(writer->writes, writes);
        QCOMPARE(routes->saves, saves);
        // The report has to agree with the registry. For a type that follows another this is the
        // real check, since it got no write of its own and must answer through its parent.
        for (const auto& each : result)
            QCOMPARE(registry->defaultApplicationForType(each.type), std::optional(each.app));
        // Whatever was to be written was recorded first, as one change; nothing to write, no record. The
        // record stays only when something was written, and only then makes room for itself.
        QCOMPARE(snapshots->saves, writes.isEmpty() ? 0 : 1);
        QCOMPARE(snapshots->snapshots().size(), recorded ? 1 : 0);
        QCOMPARE(snapshots->prunes, recorded ? 1 : 0);
    }

    // The record holds every type to be handed back as Quorvalen held it before the first write, under its
    // extension, named by the label and the apps that take the types.
    void repair_recordsTheChangeBeforeItWrites()
    {
        auto registry = std::make_shared<InMemoryRegistry>();
        auto routes = std::make_shared<InMemoryRouteStore>();
        auto writer = std::make_shared<ScriptedWriter>(registry);
        auto snapshots = std::make_shared<InMemorySnapshotStore>();
        for (const QString& type : {QStringLiteral("image/png"), QStringLiteral("application/pdf")})
            registry->setDefault(Association::contentType(type), app(QStringLiteral("Quorvalen")));
        // The two types get different first candidates so that the record has to name two apps.
        registry->setCandidates(Association::contentType(QStringLiteral("image/png")),
                                apps(QStringLiteral("Viewer")));
        registry->setCandidates(Association::contentType(QStringLiteral("application/pdf")),
                                apps(QStringLiteral("Reader Viewer")));

        const auto handedBack = QCoro::waitFor(
            reconciler(registry, writer, routes,
                       {QStringLiteral("image/png"), QStringLiteral("application/pdf")}, snapshots)
                .repairUnroutedClaims(false, QStringLiteral("Hand back")));

        QCOMPARE(dump(handedBack.value()), QStringLiteral("image/png -> Viewer, application/pdf -> Reader"));
        // Held in a local list because the reference to the first entry taken below points into
        // it.
        const QList<HandlerSnapshot> recorded = snapshots->snapshots();
        QCOMPARE(recorded.size(), 1);
        QCOMPARE(recorded.first().label, QStringLiteral("Hand back"));
        // App names are joined in the order of the types, Viewer for image/png and then Reader for
        // application/pdf.
        QCOMPARE(recorded.first().targetAppName, QStringLiteral("Viewer, Reader"));
        QCOMPARE(recorded.first().entries.size(), 2);
        const HandlerSnapshotEntry& png = recorded.first().entries.first();
        QCOMPARE(png.target, Target::ext(QStringLiteral("png")));
        QCOMPARE(png.association, Association::contentType(QStringLiteral("image/png")));
        // Had the state been read after the write, the registry would already answer Viewer, and
        // neither this nor the previous bundle ID would point to Quorvalen.
        QVERIFY(png.wasProxied);
        QCOMPARE(png.previousBundleID, std::optional(proxy.bundleID));
    }

    // Without its undo record a hand-back writes nothing, and says why.
    void handBack_whoseRecordCannotBeSaved_writesNothing()
    {
        auto registry = std::make_shared<InMemoryRegistry>();
        auto writer = std::make_shared<ScriptedWriter>(registry);
        auto snapshots = std::make_shared<InMemorySnapshotStore>();
        // Set before the call so that the very first save fails. The path and the reason are
        // distinct strings, and both must turn up in the error text.
        snapshots->saveFailure =
            SaveError{QStringLiteral("/x/snapshots/a.json"), QStringLiteral("disk full")};
        registry->setDefault(Association::contentType(QStringLiteral("image/png")),
                             app(QStringLiteral("Quorvalen")));

        // The reconciler's own type list is empty: handBack works from the list it is given,
        // unlike repairUnroutedClaims, which looks through the reconciler's types.
        const auto handedBack = QCoro::waitFor(
            reconciler(registry, writer, std::make_shared<InMemoryRouteStore>(), {}, snapshots)
                .handBack({Reconciler::HandBack{QStringLiteral("image/png"), app(QStringLiteral("Viewer"))}},
                          QStringLiteral("Open in Viewer")));

        QVERIFY(!handedBack);
        QVERIFY(handedBack.error().contains(QStringLiteral("/x/snapshots/a.json")));
        QVERIFY(handedBack.error().contains(QStringLiteral("disk full")));
        // An empty list shows the run stopped before the first attempt, as refused attempts would
        // be listed here as well.
        QVERIFY(writer->writes.isEmpty());
        QCOMPARE(registry->defaultApplicationForType(QStringLiteral("image/png")),
                 std::optional(app(QStringLiteral("Quorvalen"))));
    }

    // The returned task must own what it needs. A coroutine member function that reads its object
    // after a suspension would touch a destroyed Reconciler here.
    void repair_outlivesItsReconciler()
    {
        auto registry = std::make_shared<InMemoryRegistry>();
        registry->setDefault(Association::contentType(QStringLiteral("image/png")),
                             app(QStringLiteral("Quorvalen")));
        registry->setCandidates(Association::contentType(QStringLiteral("image/png")),
                                apps(QStringLiteral("Viewer")));
        // The lambda is called at once and is not a coroutine itself, so `made` is destroyed on
        // return, before the task is awaited. The writer and route store are passed as
        // temporaries, so the test holds no pointer that would keep them alive.
        QCoro::Task<Reconciler::HandedBack> task = [&] {
            const Reconciler made =
                reconciler(registry, std::make_shared<ScriptedWriter>(registry),
                           std::make_shared<InMemoryRouteStore>(), {QStringLiteral("image/png")});
            return made.repairUnroutedClaims(false, QStringLiteral("Hand back"));
        }();
        QCOMPARE(QCoro::waitFor(std::move(task)).value().size(), 1);
    }

    void bestAlternative_data()
    {
        QTest::addColumn<QString>("candidates");
        QTest::addColumn<QString>("desktops"); // the desktop's answer were Quorvalen not named
        QTest::addColumn<QString>("best");

        QTest::newRow("none") << QString() << QString() << QString();
        QTest::newRow("only Quorvalen") << QStringLiteral("Quorvalen") << QString() << QString();
        QTest::newRow("Quorvalen first")
            << QStringLiteral("Quorvalen A B") << QString() << QStringLiteral("A");
        // Fails if candidates were sorted by name, which would give A.
        QTest::newRow("registry order, not names")
            << QStringLiteral("B A") << QString() << QStringLiteral("B");
        QTest::newRow("the desktop's own default first")
            << QStringLiteral("Quorvalen A B") << QStringLiteral("B") << QStringLiteral("B");
        // The desktop's answer is taken even though it is missing from the candidates.
        QTest::newRow("the desktop's own default, not a candidate")
            << QStringLiteral("A") << QStringLiteral("C") << QStringLiteral("C");
        // Quorvalen is no alternative to itself, so its answer is dropped and the candidates
        // decide: Quorvalen is skipped there too, leaving A.
        QTest::newRow("the desktop would answer Quorvalen itself")
            << QStringLiteral("Quorvalen A") << QStringLiteral("Quorvalen") << QStringLiteral("A");
    }

    void bestAlternative()
    {
        QFETCH(QString, candidates);
        QFETCH(QString, desktops);
        QFETCH(QString, best);

        auto registry = std::make_shared<InMemoryRegistry>();
        registry->setCandidates(Association::contentType(QStringLiteral("image/png")), apps(candidates));
        // Left unset for an empty column, so the registry has no desktop answer to offer and the
        // candidates alone decide.
        if (!desktops.isEmpty())
            registry->setDefaultWithout(Association::contentType(QStringLiteral("image/png")), app(desktops));
        const std::optional<AppRef> found = reconciler(registry, std::make_shared<ScriptedWriter>(registry),
                                                       std::make_shared<InMemoryRouteStore>(), {})
                                                .bestAlternative(QStringLiteral("image/png"));
        // No alternative is written as an empty string in the rows, so an empty optional is mapped
        // to one before comparing.
        QCOMPARE(found ? found->name : QString(), best);
    }
};

// The .moc file included next holds the meta-object code for the Q_OBJECT class above. As the
// class is defined in a .cpp file, that code has to be included here, after the definition.
QUORVALEN_TEST_MAIN(TestReconciler)
#include "tst_reconciler.moc"
