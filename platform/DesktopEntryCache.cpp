#include "DesktopEntryCache.h"

std::shared_ptr<DesktopEntryCache> DesktopEntryCache::shared()
{
    static const auto cache = std::make_shared<DesktopEntryCache>();
    return cache;
}

std::optional<DesktopEntry> DesktopEntryCache::entry(const QByteArray& path)
{
    const std::int64_t now = FileStamp::now();
    return entry(path, FileStamp::of(path), now);
}

std::optional<DesktopEntry> DesktopEntryCache::entry(const QByteArray& path, const FileStamp& stamp,
                                                     std::int64_t stampedAtNs)
{
    if (!stamp.exists)
        return std::nullopt;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_parsed.constFind(path);
        if (found != m_parsed.constEnd() && found->stamp == stamp && !found->stamp.isRacy(found->readAt))
            return found->entry;
    }
    // Parsed outside the lock: two threads that miss at once both parse and store equal values. The stamp
    // was taken before reading, so a change during the read shows as a new stamp next time.
    auto entry = DesktopEntry::read(path);
    std::lock_guard lock(m_mutex);
    m_parsed.insert(path, Parsed{stamp, stampedAtNs, entry});
    ++m_parses;
    return entry;
}

void DesktopEntryCache::forget(const QByteArray& path)
{
    std::lock_guard lock(m_mutex);
    m_parsed.remove(path);
}

qsizetype DesktopEntryCache::parses() const
{
    std::lock_guard lock(m_mutex);
    return m_parses;
}
