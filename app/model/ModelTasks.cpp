#include "ModelTasks.h"

// Every awaited task is named first: GCC 12 may destroy a temporary handed to a coroutine inside a co_await
// expression twice.

QCoro::Task<QList<ApplyResult>> ModelTasks::applyInTurn(AssociationEngine engine,
                                                        QList<AssociationEngine::Binding> bindings,
                                                        QList<ResolvedTarget> clearings, QString label,
                                                        AssociationEngine::Progress progress)
{
    QList<ApplyResult> results;
    for (const AssociationEngine::Binding& binding : std::as_const(bindings)) {
        auto applying = engine.apply(binding.targets, binding.app, label, progress);
        results += co_await std::move(applying);
    }
    if (!clearings.isEmpty()) {
        auto clearing = engine.clear(clearings, label, progress);
        results += co_await std::move(clearing);
    }
    co_return results;
}

QCoro::Task<QList<ApplyResult>> ModelTasks::revertKeepingTheRest(AssociationEngine engine,
                                                                 HandlerSnapshot snapshot,
                                                                 std::shared_ptr<SnapshotStoring> snapshots,
                                                                 AssociationEngine::Progress progress)
{
    auto reverting = engine.revert(snapshot, std::move(progress));
    const QList<ApplyResult> results = co_await std::move(reverting);
    const HandlerSnapshot rest = engine.stillToRevert(snapshot, results);
    if (rest.entries.isEmpty())
        snapshots->deleteSnapshot(snapshot);
    else if (rest.entries != snapshot.entries)
        // Signed again by the store. Should the save fail, the whole record stays: trying again a type that
        // is back already writes what the desktop holds.
        (void)snapshots->save(rest);
    co_return results;
}
