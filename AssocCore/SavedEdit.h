#pragma once

#include "JSONFile.h"
#include "RecordMerge.h"

#include <QList>
#include <QString>

// What saving an edit of a list document made of it. The file may have been saved meanwhile by Quorvalen on
// another computer sharing the folder: the edit is then made on the file as it is now.
template<class T>
struct SavedEdit
{
    // The document now: the edit, joined by what changed in the file since this side last read or wrote it.
    QList<T> records;
    // What the file holds as far as this side knows: `records` once written, else what was read from it.
    QList<T> stored;
    // The records both sides changed, as `records` has them (or as they were, for ones this side removed);
    // this side's edit won each of them.
    QList<T> clashed;
    SaveResult saved;
};

// Saves `edited`, which is `lastRead` (the document as this side last read or wrote it) with this side's
// edit. When the file no longer holds `lastRead`, the records changed there are merged in by id with
// `merge(base, mine, theirs, clash)`. A file that is missing or does not read is no document to merge with:
// the edit is written whole, and a file that does not read is set aside first, never overwritten.
template<class T, class Merge>
SavedEdit<T> saveEdit(const QString& path, const QList<T>& lastRead, const QList<T>& edited, Merge merge)
{
    SavedEdit<T> result;
    const std::optional<QList<T>> current = JSONFile::load<QList<T>>(path);
    if (current && *current != lastRead) {
        RecordMerge::Merged<T> merged = RecordMerge::records(lastRead, edited, *current, merge);
        result.records = std::move(merged.records);
        result.clashed = std::move(merged.clashed);
    } else {
        result.records = edited;
    }
    result.saved = JSONFile::saveLoggedKeepingUnreadable(result.records, path);
    result.stored = result.saved ? result.records : current.value_or(lastRead);
    return result;
}
