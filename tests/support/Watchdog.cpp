/*
 * Polls the process from a second thread. The constructor notes which test is running and starts
 * watch(), which looks every 20 ms at the elapsed time and the resident memory; the destructor
 * sets m_stopped under m_mutex, wakes the thread and joins it. Past a bound, watch() calls fail(),
 * which ends the process from that thread.
 */
#include "Watchdog.h"

#include <QCoreApplication>
#include <QTest>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

constexpr std::chrono::milliseconds lookEvery{20};

// The memory the process holds now (its resident set), in bytes; 0 when the system does not say.
qint64 residentBytes()
{
    FILE* statm = std::fopen("/proc/self/statm", "re");
    if (!statm)
        return 0;
    long long size = 0;
    long long resident = 0;
    const bool read = std::fscanf(statm, "%lld %lld", &size, &resident) == 2;
    std::fclose(statm);
    // The file counts in pages: 25600 resident pages of 4096 bytes are 100 MB.
    return read ? qint64(resident) * ::sysconf(_SC_PAGESIZE) : 0;
}

double seconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

} // namespace

Watchdog::Watchdog(const QString& what, std::chrono::milliseconds time, qint64 growth)
    : m_what(what)
{
    // Taken on the test's thread, while the test runs.
    const char* function = QTest::currentTestFunction();
    const char* tag = QTest::currentDataTag();
    m_test = QCoreApplication::applicationName().toUtf8() + "::" + (function ? function : "?") + '(' +
             (tag ? tag : "") + ')';
    // Started last, because fail() reads m_test and m_what without the lock: both must be complete
    // before the thread exists and stay unchanged after.
    m_thread = std::thread([this, time, growth] { watch(time, growth); });
}

Watchdog::~Watchdog()
{
    {
        // Under the lock, the flag cannot change between the thread's check of it and its sleep,
        // so the wake-up is not lost.
        const std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_stopping.notify_all();
    m_thread.join();
}

void Watchdog::watch(std::chrono::milliseconds time, qint64 growth)
{
    const auto began = std::chrono::steady_clock::now();
    const qint64 heldAtFirst = residentBytes();
    std::unique_lock lock(m_mutex);
    while (!m_stopping.wait_for(lock, lookEvery, [this] { return m_stopped; })) {
        const auto passed = std::chrono::steady_clock::now() - began;
        const qint64 grown = residentBytes() - heldAtFirst;
        // Memory is looked at first, so when both bounds are passed the message names the memory.
        if (grown > growth)
            fail(QStringLiteral("took %1 MB more memory in %2 s (the bound is %3 MB)")
                     .arg(grown >> 20)
                     .arg(seconds(passed), 0, 'f', 1)
                     .arg(growth >> 20));
        if (passed > time)
            fail(QStringLiteral("did not end within %1 s (and took %2 MB more memory meanwhile)")
                     .arg(seconds(time), 0, 'f', 1)
                     .arg(grown >> 20));
    }
}

void Watchdog::fail(const QString& why) const
{
    std::fprintf(stderr, "FAIL!  : %s %s %s: ended by its watchdog\n", m_test.constData(), qPrintable(m_what),
                 qPrintable(why));
    std::fflush(stderr);
    // Skips destructors and exit handlers, which could wait for the stuck thread. It need not
    // flush streams either, hence the fflush() before it.
    std::_Exit(EXIT_FAILURE);
}
