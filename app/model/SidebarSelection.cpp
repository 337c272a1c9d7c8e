/*
 * Hashes kind and payload together, the same fields that equality compares.
 */
#include "SidebarSelection.h"

#include <QHashFunctions>

size_t qHash(const SidebarSelection& selection, size_t seed)
{
    return qHashMulti(seed, static_cast<int>(selection.kind()), selection.payload());
}
