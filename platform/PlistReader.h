#pragma once

#include "ports/PropertyListReading.h"

// Property lists through libplist; the only file that knows libplist's API.
class PlistReader final : public PropertyListReading
{
public:
    std::optional<QVariant> parse(const QByteArray& bytes) const override;
};
