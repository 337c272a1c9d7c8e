#pragma once

#include "SnapshotStoring.h"

#include <algorithm>

// Snapshots in memory, listed newest first; saving one with a known id replaces it. `saves` counts every
// save.
class InMemorySnapshotStore final : public SnapshotStoring
{
public:
    void save(const HandlerSnapshot& snapshot) override
    {
        ++saves;
        deleteSnapshot(snapshot);
        m_snapshots.append(snapshot);
    }
    QList<HandlerSnapshot> snapshots() override
    {
        QList<HandlerSnapshot> sorted = m_snapshots;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const HandlerSnapshot& a, const HandlerSnapshot& b) { return a.date > b.date; });
        return sorted;
    }
    void deleteSnapshot(const HandlerSnapshot& snapshot) override
    {
        m_snapshots.removeIf([&](const HandlerSnapshot& s) { return s.id == snapshot.id; });
    }

    int saves = 0;

private:
    QList<HandlerSnapshot> m_snapshots;
};
