#pragma once

#include <QCoroTask>
#include <QCoroTimer>
#include <QObject>

#include <chrono>
#include <coroutine>
#include <memory>

// A task the model starts runs from the event loop, never inside the call that started it: even work that is
// over at once reaches the model's fields only after its caller has returned, as a started task does.
inline QCoro::Task<> nextTurn()
{
    auto sleeping = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await std::move(sleeping);
}

// The same for work done on behalf of `context`, awaited as true once the turn came. When `context` is
// destroyed first (or the application ends before the turn), the turn never comes: the task goes on at once
// with false, so it can end and free what it holds instead of staying suspended for ever.
class NextTurnOf
{
public:
    explicit NextTurnOf(QObject* context)
        : m_context(context)
    {}

    bool await_ready() const noexcept { return m_context == nullptr; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        auto resumer = std::make_shared<Resumer>(waiting, &m_turned);
        // A turn dropped unrun (its context gone) destroys the call, and with it the last resumer.
        QMetaObject::invokeMethod(
            m_context, [resumer] { resumer->resume(true); }, Qt::QueuedConnection);
    }
    bool await_resume() const noexcept { return m_turned; }

private:
    // Resumes the waiting task once: from the turn, or with false when the turn is dropped.
    class Resumer
    {
    public:
        Resumer(std::coroutine_handle<> waiting, bool* turned)
            : m_waiting(waiting)
            , m_turned(turned)
        {}
        Resumer(const Resumer&) = delete;
        Resumer& operator=(const Resumer&) = delete;
        ~Resumer() { resume(false); }

        void resume(bool turned)
        {
            if (m_resumed)
                return;
            m_resumed = true;
            *m_turned = turned;
            m_waiting.resume();
        }

    private:
        std::coroutine_handle<> m_waiting;
        bool* m_turned;
        bool m_resumed = false;
    };

    QObject* m_context;
    bool m_turned = false;
};
