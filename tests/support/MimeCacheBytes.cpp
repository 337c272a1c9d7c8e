/*
 * Builds cache bytes by appending only: first the strings, then each type's array of parents, then
 * the two tables, whose places are written into the header last. Lists that `base` already had
 * stay in the bytes, merely no longer pointed at. `of` passes a bare 12-byte header to
 * `withLists`, which needs at least that much because it writes at offsets 4 and 8.
 */
#include "MimeCacheBytes.h"

#include <QtEndian>

QByteArray MimeCacheBytes::withLists(QByteArray bytes, const Aliases& aliases, const Parents& parents)
{
    const auto number = [&](quint32 value) {
        char raw[4];
        qToBigEndian(value, raw);
        bytes.append(raw, 4);
    };
    // The lists' numbers stay on four-byte boundaries, as GLib reads them.
    const auto align = [&] {
        while (bytes.size() % 4 != 0)
            bytes.append('\0');
    };
    const auto text = [&](const QByteArray& value) {
        const auto at = quint32(bytes.size());
        bytes.append(value + '\0');
        return at;
    };

    QList<std::pair<quint32, quint32>> aliasEntries;
    for (const auto& [alias, type] : aliases)
        aliasEntries.append({text(alias), text(type)});
    QList<std::pair<quint32, quint32>> parentEntries;
    for (const auto& [type, names] : parents) {
        const quint32 name = text(type);
        QList<quint32> parentNames;
        for (const QByteArray& parent : names)
            parentNames.append(text(parent));
        // All parent names must be in before this point, since the count and its numbers have to
        // lie in one unbroken run.
        align();
        parentEntries.append({name, quint32(bytes.size())});
        number(quint32(parentNames.size()));
        for (const quint32 parent : std::as_const(parentNames))
            number(parent);
    }
    // With both lists empty, `of` puts the alias table at 12 and the parent table at 16, each just
    // a zero count.
    for (const auto& [entries, headerAt] : {std::pair{aliasEntries, 4}, std::pair{parentEntries, 8}}) {
        align();
        qToBigEndian(quint32(bytes.size()), bytes.data() + headerAt);
        number(quint32(entries.size()));
        for (const auto& [name, value] : entries) {
            number(name);
            number(value);
        }
    }
    return bytes;
}

QByteArray MimeCacheBytes::of(const Parents& parents, const Aliases& aliases)
{
    QByteArray header(12, '\0');
    qToBigEndian<quint16>(1, header.data());
    qToBigEndian<quint16>(2, header.data() + 2);
    return withLists(header, aliases, parents);
}
