/*
 * Loads and saves the web routing; content that does not decode loads as an empty routing.
 */
#include "WebRoutingStore.h"

#include "JSONFile.h"

WebRouting WebRoutingStore::load() const
{
    return JSONFile::decode<WebRouting>(m_file.read()).value_or(WebRouting{});
}

SaveResult WebRoutingStore::save(const WebRouting& routing) const
{
    return m_file.writeKeepingUnreadable(routing);
}
