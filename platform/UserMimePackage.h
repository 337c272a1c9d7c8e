#pragma once

#include <QString>

#include <expected>

// Declares the dynamic type of an extension nobody declares ("application/x-extension-<ext>") in a MIME
// package of the user's own, the way the desktop does before making an application its default.
class UserMimePackage
{
public:
    UserMimePackage() = delete;

    // Writes the package under $XDG_DATA_HOME/mime/packages and refreshes the user's MIME database. Fails
    // with a sentence, writing nothing, when the extension holds anything but letters, digits and "+-_.".
    static std::expected<void, QString> declare(const QString& extension);
};
