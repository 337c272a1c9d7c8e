#pragma once

#include "Chooser.h"
#include "Target.h"

#include <QList>
#include <QMap>

#include <optional>

// Every chooser, at most one per target. Stored as the array of `all()`; there is no JSON form of its own.
class ChooserSet
{
public:
    ChooserSet() = default;
    // A later chooser for the same target replaces an earlier one.
    explicit ChooserSet(const QList<Chooser>& choosers);

    std::optional<Chooser> chooser(const Target& target) const;
    bool contains(const Target& target) const { return m_byTarget.contains(target); }
    // Stores the chooser under its own target, replacing any chooser there.
    void set(const Chooser& chooser) { m_byTarget.insert(chooser.target, chooser); }
    void remove(const Target& target) { m_byTarget.remove(target); }
    bool isEmpty() const { return m_byTarget.isEmpty(); }

    // Ordered by target key in plain string order ("mailto:" before "md", "pdf" before "png"): the order
    // written to files and backups.
    QList<Chooser> all() const { return m_byTarget.values(); }
    const QMap<Target, Chooser>& byTarget() const { return m_byTarget; }

    bool operator==(const ChooserSet&) const = default;

private:
    // Keyed in target order, so `all()` needs no sorting.
    QMap<Target, Chooser> m_byTarget;
};
