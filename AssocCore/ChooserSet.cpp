/*
 * Fills the map in list order through set, and looks a chooser up by target, returning a copy.
 */
#include "ChooserSet.h"

ChooserSet::ChooserSet(const QList<Chooser>& choosers)
{
    for (const Chooser& chooser : choosers)
        set(chooser);
}

std::optional<Chooser> ChooserSet::chooser(const Target& target) const
{
    const auto it = m_byTarget.constFind(target);
    if (it == m_byTarget.constEnd())
        return std::nullopt;
    return *it;
}
