#pragma once

#include "FileGroup.h"
#include "JSONFile.h"
#include "SavedEdit.h"

#include <QList>
#include <QString>

#include <optional>

// The user's categories in "groups.json", seeded from the built-in categories. A file that exists but does
// not read is left alone and reads as no categories; only a missing file, or one that lacks a whole kind, is
// filled from the built-in ones.
struct GroupStore
{
    QString file;
    // The built-in categories shipped with the application; same form as the user's file.
    std::optional<QString> builtInFile;

    QList<FileGroup> load() const;
    // Logged when it fails, and told to the caller; an unreadable file there is set aside first, and kept if
    // that fails.
    [[nodiscard]] SaveResult save(const QList<FileGroup>& groups) const;
    // Saves an edit of `lastRead`, the categories as this side last read or wrote them, on the file as it is
    // now: categories another computer added, changed or deleted meanwhile keep that. Within a category both
    // sides' targets count; a name or kind both changed keeps this edit's.
    [[nodiscard]] SavedEdit<FileGroup> saveEdit(const QList<FileGroup>& lastRead,
                                                const QList<FileGroup>& edited) const;
    // Empty when there is no built-in file or it cannot be read.
    QList<FileGroup> builtIn() const;

    bool operator==(const GroupStore&) const = default;

private:
    QList<FileGroup> seedMissingKinds(const QList<FileGroup>& loaded) const;
};
