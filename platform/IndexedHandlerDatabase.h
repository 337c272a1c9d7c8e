#pragma once

#include "HandlerIndex.h"
#include "ports/HandlerDatabase.h"

#include <QHash>

#include <memory>
#include <mutex>

// Default handlers read from the handler index, so a full read of the desktop's handlers costs one read of
// its files rather than one parse of a desktop entry per application named. Whatever the index cannot
// answer, and everything else (types, writes, launching), goes to the desktop's own database underneath.
// A write through it brings the index up to date before it returns.
class IndexedHandlerDatabase final : public HandlerDatabase
{
public:
    IndexedHandlerDatabase(std::shared_ptr<HandlerDatabase> desktop, std::shared_ptr<HandlerIndex> index);

    std::optional<QString> systemType(const QString& identifier) const override;
    std::optional<QUrl> defaultApplicationForType(const QString& systemType) const override;
    QList<QUrl> applicationsForType(const QString& systemType) const override;
    std::optional<QUrl> defaultApplicationForTypeWithout(const QString& systemType,
                                                         const QUrl& app) const override;
    std::optional<QUrl> defaultApplicationForURL(const QUrl& url) const override;
    QList<QUrl> applicationsForURL(const QUrl& url) const override;
    std::optional<QUrl> applicationLocation(const QString& bundleID) const override;
    std::optional<QString> bundleIdentifier(const QUrl& location) const override;
    bool exists(const QString& path) const override;
    std::optional<quint64> applicationsGeneration() const override;
    std::shared_ptr<void> holdStill() const override;

    std::expected<void, NotWritten> setDefaultApplicationForType(const QUrl& location,
                                                                 const QString& systemType) override;
    std::expected<void, NotWritten> setDefaultApplicationForScheme(const QUrl& location,
                                                                   const QString& scheme) override;
    std::expected<void, NotWritten> removeApplication(const QUrl& location) override;
    std::optional<ListLines> userLinesForType(const QString& systemType) const override;
    std::optional<ListLines> userLinesForURL(const QUrl& url) const override;
    QList<Association> userDefaultsNaming(const QUrl& location) const override;
    std::expected<LinesRestored, LinesNotRestored>
    restoreUserLinesForType(const ListLines& lines, const QString& systemType, const QStringList& changedTo,
                            PreviousDefault previous, const QList<ListLines>& undoneLater) override;
    std::expected<LinesRestored, LinesNotRestored>
    restoreUserLinesForURL(const ListLines& lines, const QUrl& url, const QStringList& changedTo,
                           PreviousDefault previous, const QList<ListLines>& undoneLater) override;
    void awaitDefault(const ListLines& lines, const QUrl& location) const override;
    std::expected<void, QString> open(const QList<QUrl>& urls, const QUrl& location) override;

    const std::shared_ptr<HandlerDatabase>& desktop() const { return m_desktop; }
    const std::shared_ptr<HandlerIndex>& index() const { return m_index; }

private:
    // The URL of a file, made once; the caller holds m_mutex.
    QUrl urlOf(const QByteArray& file) const;
    QUrl location(const QByteArray& file) const;
    // The locations of the files the index lists for a type, kept while it lists the same files.
    QList<QUrl> listedLocations(const QString& mimeType, const QList<QByteArray>& files) const;

    std::shared_ptr<HandlerDatabase> m_desktop;
    std::shared_ptr<HandlerIndex> m_index;
    // The same few hundred files are named again and again; each becomes a URL once.
    mutable std::mutex m_mutex;
    mutable QHash<QByteArray, QUrl> m_urls;
    // Unchanged lists come back as the very lists given before, which the registry tells at a glance.
    mutable QHash<QString, std::pair<QList<QByteArray>, QList<QUrl>>> m_listed;
};
