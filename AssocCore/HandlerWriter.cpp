#include "HandlerWriter.h"

QCoro::Task<HandlerResult> HandlerWriter::setDefaultApplication(AppRef app, Association association)
{
    // Named before it is awaited: GCC 12 mishandles temporaries that live across a suspension.
    auto writing = association.isScheme() ? setDefaultApplicationForScheme(std::move(app), association.text())
                                          : setDefaultApplicationForType(std::move(app), association.text());
    co_return co_await std::move(writing);
}
