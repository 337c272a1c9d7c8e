/*
 * Answers a HandlerDatabase's questions in tests from tables a test fills through the setters,
 * while public counters and lists tell the test what was asked and written. The tables are
 * independent of one another, so a type, its default, a bundle's path and its installed location
 * must each be set where a test needs them. Writes change the same table of defaults that the
 * questions read, so a write that succeeds shows in the next answer. One mutex guards the tables,
 * so setters and questions may run on different threads.
 */
#pragma once

#include "ports/HandlerDatabase.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QStringList>

#include <atomic>

// A handler database that answers from memory and counts what it is asked. Types it knows map to themselves;
// URLs are keyed by their scheme; locations by their path.
class FakeHandlerDatabase final : public HandlerDatabase
{
public:
    void addType(const QString& type)
    {
        locked([&] { m_types.insert(type); });
    }
    // The path must already have the form QDir::cleanPath gives: it is stored as given, while
    // bundleIdentifier() and exists() clean what they are asked about. A bundle stored as
    // "/apps/a/" is not found, as the lookup asks for "/apps/a".
    void addBundle(const QString& path, const QString& bundleID)
    {
        locked([&] { m_bundles.insert(path, bundleID); });
    }
    // Something at the path that is no application (or has no identifier).
    void addFile(const QString& path)
    {
        locked([&] { m_files.insert(path); });
    }
    // Clears this one table: setInstalled() entries and defaults go on naming the path, so a test
    // can have a known location whose identifier can no longer be read.
    void removeBundle(const QString& path)
    {
        locked([&] { m_bundles.remove(path); });
    }
    // The key is a type as systemType() returns it, or a scheme in lower case with its colon:
    // "https:" answers for https URLs.
    void setDefault(const QString& key, const QString& path)
    {
        locked([&] { m_defaults.insert(key, path); });
    }
    void setCandidates(const QString& key, const QStringList& paths)
    {
        locked([&] { m_candidates.insert(key, paths); });
    }
    void setInstalled(const QString& bundleID, const QString& path)
    {
        locked([&] { m_installed.insert(bundleID, path); });
    }
    // What the next write does: fail with a sentence (having changed some lists, when `partlyWritten`), or
    // make `takes` the default (empty: nobody).
    void failWrites(const QString& message, bool partlyWritten = false)
    {
        // Nothing clears the error again, so each write from here on fails with it, whatever
        // writesMake() sets. The flag only travels inside the error; no default changes.
        locked([&] { m_writeError = NotWritten(message, partlyWritten); });
    }
    void writesMake(const QString& path)
    {
        // With m_writeFollows off, write() stores this path instead of the location it is given,
        // so a write can succeed and still leave another application, or none, as the default.
        locked([&] {
            m_writeResult = path;
            m_writeFollows = false;
        });
    }

    std::optional<QString> systemType(const QString& identifier) const override
    {
        QMutexLocker lock(&m_mutex);
        if (!m_types.contains(identifier))
            return std::nullopt;
        return identifier;
    }
    std::optional<QUrl> defaultApplicationForType(const QString& systemType) const override
    {
        ++typeQueries;
        return lookupDefault(systemType);
    }
    QList<QUrl> applicationsForType(const QString& systemType) const override
    {
        ++typeQueries;
        return lookupCandidates(systemType);
    }
    std::optional<QUrl> defaultApplicationForURL(const QUrl& url) const override
    {
        QMutexLocker lock(&m_mutex);
        askedURLs.append(url.toString());
        // The lookup takes the same mutex, which is not recursive: still holding it here would
        // deadlock.
        lock.unlock();
        return lookupDefault(url.scheme() + u':');
    }
    QList<QUrl> applicationsForURL(const QUrl& url) const override
    {
        QMutexLocker lock(&m_mutex);
        askedURLs.append(url.toString());
        lock.unlock();
        return lookupCandidates(url.scheme() + u':');
    }
    std::optional<QUrl> applicationLocation(const QString& bundleID) const override
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_installed.constFind(bundleID);
        if (it == m_installed.constEnd())
            return std::nullopt;
        return QUrl::fromLocalFile(*it);
    }
    std::optional<QString> bundleIdentifier(const QUrl& location) const override
    {
        // Counted before the lookup, so a read that finds no bundle counts too.
        ++bundleReads;
        QMutexLocker lock(&m_mutex);
        const QString path = QDir::cleanPath(location.toLocalFile());
        const auto it = m_bundles.constFind(path);
        if (it == m_bundles.constEnd())
            return std::nullopt;
        return *it;
    }
    bool exists(const QString& path) const override
    {
        QMutexLocker lock(&m_mutex);
        const QString clean = QDir::cleanPath(path);
        return m_bundles.contains(clean) || m_files.contains(clean);
    }
    std::optional<quint64> applicationsGeneration() const override
    {
        QMutexLocker lock(&m_mutex);
        return generation;
    }
    std::expected<void, NotWritten> setDefaultApplicationForType(const QUrl& location,
                                                                 const QString& systemType) override
    {
        return write(location, systemType, systemType);
    }
    std::expected<void, NotWritten> setDefaultApplicationForScheme(const QUrl& location,
                                                                   const QString& scheme) override
    {
        // Schemes are case-insensitive to the desktop.
        return write(location, scheme + u':', scheme.toLower() + u':');
    }
    std::expected<void, NotWritten> removeApplication(const QUrl& location) override
    {
        // The removal is only noted: bundles, candidates and defaults stay until the test changes
        // them.
        locked([&] { removals.append(QDir::cleanPath(location.toLocalFile())); });
        return {};
    }
    std::expected<void, QString> open(const QList<QUrl>&, const QUrl&) override { return {}; }

    // Atomic because it is raised before the mutex is taken, mutable because const questions raise
    // it. Questions about URLs go to askedURLs instead.
    mutable std::atomic_int typeQueries{0};
    mutable std::atomic_int bundleReads{0};
    // None: the database cannot vouch for what it named, as a desktop's own database cannot.
    std::optional<quint64> generation;
    mutable QStringList askedURLs;
    QStringList writes;
    QStringList removals;

private:
    // Runs f with the mutex held, so f may touch the tables but must not call a method that locks
    // again.
    template<class F>
    void locked(F f)
    {
        QMutexLocker lock(&m_mutex);
        f();
    }
    // Notes the request before it can fail, so `writes` lists refused ones too. `asked` keeps the
    // caller's spelling, `key` is where the questions look: the scheme "HTTPS" is noted as
    // "HTTPS:" and stored under "https:".
    std::expected<void, NotWritten> write(const QUrl& location, const QString& asked, const QString& key)
    {
        QMutexLocker lock(&m_mutex);
        writes.append(asked);
        if (m_writeError)
            return std::unexpected(*m_writeError);
        const QString path = m_writeFollows ? location.toLocalFile() : m_writeResult;
        if (path.isEmpty())
            m_defaults.remove(key);
        else
            m_defaults.insert(key, path);
        return {};
    }
    std::optional<QUrl> lookupDefault(const QString& key) const
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_defaults.constFind(key);
        if (it == m_defaults.constEnd())
            return std::nullopt;
        return QUrl::fromLocalFile(*it);
    }
    QList<QUrl> lookupCandidates(const QString& key) const
    {
        QMutexLocker lock(&m_mutex);
        QList<QUrl> urls;
        // An unknown key gives an empty list, the same answer as a key set to no candidates.
        for (const QString& path : m_candidates.value(key))
            urls.append(QUrl::fromLocalFile(path));
        return urls;
    }

    mutable QMutex m_mutex;
    QSet<QString> m_types;
    QSet<QString> m_files;
    QHash<QString, QString> m_bundles;
    QHash<QString, QString> m_defaults;
    QHash<QString, QStringList> m_candidates;
    QHash<QString, QString> m_installed;
    std::optional<NotWritten> m_writeError;
    QString m_writeResult;
    bool m_writeFollows = true;
};
