#pragma once

#include <QString>

#include <optional>

// The words the desktop's MIME database has for a content type ("PDF document"), through the bridge from
// identifiers to MIME names. None for a type the database does not know, such as a dynamic
// application/x-extension-* type. Looked up once per identifier; main thread only.
namespace TypeDescription {

std::optional<QString> of(const QString& identifier);

} // namespace TypeDescription
