#pragma once

#include <atomic>
#include <memory>

// Cancellation that plain synchronous code (a folder walk, a cache read) can poll. Copies share one flag.
// Kept apart from QFuture::cancel(), which throws away the result that a cancelled read must still hand back.
class CancellationToken
{
public:
    CancellationToken()
        : m_flag(std::make_shared<std::atomic_bool>(false))
    {}

    void cancel() const { m_flag->store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_flag->load(std::memory_order_relaxed); }

    // A token that is never cancelled, for callers that do not cancel.
    static const CancellationToken& none()
    {
        static const CancellationToken token;
        return token;
    }

    // The token of the detached work this thread is running, so deep synchronous code (a folder walk behind
    // a plain interface) can see that its task was cancelled; none outside such work.
    static const CancellationToken& current() { return currentSlot() ? *currentSlot() : none(); }

    // Makes a token current on this thread for the scope's lifetime.
    class Scope
    {
    public:
        explicit Scope(const CancellationToken& token)
            : m_previous(currentSlot())
        {
            currentSlot() = &token;
        }
        ~Scope() { currentSlot() = m_previous; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        const CancellationToken* m_previous;
    };

    bool operator==(const CancellationToken& other) const { return m_flag == other.m_flag; }

private:
    static const CancellationToken*& currentSlot()
    {
        static thread_local const CancellationToken* slot = nullptr;
        return slot;
    }

    std::shared_ptr<std::atomic_bool> m_flag;
};
