#pragma once

#include "SnapshotStoring.h"

#include <algorithm>

// Snapshots in memory, listed newest first (the later save first when two share a date); saving one with a
// known id replaces it. `saves` counts every save and `prunes` every prune, which keeps the newest
// `keepLast`; a test makes saves fail with `saveFailure`.
class InMemorySnapshotStore final : public SnapshotStoring
{
public:
    SaveResult save(const HandlerSnapshot& snapshot) override
    {
        ++saves;
        if (saveFailure)
            return std::unexpected(*saveFailure);
        deleteSnapshot(snapshot);
        m_snapshots.append(snapshot);
        return {};
    }
    QList<HandlerSnapshot> snapshots() override
    {
        // Of two saved in the same instant, the one saved later counts as newer, as the file store keeps it.
        QList<HandlerSnapshot> sorted(m_snapshots.crbegin(), m_snapshots.crend());
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const HandlerSnapshot& a, const HandlerSnapshot& b) { return a.date > b.date; });
        return sorted;
    }
    void deleteSnapshot(const HandlerSnapshot& snapshot) override
    {
        m_snapshots.removeIf([&](const HandlerSnapshot& s) { return s.id == snapshot.id; });
    }
    void prune() override
    {
        ++prunes;
        const QList<HandlerSnapshot> all = snapshots();
        for (qsizetype i = keepLast; i < all.size(); ++i)
            deleteSnapshot(all.at(i));
    }

    int saves = 0;
    int prunes = 0;
    int keepLast = 20;
    std::optional<SaveError> saveFailure;

private:
    QList<HandlerSnapshot> m_snapshots;
};
