#pragma once

#include "DesktopEntry.h"
#include "FileStamp.h"

#include <QByteArray>
#include <QHash>

#include <memory>
#include <mutex>
#include <optional>

// One parse of each desktop entry file, shared by everything that reads them (the handler index and the
// bundle reader behind the app scanner). A file is parsed again when its stamp has changed since, or when
// it was parsed within a tick of its last change (its stamp cannot tell then).
class DesktopEntryCache
{
public:
    // The process's one cache.
    static std::shared_ptr<DesktopEntryCache> shared();

    // The entry at the path as the file is now.
    std::optional<DesktopEntry> entry(const QByteArray& path);
    // The same with a stamp the caller has just taken, and the moment it noted before taking it, which saves
    // looking at the file again.
    std::optional<DesktopEntry> entry(const QByteArray& path, const FileStamp& stamp,
                                      std::int64_t stampedAtNs);

    // The file at the path has changed, whatever its stamp says: the next ask parses it again.
    void forget(const QByteArray& path);

    // How many files were parsed so far: what sharing saves shows here.
    qsizetype parses() const;

private:
    struct Parsed
    {
        FileStamp stamp;
        std::int64_t readAt = 0;
        std::optional<DesktopEntry> entry;
    };

    mutable std::mutex m_mutex;
    QHash<QByteArray, Parsed> m_parsed;
    qsizetype m_parses = 0;
};
