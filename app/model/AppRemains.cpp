#include "AppRemains.h"

#include "BundleIdentifier.h"
#include "BundleInfo.h"
#include "IntegrityKey.h"
#include "ProxyApp.h"
#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

namespace {

const QString databaseFileName = QStringLiteral("mimeinfo.cache");

// An XDG base folder: the variable when it holds an absolute path, else its default under the home folder.
QString xdgFolder(const char* variable, const QString& fallback)
{
    const QString value = qEnvironmentVariable(variable);
    if (value.isEmpty() || QDir::isRelativePath(value))
        return QDir::home().filePath(fallback);
    return value;
}

// Removes what is at the path: a link as the link, a file, or a folder with all it holds. Links inside a
// folder are removed themselves, never followed.
void removeItem(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || info.isFile())
        QFile::remove(path);
    else if (info.isDir())
        QDir(path).removeRecursively();
}

// Whether the desktop entry is one Quorvalen wrote for itself: a plain file whose main group carries the
// mark. Anything larger than an entry can be is not read.
bool isSelfRegistered(const QString& path)
{
    constexpr qint64 largestEntry = 1 << 20;
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() > largestEntry)
        return false;
    QFile file;
    if (!RegularFile::open(file, path))
        return false;
    bool inEntryGroup = false;
    for (const QString& raw : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            inEntryGroup = line == u"[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (inEntryGroup && equals > 0 && line.left(equals).trimmed() == ProxyApp::selfRegisteredKey)
            return line.mid(equals + 1).trimmed() == u"true";
    }
    return false;
}

// The entries a folder's database (its mimeinfo.cache) names for some type; none when it has no database.
std::optional<QSet<QString>> databaseEntries(const QString& folder)
{
    const auto cache = RegularFile::readAll(QDir(folder).filePath(databaseFileName));
    if (!cache)
        return std::nullopt;
    QSet<QString> entries;
    for (const QByteArray& raw : cache->split('\n')) {
        const QByteArray line = raw.trimmed();
        const qsizetype equals = line.indexOf('=');
        if (line.startsWith('#') || line.startsWith('[') || equals < 0)
            continue;
        for (const QByteArray& entry : line.mid(equals + 1).split(';')) {
            if (!entry.trimmed().isEmpty())
                entries.insert(QString::fromUtf8(entry.trimmed()));
        }
    }
    return entries;
}

// The desktop reads a folder's entries through its database, which must forget the removed one. Only a
// database that names it is rebuilt: a rebuild elsewhere would bring in the types of entries the desktop has
// not seen yet, and where there is no database, make one. A database that named nothing but this entry was
// made for it, and goes when the rebuild leaves it naming nothing.
void forgetInDesktopDatabase(const QString& folder, const QString& entryName,
                             const std::optional<QSet<QString>>& named)
{
    if (!named || !named->contains(entryName))
        return;
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral("update-desktop-database"), {folder});
    tool.waitForFinished(10000);
    if (*named == QSet<QString>{entryName} && databaseEntries(folder) == QSet<QString>())
        QFile::remove(QDir(folder).filePath(databaseFileName));
}

} // namespace

AppRemains::AppRemains(const QString& bundleIdentifier, std::shared_ptr<LoginItemService> loginItem,
                       std::shared_ptr<Keychain> keychain, std::function<void()> removeSettings)
    : m_identifier(isPlainIdentifier(bundleIdentifier) ? std::optional(bundleIdentifier) : std::nullopt)
    , m_loginItem(std::move(loginItem))
    , m_keychain(std::move(keychain))
    , m_removeSettings(std::move(removeSettings))
{}

bool AppRemains::isPlainIdentifier(const QString& identifier)
{
    return BundleIdentifier::isPlain(identifier);
}

QString AppRemains::cacheHome()
{
    return xdgFolder("XDG_CACHE_HOME", QStringLiteral(".cache"));
}

QString AppRemains::dataHome()
{
    return xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

QString AppRemains::stateHome()
{
    return xdgFolder("XDG_STATE_HOME", QStringLiteral(".local/state"));
}

void AppRemains::removeLoginItem()
{
    // Unregistering what was never registered is no failure, and no other failure stops an uninstall.
    (void)m_loginItem->set(false);
}

void AppRemains::removeDefaults()
{
    if (!m_identifier)
        return;
    m_removeSettings();
    IntegrityKey::remove(BundleInfo{*m_identifier, {}, {}}, *m_keychain);
}

void AppRemains::removeSystemLeftovers()
{
    if (!m_identifier)
        return;
    removeItem(QDir(cacheHome()).filePath(*m_identifier));

    const QString applications = QDir(dataHome()).filePath(QStringLiteral("applications"));
    const QString entryName = *m_identifier + QStringLiteral(".desktop");
    const QString entry = QDir(applications).filePath(entryName);
    if (isSelfRegistered(entry)) {
        const std::optional<QSet<QString>> named = databaseEntries(applications);
        if (QFile::remove(entry))
            forgetInDesktopDatabase(applications, entryName, named);
    }

    const QString stateFolder = QDir(stateHome()).filePath(QStringLiteral("Quorvalen"));
    removeItem(QDir(stateFolder).filePath(QStringLiteral("crash-reports")));
    // Left only when something else is in it.
    QDir().rmdir(stateFolder);
}
