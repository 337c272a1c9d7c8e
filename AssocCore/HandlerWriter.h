#pragma once

#include "AppRef.h"
#include "Association.h"
#include "HandlerError.h"
#include "ListLines.h"
#include "RestoredLines.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <expected>

using HandlerResult = std::expected<void, HandlerError>;
using RestoreResult = std::expected<LinesRestored, HandlerError>;

// Whether a write changed the desktop's settings: it was taken, it was written and the desktop then named
// another handler, or it changed some of the lists before it failed at another. A refused write (a list that
// cannot be read, parsed, locked or written) changed nothing.
inline bool wasWritten(const HandlerResult& result)
{
    return result || result.error().isNotVerified() || result.error().isPartlyWritten();
}

// The write side of the desktop's default-handler settings. A write completes only once the desktop has
// taken the new handler; otherwise it gives a HandlerError. Awaited from the GUI thread.
class HandlerWriter
{
public:
    virtual ~HandlerWriter() = default;

    virtual QCoro::Task<HandlerResult> setDefaultApplicationForType(AppRef app, QString type) = 0;
    // The scheme is given without ":".
    virtual QCoro::Task<HandlerResult> setDefaultApplicationForScheme(AppRef app, QString scheme) = 0;

    QCoro::Task<HandlerResult> setDefaultApplication(AppRef app, Association association);

    // Takes the app out of the user's own handler settings: no default names it and no association lists it
    // as added, whatever the desktop then falls back to. Nothing is read back.
    virtual QCoro::Task<HandlerResult> removeApplication(AppRef app) = 0;

    // Undoes one change to the lines of the user's own lists as the change found them
    // (HandlerRegistry::userLines()): what the change put in comes out, what it took out goes back, and what
    // other programs wrote since stays. `changedTo`: the bundle identifiers of the apps the change could have
    // made the association's default; none puts the lines back exactly as recorded. `undoneLater`: the lines
    // the same change recorded for its other associations whose own lines have not gone back yet. Nothing is
    // read back. Fails where the desktop keeps no such lists, for good when the lines are not the
    // association's own.
    virtual QCoro::Task<RestoreResult>
    restoreUserLines(ListLines lines, Association association, QStringList changedTo,
                     PreviousDefault previous = PreviousDefault::WhereItStands,
                     QList<ListLines> undoneLater = {});
    // Completes once the desktop reports `app` as the association's default, after its lines were put back;
    // otherwise fails as a write the desktop did not take.
    virtual QCoro::Task<HandlerResult> confirmRestored(ListLines lines, Association association, AppRef app);

protected:
    HandlerWriter() = default;
    HandlerWriter(const HandlerWriter&) = default;
    HandlerWriter& operator=(const HandlerWriter&) = default;
};
