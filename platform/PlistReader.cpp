#include "PlistReader.h"

#include <QDateTime>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>

#include <plist/plist.h>

#include <cstdlib>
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

QString takeString(char* text)
{
    QString out = QString::fromUtf8(text);
    std::free(text);
    return out;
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
    case PLIST_STRING: {
        char* text = nullptr;
        plist_get_string_val(node, &text);
        return QVariant(takeString(text));
    }
    case PLIST_KEY: {
        char* text = nullptr;
        plist_get_key_val(node, &text);
        return QVariant(takeString(text));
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
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iter, &key, &value);
            if (!key)
                break;
            out.insert(takeString(key), convert(value, depth + 1));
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
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    PlistPtr root(fromMemory(bytes));
    if (!root)
        return std::nullopt;
    return convert(static_cast<plist_t>(root.get()), 0);
}
