#pragma once

#include "ChooserSet.h"
#include "GuardedFile.h"
#include "IntegrityLedger.h"

#include <QString>

#include <optional>

// The ask-every-time choosers in "choosers.json", a guarded file: an edit made outside Quorvalen is not
// taken over until the user keeps it through `file()`.
class ChooserStore
{
public:
    ChooserStore(const QString& path, std::optional<IntegrityLedger> ledger)
        : m_file(path, std::move(ledger))
    {}

    const GuardedFile& file() const { return m_file; }

    // The trusted choosers, keyed by target (a later one for the same target wins); none when nothing
    // decodes.
    ChooserSet load() const;
    // Writes the choosers sorted by target key and records them in the ledger. A failed write (logged, and
    // told to the caller) records nothing; an unreadable file there is set aside first, and kept if that
    // fails.
    [[nodiscard]] SaveResult save(const ChooserSet& choosers) const;

    bool operator==(const ChooserStore&) const = default;

private:
    GuardedFile m_file;
};
