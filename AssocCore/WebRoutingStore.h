#pragma once

#include "GuardedFile.h"
#include "IntegrityLedger.h"
#include "WebRouting.h"

#include <QString>

#include <optional>

// The web routing in "web.json", a guarded file: an edit made outside Quorvalen is not taken over until the
// user keeps it through `file()`.
class WebRoutingStore
{
public:
    WebRoutingStore(const QString& path, std::optional<IntegrityLedger> ledger)
        : m_file(path, std::move(ledger))
    {}

    const GuardedFile& file() const { return m_file; }

    // The trusted web routing; both apps unset when nothing decodes.
    WebRouting load() const;
    // Writes and records it in the ledger. A failed write (logged, and told to the caller) records nothing;
    // an unreadable file there is set aside first, and kept if that fails.
    [[nodiscard]] SaveResult save(const WebRouting& routing) const;

    bool operator==(const WebRoutingStore&) const = default;

private:
    GuardedFile m_file;
};
