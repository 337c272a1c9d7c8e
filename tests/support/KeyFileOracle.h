#pragma once

#include "MimeAppsList.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <glib.h>

#include <optional>

// GLib's own key file reader as the oracle for the mimeapps.list editor: what GIO reads from some bytes, next
// to what the editor reads from them, and a check that an edit means to GIO exactly what it should. Shared by
// the editor's tests and its fuzz target, so both hold the editor to one standard.
namespace KeyFileOracle {

struct Key
{
    QByteArray name;
    QByteArray raw;
    std::optional<QStringList> items;
    bool operator==(const Key&) const = default;
};

struct Group
{
    QByteArray name;
    QList<Key> keys; // every key line in file order, repeats included, each with its key's last value
    bool operator==(const Group&) const = default;
};

using Reading = std::optional<QList<Group>>; // none: the bytes cannot be read at all

// Keys with a locale suffix are left out: the reader keeps only translations into the current languages.
inline bool comparable(const QByteArray& key)
{
    return !key.contains('[');
}

inline Reading readWithGLib(const QByteArray& bytes)
{
    GKeyFile* file = g_key_file_new();
    if (!g_key_file_load_from_data(file, bytes.constData(), gsize(bytes.size()), G_KEY_FILE_NONE, nullptr)) {
        g_key_file_free(file);
        return std::nullopt;
    }
    QList<Group> groups;
    gchar** groupNames = g_key_file_get_groups(file, nullptr);
    for (gchar** group = groupNames; *group; ++group) {
        Group read{QByteArray(*group), {}};
        // Every line of a repeated key reads as its last value: each key is looked up once, or a long value
        // repeated many times costs its length at each repeat.
        QHash<QByteArray, Key> known;
        gchar** keyNames = g_key_file_get_keys(file, *group, nullptr, nullptr);
        for (gchar** key = keyNames; key && *key; ++key) {
            if (!comparable(QByteArray(*key)))
                continue;
            if (const auto seen = known.constFind(QByteArray(*key)); seen != known.constEnd()) {
                read.keys.append(*seen);
                continue;
            }
            Key entry{QByteArray(*key), {}, std::nullopt};
            gchar* raw = g_key_file_get_value(file, *group, *key, nullptr);
            entry.raw = QByteArray(raw);
            g_free(raw);
            gsize count = 0;
            if (gchar** items = g_key_file_get_string_list(file, *group, *key, &count, nullptr)) {
                entry.items = QStringList();
                for (gsize i = 0; i < count; ++i)
                    entry.items->append(QString::fromUtf8(items[i]));
                g_strfreev(items);
            }
            known.insert(entry.name, entry);
            read.keys.append(entry);
        }
        g_strfreev(keyNames);
        groups.append(read);
    }
    g_strfreev(groupNames);
    g_key_file_free(file);
    return groups;
}

inline Reading readWithEditor(const MimeAppsList& list)
{
    QList<Group> groups;
    for (const QByteArray& name : list.groups()) {
        Group read{name, {}};
        QHash<QByteArray, Key> known;
        for (const QByteArray& key : list.keys(name)) {
            if (!comparable(key))
                continue;
            auto seen = known.find(key);
            if (seen == known.end())
                seen = known.insert(key, Key{key, *list.rawValue(name, key), list.items(name, key)});
            read.keys.append(*seen);
        }
        groups.append(read);
    }
    return groups;
}

inline Reading readWithEditor(const QByteArray& bytes)
{
    const auto list = MimeAppsList::parse(bytes, QStringLiteral("list"));
    return list ? readWithEditor(*list) : Reading();
}

inline QString describe(const Reading& reading)
{
    if (!reading)
        return QStringLiteral("(cannot be read)");
    QString text;
    for (const Group& group : *reading) {
        text += QStringLiteral("[%1]\n").arg(QString::fromLatin1(group.name.toPercentEncoding()));
        for (const Key& key : group.keys) {
            text +=
                QStringLiteral("  %1 = %2 -> %3\n")
                    .arg(QString::fromLatin1(key.name.toPercentEncoding()),
                         QString::fromLatin1(key.raw.toPercentEncoding()),
                         key.items ? key.items->join(QStringLiteral(" | ")) : QStringLiteral("(no list)"));
        }
    }
    return text;
}

// Empty when the editor reads the bytes as GLib does; otherwise both readings.
inline QString compare(const QByteArray& bytes)
{
    const Reading glib = readWithGLib(bytes);
    const Reading editor = readWithEditor(bytes);
    if (glib == editor)
        return {};
    return QStringLiteral("GLib reads:\n%1\nthe editor reads:\n%2").arg(describe(glib), describe(editor));
}

// The groups an edit of `type` (and `alias`) may touch, and whether a key is one of the edited ones.
inline bool isEdited(const QByteArray& group, const QByteArray& key, const QString& type,
                     const QString& alias, bool defaultsOnly)
{
    const bool editedGroup = group == MimeAppsList::defaultApplications.toUtf8() ||
                             (!defaultsOnly && (group == MimeAppsList::addedAssociations.toUtf8() ||
                                                group == MimeAppsList::removedAssociations.toUtf8()));
    return editedGroup && (key == type.toUtf8() || key == alias.toUtf8());
}

inline std::optional<QStringList> itemsIn(const QList<Group>& groups, const QString& group,
                                          const QString& key)
{
    for (const Group& read : groups) {
        if (read.name != group.toUtf8())
            continue;
        std::optional<QStringList> items;
        for (const Key& entry : read.keys) {
            if (entry.name == key.toUtf8())
                items = entry.items;
        }
        return items;
    }
    return std::nullopt;
}

// Every group and key outside the edited ones, as GLib reads it.
inline QList<Group> untouched(const QList<Group>& groups, const QString& type, const QString& alias,
                              bool defaultsOnly)
{
    QList<Group> kept;
    for (const Group& group : groups) {
        Group rest{group.name, {}};
        for (const Key& key : group.keys) {
            if (!isEdited(group.name, key.name, type, alias, defaultsOnly))
                rest.keys.append(key);
        }
        // A group the edit made, or emptied, holds nothing else.
        if (!rest.keys.isEmpty())
            kept.append(rest);
    }
    return kept;
}

// Sets (or removes) the type's default in a list of the given bytes and checks, with GLib, that the result
// says what it should and nothing else changed. Empty when all is well, else what went wrong. Lists the
// editor cannot read are not edited.
inline QString checkEdit(const QByteArray& bytes, bool remove)
{
    const QString type = QStringLiteral("a/b");
    const QString alias = QStringLiteral("a/c");
    const QString app = QStringLiteral("new.desktop");
    auto list = MimeAppsList::parse(bytes, QStringLiteral("list"));
    if (!list)
        return {};
    const Reading before = readWithGLib(bytes);
    if (!before)
        return QStringLiteral("the editor read a list that GLib cannot read");
    const bool changed = remove ? list->removeDefault(type, {alias}) : list->setDefault(type, app, {alias});
    const QByteArray text = list->text();
    if (!changed && text != bytes)
        return QStringLiteral("an edit that changed nothing changed the text");
    const Reading after = readWithGLib(text);
    if (!after)
        return QStringLiteral("GLib cannot read the edited list:\n") +
               QString::fromLatin1(text.toPercentEncoding());
    if (const QString differs = compare(text); !differs.isEmpty())
        return QStringLiteral("after the edit, ") + differs;
    if (untouched(*before, type, alias, remove) != untouched(*after, type, alias, remove))
        return QStringLiteral("the edit changed other keys: before\n%1after\n%2")
            .arg(describe(before), describe(after));
    for (const Group& group : *after) {
        for (const Key& key : group.keys) {
            if (key.name == alias.toUtf8() && isEdited(group.name, key.name, type, alias, remove))
                return QStringLiteral("the alias key is still there");
        }
    }
    const auto defaults = itemsIn(*after, MimeAppsList::defaultApplications, type);
    if (remove && defaults)
        return QStringLiteral("the default is still there");
    if (!remove) {
        if (defaults != QStringList{app})
            return QStringLiteral("the default is not the new app alone");
        const auto added = itemsIn(*after, MimeAppsList::addedAssociations, type);
        if (!added || !added->contains(app))
            return QStringLiteral("the added associations lack the new app");
        const auto removed = itemsIn(*after, MimeAppsList::removedAssociations, type);
        if (removed && removed->contains(app))
            return QStringLiteral("the new app is still a removed association");
    }
    // Doing it again changes nothing.
    auto again = MimeAppsList::parse(text, QStringLiteral("list"));
    if (!again)
        return QStringLiteral("the editor cannot read its own edit");
    if (remove ? again->removeDefault(type, {alias}) : again->setDefault(type, app, {alias}))
        return QStringLiteral("a second, equal edit changed the list again");
    return {};
}

} // namespace KeyFileOracle
