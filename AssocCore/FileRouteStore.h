#pragma once

#include "IntegrityKey.h"
#include "Route.h"
#include "RouteStoring.h"
#include "TypeRenames.h"

#include <QList>
#include <QMap>
#include <QString>

// The route table in "routes.json". Every stored route is signed with the integrity key; routes whose MAC
// does not verify, or that do not even decode, are left out and listed as rejected, so an edit made outside
// Quorvalen cannot send files to another app unnoticed. Used on the GUI thread only.
//
// Other Quorvalen processes (forwarding ones) store routes too: a save holds a lock beside the file, reads it
// again and applies only this store's own changes on top of what it holds now. A file that still holds
// routes a save would drop (they failed their check) is first kept beside it under an "unverified" name.
// With a temporary key nothing is written: a later run could not verify it, so the changes stay in memory and
// every save says so.
//
// A route an earlier version stored under a name the desktop no longer reads for its type goes under the name
// it reads now, signed again, whenever the file is read; one already stored under that name is the later
// choice and stays.
//
// Linux has no bookmark service, so the routes made here carry no bookmark and there is nothing to cache per
// batch; a route read from the file keeps whatever bookmark it has.
class FileLock;

class FileRouteStore final : public RouteStoring
{
public:
    // Reads the file at once. With a new key, routes stored before any key existed are signed and written
    // back, as are routes of a name read now under another one.
    FileRouteStore(const QString& file, const IntegrityKey& key, const TypeRenames& renames = {});

    QList<Route> all() const override;
    std::optional<Route> route(const QString& typeIdentifier) const override;
    void set(const AppRef& app, const QString& typeIdentifier) override;
    void remove(const QString& typeIdentifier) override;
    // Writes the table, on the thread pool, when it has changes the file does not hold yet. A write that
    // fails leaves them pending, so the next commit tries again.
    QCoro::Task<SaveResult> commit() override;
    QCoro::Task<SaveResult> checkSave() override;
    void revertUnsaved(const QStringList& typeIdentifiers) override;
    // Only a route this key signed is taken back.
    void restore(const QString& typeIdentifier, const std::optional<Route>& route) override;
    QList<Route> rejected() const override { return m_rejected; }

    // How long a save waits for another process's lock on the file.
    static constexpr int lockTimeoutMs = 5000;
    // Why nothing is saved with a temporary key.
    static QString temporaryKeyReason();

protected:
    QCoro::Task<> runBatch(std::function<QCoro::Task<>()> body) override;

private:
    // This store's own changes that the file does not hold yet: a route set, or none for a route removed.
    using Changes = QMap<QString, std::optional<Route>>;
    // What the file holds now, judged with a key.
    struct Stored
    {
        QMap<QString, Route> trusted;
        QList<Route> rejected;
        // Routes signed on reading: a new key's (they were stored before any key existed), and those now
        // under the name the desktop reads.
        bool adopted = false;
        // The file is there but is no list of routes at all.
        bool unreadable = false;
    };
    // What some bytes read from the file hold, judged with a key: the same bytes always judge the same.
    static Stored judge(const std::optional<QByteArray>& bytes, const QString& file, const IntegrityKey& key,
                        const TypeRenames& renames);
    // The file as this store last read or wrote it. A save that finds exactly these bytes under the lock
    // neither reads nor checks a route again: it changes the texts of its own routes and joins the rest as
    // they stand.
    struct Known
    {
        QByteArray bytes;
        // The text of each route the file holds, by type, when this store wrote it.
        QMap<QString, QByteArray> records;
        // The file as read (before this store wrote it), judged; its routes have no texts yet.
        std::optional<Stored> read;
    };
    // What a save leaves behind: the file as written and, when the file was not what this store knew (another
    // process wrote it, or it was only read so far), the routes it holds now.
    struct Written
    {
        Known file;
        std::optional<QMap<QString, Route>> routes;
    };
    // The whole read-merge-write under the file's lock. Runs on any thread: it touches nothing but the file
    // and what it is handed.
    static std::expected<Written, SaveError> write(const QString& file, const IntegrityKey& key,
                                                   const TypeRenames& renames, const Changes& changes,
                                                   std::optional<Known> known);
    // One read-merge-write while `lock` is held; none when the lock was lost before the file was replaced.
    static std::expected<std::optional<Written>, SaveError>
    writeLocked(const QString& file, const IntegrityKey& key, const TypeRenames& renames,
                const Changes& changes, std::optional<Known> known, const FileLock& lock);
    // Saves at once on this thread: a change made outside a batch.
    SaveResult commitNow();
    // Why no save may happen at all (a temporary key), logged once.
    std::optional<SaveError> refusal();
    // Takes in what a save wrote: the changes it carried are done, later ones stay pending.
    void saved(const Changes& written, Written result);
    void changed(const QString& typeIdentifier, std::optional<Route> route);

    const QString m_file;
    const IntegrityKey m_key;
    const TypeRenames m_renames;
    // Trusted routes by content type, this store's pending changes included; a map so that equal tables
    // write identical files.
    QMap<QString, Route> m_routes;
    QList<Route> m_rejected;
    // Lent to a save while it runs: a save that fails leaves the next one to read the file afresh.
    std::optional<Known> m_known;
    Changes m_pending;
    // For each pending type, what the file held at the last save or read: what a change taken back returns
    // to.
    Changes m_saved;
    int m_batchDepth = 0;
    bool m_toldKeptInMemory = false;
};
