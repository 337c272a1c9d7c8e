#pragma once

#include "AppRef.h"
#include "JSONFile.h"
#include "Route.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <concepts>
#include <functional>
#include <optional>
#include <type_traits>

namespace RouteBatch {
template<class T>
inline constexpr bool isTask = false;
template<class T>
inline constexpr bool isTask<QCoro::Task<T>> = true;

// What batch() runs: an asynchronous function without arguments, with a result of any type.
template<class Body>
concept AsyncBody = std::invocable<Body&> && isTask<std::invoke_result_t<Body&>>;
} // namespace RouteBatch

// The router's route table, keyed by content type identifier. Used on the GUI thread only; the one conformer
// is shared by every copy of the environment.
class RouteStoring
{
public:
    virtual ~RouteStoring() = default;

    // Every trusted route.
    virtual QList<Route> all() const = 0;
    virtual std::optional<Route> route(const QString& typeIdentifier) const = 0;
    // Stores (or replaces) the route of a content type to the app.
    virtual void set(const AppRef& app, const QString& typeIdentifier) = 0;
    virtual void remove(const QString& typeIdentifier) = 0;

    // Runs the body with saving deferred until the outermost batch has finished, and gives back the body's
    // result. A nested batch only counts.
    template<RouteBatch::AsyncBody Body>
    std::invoke_result_t<Body&> batch(Body body)
    {
        using Result = typename std::invoke_result_t<Body&>::value_type;
        // Named, not temporaries inside the co_await: GCC 12 destroys those twice.
        if constexpr (std::is_void_v<Result>) {
            std::function<QCoro::Task<>()> run = [&body] { return awaitBody(body); };
            auto running = runBatch(std::move(run));
            co_await std::move(running);
        } else {
            std::optional<Result> result;
            std::function<QCoro::Task<>()> run = [&body, &result] { return awaitBody(body, result); };
            auto running = runBatch(std::move(run));
            co_await std::move(running);
            co_return std::move(*result);
        }
    }

    // Saves pending changes now, also inside an open batch; the file's work runs off the GUI thread. Changes
    // that could not be saved stay pending for the next save.
    virtual QCoro::Task<SaveResult> commit() = 0;
    // Whether a save could happen now, writing nothing: a change checks it before it makes the desktop depend
    // on a route that would otherwise be lost.
    virtual QCoro::Task<SaveResult> checkSave() = 0;
    // Takes back the changes of these types that no save has written: each has again the route it had when
    // the table was last saved or read.
    virtual void revertUnsaved(const QStringList& typeIdentifiers) = 0;
    // Gives the type back a route this table held before, as it was (none: the type has no route), to be
    // saved like any other change.
    virtual void restore(const QString& typeIdentifier, const std::optional<Route>& route) = 0;
    // Stored routes that failed their integrity check; none for a table that keeps no such list.
    virtual QList<Route> rejected() const { return {}; }

protected:
    RouteStoring() = default;
    RouteStoring(const RouteStoring&) = default;
    RouteStoring& operator=(const RouteStoring&) = default;

    // The conformer's side of batch(): open the batch, await the body once, close it.
    virtual QCoro::Task<> runBatch(std::function<QCoro::Task<>()> body) = 0;

private:
    // Coroutines of their own, so the body and its result are reached through the frame's parameters rather
    // than through a closure that runBatch may already have dropped.
    template<class Body>
    static QCoro::Task<> awaitBody(Body& body)
    {
        co_await body();
    }
    template<class Body, class Result>
    static QCoro::Task<> awaitBody(Body& body, std::optional<Result>& result)
    {
        result.emplace(co_await body());
    }
};
