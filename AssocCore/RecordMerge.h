#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

// Three-way merges of a document that this computer edited while another one saved the same file: the base
// is the document as this side last read or wrote it, "mine" is it with this side's edit, "theirs" is the
// file as it is now. What only one side changed comes from that side; what both changed alike is taken once;
// where both changed one thing differently this side wins, since its edit is the later one, and the clash is
// told to the caller.
namespace RecordMerge {

// One value. `clash` is set when both sides changed it, differently.
template<class T>
T value(const T& base, const T& mine, const T& theirs, bool& clash)
{
    if (mine == base)
        return theirs;
    if (theirs != base && theirs != mine)
        clash = true;
    return mine;
}

// Items known by a key (a record's id, a target's key), each merged on its own by `merge(base, mine, theirs,
// clash)`. A second item with the key of an earlier one matches the second such item of the other lists. The
// order is theirs', followed by the items only this side has, in its order. An item one side removed is gone
// when the other side left it as it was; when the other side changed it, this side's choice wins, and
// `clashed(item)` is told of it (this side's item, or the base one when this side removed it), as it is of
// every item whose own merge clashed.
template<class T, class KeyOf, class Merge, class Clashed>
QList<T> keyed(const QList<T>& base, const QList<T>& mine, const QList<T>& theirs, KeyOf keyOf, Merge merge,
               Clashed clashed)
{
    using Slot = std::pair<QString, qsizetype>;
    const auto slotsOf = [&](const QList<T>& items) {
        QList<Slot> slots;
        QHash<QString, qsizetype> seen;
        slots.reserve(items.size());
        for (const T& item : items) {
            const QString key = keyOf(item);
            slots.append(Slot(key, seen[key]++));
        }
        return slots;
    };
    const auto indexOf = [](const QList<Slot>& slots) {
        QHash<Slot, qsizetype> index;
        for (qsizetype i = 0; i < slots.size(); ++i)
            index.insert(slots[i], i);
        return index;
    };
    const QList<Slot> baseSlots = slotsOf(base);
    const QList<Slot> mineSlots = slotsOf(mine);
    const QList<Slot> theirSlots = slotsOf(theirs);
    const QHash<Slot, qsizetype> inBase = indexOf(baseSlots);
    const QHash<Slot, qsizetype> inMine = indexOf(mineSlots);
    const QHash<Slot, qsizetype> inTheirs = indexOf(theirSlots);

    QList<T> merged;
    for (qsizetype i = 0; i < theirs.size(); ++i) {
        const T& their = theirs[i];
        const auto wasThere = inBase.constFind(theirSlots[i]);
        const auto isMine = inMine.constFind(theirSlots[i]);
        if (isMine == inMine.cend()) {
            if (wasThere == inBase.cend()) {
                merged.append(their); // added there
            } else if (!(their == base[*wasThere])) {
                clashed(base[*wasThere]); // removed here, changed there
            }
            continue;
        }
        const T& my = mine[*isMine];
        bool clash = false;
        if (wasThere == inBase.cend()) {
            // Added on both sides under one key: only ever the same record, unless a file was edited by hand.
            merged.append(my);
            clash = !(my == their);
        } else {
            merged.append(merge(base[*wasThere], my, their, clash));
        }
        if (clash)
            clashed(merged.last());
    }
    for (qsizetype i = 0; i < mine.size(); ++i) {
        if (inTheirs.contains(mineSlots[i]))
            continue;
        const T& my = mine[i];
        const auto wasThere = inBase.constFind(mineSlots[i]);
        if (wasThere == inBase.cend()) {
            merged.append(my); // added here
        } else if (!(my == base[*wasThere])) {
            merged.append(my); // removed there, changed here
            clashed(my);
        }
    }
    return merged;
}

// The same for items that are only their key, like a category's targets: nothing about them can clash.
template<class T, class KeyOf>
QList<T> keyed(const QList<T>& base, const QList<T>& mine, const QList<T>& theirs, KeyOf keyOf)
{
    return keyed(
        base, mine, theirs, keyOf, [](const T&, const T& my, const T&, bool&) { return my; },
        [](const T&) {});
}

// A document's records by id, with the records whose merge clashed.
template<class T>
struct Merged
{
    QList<T> records;
    QList<T> clashed;
};

template<class T, class Merge>
Merged<T> records(const QList<T>& base, const QList<T>& mine, const QList<T>& theirs, Merge merge)
{
    Merged<T> result;
    result.records = keyed(
        base, mine, theirs, [](const T& record) { return record.id; }, merge,
        [&](const T& record) { result.clashed.append(record); });
    return result;
}

} // namespace RecordMerge
