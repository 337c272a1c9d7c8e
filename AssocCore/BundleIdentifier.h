#pragma once

#include <QString>

namespace BundleIdentifier {

// A reverse-DNS identifier of two or more parts of ASCII letters, digits, "-" and "_", joined by ".": the
// only kind that may name a file or folder. Quorvalen's own Info.plist can be replaced through the
// environment, so an identifier holding "/" or ".." must never reach a path.
bool isPlain(const QString& identifier);

} // namespace BundleIdentifier
