#pragma once

#include "RouteStoring.h"

#include <QMap>

// A route table in memory that keeps the file store's save rules: a change outside a batch saves at once, a
// batch saves once at the end of the outermost one. `saves` counts the saves that wrote something, `commits`
// every commit.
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
        changed();
    }
    void remove(const QString& typeIdentifier) override
    {
        if (m_routes.remove(typeIdentifier) > 0)
            changed();
    }
    void commit() override
    {
        ++commits;
        if (!m_dirty)
            return;
        m_dirty = false;
        ++saves;
    }

    int batchDepth() const { return m_batchDepth; }
    int saves = 0;
    int commits = 0;

protected:
    QCoro::Task<> runBatch(std::function<QCoro::Task<>()> body) override
    {
        ++m_batchDepth;
        co_await body();
        if (--m_batchDepth == 0)
            commit();
    }

private:
    void changed()
    {
        m_dirty = true;
        if (m_batchDepth == 0)
            commit();
    }

    QMap<QString, Route> m_routes;
    int m_batchDepth = 0;
    bool m_dirty = false;
};
