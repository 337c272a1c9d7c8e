/*
 * Loads the bytes into a GKeyFile, then copies three of its groups into Qt lists, one call of
 * groupOf for each.
 */
#include "AssociationList.h"

#include <glib.h>

#include <memory>

namespace {

struct KeyFileDeleter
{
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};

AssociationList::Group groupOf(GKeyFile* keys, const char* name)
{
    AssociationList::Group group;
    // A missing group gives null here: the loop is then skipped, g_strfreev accepts null, and the
    // group comes back empty.
    gchar** names = g_key_file_get_keys(keys, name, nullptr, nullptr);
    for (gchar** key = names; key && *key; ++key) {
        gchar** values = g_key_file_get_string_list(keys, name, *key, nullptr, nullptr);
        // A key whose value cannot be read as a list of strings is left out; the others stay.
        if (!values)
            continue;
        QStringList ids;
        for (gchar** value = values; *value; ++value)
            ids.append(QString::fromUtf8(*value));
        g_strfreev(values);
        group.append({QString::fromUtf8(*key), ids});
    }
    g_strfreev(names);
    return group;
}

} // namespace

std::optional<AssociationList> AssociationList::parse(const QByteArray& bytes, const char* addedGroup)
{
    std::unique_ptr<GKeyFile, KeyFileDeleter> keys(g_key_file_new());
    if (!g_key_file_load_from_data(keys.get(), bytes.constData(), gsize(bytes.size()), G_KEY_FILE_NONE,
                                   nullptr))
        return std::nullopt;
    return AssociationList{groupOf(keys.get(), addedGroup), groupOf(keys.get(), "Removed Associations"),
                           groupOf(keys.get(), "Default Applications")};
}
