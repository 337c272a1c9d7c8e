#pragma once

#include "Changelog.h"

#include <QList>
#include <QString>

#include <optional>

// Quorvalen's own resources that the model is made from.
namespace ReleaseNotes {

// The built-in categories file, when the resources hold one.
std::optional<QString> builtInGroupsFile();
// The release notes file ("CHANGELOG.md"), when the resources hold one.
std::optional<QString> changelogFile();
// The releases of `file`; none when it is missing, unreadable or not UTF-8 text.
QList<Changelog::Release> read(const std::optional<QString>& file);

} // namespace ReleaseNotes
