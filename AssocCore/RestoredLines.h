#pragma once

// How an undo left the lines of the user's lists of default applications.
enum class RestoredLines
{
    // Each list says again what it said before the change, as far as the change's own lines go.
    AsRecorded,
    // Another program chose the type's default after the change; that choice stays.
    LaterDefaultKept,
};
