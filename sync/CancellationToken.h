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
    {
    }

    void cancel() const { m_flag->store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_flag->load(std::memory_order_relaxed); }

    // A token that is never cancelled, for callers that do not cancel.
    static const CancellationToken& none()
    {
        static const CancellationToken token;
        return token;
    }

    bool operator==(const CancellationToken& other) const { return m_flag == other.m_flag; }

private:
    std::shared_ptr<std::atomic_bool> m_flag;
};
