#pragma once

#include "BaselineStoring.h"
#include "GuardedFile.h"
#include "IntegrityLedger.h"

#include <QMap>
#include <QString>

#include <optional>

// The first handler seen for each association, in "baselines.json": a guarded file, so a record edited
// outside Quorvalen is not taken over silently. Entries are only ever added.
class FileBaselineStore final : public BaselineStoring
{
public:
    // Reads the file at once, through the ledger when there is one.
    FileBaselineStore(const QString& file, const std::optional<IntegrityLedger>& ledger);

    QMap<QString, Runner> all() const override { return m_handlers; }
    std::optional<Runner> handler(const Association& association) const override;
    // Keeps the entries whose keys are not recorded yet and writes the file when there was one.
    void record(const QMap<QString, Runner>& handlers) override;

private:
    const GuardedFile m_file;
    QMap<QString, Runner> m_handlers;
    bool m_toldKeptInMemory = false;
};
