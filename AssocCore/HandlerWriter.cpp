#include "HandlerWriter.h"

QCoro::Task<HandlerResult> HandlerWriter::restoreUserLines(ListLines lines, Association, std::optional<AppRef>)
{
    co_return std::unexpected(
        HandlerError::workspace(QStringLiteral("The lists naming %1 cannot be put back here.").arg(lines.key)));
}

QCoro::Task<HandlerResult> HandlerWriter::setDefaultApplication(AppRef app, Association association)
{
    // Named before it is awaited: GCC 12 mishandles temporaries that live across a suspension.
    auto writing = association.isScheme() ? setDefaultApplicationForScheme(std::move(app), association.text())
                                          : setDefaultApplicationForType(std::move(app), association.text());
    co_return co_await std::move(writing);
}
