#pragma once

#include "AppRef.h"
#include "Association.h"
#include "HandlerError.h"
#include "ListLines.h"

#include <QCoroTask>
#include <QString>

#include <expected>

using HandlerResult = std::expected<void, HandlerError>;

// Whether a write changed the desktop's settings: it was taken, or it was written and the desktop then named
// another handler. A refused write (a list that cannot be read, parsed, locked or written) changed nothing.
inline bool wasWritten(const HandlerResult& result)
{
    return result || result.error().isNotVerified();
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

    // Puts the lines of the user's own lists back as a change found them (HandlerRegistry::userLines()).
    // Completes once the desktop reports `expected` as the association's default again, when given;
    // otherwise nothing is read back. Fails where the desktop keeps no such lists.
    virtual QCoro::Task<HandlerResult> restoreUserLines(ListLines lines, Association association,
                                                        std::optional<AppRef> expected);

protected:
    HandlerWriter() = default;
    HandlerWriter(const HandlerWriter&) = default;
    HandlerWriter& operator=(const HandlerWriter&) = default;
};
