#include "FileRouteStore.h"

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

FileRouteStore::FileRouteStore(const QString& file, const IntegrityKey& key)
    : m_file(file)
    , m_key(key)
{
    Stored stored = readFile();
    m_routes = std::move(stored.trusted);
    m_rejected = std::move(stored.rejected);
    if (stored.adopted) {
        m_hasUnsavedChanges = true;
        commit();
    }
}

FileRouteStore::Stored FileRouteStore::readFile() const
{
    Stored stored;
    const auto bytes = JSONFile::read(m_file);
    const auto tree = JSONFile::parse(bytes);
    if (!tree || !tree->isArray()) {
        // Also a file that cannot even be read: it is no less at risk than a garbled one.
        stored.unreadable = bytes.has_value() || JSONFile::isFile(m_file);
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
        if (m_key.isNew() && !route.mac) {
            route = route.signedWith(m_key);
            stored.adopted = true;
        }
        if (route.isSignedBy(m_key))
            stored.trusted.insert(route.typeIdentifier, route); // a later route of the same type wins
        else
            stored.rejected.append(route);
    }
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
    if (route)
        m_routes.insert(typeIdentifier, *route);
    else
        m_routes.remove(typeIdentifier);
    m_pending.insert(typeIdentifier, std::move(route));
    m_hasUnsavedChanges = true;
    if (m_batchDepth == 0)
        commit();
}

QCoro::Task<> FileRouteStore::runBatch(std::function<QCoro::Task<>()> body)
{
    ++m_batchDepth;
    co_await body();
    if (--m_batchDepth == 0 && m_hasUnsavedChanges)
        commit();
}

void FileRouteStore::commit()
{
    if (!m_hasUnsavedChanges)
        return;
    if (m_key.isTemporary()) {
        if (!std::exchange(m_toldKeptInMemory, true))
            IntegrityKey::logKeptInMemory(QFileInfo(m_file).fileName());
        return;
    }
    if (Signposts::interval("Routes save", [this] { return write(); })) {
        m_pending.clear();
        m_hasUnsavedChanges = false;
    }
}

bool FileRouteStore::write()
{
    // Another Quorvalen process may be saving routes at the same moment; neither may lose the other's.
    const QString lockPath = m_file + QStringLiteral(".lock");
    const auto lock = FileLock::take(lockPath, lockTimeoutMs);
    if (!lock) {
        const QString reason = lock.error().sentence(lockPath, QStringLiteral("another Quorvalen process"));
        qCCritical(lcStorage, "Could not save %s: %s", qUtf8Printable(QFileInfo(m_file).fileName()),
                   qUtf8Printable(reason));
        return false;
    }
    Stored now = readFile();
    // What the save would drop is kept beside the file: a file that reads as no routes at all, or routes
    // that do not decode or fail their check.
    if (now.unreadable && !JSONFile::setAside(m_file))
        return false;
    if (!now.unreadable && !now.rejected.isEmpty() && !JSONFile::setAside(m_file, JSONFile::unverified))
        return false;
    for (auto change = m_pending.cbegin(); change != m_pending.cend(); ++change) {
        if (change.value())
            now.trusted.insert(change.key(), *change.value());
        else
            now.trusted.remove(change.key());
    }
    if (!JSONFile::saveLogged(now.trusted.values(), m_file))
        return false;
    m_routes = std::move(now.trusted);
    return true;
}
