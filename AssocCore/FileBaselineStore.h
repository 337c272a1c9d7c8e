#pragma once

#include "BaselineStoring.h"
#include "GuardedFile.h"
#include "IntegrityLedger.h"
#include "TypeRenames.h"

#include <QMap>
#include <QMutex>
#include <QString>

#include <optional>

// The first handler seen for each association, in "baselines.json": a guarded file, so a record edited
// outside Quorvalen is not taken over silently. Entries are only ever added. Safe to use from any thread.
//
// An entry an earlier version stored under a name the desktop no longer reads for its type is read under the
// name it reads now (`renames`), so no other first-seen app is ever recorded for that type; the file takes
// the name read now with the next record that writes it.
class FileBaselineStore final : public BaselineStoring
{
public:
    // The file is read on first use, through the ledger when there is one: a process that never asks (one
    // that only forwards files) never reads or checks it.
    FileBaselineStore(const QString& file, const std::optional<IntegrityLedger>& ledger,
                      const TypeRenames& renames = {});

    QMap<QString, Runner> all() const override;
    std::optional<Runner> handler(const Association& association) const override;
    // Keeps the entries whose keys are not recorded yet and writes the file when there was one.
    void record(const QMap<QString, Runner>& offered) override;

private:
    // The recorded handlers, read from the file the first time. Called with the lock held.
    QMap<QString, Runner>& handlers() const;
    static QMap<QString, Runner> underNamesReadNow(QMap<QString, Runner> handlers,
                                                   const TypeRenames& renames);

    const GuardedFile m_file;
    const TypeRenames m_renames;
    mutable QMutex m_lock;
    mutable std::optional<QMap<QString, Runner>> m_handlers;
    bool m_toldKeptInMemory = false;
};
