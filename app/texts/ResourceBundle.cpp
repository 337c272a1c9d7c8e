#include "ResourceBundle.h"

#include "BundleFinder.h"
#include "TextTable.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMutex>

#include <memory>

namespace {

// Parsed tables, shared by every bundle of the process. A table is parsed again only when its file changes.
class TableCache
{
public:
    std::shared_ptr<const TextTable> table(const QString& path)
    {
        const QFileInfo info(path);
        const Stamp stamp{info.exists(), info.size(), info.lastModified()};
        QMutexLocker lock(&m_mutex);
        Entry& entry = m_entries[path];
        if (!entry.table || !(entry.stamp == stamp)) {
            entry.table = std::make_shared<const TextTable>(TextTable::load(path));
            entry.stamp = stamp;
        }
        return entry.table;
    }

private:
    struct Stamp
    {
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
        bool operator==(const Stamp&) const = default;
    };
    struct Entry
    {
        Stamp stamp;
        std::shared_ptr<const TextTable> table;
    };

    QMutex m_mutex;
    QHash<QString, Entry> m_entries;
};

TableCache& tableCache()
{
    static TableCache cache;
    return cache;
}

const QString lprojSuffix = QStringLiteral(".lproj");

} // namespace

QString ResourceBundle::tableFileName()
{
    return QStringLiteral("Localizable.txt");
}

std::optional<ResourceBundle> ResourceBundle::open(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return std::nullopt;
    return ResourceBundle(QFileInfo(path).absoluteFilePath());
}

const ResourceBundle& ResourceBundle::module()
{
    // Function-local statics are initialised once, even when several threads read them first together.
    static const ResourceBundle bundle = [] {
        const QString path = BundleFinder::locateOrStop(BundleFinder::candidates());
        if (std::optional<ResourceBundle> opened = open(path))
            return *opened;
        qFatal("unable to find bundle named Quorvalen_Quorvalen");
    }();
    return bundle;
}

const ResourceBundle* ResourceBundle::english()
{
    static const std::optional<ResourceBundle> bundle = []() -> std::optional<ResourceBundle> {
        const std::optional<QString> path = module().pathForResource(QStringLiteral("en"), QStringLiteral("lproj"));
        return path ? open(*path) : std::nullopt;
    }();
    return bundle ? &*bundle : nullptr;
}

std::optional<QString> ResourceBundle::pathForResource(const QString& name, const QString& type) const
{
    const QString path = QDir(m_path).filePath(name + u'.' + type);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return path;
}

QStringList ResourceBundle::localizations() const
{
    QStringList names;
    const QStringList folders =
        QDir(m_path).entryList({u'*' + lprojSuffix}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& folder : folders)
        names.append(folder.chopped(lprojSuffix.size()));
    return names;
}

std::optional<QString> ResourceBundle::preferredLocalization() const
{
    const QStringList available = localizations();
    const auto carried = [&](const QString& tag) -> std::optional<QString> {
        for (const QString& name : available) {
            if (name.compare(tag, Qt::CaseInsensitive) == 0)
                return name;
        }
        return std::nullopt;
    };
    for (QString tag : QLocale().uiLanguages()) {
        tag.replace(u'_', u'-');
        // "zh-Hans-CN", then "zh-Hans", then "zh".
        while (!tag.isEmpty()) {
            if (const std::optional<QString> name = carried(tag))
                return name;
            const qsizetype dash = tag.lastIndexOf(u'-');
            tag = dash > 0 ? tag.first(dash) : QString();
        }
    }
    return carried(QStringLiteral("en"));
}

QString ResourceBundle::localizedString(const QString& key) const
{
    const std::optional<QString> language = preferredLocalization();
    const QString folder = language ? QDir(m_path).filePath(*language + lprojSuffix) : m_path;
    const std::shared_ptr<const TextTable> table = tableCache().table(QDir(folder).filePath(tableFileName()));
    return table->text(key).value_or(key);
}
