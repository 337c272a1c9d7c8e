#include "GroupStore.h"

#include "JSONFile.h"

#include <QFileInfo>

#include <algorithm>

QList<FileGroup> GroupStore::load() const
{
    if (const auto groups = JSONFile::load<QList<FileGroup>>(file))
        return seedMissingKinds(*groups);
    // A file that is there but does not read may be the user's to repair: never replace it with the
    // built-ins.
    if (QFileInfo::exists(file))
        return {};
    // Still coming down from the cloud: writing the built-ins now would overwrite the user's own categories.
    if (JSONFile::isAwaitingDownload(file))
        return {};
    const QList<FileGroup> groups = builtIn();
    // Seeding is logged when it fails; the categories are read the same way, from the built-ins, next time.
    if (!groups.isEmpty())
        (void)save(groups);
    return groups;
}

SaveResult GroupStore::save(const QList<FileGroup>& groups) const
{
    return JSONFile::saveLoggedKeepingUnreadable(groups, file);
}

SavedEdit<FileGroup> GroupStore::saveEdit(const QList<FileGroup>& lastRead,
                                          const QList<FileGroup>& edited) const
{
    return ::saveEdit(file, lastRead, edited,
                      [](const FileGroup& base, const FileGroup& mine, const FileGroup& theirs, bool& clash) {
                          FileGroup merged = mine;
                          merged.name = RecordMerge::value(base.name, mine.name, theirs.name, clash);
                          merged.kind = RecordMerge::value(base.kind, mine.kind, theirs.kind, clash);
                          merged.targets =
                              RecordMerge::keyed(base.targets, mine.targets, theirs.targets,
                                                 [](const Target& target) { return target.key(); });
                          return merged;
                      });
}

QList<FileGroup> GroupStore::builtIn() const
{
    if (!builtInFile)
        return {};
    return JSONFile::load<QList<FileGroup>>(*builtInFile).value_or(QList<FileGroup>{});
}

QList<FileGroup> GroupStore::seedMissingKinds(const QList<FileGroup>& loaded) const
{
    // A kind counts as present as soon as one category has it, however many built-in ones the user removed.
    const auto has = [&](Target::Kind kind) {
        return std::any_of(loaded.begin(), loaded.end(),
                           [kind](const FileGroup& group) { return group.kind == kind; });
    };
    QList<FileGroup> combined = loaded;
    bool added = false;
    for (const FileGroup& group : builtIn()) {
        if (!has(group.kind)) {
            combined.append(group);
            added = true;
        }
    }
    if (!added)
        return loaded;
    (void)save(combined);
    return combined;
}
