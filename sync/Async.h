#pragma once

#include "CancellationToken.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

// How Quorvalen waits. The GUI thread is the main actor: an asynchronous operation is a QCoro::Task that
// resumes on the thread that awaited it. Work that must leave the GUI thread runs detached on a thread pool
// and polls a CancellationToken; it always hands back what it computed.
namespace Async {

// Runs `work(token)` on the pool and lets the caller co_await its result.
template<class Work>
auto detached(CancellationToken token, Work work)
    -> QCoro::Task<std::invoke_result_t<Work, const CancellationToken&>>
{
    using Result = std::invoke_result_t<Work, const CancellationToken&>;
    auto future = QtConcurrent::run(QThreadPool::globalInstance(), [token, work = std::move(work)]() mutable {
        const CancellationToken::Scope scope(token);
        return work(token);
    });
    if constexpr (std::is_void_v<Result>)
        co_await future;
    else
        co_return co_await future;
}

// Turns a completion callback into something a coroutine awaits. The first delivery wins; later ones (a
// callback that fires twice) are dropped, so the waiter resumes exactly once.
template<class T>
class Completion
{
public:
    Completion()
        : m_state(std::make_shared<State>())
    {}

    // Hand this to the callback-based call; it may be copied and called from any thread.
    void resume(T value) const
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->delivered)
            return;
        m_state->delivered = true;
        m_state->promise.addResult(std::move(value));
        m_state->promise.finish();
    }

    QCoro::Task<T> wait() const
    {
        auto future = m_state->promise.future();
        co_return co_await future;
    }

private:
    struct State
    {
        State() { promise.start(); }
        std::mutex mutex;
        bool delivered = false;
        QPromise<T> promise;
    };
    std::shared_ptr<State> m_state;
};

} // namespace Async
