#include "FileRouteStore.h"

#include "Async.h"
#include "CanonicalArray.h"
#include "FileLock.h"
#include "JSONFile.h"
#include "Signposts.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <utility>

namespace {

// A record that does not decode still names what it can, so the user is told which route was refused.
Route namedRemains(const QJsonValue& record)
{
    const QJsonObject object = record.toObject();
    return Route(object.value(QStringLiteral("typeIdentifier")).toString(),
                 object.value(QStringLiteral("targetBundleID")).toString(),
                 object.value(QStringLiteral("targetPath")).toString());
}

} // namespace

FileRouteStore::FileRouteStore(const QString& file, const IntegrityKey& key, const TypeRenames& renames)
    : m_file(file)
    , m_key(key)
    , m_renames(renames)
{
    const auto bytes = JSONFile::read(m_file);
    Stored stored = judge(bytes, m_file, m_key, m_renames);
    m_routes = stored.trusted;
    m_rejected = stored.rejected;
    const bool adopted = stored.adopted;
    if (bytes)
        m_known = Known{*bytes, {}, std::move(stored)};
    // Routes just signed are written back at once, signed.
    if (adopted) {
        if (auto written = Signposts::interval("Routes save", [&] {
                return write(m_file, m_key, m_renames, {}, std::exchange(m_known, std::nullopt));
            }))
            saved({}, std::move(*written));
    }
}

QString FileRouteStore::temporaryKeyReason()
{
    return QStringLiteral(
        "no keyring holds Quorvalen's integrity key in this run, so a route saved now would "
        "not be trusted once Quorvalen quits");
}

FileRouteStore::Stored FileRouteStore::judge(const std::optional<QByteArray>& bytes, const QString& file,
                                             const IntegrityKey& key, const TypeRenames& renames)
{
    Stored stored;
    const auto tree = JSONFile::parse(bytes);
    if (!tree || !tree->isArray()) {
        // Also a file that cannot even be read: it is no less at risk than a garbled one.
        stored.unreadable = bytes.has_value() || JSONFile::isFile(file);
        return stored;
    }
    // One record at a time: a record that does not decode is refused alone, the others stay trusted.
    const QJsonArray records = tree->toArray();
    for (qsizetype i = 0; i < records.size(); ++i) {
        auto decoded = Json::decode<Route>(records.at(i), Json::joinPath(QString(), i));
        if (!decoded) {
            stored.rejected.append(namedRemains(records.at(i)));
            continue;
        }
        Route route = std::move(*decoded);
        // A new key means nothing was signed before: routes from that time are adopted, not rejected.
        // Routes that carry a MAC were signed by some key and are judged as they are.
        if (key.isNew() && !route.mac) {
            route = route.signedWith(key);
            stored.adopted = true;
        }
        if (route.isSignedBy(key))
            stored.trusted.insert(route.typeIdentifier, route); // a later route of the same type wins
        else
            stored.rejected.append(route);
    }
    if (!renames || stored.trusted.isEmpty())
        return stored;
    const QHash<QString, QString> renamed = renames(stored.trusted.keys());
    QList<Route> moved;
    for (auto it = renamed.cbegin(); it != renamed.cend(); ++it) {
        if (!stored.trusted.contains(it.key()))
            continue;
        Route route = stored.trusted.take(it.key());
        route.typeIdentifier = it.value();
        moved.append(route.signedWith(key));
        stored.adopted = true;
    }
    // Earlier versions never stored the name read now: a route under it was chosen later.
    for (const Route& route : std::as_const(moved))
        if (!stored.trusted.contains(route.typeIdentifier))
            stored.trusted.insert(route.typeIdentifier, route);
    return stored;
}

QList<Route> FileRouteStore::all() const
{
    return m_routes.values();
}

std::optional<Route> FileRouteStore::route(const QString& typeIdentifier) const
{
    const auto it = m_routes.constFind(typeIdentifier);
    if (it == m_routes.constEnd())
        return std::nullopt;
    return *it;
}

void FileRouteStore::set(const AppRef& app, const QString& typeIdentifier)
{
    // Nothing is compared: setting the same route again still counts as a change.
    changed(typeIdentifier, Route(app, typeIdentifier).signedWith(m_key));
}

void FileRouteStore::remove(const QString& typeIdentifier)
{
    if (m_routes.contains(typeIdentifier))
        changed(typeIdentifier, std::nullopt);
}

void FileRouteStore::changed(const QString& typeIdentifier, std::optional<Route> route)
{
    if (!m_pending.contains(typeIdentifier))
        m_saved.insert(typeIdentifier, this->route(typeIdentifier));
    if (route)
        m_routes.insert(typeIdentifier, *route);
    else
        m_routes.remove(typeIdentifier);
    m_pending.insert(typeIdentifier, std::move(route));
    if (m_batchDepth == 0)
        (void)commitNow();
}

void FileRouteStore::revertUnsaved(const QStringList& typeIdentifiers)
{
    for (const QString& type : typeIdentifiers) {
        if (!m_pending.remove(type))
            continue;
        if (const std::optional<Route> saved = m_saved.take(type))
            m_routes.insert(type, *saved);
        else
            m_routes.remove(type);
    }
}

void FileRouteStore::restore(const QString& typeIdentifier, const std::optional<Route>& route)
{
    if (route && (route->typeIdentifier != typeIdentifier || !route->isSignedBy(m_key)))
        return;
    if (this->route(typeIdentifier) != route)
        changed(typeIdentifier, route);
}

QCoro::Task<> FileRouteStore::runBatch(std::function<QCoro::Task<>()> body)
{
    ++m_batchDepth;
    co_await body();
    // The batch stays open while its changes are written, so changes made meanwhile wait for the next round
    // instead of racing this one to the file.
    while (m_batchDepth == 1 && !m_pending.isEmpty()) {
        auto committing = commit();
        if (!co_await std::move(committing))
            break;
    }
    --m_batchDepth;
}

std::optional<SaveError> FileRouteStore::refusal()
{
    if (!m_key.isTemporary())
        return std::nullopt;
    if (!std::exchange(m_toldKeptInMemory, true))
        IntegrityKey::logKeptInMemory(QFileInfo(m_file).fileName());
    return SaveError{m_file, temporaryKeyReason()};
}

SaveResult FileRouteStore::commitNow()
{
    if (m_pending.isEmpty())
        return {};
    if (const auto refused = refusal())
        return std::unexpected(*refused);
    const Changes changes = m_pending;
    auto file = Signposts::interval("Routes save", [&] {
        return write(m_file, m_key, m_renames, changes, std::exchange(m_known, std::nullopt));
    });
    if (!file)
        return std::unexpected(file.error());
    saved(changes, std::move(*file));
    return {};
}

QCoro::Task<SaveResult> FileRouteStore::commit()
{
    if (m_pending.isEmpty())
        co_return SaveResult{};
    if (const auto refused = refusal())
        co_return std::unexpected(*refused);
    const Changes changes = m_pending;
    // Reading, checking and writing a large table takes a while: the GUI thread only waits for it.
    const Signposts::IntervalState interval = Signposts::beginInterval("Routes save");
    auto writing =
        Async::detached(CancellationToken::none(),
                        [file = m_file, key = m_key, renames = m_renames, changes,
                         known = std::exchange(m_known, std::nullopt)](const CancellationToken&) mutable {
                            return write(file, key, renames, changes, std::move(known));
                        });
    auto written = co_await std::move(writing);
    Signposts::endInterval(interval);
    if (!written)
        co_return std::unexpected(written.error());
    saved(changes, std::move(*written));
    co_return SaveResult{};
}

QCoro::Task<SaveResult> FileRouteStore::checkSave()
{
    if (const auto refused = refusal())
        co_return std::unexpected(*refused);
    // Taking the lock makes a small file beside the routes: a full disk or a read-only folder refuses it.
    auto checking = Async::detached(CancellationToken::none(), [file = m_file](const CancellationToken&) {
        const QString lockPath = file + QStringLiteral(".lock");
        const auto lock = FileLock::take(lockPath, lockTimeoutMs);
        if (lock)
            return SaveResult{};
        return SaveResult(std::unexpected(
            SaveError{file, lock.error().sentence(lockPath, QStringLiteral("another Quorvalen process"))}));
    });
    co_return co_await std::move(checking);
}

void FileRouteStore::saved(const Changes& written, Written result)
{
    for (auto change = written.cbegin(); change != written.cend(); ++change) {
        const auto pending = m_pending.constFind(change.key());
        if (pending == m_pending.constEnd()) {
            // Taken back while it was being written: the file holds it now all the same.
            if (change.value())
                m_routes.insert(change.key(), *change.value());
            else
                m_routes.remove(change.key());
        } else if (*pending == change.value()) {
            m_pending.remove(change.key());
            m_saved.remove(change.key());
        } else {
            // Changed again while this save ran: taking that back returns to what this save wrote.
            m_saved.insert(change.key(), change.value());
        }
    }
    m_known = std::move(result.file);
    if (!result.routes)
        return;
    // What other processes saved shows too; changes made while this save ran stay on top.
    m_routes = std::move(*result.routes);
    for (auto change = m_pending.cbegin(); change != m_pending.cend(); ++change) {
        m_saved.insert(change.key(), route(change.key()));
        if (change.value())
            m_routes.insert(change.key(), *change.value());
        else
            m_routes.remove(change.key());
    }
}

std::expected<FileRouteStore::Written, SaveError>
FileRouteStore::write(const QString& file, const IntegrityKey& key, const TypeRenames& renames,
                      const Changes& changes, std::optional<Known> known)
{
    // Another Quorvalen process may be saving routes at the same moment; neither may lose the other's.
    const QString lockPath = file + QStringLiteral(".lock");
    for (int attempt = 1;; ++attempt) {
        const auto lock = FileLock::take(lockPath, lockTimeoutMs);
        if (!lock) {
            const SaveError error{
                file, lock.error().sentence(lockPath, QStringLiteral("another Quorvalen process"))};
            JSONFile::logNotSaved(error);
            return std::unexpected(error);
        }
        auto written = writeLocked(file, key, renames, changes, std::exchange(known, std::nullopt), *lock);
        if (!written)
            return std::unexpected(written.error());
        if (*written)
            return std::move(**written);
        // Another program removed the lock file while it was held: another writer may have saved since, so
        // the lock is taken again and the file read and checked again.
        if (attempt == FileLock::takenAgainAtMost) {
            const SaveError error{file, FileLock::lostAgainAndAgain(lockPath)};
            JSONFile::logNotSaved(error);
            return std::unexpected(error);
        }
    }
}

std::expected<std::optional<FileRouteStore::Written>, SaveError>
FileRouteStore::writeLocked(const QString& file, const IntegrityKey& key, const TypeRenames& renames,
                            const Changes& changes, std::optional<Known> known, const FileLock& lock)
{
    const auto bytes = JSONFile::read(file);
    const bool unchanged = known && bytes && *bytes == known->bytes;
    // None when the lock was found to be no longer this writer's just before the file would be replaced.
    const auto written =
        [&](QMap<QString, QByteArray> records) -> std::expected<std::optional<Known>, SaveError> {
        Known now{CanonicalArray::join(records.values()), std::move(records), std::nullopt};
        auto saved = JSONFile::writeLoggedIf(now.bytes, file, [&lock] { return lock.isStillHeld(); });
        if (!saved)
            return std::unexpected(saved.error());
        if (!*saved)
            return std::nullopt;
        return now;
    };
    if (unchanged && !known->read) {
        // The file is byte for byte what this store wrote: only its own routes change, every other route
        // keeps its text.
        QMap<QString, QByteArray> records = std::move(known->records);
        for (auto change = changes.cbegin(); change != changes.cend(); ++change) {
            if (change.value())
                records.insert(change.key(), CanonicalArray::element(Json::encode(*change.value())));
            else
                records.remove(change.key());
        }
        auto now = written(std::move(records));
        if (!now)
            return std::unexpected(now.error());
        if (!*now)
            return std::nullopt;
        return Written{std::move(**now), std::nullopt};
    }
    // Otherwise every route in it is read and checked again (unless this store has just done so).
    Stored now = unchanged ? std::move(*known->read) : judge(bytes, file, key, renames);
    // What the save would drop is kept beside the file: a file that reads as no routes at all, or routes
    // that do not decode or fail their check.
    if (now.unreadable) {
        if (auto aside = JSONFile::setAside(file); !aside)
            return std::unexpected(aside.error());
    } else if (!now.rejected.isEmpty()) {
        if (auto aside = JSONFile::setAside(file, JSONFile::unverified); !aside)
            return std::unexpected(aside.error());
    }
    for (auto change = changes.cbegin(); change != changes.cend(); ++change) {
        if (change.value())
            now.trusted.insert(change.key(), *change.value());
        else
            now.trusted.remove(change.key());
    }
    QMap<QString, QByteArray> records;
    for (auto route = now.trusted.cbegin(); route != now.trusted.cend(); ++route)
        records.insert(route.key(), CanonicalArray::element(Json::encode(*route)));
    auto saved = written(std::move(records));
    if (!saved)
        return std::unexpected(saved.error());
    if (!*saved)
        return std::nullopt;
    return Written{std::move(**saved), std::move(now.trusted)};
}
