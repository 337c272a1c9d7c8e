#include "FileRouteStore.h"

#include "JSONFile.h"
#include "Signposts.h"

FileRouteStore::FileRouteStore(const QString& file, const IntegrityKey& key)
    : m_file(file)
    , m_key(key)
{
    QList<Route> stored = JSONFile::load<QList<Route>>(m_file).value_or(QList<Route>());

    // A new key means nothing was signed before: routes from that time are adopted, not rejected. Routes that
    // carry a MAC were signed by some key and are judged as they are.
    if (m_key.isNew()) {
        for (Route& route : stored) {
            if (!route.mac) {
                route = route.signedWith(m_key);
                m_hasUnsavedChanges = true;
            }
        }
    }

    for (const Route& route : std::as_const(stored)) {
        if (route.isSignedBy(m_key))
            m_routes.insert(route.typeIdentifier, route); // a later route of the same type wins
        else
            m_rejected.append(route);
    }

    if (m_hasUnsavedChanges)
        commit();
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
    m_routes.insert(typeIdentifier, Route(app, typeIdentifier).signedWith(m_key));
    changed();
}

void FileRouteStore::remove(const QString& typeIdentifier)
{
    if (m_routes.remove(typeIdentifier) > 0)
        changed();
}

void FileRouteStore::changed()
{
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
    const bool saved = Signposts::interval("Routes save", [this] {
        // A file that does not decode may still be repaired by hand; it is moved aside rather than replaced.
        return JSONFile::setAsideIfUnreadable<QList<Route>>(m_file) && JSONFile::saveLogged(all(), m_file);
    });
    if (saved)
        m_hasUnsavedChanges = false;
}
