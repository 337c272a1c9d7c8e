#include "FileBaselineStore.h"

#include "JSONFile.h"

#include <utility>

FileBaselineStore::FileBaselineStore(const QString& file, const std::optional<IntegrityLedger>& ledger)
    : m_file(file, ledger)
{}

QMap<QString, Runner>& FileBaselineStore::handlers() const
{
    if (!m_handlers)
        m_handlers = JSONFile::decode<QMap<QString, Runner>>(m_file.read()).value_or(QMap<QString, Runner>());
    return *m_handlers;
}

QMap<QString, Runner> FileBaselineStore::all() const
{
    const QMutexLocker lock(&m_lock);
    return handlers();
}

std::optional<Runner> FileBaselineStore::handler(const Association& association) const
{
    const QMutexLocker lock(&m_lock);
    const QMap<QString, Runner>& recorded = handlers();
    const auto it = recorded.constFind(association.key());
    if (it == recorded.constEnd())
        return std::nullopt;
    return *it;
}

void FileBaselineStore::record(const QMap<QString, Runner>& offered)
{
    const QMutexLocker lock(&m_lock);
    QMap<QString, Runner>& recorded = handlers();
    bool added = false;
    for (auto it = offered.constBegin(); it != offered.constEnd(); ++it) {
        // The first handler recorded for an association stays, whatever is offered later.
        if (!recorded.contains(it.key())) {
            recorded.insert(it.key(), it.value());
            added = true;
        }
    }
    if (!added)
        return;
    const auto& ledger = m_file.ledger();
    // A later run could not verify what this run's key seals: the record stays in memory.
    if (ledger && ledger->key().isTemporary()) {
        if (!std::exchange(m_toldKeptInMemory, true))
            IntegrityKey::logKeptInMemory(m_file.name());
        return;
    }
    // A file on disk that does not decode, or that is not what Quorvalen last recorded, is kept beside the
    // new one rather than replaced.
    if (!JSONFile::setAsideIfUnreadable<QMap<QString, Runner>>(m_file.path()))
        return;
    if (m_file.hasOutsideChange() && JSONFile::isFile(m_file.path()) &&
        !JSONFile::setAside(m_file.path(), JSONFile::unverified))
        return;
    m_file.write(recorded);
}
