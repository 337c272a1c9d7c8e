#include "PlistReader.h"

#include <QDateTime>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>

#include <plist/plist.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace {

struct PlistDeleter
{
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// The one call whose signature differs between libplist 2.2 and 2.3+.
plist_t fromMemory(const QByteArray& bytes)
{
    plist_t root = nullptr;
#ifdef QUORVALEN_PLIST_FROM_MEMORY_HAS_FORMAT
    plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root, nullptr);
#else
    plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root);
#endif
    return root;
}

// A key or string holding a NUL is refused. libplist keeps the NUL in some (binary UTF-16 text, XML
// strings) but cuts others short at it (XML keys, binary ASCII text), so that "Id\0evil" would read as "Id"
// and replace the real one. Before parsing, each NUL where it could be cut becomes this byte, which UTF-8
// text never holds; a key or string holding it is refused like one holding a NUL.
constexpr char nulMark = '\xff';

quint64 bigEndian(const char* at, int width)
{
    quint64 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | static_cast<uchar>(at[i]);
    return value;
}

// Marks the NULs of every ASCII string object of a binary property list. Whatever does not add up is left
// as it is, for libplist to refuse.
void markNulsOfBinaryText(QByteArray& bytes)
{
    constexpr qsizetype trailerSize = 32;
    const auto size = static_cast<quint64>(bytes.size());
    if (size < 8 + trailerSize)
        return;
    char* data = bytes.data();
    const char* trailer = data + size - trailerSize;
    const int offsetSize = static_cast<uchar>(trailer[6]);
    const quint64 count = bigEndian(trailer + 8, 8);
    const quint64 table = bigEndian(trailer + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || table >= size || count > (size - table) / offsetSize)
        return;
    for (quint64 i = 0; i < count; ++i) {
        quint64 at = bigEndian(data + table + i * offsetSize, offsetSize);
        if (at >= size || (static_cast<uchar>(data[at]) & 0xf0) != 0x50)
            continue;
        quint64 length = static_cast<uchar>(data[at]) & 0x0f;
        ++at;
        // A longer string gives its length as an integer object after the marker.
        if (length == 0x0f) {
            if (at >= size || (static_cast<uchar>(data[at]) & 0xf0) != 0x10)
                continue;
            const int width = 1 << (static_cast<uchar>(data[at]) & 0x0f);
            if (width > 8 || static_cast<quint64>(width) >= size - at)
                continue;
            length = bigEndian(data + at + 1, width);
            at += 1 + width;
        }
        if (length > size - at)
            continue;
        std::replace(data + at, data + at + length, '\0', nulMark);
    }
}

QByteArray withNulsMarked(QByteArray bytes)
{
    if (bytes.startsWith("bplist"))
        markNulsOfBinaryText(bytes);
    else
        bytes.replace('\0', nulMark);
    return bytes;
}

bool holdsNul(const char* text, size_t length)
{
    return std::memchr(text, 0, length) || std::memchr(text, nulMark, length);
}

QString takeString(char* text)
{
    QString out = QString::fromUtf8(text);
    std::free(text);
    return out;
}

// libplist's string and key getters assert that a value holds no NUL, and Debian keeps asserts on: a
// hostile file would abort the process. Strings are read by pointer and length instead, and a value holding
// a NUL is invalid.
QVariant stringValue(plist_t node)
{
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    if (!text || length > static_cast<uint64_t>(std::numeric_limits<qsizetype>::max()) ||
        holdsNul(text, length))
        return {};
    return QString::fromUtf8(text, static_cast<qsizetype>(length));
}

// Keys have no pointer-and-length getter. Written as XML, a key comes out with its full length, so a NUL
// in the output is a NUL in the key.
bool keyHoldsNul(plist_t key)
{
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(key, &xml, &length);
    const bool holdsNul = xml && std::memchr(xml, 0, length);
    plist_to_xml_free(xml);
    return holdsNul;
}

std::optional<QString> keyText(plist_t key)
{
    if (!key || plist_get_node_type(key) != PLIST_KEY || keyHoldsNul(key))
        return std::nullopt;
    char* text = nullptr;
    plist_get_key_val(key, &text);
    if (text && std::strchr(text, nulMark)) {
        std::free(text);
        return std::nullopt;
    }
    return takeString(text);
}

QVariant convert(plist_t node, int depth)
{
    // Deeply nested hostile files are cut off rather than allowed to exhaust the stack.
    if (depth > 64)
        return {};
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return QVariant(value != 0);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        if (value <= static_cast<uint64_t>(std::numeric_limits<qint64>::max()))
            return QVariant(static_cast<qint64>(value));
        return QVariant(static_cast<quint64>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return QVariant(value);
    }
    case PLIST_STRING:
        return stringValue(node);
    case PLIST_KEY: {
        const auto text = keyText(node);
        return text ? QVariant(*text) : QVariant();
    }
    case PLIST_DATA: {
        char* data = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &data, &length);
        QByteArray out(data, static_cast<qsizetype>(length));
        std::free(data);
        return QVariant(out);
    }
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t micro = 0;
        plist_get_date_val(node, &seconds, &micro);
        // Property-list dates count from 2001-01-01 UTC.
        const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
        return QVariant(reference.addSecs(seconds).addMSecs(micro / 1000));
    }
    case PLIST_ARRAY: {
        QVariantList out;
        const uint32_t count = plist_array_get_size(node);
        for (uint32_t i = 0; i < count; ++i)
            out.append(convert(plist_array_get_item(node, i), depth + 1));
        return out;
    }
    case PLIST_DICT: {
        QVariantMap out;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        while (iter) {
            plist_t value = nullptr;
            plist_dict_next_item(node, iter, nullptr, &value);
            if (!value)
                break;
            // An entry whose key holds a NUL is left out.
            if (const auto key = keyText(plist_dict_item_get_key(value)))
                out.insert(*key, convert(value, depth + 1));
        }
        std::free(iter);
        return out;
    }
    case PLIST_UID:
    case PLIST_NONE:
    default:
        return {};
    }
}

} // namespace

std::optional<QVariant> PlistReader::parse(const QByteArray& bytes) const
{
    if (bytes.isEmpty() || bytes.size() > maximumSize)
        return std::nullopt;
    PlistPtr root(fromMemory(withNulsMarked(bytes)));
    if (!root)
        return std::nullopt;
    return convert(static_cast<plist_t>(root.get()), 0);
}
