#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

// Content type identifiers are keys in stored files (routes, first-seen apps). Where an earlier version named
// a type otherwise than the desktop reads it now, what it stored is read under the name read now, or it would
// be lost: given stored names, this answers those the desktop now reads under another name, each with that
// name. Safe from any thread; none renames nothing.
using TypeRenames = std::function<QHash<QString, QString>(const QStringList& storedNames)>;
