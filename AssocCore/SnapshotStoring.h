#pragma once

#include "HandlerSnapshot.h"
#include "JSONFile.h"

#include <QList>

#include <optional>

// The before-change records that let the user undo a change. Used on the GUI thread only.
class SnapshotStoring
{
public:
    virtual ~SnapshotStoring() = default;

    // Done when the snapshot is on disk (or wherever the store keeps it); a change must not go ahead without
    // its undo record. Saving removes no other record: see prune().
    virtual SaveResult save(const HandlerSnapshot& snapshot) = 0;
    // Removes the records beyond the newest the store keeps. A change calls it only once it has written: a
    // record saved for a change that then wrote nothing must not push out the record of a real one.
    virtual void prune() = 0;
    // Newest first.
    virtual QList<HandlerSnapshot> snapshots() = 0;
    virtual void deleteSnapshot(const HandlerSnapshot& snapshot) = 0;

    // The newest snapshot, if there is one.
    std::optional<HandlerSnapshot> latest();

protected:
    SnapshotStoring() = default;
    SnapshotStoring(const SnapshotStoring&) = default;
    SnapshotStoring& operator=(const SnapshotStoring&) = default;
};
