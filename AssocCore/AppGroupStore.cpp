#include "AppGroupStore.h"

#include "JSONFile.h"

QList<AppGroup> AppGroupStore::load() const
{
    return JSONFile::load<QList<AppGroup>>(file).value_or(QList<AppGroup>{});
}

void AppGroupStore::save(const QList<AppGroup>& groups) const
{
    JSONFile::saveLoggedKeepingUnreadable(groups, file);
}
