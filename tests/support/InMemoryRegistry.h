#pragma once

#include "HandlerRegistry.h"

#include <QHash>
#include <QMutex>
#include <QSet>

#include <atomic>

// A registry that answers from memory and counts the questions it is asked. Keys are content type
// identifiers or "scheme:"-style association keys.
class InMemoryRegistry : public HandlerRegistry
{
public:
    void addApp(const AppRef& app)
    {
        QMutexLocker lock(&m_mutex);
        m_apps.append(app);
    }
    void setDefault(const Association& association, const std::optional<AppRef>& app)
    {
        QMutexLocker lock(&m_mutex);
        m_inherited.remove(association.key());
        if (app)
            m_defaults.insert(association.key(), *app);
        else
            m_defaults.remove(association.key());
    }
    // A default the desktop gives the association from a type it inherits from: no line of the user's own
    // names it there.
    void setInheritedDefault(const Association& association, const AppRef& app)
    {
        QMutexLocker lock(&m_mutex);
        m_defaults.insert(association.key(), app);
        m_inherited.insert(association.key());
    }
    // With no default of its own, the association answers as `parent` does, as a type with no line of its
    // own follows the type it inherits from.
    void follow(const Association& association, const Association& parent)
    {
        QMutexLocker lock(&m_mutex);
        m_parents.insert(association.key(), parent.key());
    }
    // The app the desktop would answer for the type if no list named the app asked about: the system's or
    // the desktop's own default.
    void setDefaultWithout(const Association& association, const AppRef& app)
    {
        QMutexLocker lock(&m_mutex);
        m_defaultsWithout.insert(association.key(), app);
    }
    void setCandidates(const Association& association, const QList<AppRef>& apps)
    {
        QMutexLocker lock(&m_mutex);
        m_candidates.insert(association.key(), apps);
    }
    // Lists the app as one more candidate of each association, after those already listed.
    void declare(const AppRef& app, const QList<Association>& associations)
    {
        QMutexLocker lock(&m_mutex);
        for (const Association& association : associations)
            m_candidates[association.key()].append(app);
    }

    std::optional<AppRef> defaultApplicationForType(const QString& type) const override
    {
        return lookupDefault(Association::contentType(type));
    }
    QList<AppRef> applicationsForType(const QString& type) const override
    {
        return lookupCandidates(Association::contentType(type));
    }
    std::optional<AppRef> defaultApplicationForTypeWithout(const QString& type,
                                                           const AppRef& app) const override
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_defaultsWithout.constFind(Association::contentType(type).key());
        if (it == m_defaultsWithout.constEnd() || it->bundleID == app.bundleID)
            return std::nullopt;
        return *it;
    }
    std::optional<AppRef> defaultApplicationForScheme(const QString& scheme) const override
    {
        return lookupDefault(Association::urlScheme(scheme));
    }
    QList<AppRef> applicationsForScheme(const QString& scheme) const override
    {
        return lookupCandidates(Association::urlScheme(scheme));
    }
    std::optional<AppRef> application(const QString& bundleID) const override
    {
        QMutexLocker lock(&m_mutex);
        ++bundleLookups;
        for (const AppRef& app : m_apps)
            if (app.bundleID == bundleID)
                return app;
        return std::nullopt;
    }
    std::optional<AppRef> applicationAt(const QUrl& url) const override
    {
        QMutexLocker lock(&m_mutex);
        ++locationLookups;
        for (const AppRef& app : m_apps)
            if (app.url == url)
                return app;
        return std::nullopt;
    }
    void invalidate() override { ++invalidations; }
    // The lines of the user's lists a test says name the association.
    void setUserLines(const Association& association, const ListLines& lines)
    {
        QMutexLocker lock(&m_mutex);
        m_lines.insert(association.key(), lines);
    }
    std::optional<ListLines> userLines(const Association& association) const override
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_lines.constFind(association.key());
        return it == m_lines.constEnd() ? std::nullopt : std::optional(*it);
    }
    // Every default of this registry stands in the user's own lists, except the inherited ones.
    QList<Association> userDefaultsNaming(const AppRef& app) const override
    {
        QMutexLocker lock(&m_mutex);
        ++userDefaultsQueries;
        QList<Association> named;
        for (auto it = m_defaults.cbegin(); it != m_defaults.cend(); ++it)
            if (it.value().bundleID == app.bundleID && !m_inherited.contains(it.key()))
                named.append(Association::fromKey(it.key()));
        return named;
    }
    using HandlerRegistry::application;

    mutable std::atomic_int defaultQueries{0};
    mutable std::atomic_int candidateQueries{0};
    mutable std::atomic_int bundleLookups{0};
    mutable std::atomic_int locationLookups{0};
    mutable std::atomic_int userDefaultsQueries{0};
    std::atomic_int invalidations{0};

private:
    std::optional<AppRef> lookupDefault(const Association& association) const
    {
        QMutexLocker lock(&m_mutex);
        ++defaultQueries;
        QString key = association.key();
        for (qsizetype hops = 0; hops <= m_parents.size(); ++hops) {
            if (const auto it = m_defaults.constFind(key); it != m_defaults.constEnd())
                return *it;
            if (!m_parents.contains(key))
                break;
            key = m_parents.value(key);
        }
        return std::nullopt;
    }
    QList<AppRef> lookupCandidates(const Association& association) const
    {
        QMutexLocker lock(&m_mutex);
        ++candidateQueries;
        return m_candidates.value(association.key());
    }

    mutable QMutex m_mutex;
    QList<AppRef> m_apps;
    QHash<QString, AppRef> m_defaults;
    QHash<QString, AppRef> m_defaultsWithout;
    QSet<QString> m_inherited;
    QHash<QString, QList<AppRef>> m_candidates;
    QHash<QString, ListLines> m_lines;
    QHash<QString, QString> m_parents;
};
