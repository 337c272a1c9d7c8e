/*
 * Keeps the app groups as one JSON list, read and written whole, and merges an edit into what the
 * file holds by then.
 */
#include "AppGroupStore.h"

#include "JSONFile.h"

QList<AppGroup> AppGroupStore::load() const
{
    return JSONFile::load<QList<AppGroup>>(file).value_or(QList<AppGroup>{});
}

SavedEdit<AppGroup> AppGroupStore::saveEdit(const QList<AppGroup>& lastRead,
                                            const QList<AppGroup>& edited) const
{
    // The leading :: is needed: without it the name would find this member function instead of the
    // free one.
    return ::saveEdit(file, lastRead, edited,
                      [](const AppGroup& base, const AppGroup& mine, const AppGroup& theirs, bool& clash) {
                          // Name and apps are settled separately, so a rename here and a new app
                          // elsewhere can both survive.
                          AppGroup merged = mine;
                          merged.name = RecordMerge::value(base.name, mine.name, theirs.name, clash);
                          // The order of the apps is the order a chooser offers them in: the list is one
                          // value.
                          merged.apps = RecordMerge::value(base.apps, mine.apps, theirs.apps, clash);
                          return merged;
                      });
}

SaveResult AppGroupStore::save(const QList<AppGroup>& groups) const
{
    return JSONFile::saveLoggedKeepingUnreadable(groups, file);
}
