#pragma once

#include "Appearance.h"

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

struct FileGroup;

// The symbol and the tint of a category wherever one is drawn. The symbol comes from the category's id, else
// from a keyword in its name, else from its kind; the tint is picked by a hash of its name, so a category
// keeps its colour from launch to launch and on every machine without anything stored.
namespace GroupIcon {

// The eleven tints, in hash order.
const QList<Appearance::NamedColor>& palette();
// The symbol of each built-in category id.
const QHash<QString, QString>& byID();
// (keyword, symbol) pairs; the first keyword found in the lower-cased name wins.
const QList<std::pair<QString, QString>>& byKeyword();

QString symbol(const FileGroup& group);

// 64-bit FNV-1a over the UTF-8 bytes of the name trimmed of space separators and tabs (not line breaks),
// lower-cased.
quint64 nameHash(const QString& name);
// The palette index for a category name.
int colorIndex(const QString& name);
Appearance::NamedColor color(const QString& name);
// The tint as drawn with a palette (light or dark shade).
QColor tint(const QString& name, const QPalette& palette);

} // namespace GroupIcon
