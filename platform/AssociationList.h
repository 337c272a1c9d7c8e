#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// What one mimeapps.list, defaults.list or mimeinfo.cache says, read from its bytes by GLib's own key-file
// parser, as GIO reads it: the keys of the group that adds applications to a type ("Added Associations", or
// "MIME Cache" in a mimeinfo.cache), of "Removed Associations" and of "Default Applications", in file order,
// each with its list of desktop ids.
struct AssociationList
{
    using Group = QList<std::pair<QString, QStringList>>;
    Group added;
    Group removed;
    Group defaults;

    // None for bytes that GLib does not read as a key file.
    static std::optional<AssociationList> parse(const QByteArray& bytes, const char* addedGroup);

    friend bool operator==(const AssociationList&, const AssociationList&) = default;
};
