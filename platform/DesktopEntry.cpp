/*
 * Reads a desktop entry file into a plain value that no longer depends on GLib. The bytes are
 * loaded first and then parsed, and the fields are copied only once the leading group has proved
 * right, so a caller gets either a whole entry or none. Strings that GLib hands out belong to this
 * code and are freed after conversion.
 */
#include "DesktopEntry.h"

#include "RegularFile.h"

#include <glib.h>

#include <memory>

namespace {

constexpr const char* entryGroup = "Desktop Entry";

struct KeyFileDeleter
{
    // Lets the unique_ptr free the key file on every way out of read().
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};

std::optional<QString> stringValue(GKeyFile* file, const char* key)
{
    // Null when the key is absent or its value cannot be read as a string. A bare "Exec=" is
    // present and gives an empty string.
    gchar* value = g_key_file_get_string(file, entryGroup, key, nullptr);
    if (!value)
        return std::nullopt;
    QString out = QString::fromUtf8(value);
    g_free(value);
    return out;
}

// No locale given: GLib picks the value for the current locale, else the plain key.
std::optional<QString> localeValue(GKeyFile* file, const char* key)
{
    gchar* value = g_key_file_get_locale_string(file, entryGroup, key, nullptr, nullptr);
    if (!value)
        return std::nullopt;
    QString out = QString::fromUtf8(value);
    g_free(value);
    return out;
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::read(const QByteArray& path)
{
    const auto bytes = RegularFile::readAll(path);
    if (!bytes)
        return std::nullopt;
    std::unique_ptr<GKeyFile, KeyFileDeleter> file(g_key_file_new());
    // Without flags GLib keeps only the translations for the current locale, which is all
    // localeValue() asks for.
    if (!g_key_file_load_from_data(file.get(), bytes->constData(), gsize(bytes->size()), G_KEY_FILE_NONE,
                                   nullptr))
        return std::nullopt;
    // The desktop reads only files that begin with the group.
    gchar* first = g_key_file_get_start_group(file.get());
    // A file without groups gives null here. The comparison must come before the name is freed.
    const bool isEntry = first && qstrcmp(first, entryGroup) == 0;
    g_free(first);
    if (!isEntry)
        return std::nullopt;

    DesktopEntry entry;
    entry.type = stringValue(file.get(), "Type").value_or(QString());
    entry.hidden = g_key_file_get_boolean(file.get(), entryGroup, "Hidden", nullptr);
    entry.noDisplay = g_key_file_get_boolean(file.get(), entryGroup, "NoDisplay", nullptr);
    entry.tryExec = stringValue(file.get(), "TryExec");
    entry.exec = stringValue(file.get(), "Exec");
    entry.dbusActivatable = g_key_file_get_boolean(file.get(), entryGroup, "DBusActivatable", nullptr);
    entry.terminal = g_key_file_get_boolean(file.get(), entryGroup, "Terminal", nullptr);
    gchar** mimeTypes = g_key_file_get_string_list(file.get(), entryGroup, "MimeType", nullptr, nullptr);
    // The list is split at ";", so "text/plain;image/png;" gives two names. It is null when the
    // key is missing, which the loop and g_strfreev() both accept.
    for (gchar** value = mimeTypes; value && *value; ++value)
        entry.mimeTypes.append(QString::fromUtf8(*value));
    g_strfreev(mimeTypes);
    entry.name = localeValue(file.get(), "Name");
    entry.icon = localeValue(file.get(), "Icon");
    return entry;
}
