/*
 * Answers questions about default and installed applications from the handler index, and passes
 * what the index cannot answer to the desktop's database. Index answers are file paths, which
 * become URLs through two caches guarded by one mutex, since const queries fill them. Writes go to
 * the desktop's database first and are then reported to the index, so that later queries do not
 * rest on what it knew before. Type lookups, the user's own lines and launching are handed
 * straight to the desktop's database.
 */
#include "IndexedHandlerDatabase.h"

#include "GioHandlerDatabase.h"
#include "MimeBridge.h"

#include <QFile>

namespace {

const QString desktopSuffix = QStringLiteral(".desktop");

} // namespace

QUrl IndexedHandlerDatabase::urlOf(const QByteArray& file) const
{
    // The URL depends on the path alone, so an entry does not go stale and none is removed.
    auto found = m_urls.constFind(file);
    if (found == m_urls.constEnd())
        found = m_urls.insert(file, QUrl::fromLocalFile(QFile::decodeName(file)));
    return *found;
}

QUrl IndexedHandlerDatabase::location(const QByteArray& file) const
{
    // urlOf() expects the lock to be held and std::mutex is not recursive, so code that already
    // holds it must call urlOf() and not this method.
    std::lock_guard lock(m_mutex);
    return urlOf(file);
}

QList<QUrl> IndexedHandlerDatabase::listedLocations(const QString& mimeType,
                                                    const QList<QByteArray>& files) const
{
    std::lock_guard lock(m_mutex);
    const auto listed = m_listed.constFind(mimeType);
    // The index hands out the list it keeps, so an unchanged one is the same list and compares at once.
    if (listed != m_listed.constEnd() && listed->first == files)
        return listed->second;
    QList<QUrl> urls;
    urls.reserve(files.size());
    for (const QByteArray& file : files)
        urls.append(urlOf(file));
    // Replaces the earlier pair for this type, so the cache holds one list per type, the latest
    // converted.
    m_listed.insert(mimeType, {files, urls});
    return urls;
}

IndexedHandlerDatabase::IndexedHandlerDatabase(std::shared_ptr<HandlerDatabase> desktop,
                                               std::shared_ptr<HandlerIndex> index)
    : m_desktop(std::move(desktop))
    , m_index(std::move(index))
{}

std::optional<QString> IndexedHandlerDatabase::systemType(const QString& identifier) const
{
    return m_desktop->systemType(identifier);
}

std::optional<QUrl> IndexedHandlerDatabase::defaultApplicationForType(const QString& systemType) const
{
    // The answer has two levels. An empty outer optional means the index cannot tell, and the
    // desktop's database is asked. A filled outer one with an empty inner one means there is no
    // default, and that is returned without asking further.
    const auto answer = m_index->defaultFor(systemType);
    if (!answer)
        return m_desktop->defaultApplicationForType(systemType);
    return *answer ? std::optional(location(**answer)) : std::nullopt;
}

std::optional<QUrl> IndexedHandlerDatabase::defaultApplicationForTypeWithout(const QString& systemType,
                                                                             const QUrl& app) const
{
    // GIO itself cannot be asked to pass over an application: only the index tells.
    const std::optional<QString> bundleID = bundleIdentifier(app);
    if (!bundleID)
        return std::nullopt;
    // The index is asked by desktop file name, so org.example.Viewer is passed as
    // org.example.Viewer.desktop. "Cannot tell" and "no other default" both come back as nullopt
    // here, so a caller cannot tell them apart.
    const auto answer = m_index->defaultWithout(systemType, (*bundleID + desktopSuffix).toUtf8());
    if (!answer || !*answer)
        return std::nullopt;
    return location(**answer);
}

QList<QUrl> IndexedHandlerDatabase::applicationsForType(const QString& systemType) const
{
    const auto answer = m_index->allFor(systemType);
    if (!answer)
        return m_desktop->applicationsForType(systemType);
    return listedLocations(systemType, *answer);
}

std::optional<QUrl> IndexedHandlerDatabase::defaultApplicationForURL(const QUrl& url) const
{
    const auto answer = m_index->defaultFor(MimeBridge::schemeType(url.scheme()));
    if (!answer)
        return m_desktop->defaultApplicationForURL(url);
    return *answer ? std::optional(location(**answer)) : std::nullopt;
}

QList<QUrl> IndexedHandlerDatabase::applicationsForURL(const QUrl& url) const
{
    // The type also keys the list cache, so this shares its entry with applicationsForType() when
    // that is asked for the same type.
    const QString type = MimeBridge::schemeType(url.scheme());
    const auto answer = m_index->allFor(type);
    if (!answer)
        return m_desktop->applicationsForURL(url);
    return listedLocations(type, *answer);
}

std::optional<QUrl> IndexedHandlerDatabase::applicationLocation(const QString& bundleID) const
{
    // An empty identifier would otherwise become a lookup of the bare name ".desktop".
    if (bundleID.isEmpty())
        return std::nullopt;
    const auto answer = m_index->installedEntry((bundleID + desktopSuffix).toUtf8());
    if (!answer)
        return m_desktop->applicationLocation(bundleID);
    return *answer ? std::optional(location(**answer)) : std::nullopt;
}

std::optional<QString> IndexedHandlerDatabase::bundleIdentifier(const QUrl& url) const
{
    const QString path = url.toLocalFile();
    // A URL that is not a local file gives an empty path, so it goes to the desktop's database
    // too, as an ".app" bundle does.
    if (!path.endsWith(desktopSuffix))
        return m_desktop->bundleIdentifier(url);
    // The index loads any file it is asked about; only an entry of an applications folder is installed.
    if (!GioHandlerDatabase::isInApplicationsFolder(path))
        return std::nullopt;
    const auto installed = m_index->isInstalledEntry(QFile::encodeName(path));
    if (!installed)
        return m_desktop->bundleIdentifier(url);
    // A false here is a definite answer that the file is not installed, unlike the empty optional
    // above, so the desktop's database is not asked.
    if (!*installed)
        return std::nullopt;
    // Cuts the eight characters of ".desktop", the reverse of the suffix added in
    // applicationLocation().
    return GioHandlerDatabase::desktopFileId(path).chopped(desktopSuffix.size());
}

bool IndexedHandlerDatabase::exists(const QString& path) const
{
    return m_desktop->exists(path);
}

std::optional<quint64> IndexedHandlerDatabase::applicationsGeneration() const
{
    // What bundleIdentifier() answers for a file the index named is how the index loads that file.
    return m_index->entriesGeneration();
}

std::shared_ptr<void> IndexedHandlerDatabase::holdStill() const
{
    return m_index->holdStill();
}

std::expected<void, NotWritten>
IndexedHandlerDatabase::setDefaultApplicationForType(const QUrl& location, const QString& systemType)
{
    auto written = m_desktop->setDefaultApplicationForType(location, systemType);
    // Runs whether or not the write succeeded, and before the result is returned. The other
    // setter, the removal and both restores keep this order; a new writing method without it could
    // leave the index answering from its state before the write.
    m_index->noteWrite();
    return written;
}

std::expected<void, NotWritten> IndexedHandlerDatabase::setDefaultApplicationForScheme(const QUrl& location,
                                                                                       const QString& scheme)
{
    auto written = m_desktop->setDefaultApplicationForScheme(location, scheme);
    m_index->noteWrite();
    return written;
}

std::expected<void, NotWritten> IndexedHandlerDatabase::removeApplication(const QUrl& location)
{
    auto written = m_desktop->removeApplication(location);
    m_index->noteWrite();
    return written;
}

std::optional<ListLines> IndexedHandlerDatabase::userLinesForType(const QString& systemType) const
{
    return m_desktop->userLinesForType(systemType);
}

std::optional<ListLines> IndexedHandlerDatabase::userLinesForURL(const QUrl& url) const
{
    return m_desktop->userLinesForURL(url);
}

QList<Association> IndexedHandlerDatabase::userDefaultsNaming(const QUrl& location) const
{
    return m_desktop->userDefaultsNaming(location);
}

std::expected<LinesRestored, LinesNotRestored>
IndexedHandlerDatabase::restoreUserLinesForType(const ListLines& lines, const QString& systemType,
                                                const QStringList& changedTo, PreviousDefault previous,
                                                const QList<ListLines>& undoneLater)
{
    auto written = m_desktop->restoreUserLinesForType(lines, systemType, changedTo, previous, undoneLater);
    m_index->noteWrite();
    return written;
}

std::expected<LinesRestored, LinesNotRestored>
IndexedHandlerDatabase::restoreUserLinesForURL(const ListLines& lines, const QUrl& url,
                                               const QStringList& changedTo, PreviousDefault previous,
                                               const QList<ListLines>& undoneLater)
{
    auto written = m_desktop->restoreUserLinesForURL(lines, url, changedTo, previous, undoneLater);
    m_index->noteWrite();
    return written;
}

void IndexedHandlerDatabase::awaitDefault(const ListLines& lines, const QUrl& location) const
{
    m_desktop->awaitDefault(lines, location);
}

std::expected<void, QString> IndexedHandlerDatabase::open(const QList<QUrl>& urls, const QUrl& location)
{
    return m_desktop->open(urls, location);
}
