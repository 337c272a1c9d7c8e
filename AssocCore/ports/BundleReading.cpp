/*
 * Holds one process-wide reader, null until install(); the atomic shared pointer lets threads swap
 * and fetch it at once, and a replaced reader lives until its last user drops it.
 */
#include "BundleReading.h"

#include <atomic>

namespace {
std::atomic<std::shared_ptr<const BundleReading>>& current()
{
    static std::atomic<std::shared_ptr<const BundleReading>> reader;
    return reader;
}
} // namespace

void BundleReading::install(std::shared_ptr<const BundleReading> reader)
{
    current().store(std::move(reader));
}

std::shared_ptr<const BundleReading> BundleReading::installed()
{
    return current().load();
}

std::optional<QString> BundleReading::iconName(const QString&) const
{
    return std::nullopt;
}
