#include "ProfileStore.h"

#include "JSONFile.h"

QList<Profile> ProfileStore::load() const
{
    return JSONFile::load<QList<Profile>>(file).value_or(QList<Profile>{});
}

SaveResult ProfileStore::save(const QList<Profile>& profiles) const
{
    return JSONFile::saveLoggedKeepingUnreadable(profiles, file);
}
