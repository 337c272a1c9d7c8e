/*
 * Walks the search folders for bundles, reads what each one declares and unites it into one set of
 * extensions and one of schemes. The static helpers pick the declarations out of the Info values,
 * skipping values of an unexpected type. One mutex guards two memos: each bundle's declarations,
 * reused while its Info values are equal, and the last whole result, reused while the same serials
 * come in the same order. It is not held while declarations are worked out or united.
 */
#include "InstalledAppScanner.h"

#include "CancellationToken.h"
#include "Text.h"
#include "ports/BundleReading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QVariantList>

#include <sys/stat.h>

#include <optional>
#include <utility>

namespace {

bool isList(const QVariant& value)
{
    return value.typeId() == QMetaType::QVariantList;
}

bool isMap(const QVariant& value)
{
    return value.typeId() == QMetaType::QVariantMap;
}

// An exact type check: toString() would also turn a number or a boolean into text, which would
// then pass for an extension or a scheme.
bool isText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString;
}

// Each dictionary of a list value; other elements are skipped one by one.
QList<QVariantMap> dictionaries(const QVariant& value)
{
    QList<QVariantMap> out;
    if (!isList(value))
        return out;
    for (const QVariant& element : value.toList()) {
        if (isMap(element))
            out.append(element.toMap());
    }
    return out;
}

QStringList texts(const QVariant& value)
{
    QStringList out;
    if (!isList(value))
        return out;
    for (const QVariant& element : value.toList()) {
        if (isText(element))
            out.append(element.toString());
    }
    return out;
}

// A desktop file id: the path below the applications folder, "/" turned into "-".
QString desktopId(const QString& root, const QString& path)
{
    // With the root /usr/share/applications, kde/viewer.desktop below it becomes
    // kde-viewer.desktop, the same id as a file of that name directly in the root.
    return QDir(root).relativeFilePath(path).replace(u'/', u'-');
}

// A folder's identity on disk, whatever path leads to it: its device and inode. None when it cannot be read.
std::optional<std::pair<dev_t, ino_t>> folderIdentity(const QString& path)
{
    struct stat info = {};
    // stat() follows links, so a link and the folder it leads to give the same identity.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return std::pair{info.st_dev, info.st_ino};
}

QString dataFolder(const char* variable, const QString& fallback)
{
    const QString value = QString::fromLocal8Bit(qgetenv(variable));
    return QDir::isAbsolutePath(value) ? value : fallback;
}

} // namespace

InstalledAppScanner::InstalledAppScanner(QStringList searchPaths, int maxDepth,
                                         std::shared_ptr<const BundleReading> reader)
    : m_searchPaths(std::move(searchPaths))
    , m_maxDepth(maxDepth)
    , m_reader(std::move(reader))
{}

const QStringList& InstalledAppScanner::defaultSearchPaths()
{
    static const QStringList paths = [] {
        QStringList roots{dataFolder("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"))};
        QString dirs = QString::fromLocal8Bit(qgetenv("XDG_DATA_DIRS"));
        if (dirs.isEmpty())
            dirs = QStringLiteral("/usr/local/share:/usr/share");
        for (const QString& dir : dirs.split(u':', Qt::SkipEmptyParts)) {
            // Relative entries are invalid and ignored, as every desktop ignores them.
            if (QDir::isAbsolutePath(dir))
                roots.append(dir);
        }
        // cleanPath() folds doubled slashes: /usr/share/ gives /usr/share/applications. The user's
        // own folder stays first, so its desktop entries mask those of the later folders.
        QStringList out;
        for (const QString& root : std::as_const(roots))
            out.append(QDir::cleanPath(root + QStringLiteral("/applications")));
        return out;
    }();
    return paths;
}

// Walks depth first from a stack, so a folder's own bundles come before those of its subfolders.
// The ids seen are shared by all roots, which lets an earlier root mask a later one.
QStringList InstalledAppScanner::appBundles(const CancellationToken& token) const
{
    QStringList bundles;
    QSet<QString> seenIds;
    for (const QString& root : m_searchPaths) {
        // Links can lead back to a folder already walked (a link to "." is enough), and each would be walked
        // again at every level. A folder, known by its device and inode, is listed once per root, unless it
        // is reached again higher up, where more of the tree below it is within reach.
        QHash<std::pair<dev_t, ino_t>, int> listedAt;
        QList<std::pair<QString, int>> stack{{root, 0}};
        while (!stack.isEmpty()) {
            const auto [folder, level] = stack.takeLast();
            if (token.isCancelled())
                return bundles;
            // The root is level 0, so with a maximum of 3 the folder root/a/b/c is still listed
            // and its subfolders are not.
            if (level > m_maxDepth)
                continue;
            if (const auto id = folderIdentity(folder)) {
                const auto it = listedAt.constFind(*id);
                // A folder first met at level 3 and again at level 1 is walked again, since 3 <= 1
                // is false; met again at level 3 it is skipped.
                if (it != listedAt.cend() && *it <= level)
                    continue;
                listedAt.insert(*id, level);
            }
            // Hidden items are left out of the listing; a missing or unreadable folder lists nothing.
            const QFileInfoList items = QDir(folder).entryInfoList(
                QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
            for (const QFileInfo& item : items) {
                const QString path = item.filePath();
                if (item.fileName().endsWith(QLatin1String(".app"))) {
                    bundles.append(path);
                } else if (item.isDir()) {
                    stack.append({path, level + 1});
                } else if (item.fileName().endsWith(QLatin1String(".desktop"))) {
                    const QString id = desktopId(root, path);
                    // The id is noted before anything reads the entry, so even a broken link,
                    // listed thanks to QDir::System, masks later entries of its id.
                    if (!seenIds.contains(id)) {
                        seenIds.insert(id);
                        bundles.append(path);
                    }
                }
            }
        }
    }
    return bundles;
}

QStringList InstalledAppScanner::installedBundles() const
{
    return appBundles(CancellationToken::current());
}

DiscoveredTypes InstalledAppScanner::discover() const
{
    const CancellationToken& token = CancellationToken::current();
    QList<quint64> scanned;
    QList<std::pair<QSet<QString>, QSet<QString>>> declared; // extensions, schemes
    for (const QString& bundle : appBundles(token)) {
        if (token.isCancelled())
            break;
        const auto info = m_reader->infoDictionary(bundle);
        if (!info)
            continue;
        // Comparing Info values the reader kept costs nothing: they are one shared value.
        std::unique_lock lock(m_memo->mutex);
        auto known = m_memo->declared.find(bundle);
        if (known == m_memo->declared.end() || known->info != *info) {
            // The lock is let go while the declarations are worked out, so another scan may change
            // the table meanwhile: `known` is set afresh from insert(), as the old iterator may no
            // longer hold.
            lock.unlock();
            Declared worked{*info, declaredExtensions(*info), declaredSchemes(*info)};
            lock.lock();
            // A fresh number marks changed values: if serials 1, 2, 3 were scanned last time and
            // the second bundle changes, this scan gives 1, 4, 3 and the union is made again.
            worked.serial = ++m_memo->serials;
            known = m_memo->declared.insert(bundle, std::move(worked));
        }
        scanned.append(known->serial);
        declared.append({known->extensions, known->schemes});
    }
    // A cancelled scan may have seen only some of the bundles, so its result is not kept for later
    // scans.
    if (token.isCancelled())
        return gathered(declared);
    {
        // The same bundles declaring the same as last time gather the same.
        std::lock_guard lock(m_memo->mutex);
        if (m_memo->scanned == scanned)
            return m_memo->found;
    }
    DiscoveredTypes found = gathered(declared);
    std::lock_guard lock(m_memo->mutex);
    // Both are set under one lock, so another scan never finds serials that belong to a different
    // result.
    m_memo->scanned = std::move(scanned);
    m_memo->found = found;
    return found;
}

DiscoveredTypes InstalledAppScanner::gathered(const QList<std::pair<QSet<QString>, QSet<QString>>>& declared)
{
    DiscoveredTypes found;
    for (const auto& [extensions, schemes] : declared) {
        found.extensions.unite(extensions);
        found.schemes.unite(schemes);
    }
    return found;
}

QSet<QString> InstalledAppScanner::declaredExtensions(const QVariantMap& info)
{
    QSet<QString> out;
    for (const QVariantMap& documentType :
         dictionaries(info.value(QStringLiteral("CFBundleDocumentTypes")))) {
        for (const QString& extension : texts(documentType.value(QStringLiteral("CFBundleTypeExtensions"))))
            out.unite(normalized(extension));
    }
    for (const QString& key :
         {QStringLiteral("UTExportedTypeDeclarations"), QStringLiteral("UTImportedTypeDeclarations")}) {
        for (const QVariantMap& declaration : dictionaries(info.value(key))) {
            const QVariant tags = declaration.value(QStringLiteral("UTTypeTagSpecification"));
            if (!isMap(tags))
                continue;
            const QVariant extensions = tags.toMap().value(QStringLiteral("public.filename-extension"));
            // The tag may be a single string or a list of them; texts() alone would give nothing
            // for the single string.
            if (isText(extensions)) {
                out.unite(normalized(extensions.toString()));
            } else {
                for (const QString& extension : texts(extensions))
                    out.unite(normalized(extension));
            }
        }
    }
    return out;
}

// Lower-cased so that HTTP and http count once; nothing is trimmed, unlike for extensions.
QSet<QString> InstalledAppScanner::declaredSchemes(const QVariantMap& info)
{
    QSet<QString> out;
    for (const QVariantMap& urlType : dictionaries(info.value(QStringLiteral("CFBundleURLTypes")))) {
        for (const QString& scheme : texts(urlType.value(QStringLiteral("CFBundleURLSchemes")))) {
            if (!scheme.isEmpty())
                out.insert(scheme.toLower());
        }
    }
    return out;
}

// Gives a set of one or none, so callers can unite it unchecked: ".TXT" gives "txt", while "*" or
// a lone dot gives nothing, as neither names an extension.
QSet<QString> InstalledAppScanner::normalized(const QString& extension)
{
    const QString cleaned =
        Text::trimmedOf(extension.toLower(), [](QChar c) { return c == u'.' || c == u' '; });
    if (cleaned.isEmpty() || cleaned == QLatin1String("*"))
        return {};
    return {cleaned};
}
