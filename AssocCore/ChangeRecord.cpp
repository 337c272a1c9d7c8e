/*
 * Ties one change to its stored snapshot: save comes first, update rewrites the entries, and end
 * prunes the store or deletes the record.
 */
#include "ChangeRecord.h"

ChangeRecord::ChangeRecord(std::shared_ptr<SnapshotStoring> store, HandlerSnapshot snapshot)
    : m_store(std::move(store))
    , m_snapshot(std::move(snapshot))
{}

std::expected<ChangeRecord, SaveError> ChangeRecord::save(std::shared_ptr<SnapshotStoring> store,
                                                          HandlerSnapshot snapshot)
{
    if (const SaveResult saved = store->save(snapshot); !saved)
        return std::unexpected(saved.error());
    return ChangeRecord(std::move(store), std::move(snapshot));
}

void ChangeRecord::update(QList<HandlerSnapshotEntry> entries)
{
    // Memory takes the new entries even when the save fails, so snapshot() can then differ from
    // the stored record.
    m_snapshot.entries = std::move(entries);
    (void)m_store->save(m_snapshot);
}

void ChangeRecord::end(bool changedSomething) const
{
    if (changedSomething)
        m_store->prune();
    else
        m_store->deleteSnapshot(m_snapshot);
}
