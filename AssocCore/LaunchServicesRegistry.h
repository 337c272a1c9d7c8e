#pragma once

#include "HandlerRegistry.h"

#include <QHash>
#include <QMutex>

#include <memory>

class HandlerDatabase;

// The one registry of the run: every read of the desktop's default handlers goes through it. Applications the
// desktop names are resolved once per path and kept until invalidate(), because the handler-cache scan asks
// for the same locations again and again; where the database vouches that its applications are as they were,
// what it named is kept across invalidate() too. Shared by reference; safe from any thread.
class LaunchServicesRegistry final : public HandlerRegistry
{
public:
    explicit LaunchServicesRegistry(std::shared_ptr<const HandlerDatabase> database);

    std::optional<AppRef> defaultApplicationForType(const QString& type) const override;
    QList<AppRef> applicationsForType(const QString& type) const override;
    std::optional<AppRef> defaultApplicationForTypeWithout(const QString& type,
                                                           const AppRef& app) const override;
    std::optional<AppRef> defaultApplicationForScheme(const QString& scheme) const override;
    QList<AppRef> applicationsForScheme(const QString& scheme) const override;
    std::optional<AppRef> application(const QString& bundleID) const override;
    std::optional<AppRef> applicationAt(const QUrl& url) const override;
    void invalidate() override;
    std::shared_ptr<void> holdStill() const override;
    std::optional<ListLines> userLines(const Association& association) const override;
    QList<Association> userDefaultsNaming(const AppRef& app) const override;
    using HandlerRegistry::application;

    // The made-up URL a scheme is asked about; none when the scheme cannot start a valid URL.
    static std::optional<QUrl> probeURL(const QString& scheme);
    // The cache key of a location: absolute, "." and ".." removed, no trailing slash.
    static QString standardizedPath(const QUrl& location);

private:
    struct Resolved
    {
        std::optional<AppRef> app;
        // Named by the database: kept for as long as its applications generation stays the same.
        bool lasting = false;
    };
    struct Listed
    {
        QList<QUrl> locations;
        quint64 resolvedEpoch = 0;
        QList<AppRef> apps;
    };

    // standardizedPath(), once per absolute location.
    QString keyOf(const QUrl& location) const;
    // `named`: the location is one the database answered with, not one a caller made up.
    std::optional<AppRef> resolve(const QUrl& location, bool named = true) const;
    // The applications at the locations, each once; kept under `key` in `memo` while the locations and what
    // they resolve to stay the same.
    QList<AppRef> unique(const QList<QUrl>& locations, QHash<QString, Listed>& memo,
                         const QString& key) const;

    const std::shared_ptr<const HandlerDatabase> m_database;
    // The only lock: guards the members below and nothing else, and is never held while asking the desktop.
    mutable QMutex m_lock;
    mutable QHash<QString, Resolved> m_byPath;
    // The key of each absolute location asked about: working it out cost more than the rest of a hit.
    mutable QHash<QUrl, QString> m_keys;
    mutable std::optional<quint64> m_generation;
    // Moves on whenever resolved locations are forgotten.
    mutable quint64 m_resolvedEpoch = 0;
    mutable QHash<QString, Listed> m_typeApps;
    mutable QHash<QString, Listed> m_schemeApps;
};
