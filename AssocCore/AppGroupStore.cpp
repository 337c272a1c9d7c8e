#include "AppGroupStore.h"

#include "JSONFile.h"

QList<AppGroup> AppGroupStore::load() const
{
    return JSONFile::load<QList<AppGroup>>(file).value_or(QList<AppGroup>{});
}

SaveResult AppGroupStore::save(const QList<AppGroup>& groups) const
{
    return JSONFile::saveLoggedKeepingUnreadable(groups, file);
}
