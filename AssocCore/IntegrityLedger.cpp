/*
 * Records what guarded files held and later judges whether given bytes still match. A recorded
 * state is one JSON entry per file name in the ledger's directory, sealed with the key, or, under
 * a temporary key, an item in a map shared by the ledger's copies. verdict() looks in that map
 * first and then on disk, and calls record() itself when it adopts a file. Sealing and checking
 * both build their bytes through entryParts(), so the two agree.
 */
#include "IntegrityLedger.h"

#include "JSONFile.h"

#include <QDir>
#include <QHash>
#include <QMutex>

namespace {

// One ledger entry: the recorded bytes (absent when the file did not exist) and their seal.
struct Entry
{
    std::optional<QByteArray> content;
    QByteArray mac;

    QJsonValue toJson() const
    {
        return Json::ObjectWriter()
            .setIfPresent(QStringLiteral("content"), content)
            .set(QStringLiteral("mac"), mac);
    }
    static Decoded<Entry> fromJson(const QJsonValue& value, const QString& path)
    {
        Json::ObjectReader r(value, path);
        Entry entry;
        entry.content = r.optional<QByteArray>(QStringLiteral("content"));
        entry.mac = r.required<QByteArray>(QStringLiteral("mac"));
        return r.finish(std::move(entry));
    }
};

} // namespace

struct IntegrityLedger::MemoryEntries
{
    QMutex mutex;
    QHash<QString, std::optional<QByteArray>> contents;
};

IntegrityLedger::IntegrityLedger(const QString& directory, const IntegrityKey& key)
    : m_directory(directory)
    , m_key(key)
    , m_memory(key.isTemporary() ? std::make_shared<MemoryEntries>() : nullptr)
{}

QList<QByteArray> IntegrityLedger::entryParts(const QString& fileName,
                                              const std::optional<QByteArray>& content)
{
    // The leading byte keeps an absent file apart from an empty one: absent gives the single byte
    // 00, empty gives 01, and "ab" gives 01 61 62. A change to this layout makes existing seals
    // fail.
    QByteArray presence;
    if (content) {
        presence.append('\x01');
        presence.append(*content);
    } else {
        presence.append('\x00');
    }
    return {fileName.toUtf8(), presence};
}

IntegrityLedger::Verdict IntegrityLedger::verdict(const QString& fileName,
                                                  const std::optional<QByteArray>& content) const
{
    if (m_memory) {
        // Recorded in this run: kept by this process, so it needs no seal.
        const QMutexLocker lock(&m_memory->mutex);
        // A name not recorded in this run falls through to the entry on disk. The lock ends with
        // the enclosing block, as it must: record(), called further down, takes the same
        // non-recursive mutex.
        if (const auto recorded = m_memory->contents.constFind(fileName);
            recorded != m_memory->contents.cend())
            return *recorded == content ? Verdict::trusted() : Verdict::changed(*recorded);
    }
    const auto entry = JSONFile::load<Entry>(QDir(m_directory).filePath(fileName));
    if (!entry) {
        if (!content)
            return Verdict::trusted();
        if (m_key.isNew()) {
            record(fileName, content);
            return Verdict::trusted();
        }
        return Verdict::unverified();
    }
    // The seal comes before the comparison, so content from an entry that fails it is never handed
    // back as the previous version.
    if (!m_key.isValid(entry->mac, entryParts(fileName, entry->content)))
        return Verdict::unverified();
    if (entry->content == content)
        return Verdict::trusted();
    return Verdict::changed(entry->content);
}

SaveResult IntegrityLedger::record(const QString& fileName, const std::optional<QByteArray>& content) const
{
    if (m_memory) {
        const QMutexLocker lock(&m_memory->mutex);
        if (!m_memory->contents.contains(fileName))
            IntegrityKey::logKeptInMemory(fileName);
        m_memory->contents.insert(fileName, content);
        return {};
    }
    QDir().mkpath(m_directory);
    const Entry entry{content, m_key.mac(entryParts(fileName, content))};
    return JSONFile::saveLogged(entry, QDir(m_directory).filePath(fileName));
}
