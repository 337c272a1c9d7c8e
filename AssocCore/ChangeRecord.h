#pragma once

#include "HandlerSnapshot.h"
#include "HandlerSnapshotEntry.h"
#include "SnapshotStoring.h"

#include <QList>

#include <expected>
#include <memory>

// The undo record of one change, saved before the change's first write, so that a change stopped midway (the
// process killed, the machine off) can still be undone. A change that ends having changed nothing takes its
// record back: there is nothing to undo, and a place among the records the store keeps belongs to a real
// change. Only a change that changed something lets the store make room for its record. GUI thread only.
class ChangeRecord
{
public:
    // Saves the record; the change may write only when this succeeded.
    static std::expected<ChangeRecord, SaveError> save(std::shared_ptr<SnapshotStoring> store,
                                                       HandlerSnapshot snapshot);

    const HandlerSnapshot& snapshot() const { return m_snapshot; }

    // Saves the record again with these entries; the one saved before stands when this fails.
    void update(QList<HandlerSnapshotEntry> entries);
    // Ends the change: with something changed, the record stays and the oldest records beyond those kept
    // go; with nothing changed, the record goes.
    void end(bool changedSomething) const;

private:
    ChangeRecord(std::shared_ptr<SnapshotStoring> store, HandlerSnapshot snapshot);

    std::shared_ptr<SnapshotStoring> m_store;
    HandlerSnapshot m_snapshot;
};
