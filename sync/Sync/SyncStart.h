#pragma once

namespace Sync {

// What happens to a portable file that the new sync folder already holds: kept as it is (and the copy from
// the old folder left out), or moved aside and replaced by the copy from the old folder.
enum class SyncStart
{
    adoptCloud,
    replaceCloud
};

} // namespace Sync
