#include "ChooserStore.h"

#include "JSONFile.h"

ChooserSet ChooserStore::load() const
{
    return ChooserSet(JSONFile::decode<QList<Chooser>>(m_file.read()).value_or(QList<Chooser>{}));
}

void ChooserStore::save(const ChooserSet& choosers) const
{
    m_file.writeKeepingUnreadable(choosers.all());
}
