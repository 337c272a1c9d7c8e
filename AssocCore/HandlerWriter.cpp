#include "HandlerWriter.h"

QCoro::Task<HandlerResult> HandlerWriter::setDefaultApplication(AppRef app, Association association)
{
    if (association.isScheme())
        co_return co_await setDefaultApplicationForScheme(std::move(app), association.text());
    co_return co_await setDefaultApplicationForType(std::move(app), association.text());
}
