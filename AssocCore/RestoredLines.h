#pragma once

#include <QString>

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

// An undo of a change's lines that is done: how it left them, and what it could not put back and never can
// (the lines of a list that leads to another list's file now), for the user to read; empty when nothing was
// left out.
struct LinesRestored
{
    LinesRestored(RestoredLines how = RestoredLines::AsRecorded, QString notBack = {})
        : how(how)
        , notBack(std::move(notBack))
    {}

    RestoredLines how;
    QString notBack;

    bool operator==(const LinesRestored&) const = default;
};

// Which default an undo of a change's lines brings back.
enum class PreviousDefault
{
    // The one the change replaced, while the lists still name the change's own: a later choice stays.
    WhereItStands,
    // The one the change replaced, whatever the lists name now: everything is being handed back.
    Always,
};
