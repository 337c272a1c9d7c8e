#pragma once

#include <QString>

#include <algorithm>
#include <limits>

#include <time.h>

// "Linear" shown by growth rather than by time, so it holds on any machine however busy: the same work at
// size n and at 4n, each costed as the least CPU time this thread spent on it over a few runs. A busy
// machine delays the thread but adds nothing to its CPU clock, and the least of a few runs leaves out the
// rest of the noise. Linear work grows about 4 times, quadratic work 16 times: `linearBound` sits well
// between, so it catches the one and lets the other pass. The absolute figures are the benchmarks' business.
namespace Growth {

inline constexpr double linearBound = 8;

struct Measured
{
    double atN = 0;  // seconds
    double at4N = 0; // seconds

    double ratio() const { return at4N / std::max(atN, 1e-9); }
    bool isLinear() const { return ratio() < linearBound; }
    QString describe() const
    {
        return QStringLiteral("%1 ms at n, %2 ms at 4n: %3 times (linear is about 4, quadratic 16)")
            .arg(atN * 1e3, 0, 'f', 2)
            .arg(at4N * 1e3, 0, 'f', 2)
            .arg(ratio(), 0, 'f', 1);
    }
};

inline double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// `prepare(size)` makes the input (not costed); `run(input)` is the work, run once at each size first and
// then `runs` times at each size, the two sizes taking turns.
template<class Prepare, class Run>
Measured measure(int n, Prepare prepare, Run run, int runs = 5)
{
    const auto small = prepare(n);
    const auto large = prepare(4 * n);
    // Once each, not costed: the first run at a size also takes its memory from the system, which costs the
    // thread's clock much more on some machines (a virtual one here) than the work itself.
    run(small);
    run(large);
    Measured least{std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    for (int i = 0; i < runs; ++i) {
        for (const bool isLarge : {false, true}) {
            const double start = threadSeconds();
            run(isLarge ? large : small);
            double& slot = isLarge ? least.at4N : least.atN;
            slot = std::min(slot, threadSeconds() - start);
        }
    }
    return least;
}

} // namespace Growth
