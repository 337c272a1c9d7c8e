/*
 * Takes the first of snapshots(), relying on its newest-first order.
 */
#include "SnapshotStoring.h"

std::optional<HandlerSnapshot> SnapshotStoring::latest()
{
    const QList<HandlerSnapshot> all = snapshots();
    if (all.isEmpty())
        return std::nullopt;
    return all.first();
}
