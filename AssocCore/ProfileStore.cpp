#include "ProfileStore.h"

#include "JSONFile.h"

QList<Profile> ProfileStore::load() const
{
    return JSONFile::load<QList<Profile>>(file).value_or(QList<Profile>{});
}

void ProfileStore::save(const QList<Profile>& profiles) const
{
    JSONFile::saveLoggedKeepingUnreadable(profiles, file);
}
