/*
 * Reads Booleans and texts out of the untyped values a store returns, giving none where the stored
 * type does not fit.
 */
#include "UserDefaults.h"

std::optional<bool> UserDefaults::boolValue(const QString& key) const
{
    const auto stored = value(key);
    if (!stored)
        return std::nullopt;
    switch (stored->typeId()) {
    case QMetaType::Bool:
        return stored->toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return stored->toDouble() != 0.0;
    default:
        return std::nullopt;
    }
}

std::optional<QString> UserDefaults::stringValue(const QString& key) const
{
    const auto stored = value(key);
    // The type is tested first because toString would turn a number into text too.
    if (!stored || stored->typeId() != QMetaType::QString)
        return std::nullopt;
    return stored->toString();
}
