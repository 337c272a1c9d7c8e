/*
 * Sends a default-handler write to the type or the scheme call, and supplies refusing answers for
 * writers that do not override the two calls on the user's lists.
 */
#include "HandlerWriter.h"

QCoro::Task<RestoreResult> HandlerWriter::restoreUserLines(ListLines lines, Association, QStringList,
                                                           PreviousDefault, QList<ListLines>)
{
    co_return std::unexpected(
        HandlerError::forGood(QStringLiteral("The lists naming %1 cannot be put back here.").arg(lines.key)));
}

// Fails without asking the desktop anything, so an override has to do the checking.
QCoro::Task<HandlerResult> HandlerWriter::confirmRestored(ListLines, Association association, AppRef app)
{
    co_return std::unexpected(HandlerError::notVerified(app.name, association.text()));
}

// The association's text is passed on as the scheme or as the type, whichever isScheme() tells.
QCoro::Task<HandlerResult> HandlerWriter::setDefaultApplication(AppRef app, Association association)
{
    // Named before it is awaited: GCC 12 mishandles temporaries that live across a suspension.
    auto writing = association.isScheme() ? setDefaultApplicationForScheme(std::move(app), association.text())
                                          : setDefaultApplicationForType(std::move(app), association.text());
    co_return co_await std::move(writing);
}
