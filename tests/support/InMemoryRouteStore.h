#pragma once

#include "RouteStoring.h"

#include <QMap>
#include <QSet>

// A route table in memory that keeps the file store's save rules: a change outside a batch saves at once, a
// batch saves once at the end of the outermost one, and a save that fails keeps its changes pending. `saves`
// counts the saves that wrote something, `commits` every commit. A test makes saves fail with `saveFailure`,
// and the check before a change with `checkFailure`.
class InMemoryRouteStore final : public RouteStoring
{
public:
    QList<Route> all() const override { return m_routes.values(); }
    std::optional<Route> route(const QString& typeIdentifier) const override
    {
        const auto it = m_routes.constFind(typeIdentifier);
        if (it == m_routes.constEnd())
            return std::nullopt;
        return *it;
    }
    void set(const AppRef& app, const QString& typeIdentifier) override
    {
        m_routes.insert(typeIdentifier, Route(app, typeIdentifier));
        changed(typeIdentifier);
    }
    void remove(const QString& typeIdentifier) override
    {
        if (m_routes.remove(typeIdentifier) > 0)
            changed(typeIdentifier);
    }
    QCoro::Task<SaveResult> commit() override { co_return save(); }
    QCoro::Task<SaveResult> checkSave() override
    {
        ++checks;
        if (checkFailure)
            co_return std::unexpected(*checkFailure);
        co_return SaveResult{};
    }
    void revertUnsaved(const QStringList& typeIdentifiers) override
    {
        for (const QString& type : typeIdentifiers) {
            if (!m_unsaved.remove(type))
                continue;
            if (const auto it = m_saved.constFind(type); it != m_saved.constEnd())
                m_routes.insert(type, *it);
            else
                m_routes.remove(type);
        }
    }

    void restore(const QString& typeIdentifier, const std::optional<Route>& route) override
    {
        if (this->route(typeIdentifier) == route)
            return;
        if (route)
            m_routes.insert(typeIdentifier, *route);
        else
            m_routes.remove(typeIdentifier);
        changed(typeIdentifier);
    }

    // The table as the last save that took left it.
    QList<Route> saved() const { return m_saved.values(); }
    int batchDepth() const { return m_batchDepth; }
    int saves = 0;
    int commits = 0;
    int checks = 0;
    std::optional<SaveError> saveFailure;
    std::optional<SaveError> checkFailure;

protected:
    QCoro::Task<> runBatch(std::function<QCoro::Task<>()> body) override
    {
        ++m_batchDepth;
        co_await body();
        if (m_batchDepth == 1)
            save();
        --m_batchDepth;
    }

private:
    void changed(const QString& typeIdentifier)
    {
        m_unsaved.insert(typeIdentifier);
        if (m_batchDepth == 0)
            save();
    }
    SaveResult save()
    {
        ++commits;
        if (m_unsaved.isEmpty())
            return {};
        if (saveFailure)
            return std::unexpected(*saveFailure);
        m_unsaved.clear();
        m_saved = m_routes;
        ++saves;
        return {};
    }

    QMap<QString, Route> m_routes;
    QMap<QString, Route> m_saved;
    QSet<QString> m_unsaved;
    int m_batchDepth = 0;
};
