/*
 * Builds the readable text of a failed write from whichever alternative is held.
 */
#include "HandlerError.h"

QString HandlerError::description() const
{
    if (const auto* failed = std::get_if<NotVerified>(&m_value))
        return failed->app + QStringLiteral(" did not take over ") + failed->type;
    return std::get<Workspace>(m_value).message;
}
