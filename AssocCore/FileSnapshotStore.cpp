#include "FileSnapshotStore.h"

#include "JSONFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

FileSnapshotStore::FileSnapshotStore(const QString& directory, const IntegrityKey& key, int keepLast,
                                     const TypeRenames& renames)
    : m_directory(directory)
    , m_key(key)
    , m_keepLast(std::max(keepLast, 0))
    , m_renames(renames)
{}

bool FileSnapshotStore::isPlainID(const QString& id)
{
    return !id.isEmpty() && std::all_of(id.cbegin(), id.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-';
    });
}

std::optional<QString> FileSnapshotStore::fileFor(const QString& id) const
{
    if (!isPlainID(id))
        return std::nullopt;
    return QDir(m_directory).filePath(id + QStringLiteral(".json"));
}

SaveResult FileSnapshotStore::save(const HandlerSnapshot& snapshot)
{
    const auto file = fileFor(snapshot.id);
    if (!file)
        return std::unexpected(
            SaveError{m_directory, QStringLiteral("the snapshot id %1 cannot name a file").arg(snapshot.id)});

    HandlerSnapshot stored = snapshot;
    // Dates are stored in whole seconds, so that is where two snapshots can tie. Only a new snapshot moves
    // after the newest; one saved again keeps the date it was stored with, and with it its place.
    const QList<HandlerSnapshot> existing = snapshots();
    const auto same = std::find_if(existing.cbegin(), existing.cend(),
                                   [&](const HandlerSnapshot& s) { return s.id == snapshot.id; });
    if (same != existing.cend())
        stored.date = same->date;
    else if (!existing.isEmpty() && Json::wholeSeconds(stored.date) <= existing.first().date)
        stored.date = std::min(existing.first().date.addSecs(1), Json::latestDate());
    // A date the file cannot hold would make the snapshot unreadable once saved.
    stored.date = std::clamp(Json::wholeSeconds(stored.date), Json::earliestDate(), Json::latestDate());

    return JSONFile::saveLogged(stored.signedWith(m_key), *file);
}

QList<HandlerSnapshot> FileSnapshotStore::snapshots()
{
    QList<HandlerSnapshot> kept;
    const QFileInfoList entries =
        QDir(m_directory)
            .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        // Only a record's own file, named by its id, which delete and prune reach: a copy of it ("s3
        // (copy).json") would stay listed after the record is gone, and past the store's limit.
        const QString name = entry.fileName();
        if (!name.endsWith(QLatin1String(".json")) || !isPlainID(name.chopped(5)))
            continue;
        const auto snapshot = JSONFile::load<HandlerSnapshot>(entry.filePath());
        if (!snapshot || snapshot->id + QLatin1String(".json") != name)
            continue;
        const auto file = fileFor(snapshot->id);
        if (!file)
            continue;
        if (snapshot->isSignedBy(m_key)) {
            kept.append(*snapshot);
        } else if (m_key.isNew() && !snapshot->mac) {
            // Stored before any key existed: adopted rather than reported.
            const HandlerSnapshot adopted = snapshot->signedWith(m_key);
            JSONFile::saveLogged(adopted, *file);
            kept.append(adopted);
        }
        // Anything else was changed outside Quorvalen: never listed, and its file is left alone.
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const HandlerSnapshot& a, const HandlerSnapshot& b) { return a.date > b.date; });
    readUnderNamesReadNow(kept);
    return kept;
}

void FileSnapshotStore::readUnderNamesReadNow(QList<HandlerSnapshot>& snapshots) const
{
    if (!m_renames)
        return;
    QStringList types;
    for (const HandlerSnapshot& snapshot : std::as_const(snapshots))
        for (const HandlerSnapshotEntry& entry : snapshot.entries)
            if (!entry.association.isScheme() && !types.contains(entry.association.text()))
                types.append(entry.association.text());
    if (types.isEmpty())
        return;
    const QHash<QString, QString> renamed = m_renames(types);
    for (HandlerSnapshot& snapshot : snapshots)
        for (HandlerSnapshotEntry& entry : snapshot.entries)
            if (const auto name = renamed.constFind(entry.association.text());
                !entry.association.isScheme() && name != renamed.cend())
                entry.association = Association::contentType(*name);
}

void FileSnapshotStore::deleteSnapshot(const HandlerSnapshot& snapshot)
{
    if (const auto file = fileFor(snapshot.id))
        QFile::remove(*file);
}

void FileSnapshotStore::prune()
{
    const QList<HandlerSnapshot> all = snapshots();
    for (qsizetype i = m_keepLast; i < all.size(); ++i)
        deleteSnapshot(all.at(i));
}
