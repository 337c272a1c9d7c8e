/*
 * Converts between the guarded file's JSON array and a ChooserSet, which merges duplicate targets
 * on load.
 */
#include "ChooserStore.h"

#include "JSONFile.h"

ChooserSet ChooserStore::load() const
{
    return ChooserSet(JSONFile::decode<QList<Chooser>>(m_file.read()).value_or(QList<Chooser>{}));
}

SaveResult ChooserStore::save(const ChooserSet& choosers) const
{
    return m_file.writeKeepingUnreadable(choosers.all());
}
