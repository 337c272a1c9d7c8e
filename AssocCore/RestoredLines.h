#pragma once

// How an undo left the lines of the user's lists of default applications.
enum class RestoredLines
{
    // Each list says again what it said before the change, as far as the change's own lines go.
    AsRecorded,
    // Another program chose the type's default after the change; that choice stays.
    LaterDefaultKept,
    // As AsRecorded, for a change made in a session of another desktop, which reads other lists than this
    // session: what this session answers says nothing of whether the old default is back there.
    AsRecordedForAnotherDesktop,
};

// Which default an undo of a change's lines brings back.
enum class PreviousDefault
{
    // The one the change replaced, while the lists still name the change's own: a later choice stays.
    WhereItStands,
    // The one the change replaced, whatever the lists name now: everything is being handed back.
    Always,
};
