#include "LaunchServicesRegistry.h"

#include "ports/HandlerDatabase.h"

#include <QDir>
#include <QSet>

namespace {
// Any fixed, syntactically valid host; it is never contacted.
const QString probeHost = QStringLiteral("quorvalen.invalid");
} // namespace

LaunchServicesRegistry::LaunchServicesRegistry(std::shared_ptr<const HandlerDatabase> database)
    : m_database(std::move(database))
{}

std::optional<AppRef> LaunchServicesRegistry::defaultApplicationForType(const QString& type) const
{
    const auto systemType = m_database->systemType(type);
    if (!systemType)
        return std::nullopt;
    const auto location = m_database->defaultApplicationForType(*systemType);
    return location ? resolve(*location) : std::nullopt;
}

std::optional<AppRef> LaunchServicesRegistry::defaultApplicationForTypeWithout(const QString& type,
                                                                               const AppRef& app) const
{
    const auto systemType = m_database->systemType(type);
    if (!systemType)
        return std::nullopt;
    const auto location = m_database->defaultApplicationForTypeWithout(*systemType, app.url);
    std::optional<AppRef> other = location ? resolve(*location) : std::nullopt;
    // Another copy of the same app is no other app.
    if (other && other->bundleID == app.bundleID)
        return std::nullopt;
    return other;
}

QList<AppRef> LaunchServicesRegistry::applicationsForType(const QString& type) const
{
    const auto systemType = m_database->systemType(type);
    if (!systemType)
        return {};
    return unique(m_database->applicationsForType(*systemType), m_typeApps, *systemType);
}

std::optional<AppRef> LaunchServicesRegistry::defaultApplicationForScheme(const QString& scheme) const
{
    const auto probe = probeURL(scheme);
    if (!probe)
        return std::nullopt;
    const auto location = m_database->defaultApplicationForURL(*probe);
    return location ? resolve(*location) : std::nullopt;
}

QList<AppRef> LaunchServicesRegistry::applicationsForScheme(const QString& scheme) const
{
    const auto probe = probeURL(scheme);
    if (!probe)
        return {};
    return unique(m_database->applicationsForURL(*probe), m_schemeApps, probe->scheme());
}

std::optional<ListLines> LaunchServicesRegistry::userLines(const Association& association) const
{
    if (association.isScheme()) {
        const auto probe = probeURL(association.text());
        return probe ? m_database->userLinesForURL(*probe) : std::nullopt;
    }
    const auto systemType = m_database->systemType(association.text());
    return systemType ? m_database->userLinesForType(*systemType) : std::nullopt;
}

QList<Association> LaunchServicesRegistry::userDefaultsNaming(const AppRef& app) const
{
    return m_database->userDefaultsNaming(app.url);
}

std::optional<AppRef> LaunchServicesRegistry::application(const QString& bundleID) const
{
    const auto location = m_database->applicationLocation(bundleID);
    return location ? resolve(*location) : std::nullopt;
}

std::optional<AppRef> LaunchServicesRegistry::applicationAt(const QUrl& url) const
{
    // A cached path may be gone since; only something that exists there is an application.
    if (!m_database->exists(url.toLocalFile()))
        return std::nullopt;
    return resolve(url, false);
}

void LaunchServicesRegistry::invalidate()
{
    const std::optional<quint64> generation = m_database->applicationsGeneration();
    QMutexLocker lock(&m_lock);
    if (generation && generation == m_generation) {
        m_byPath.removeIf([](const QHash<QString, Resolved>::iterator it) { return !it->lasting; });
        return;
    }
    m_byPath = {};
    m_typeApps = {};
    m_schemeApps = {};
    ++m_resolvedEpoch;
    m_generation = generation;
}

std::shared_ptr<void> LaunchServicesRegistry::holdStill() const
{
    return m_database->holdStill();
}

std::optional<QUrl> LaunchServicesRegistry::probeURL(const QString& scheme)
{
    const QUrl url(scheme + QStringLiteral("://") + probeHost, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host() != probeHost)
        return std::nullopt;
    return url;
}

QString LaunchServicesRegistry::standardizedPath(const QUrl& location)
{
    // cleanPath removes "." and ".." and any trailing slash, without touching the file system. Only a
    // relative path needs the working folder, which costs a system call to learn.
    const QString path = location.toLocalFile();
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

QString LaunchServicesRegistry::keyOf(const QUrl& location) const
{
    {
        QMutexLocker lock(&m_lock);
        const auto found = m_keys.constFind(location);
        if (found != m_keys.constEnd())
            return *found;
    }
    const QString key = standardizedPath(location);
    // Only an absolute path names one place whatever the working folder.
    if (QDir::isAbsolutePath(location.toLocalFile())) {
        QMutexLocker lock(&m_lock);
        m_keys.insert(location, key);
    }
    return key;
}

std::optional<AppRef> LaunchServicesRegistry::resolve(const QUrl& location, bool named) const
{
    const QString key = keyOf(location);
    {
        QMutexLocker lock(&m_lock);
        const auto found = m_byPath.constFind(key);
        if (found != m_byPath.constEnd())
            return found->app;
    }
    std::optional<AppRef> app;
    const auto bundleID = m_database->bundleIdentifier(location);
    if (bundleID && !bundleID->isEmpty())
        app = AppRef{*bundleID, AppRef::nameOf(location), location};
    QMutexLocker lock(&m_lock);
    // What the database vouches for is kept, a miss too; a made-up location is asked again until something is
    // installed there.
    const bool lasting = named && m_generation.has_value();
    if (app || lasting)
        m_byPath.insert(key, Resolved{app, lasting});
    return app;
}

QList<AppRef> LaunchServicesRegistry::unique(const QList<QUrl>& locations, QHash<QString, Listed>& memo,
                                             const QString& key) const
{
    quint64 epoch = 0;
    {
        QMutexLocker lock(&m_lock);
        epoch = m_resolvedEpoch;
        const auto listed = memo.constFind(key);
        // A database that lists the same locations again hands out the same list, which compares at once.
        if (listed != memo.constEnd() && listed->resolvedEpoch == epoch && listed->locations == locations)
            return listed->apps;
    }
    QList<AppRef> apps;
    QSet<QString> seen;
    for (const QUrl& location : locations) {
        auto app = resolve(location);
        if (!app || seen.contains(app->bundleID))
            continue;
        seen.insert(app->bundleID);
        apps.append(std::move(*app));
    }
    QMutexLocker lock(&m_lock);
    // Only while every location resolves as it did: a location the database may answer differently for
    // is asked again each time.
    if (epoch == m_resolvedEpoch && m_generation)
        memo.insert(key, Listed{locations, epoch, apps});
    return apps;
}
