/*
 * Turns a text key into the user's text in three steps: choose a language folder of the bundle,
 * get the parsed table of that folder, look up the key. The tables live in one process-wide cache
 * behind a mutex, while the bundles themselves hold just a path and the language names read at
 * opening. The language is chosen anew at each lookup, so a changed default locale counts from the
 * next text on.
 */
#include "ResourceBundle.h"

#include "BundleFinder.h"
#include "TextTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMutex>

#include <memory>

#include <sys/stat.h>

namespace {

// Parsed tables, shared by every bundle of the process. A table is parsed again only when its file changes.
class TableCache
{
public:
    // The stamp is taken before the file is read. If the file changes in between, the newer
    // content is kept under the older stamp, and the next lookup sees a difference and parses
    // again; the other order could keep an outdated table. Parsing happens under the lock, so
    // threads that ask together don't parse the same file twice.
    std::shared_ptr<const TextTable> table(const QString& path)
    {
        const Stamp stamp = stampOf(path);
        QMutexLocker lock(&m_mutex);
        Entry& entry = m_entries[path];
        if (!entry.table || !(entry.stamp == stamp)) {
            entry.table = std::make_shared<const TextTable>(TextTable::load(path));
            entry.stamp = stamp;
        }
        // The caller gets a share of the table, so it stays valid after the lock is released, even
        // if another thread replaces the entry meanwhile.
        return entry.table;
    }

private:
    struct Stamp
    {
        // A missing file has the all-default stamp, which equals itself: its empty table is cached
        // as well, and is replaced once the file appears.
        bool exists = false;
        qint64 size = 0;
        qint64 modifiedSeconds = 0;
        // Tells apart two edits within one second that leave the size unchanged.
        qint64 modifiedNanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };

    // Asked at every lookup, so a plain stat(2) rather than a QFileInfo and its time-zone work.
    static Stamp stampOf(const QString& path)
    {
        struct stat status;
        if (::stat(QFile::encodeName(path).constData(), &status) != 0)
            return {};
        return {true, static_cast<qint64>(status.st_size), static_cast<qint64>(status.st_mtim.tv_sec),
                static_cast<qint64>(status.st_mtim.tv_nsec)};
    }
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

// The forms of a language tag to look for, most specific first: "pt-Latn-BR" gives itself, "pt-BR", "pt-Latn"
// and "pt".
QStringList tagForms(QString tag)
{
    tag.replace(u'_', u'-');
    const QStringList parts = tag.split(u'-', Qt::SkipEmptyParts);
    // first() and sliced(1) below need at least one part.
    if (parts.isEmpty())
        return {};
    const QString& language = parts.first();
    QString script;
    QString region;
    for (const QString& part : parts.sliced(1)) {
        // A script counts only before the region, as tags order them. Parts of other lengths, such
        // as "valencia" in "ca-ES-valencia", survive only in the full form.
        if (part.size() == 4 && script.isEmpty() && region.isEmpty())
            script = part;
        else if ((part.size() == 2 || part.size() == 3) && region.isEmpty())
            region = part;
    }
    QStringList forms{parts.join(u'-')};
    if (!region.isEmpty())
        forms.append(language + u'-' + region);
    if (!script.isEmpty())
        forms.append(language + u'-' + script);
    forms.append(language);
    // Short tags produce repeats: "pt-BR" gives "pt-BR", "pt-BR", "pt", and "en" gives "en" twice.
    forms.removeDuplicates();
    return forms;
}

} // namespace

QString ResourceBundle::tableFileName()
{
    return QStringLiteral("Localizable.txt");
}

std::optional<ResourceBundle> ResourceBundle::open(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return std::nullopt;
    // Kept absolute so that the bundle still resolves if the process changes its working
    // directory.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList languages;
    const QStringList folders =
        QDir(absolute).entryList({u'*' + lprojSuffix}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& folder : folders)
        languages.append(folder.chopped(lprojSuffix.size()));
    return ResourceBundle(absolute, languages);
}

const ResourceBundle& ResourceBundle::module()
{
    // Function-local statics are initialised once, even when several threads read them first together.
    static const ResourceBundle bundle = [] {
        const QString path = BundleFinder::locateOrStop(BundleFinder::candidates());
        if (std::optional<ResourceBundle> opened = open(path))
            return *opened;
        // qFatal() does not return, so the lambda needs no value on this path.
        qFatal("unable to find bundle named Quorvalen_Quorvalen");
    }();
    return bundle;
}

const ResourceBundle* ResourceBundle::english()
{
    // The outcome is settled at the first call, absence included. A language folder normally has
    // no ".lproj" folders inside, so this bundle finds no preferred language and reads its own
    // top-level table.
    static const std::optional<ResourceBundle> bundle = []() -> std::optional<ResourceBundle> {
        const std::optional<QString> path =
            module().pathForResource(QStringLiteral("en"), QStringLiteral("lproj"));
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

std::optional<QString> ResourceBundle::preferredLocalization() const
{
    const QStringList available = localizations();
    // Compares without case but returns the folder's own spelling, which the path needs on a
    // case-sensitive file system.
    const auto carried = [&](const QString& tag) -> std::optional<QString> {
        for (const QString& name : available) {
            if (name.compare(tag, Qt::CaseInsensitive) == 0)
                return name;
        }
        return std::nullopt;
    };
    // Every form of one tag is tried before the next tag: for "pt-BR" then "de", a bundle with
    // "pt" and "de" gives "pt".
    for (const QString& tag : QLocale().uiLanguages()) {
        for (const QString& form : tagForms(tag)) {
            if (const std::optional<QString> name = carried(form))
                return name;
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
