#include "InMemoryRegistry.h"
#include "InMemoryRouteStore.h"
#include "Reconciler.h"
#include "ScriptedWriter.h"
#include "TestApps.h"
#include "TestHome.h"

#include <QTest>

namespace {

using TestApps::app;
const ProxyApp& proxy = TestApps::proxy();

QList<AppRef> apps(const QString& names)
{
    QList<AppRef> out;
    for (const QString& name : names.split(u' ', Qt::SkipEmptyParts))
        out.append(app(name));
    return out;
}

QString dump(const QList<Reconciler::HandBack>& handedBack)
{
    QStringList out;
    for (const auto& each : handedBack)
        out.append(each.type + QStringLiteral(" -> ") + each.app.name);
    return out.join(QStringLiteral(", "));
}

} // namespace

class TestReconciler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row declares "type holder candidates…" lines; a type marked "routed" has a route, one marked
    // "refused" has its write refused.
    void repair_data()
    {
        QTest::addColumn<QStringList>("declared");
        QTest::addColumn<bool>("holdsBrowserSlot");
        QTest::addColumn<QString>("handedBack");
        QTest::addColumn<QStringList>("writes");

        QTest::newRow("nothing held by Quorvalen")
            << QStringList{QStringLiteral("image/png Viewer : Viewer Quorvalen"),
                           QStringLiteral("application/pdf - : Reader")}
            << false << QString() << QStringList();
        QTest::newRow("held and routed: untouched")
            << QStringList{QStringLiteral("image/png Quorvalen routed : Viewer")} << false << QString()
            << QStringList();
        QTest::newRow("held by another app without a route: untouched")
            << QStringList{QStringLiteral("image/png Editor : Viewer")} << false << QString()
            << QStringList();
        QTest::newRow("the first other candidate takes it")
            << QStringList{QStringLiteral("image/png Quorvalen : Quorvalen Viewer Editor")} << false
            << QStringLiteral("image/png -> Viewer")
            << QStringList{QStringLiteral("org.example.Viewer -> image/png")};
        QTest::newRow("no other candidate: skipped")
            << QStringList{QStringLiteral("image/png Quorvalen : Quorvalen")} << false << QString()
            << QStringList();
        QTest::newRow("HTML is handed back without the browser slot")
            << QStringList{QStringLiteral("public.html Quorvalen : Browser")} << false
            << QStringLiteral("public.html -> Browser")
            << QStringList{QStringLiteral("org.example.Browser -> public.html")};
        QTest::newRow("HTML stays with the browser slot")
            << QStringList{QStringLiteral("public.html Quorvalen : Browser"),
                           QStringLiteral("public.xhtml Quorvalen : Browser"),
                           QStringLiteral("image/png Quorvalen : Viewer")}
            << true << QStringLiteral("image/png -> Viewer")
            << QStringList{QStringLiteral("org.example.Viewer -> image/png")};
        QTest::newRow("a refused write is left out, in declaration order")
            << QStringList{QStringLiteral("text/plain Quorvalen refused : Editor"),
                           QStringLiteral("image/png Quorvalen : Viewer"),
                           QStringLiteral("application/pdf Quorvalen : Reader Viewer")}
            << false << QStringLiteral("image/png -> Viewer, application/pdf -> Reader")
            << QStringList{QStringLiteral("org.example.Editor -> text/plain"),
                           QStringLiteral("org.example.Viewer -> image/png"),
                           QStringLiteral("org.example.Reader -> application/pdf")};
    }

    void repair()
    {
        QFETCH(QStringList, declared);
        QFETCH(bool, holdsBrowserSlot);
        QFETCH(QString, handedBack);
        QFETCH(QStringList, writes);

        auto registry = std::make_shared<InMemoryRegistry>();
        auto routes = std::make_shared<InMemoryRouteStore>();
        auto writer = std::make_shared<ScriptedWriter>(registry);
        QStringList types;
        for (const QString& line : std::as_const(declared)) {
            const QStringList halves = line.split(QStringLiteral(" : "));
            const QStringList head = halves[0].split(u' ');
            const QString type = head[0];
            types.append(type);
            if (head[1] != u"-")
                registry->setDefault(Association::contentType(type), app(head[1]));
            if (head.contains(QStringLiteral("routed")))
                routes->set(app(QStringLiteral("Viewer")), type);
            if (head.contains(QStringLiteral("refused")))
                writer->refuse(Association::contentType(type));
            registry->setCandidates(Association::contentType(type), apps(halves[1]));
        }
        const int saves = routes->saves;
        const Reconciler reconciler(registry, writer, routes, proxy, types);

        const QList<Reconciler::HandBack> result =
            QCoro::waitFor(reconciler.repairUnroutedClaims(holdsBrowserSlot));

        QCOMPARE(dump(result), handedBack);
        QCOMPARE(writer->writes, writes);
        QCOMPARE(routes->saves, saves);
        for (const auto& each : result)
            QCOMPARE(registry->defaultApplicationForType(each.type), std::optional(each.app));
    }

    void repair_outlivesItsReconciler()
    {
        auto registry = std::make_shared<InMemoryRegistry>();
        registry->setDefault(Association::contentType(QStringLiteral("image/png")),
                             app(QStringLiteral("Quorvalen")));
        registry->setCandidates(Association::contentType(QStringLiteral("image/png")),
                                apps(QStringLiteral("Viewer")));
        QCoro::Task<QList<Reconciler::HandBack>> task = [&] {
            const Reconciler reconciler(registry, std::make_shared<ScriptedWriter>(registry),
                                        std::make_shared<InMemoryRouteStore>(), proxy,
                                        {QStringLiteral("image/png")});
            return reconciler.repairUnroutedClaims(false);
        }();
        QCOMPARE(QCoro::waitFor(std::move(task)).size(), 1);
    }

    void bestAlternative_data()
    {
        QTest::addColumn<QString>("candidates");
        QTest::addColumn<QString>("best");

        QTest::newRow("none") << QString() << QString();
        QTest::newRow("only Quorvalen") << QStringLiteral("Quorvalen") << QString();
        QTest::newRow("Quorvalen first") << QStringLiteral("Quorvalen A B") << QStringLiteral("A");
        QTest::newRow("registry order, not names") << QStringLiteral("B A") << QStringLiteral("B");
    }

    void bestAlternative()
    {
        QFETCH(QString, candidates);
        QFETCH(QString, best);

        auto registry = std::make_shared<InMemoryRegistry>();
        registry->setCandidates(Association::contentType(QStringLiteral("image/png")), apps(candidates));
        const Reconciler reconciler(registry, std::make_shared<ScriptedWriter>(registry),
                                    std::make_shared<InMemoryRouteStore>(), proxy, {});

        const std::optional<AppRef> found = reconciler.bestAlternative(QStringLiteral("image/png"));
        QCOMPARE(found ? found->name : QString(), best);
    }
};

QUORVALEN_TEST_MAIN(TestReconciler)
#include "tst_reconciler.moc"
