#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// A bound on test questions that never end, or grow without end, when the fault they guard against comes back
// (a walk that loops, a wait on a display that never answers): the test fails in seconds with a message,
// rather than through the test runner's limit of minutes or by taking the machine's memory. While a watchdog
// lives, a thread of its own looks at the time and at the memory the process holds; past either bound it says
// which test was running, what it was doing and which bound it passed, and ends the process with status 1 (a
// thread stuck in a question cannot be stopped any other way).
class Watchdog
{
public:
    // Memory the process may take beyond what it held when the watchdog began.
    static constexpr qint64 defaultGrowth = qint64(512) << 20;

    Watchdog(const QString& what, std::chrono::milliseconds time, qint64 growth = defaultGrowth);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    void watch(std::chrono::milliseconds time, qint64 growth);
    [[noreturn]] void fail(const QString& why) const;

    QByteArray m_test;
    QString m_what;
    std::mutex m_mutex;
    std::condition_variable m_stopping;
    bool m_stopped = false;
    std::thread m_thread;
};
