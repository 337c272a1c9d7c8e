#pragma once

#include "IntegrityKey.h"
#include "SnapshotStoring.h"
#include "TypeRenames.h"

#include <QString>

#include <optional>

// Signed before-change records, one file per snapshot named by its id in the snapshots folder. Only snapshots
// whose MAC verifies, in a file named by their own id, are listed; other files are never touched. Pruning
// keeps the newest `keepLast`.
// Holds nothing in memory: every read lists the folder again. Used on the GUI thread only.
//
// A record an earlier version made of a type under a name the desktop no longer reads is read under the name
// it reads now, the name its routes and first-seen apps are read under too, so its undo changes what the
// desktop reads.
class FileSnapshotStore final : public SnapshotStoring
{
public:
    // Touches no file.
    FileSnapshotStore(const QString& directory, const IntegrityKey& key, int keepLast,
                      const TypeRenames& renames = {});

    // Signs and writes the snapshot; removes none. A new snapshot whose date is not later than the newest
    // stored one becomes one second after it, so "newest first" never depends on the order the folder lists
    // files in; a snapshot saved again under its id keeps the date it was stored with.
    SaveResult save(const HandlerSnapshot& snapshot) override;
    // Removes the trusted snapshots after the newest `keepLast`.
    void prune() override;
    // The trusted snapshots, newest first. With a new key, snapshots stored before any key existed are signed
    // and written back.
    QList<HandlerSnapshot> snapshots() override;
    void deleteSnapshot(const HandlerSnapshot& snapshot) override;

    // Letters, digits and "-" only: ids come from files, and only such an id may name a file.
    static bool isPlainID(const QString& id);

private:
    // The snapshot's own file, or none for an id that must not become a path.
    std::optional<QString> fileFor(const QString& id) const;
    void readUnderNamesReadNow(QList<HandlerSnapshot>& snapshots) const;

    const QString m_directory;
    const IntegrityKey m_key;
    const int m_keepLast;
    const TypeRenames m_renames;
};
