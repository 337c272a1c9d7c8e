/*
 * Checks what the store interfaces offer on top of their implementations: batches of route changes
 * that end in one save, the default list of rejected routes, and the latest snapshot. Batch bodies
 * are coroutines that really suspend through nextTurn(), and QCoro::waitFor runs the event loop
 * until they are done. InMemoryRouteStore counts saves and nesting, while MinimalRouteStore
 * implements only what it must, so what it answers beyond that comes from the shared base.
 */
#include "ApplyResult.h"
#include "InMemoryRouteStore.h"
#include "InMemorySnapshotStore.h"
#include "TestHome.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QTest>
#include <QTimer>

namespace {

AppRef viewer()
{
    return AppRef{QStringLiteral("org.example.Viewer"), QStringLiteral("Viewer"),
                  QUrl::fromLocalFile(QStringLiteral("/opt/viewer.desktop"))};
}

// Only the id and the time vary between snapshots, so the order of the results can come from
// nothing else.
HandlerSnapshot snapshotAt(const QString& id, qint64 secs)
{
    return HandlerSnapshot{id,
                           QDateTime::fromSecsSinceEpoch(secs, Qt::UTC),
                           QStringLiteral("Work"),
                           QStringLiteral("Viewer"),
                           {}};
}

// Suspends for real, so a batch's body is resumed from the event loop rather than run straight through.
QCoro::Task<> nextTurn()
{
    // The timer lives in the coroutine's frame and so stays alive across the suspension until its
    // timeout resumes the body.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(1);
    co_await timer;
}

// Keeps no rejected routes: the shared default answers for it.
class MinimalRouteStore final : public RouteStoring
{
public:
    QList<Route> all() const override { return {}; }
    std::optional<Route> route(const QString&) const override { return std::nullopt; }
    void set(const AppRef&, const QString&) override {}
    void remove(const QString&) override {}
    QCoro::Task<SaveResult> commit() override { co_return SaveResult{}; }
    QCoro::Task<SaveResult> checkSave() override { co_return SaveResult{}; }
    void revertUnsaved(const QStringList&) override {}
    void restore(const QString&, const std::optional<Route>&) override {}

protected:
    // The body returns nothing here, so carrying a batch's result to the caller is up to the
    // shared batch().
    QCoro::Task<> runBatch(std::function<QCoro::Task<>()> body) override { co_await body(); }
};

} // namespace

class TestStoreProtocols : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void batch_givesBackTheBodysResultAfterItSuspends()
    {
        InMemoryRouteStore store;
        const QString type = QStringLiteral("application/pdf");
        const auto result = QCoro::waitFor(store.batch([&]() -> QCoro::Task<QString> {
            store.set(viewer(), type);
            co_await nextTurn();
            // This change comes after the suspension, yet the whole batch must count as one save.
            store.set(viewer(), QStringLiteral("image/png"));
            co_return QStringLiteral("done");
        }));
        QCOMPARE(result, QStringLiteral("done"));
        QCOMPARE(store.saves, 1);
        QCOMPARE(store.route(type)->targetBundleID, viewer().bundleID);
    }

    void batch_runsAVoidBodyAndNestedBatchesOnlyCount()
    {
        InMemoryRouteStore store;
        int depthInside = 0;
        // Starts at -1 so that the 0 expected below proves the outer body ran to its end.
        int savesInside = -1;
        QCoro::waitFor(store.batch([&]() -> QCoro::Task<> {
            store.set(viewer(), QStringLiteral("text/plain"));
            const int inner = co_await store.batch([&]() -> QCoro::Task<int> {
                co_await nextTurn();
                store.remove(QStringLiteral("text/plain"));
                // The outer batch makes the depth 1 and this one 2. Its end only brings the depth
                // back to 1; the save waits for the outer end.
                co_return store.batchDepth();
            });
            depthInside = inner;
            savesInside = store.saves;
        }));
        QCOMPARE(savesInside, 0);
        QCOMPARE(depthInside, 2);
        QCOMPARE(store.batchDepth(), 0);
        QCOMPARE(store.saves, 1);
        QVERIFY(store.all().isEmpty());
    }

    void batch_resultThatIsNotDefaultConstructible()
    {
        MinimalRouteStore store;
        const Target target = Target::ext(QStringLiteral("html"));
        // The lambda is called at once, and its closure lives until waitFor returns, so the
        // captured references stay valid while the coroutine is suspended.
        const auto key = QCoro::waitFor([&]() -> QCoro::Task<QString> {
            // The awaited type cannot be built empty and assigned later, so batch() has to hold
            // the result without a default-made one.
            const ApplyResult result = co_await store.batch([&]() -> QCoro::Task<ApplyResult> {
                co_await nextTurn();
                co_return ApplyResult{target, Association::contentType(QStringLiteral("text/html")),
                                      ApplyStatus::proxied()};
            });
            co_return result.key();
        }());
        QCOMPARE(key, QStringLiteral("html"));
    }

    void rejected_isEmptyForAStoreThatKeepsNone()
    {
        MinimalRouteStore store;
        QVERIFY(store.rejected().isEmpty());
    }

    void latest_isAbsentForAnEmptyStore()
    {
        InMemorySnapshotStore store;
        QCOMPARE(store.latest(), std::nullopt);
    }

    void latest_isTheFirstOfSnapshots()
    {
        InMemorySnapshotStore store;
        // Saved in the order 1000, 3000, 2000, so neither the first nor the last one saved is the
        // newest. Once 3000 is deleted, 2000 must follow.
        store.save(snapshotAt(QStringLiteral("old"), 1000));
        store.save(snapshotAt(QStringLiteral("new"), 3000));
        store.save(snapshotAt(QStringLiteral("mid"), 2000));
        QCOMPARE(store.latest()->id, QStringLiteral("new"));
        store.deleteSnapshot(*store.latest());
        QCOMPARE(store.latest()->id, QStringLiteral("mid"));
    }
};

QUORVALEN_TEST_MAIN(TestStoreProtocols)
#include "tst_storeprotocols.moc"
