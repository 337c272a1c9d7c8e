/*
 * Loads and saves all profiles as one JSON file, and merges an edit with what the file holds by
 * comparing both sides to their common base.
 */
#include "ProfileStore.h"

#include "JSONFile.h"

QList<Profile> ProfileStore::load() const
{
    return JSONFile::load<QList<Profile>>(file).value_or(QList<Profile>{});
}

SavedEdit<Profile> ProfileStore::saveEdit(const QList<Profile>& lastRead, const QList<Profile>& edited) const
{
    return ::saveEdit(file, lastRead, edited,
                      [](const Profile& base, const Profile& mine, const Profile& theirs, bool& clash) {
                          // Fields not merged below keep this side's value.
                          Profile merged = mine;
                          merged.name = RecordMerge::value(base.name, mine.name, theirs.name, clash);
                          // Entries are matched by target key, not by position. Name and entries
                          // raise the same flag, so it does not tell which of them clashed.
                          merged.entries = RecordMerge::keyed(
                              base.entries, mine.entries, theirs.entries,
                              [](const ProfileEntry& entry) { return entry.target.key(); },
                              RecordMerge::value<ProfileEntry>, [&](const ProfileEntry&) { clash = true; });
                          return merged;
                      });
}

SaveResult ProfileStore::save(const QList<Profile>& profiles) const
{
    return JSONFile::saveLoggedKeepingUnreadable(profiles, file);
}
