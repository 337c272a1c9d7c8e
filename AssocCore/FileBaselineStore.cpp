#include "FileBaselineStore.h"

#include "JSONFile.h"

#include <utility>

FileBaselineStore::FileBaselineStore(const QString& file, const std::optional<IntegrityLedger>& ledger,
                                     const TypeRenames& renames)
    : m_file(file, ledger)
    , m_renames(renames)
{}

QMap<QString, Runner>& FileBaselineStore::handlers() const
{
    if (!m_handlers)
        m_handlers = underNamesReadNow(
            JSONFile::decode<QMap<QString, Runner>>(m_file.read()).value_or(QMap<QString, Runner>()),
            m_renames);
    return *m_handlers;
}

QMap<QString, Runner> FileBaselineStore::all() const
{
    const QMutexLocker lock(&m_lock);
    return handlers();
}

QMap<QString, Runner> FileBaselineStore::underNamesReadNow(QMap<QString, Runner> handlers,
                                                           const TypeRenames& renames)
{
    if (!renames || handlers.isEmpty())
        return handlers;
    QStringList types;
    for (auto it = handlers.cbegin(); it != handlers.cend(); ++it)
        if (!Association::fromKey(it.key()).isScheme())
            types.append(it.key());
    const QHash<QString, QString> renamed = renames(types);
    QList<std::pair<QString, Runner>> moved;
    for (auto it = renamed.cbegin(); it != renamed.cend(); ++it)
        if (handlers.contains(it.key()))
            moved.append({it.value(), handlers.take(it.key())});
    // No earlier version recorded the name read now: the entry of the earlier name was seen first.
    for (const auto& [name, runner] : std::as_const(moved))
        handlers.insert(name, runner);
    return handlers;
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
