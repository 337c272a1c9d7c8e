#pragma once

#include <QString>

// Whether a name holds a typed text as the user's language reads it: the locale's collation at the strength
// that tells letters and accents apart but not case ("é" is not "e", "E" is "e"; "ß" is no "ss" there), so
// "CAFÉ" finds "Café" and, in Turkish, "ırmak" finds "IRMAK". The locale is the application's (QLocale()).
namespace NameMatch {

// An empty text is in every name.
bool contains(const QString& name, const QString& text);

} // namespace NameMatch
