#pragma once

#include <QString>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <type_traits>

#include <time.h>

// "Linear" shown by growth rather than by time, so it holds on any machine however busy: the same work at
// size n and at 4n, each costed as the least CPU time this thread spent on it over a few runs. A busy
// machine delays the thread but adds nothing to its CPU clock, and the least of a few runs leaves out the
// rest of the noise. Linear work grows about 4 times, quadratic work 16 times: `linearBound` sits well
// between, so it catches the one and lets the other pass. The absolute figures are the benchmarks' business.
//
// What a loaded machine still adds to the CPU clock (caches and memory shared with the other processes, the
// system taking memory back while the thread asks for more, fresh memory on every run under the sanitizers)
// grows with the input too. So the work can be measured against a floor: a pass over the same input that is
// linear for certain, costed in the same turns so that it meets the same load. Work that grows no more than
// twice as much as the floor is linear too (a quadratic grows four times as much), up to `loadedBound`,
// which quadratic work stays above however the floor grew. And while the verdict is not linear, more turns
// are taken, up to three times as many: the least of more runs only comes nearer the work's own cost, which
// for quadratic work stays quadratic.
namespace Growth {

inline constexpr double linearBound = 8;
inline constexpr double floorBound = 2;
inline constexpr double loadedBound = 12;

struct Measured
{
    double atN = 0;  // seconds
    double at4N = 0; // seconds
    // The floor's, when one was measured.
    double floorAtN = 0;
    double floorAt4N = 0;

    double ratio() const { return at4N / std::max(atN, 1e-9); }
    bool hasFloor() const { return floorAt4N > 0; }
    double floorRatio() const { return floorAt4N / std::max(floorAtN, 1e-9); }
    bool isLinear() const
    {
        return ratio() < linearBound ||
               (hasFloor() && ratio() < std::min(floorBound * floorRatio(), loadedBound));
    }
    QString describe() const
    {
        QString text = QStringLiteral("%1 ms at n, %2 ms at 4n: %3 times (linear is about 4, quadratic 16)")
                           .arg(atN * 1e3, 0, 'f', 2)
                           .arg(at4N * 1e3, 0, 'f', 2)
                           .arg(ratio(), 0, 'f', 1);
        if (hasFloor())
            text += QStringLiteral("; a linear pass over the same input %1 ms at n, %2 ms at 4n: %3 times")
                        .arg(floorAtN * 1e3, 0, 'f', 2)
                        .arg(floorAt4N * 1e3, 0, 'f', 2)
                        .arg(floorRatio(), 0, 'f', 1);
        return text;
    }
};

inline double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The least CPU time of the thread on `work` so far, into `slot`.
template<class Work>
void costInto(double& slot, Work work)
{
    const double start = threadSeconds();
    work();
    slot = std::min(slot, threadSeconds() - start);
}

// `prepare(size)` makes the input (not costed); `run(input)` is the work, and `floor(input)`, when given, the
// linear pass over the same input. Each is run once at each size first and then `runs` times (more while
// the verdict is not linear) at each size, the sizes and the work and its floor taking turns.
template<class Prepare, class Run, class Floor>
Measured measureAgainst(int n, Prepare prepare, Run run, Floor floor, int runs = 5)
{
    const auto small = prepare(n);
    const auto large = prepare(4 * n);
    // Once each, not costed: the first run at a size also takes its memory from the system, which costs the
    // thread's clock much more on some machines (a virtual one here) than the work itself.
    run(small);
    run(large);
    if constexpr (!std::is_same_v<Floor, std::nullptr_t>) {
        floor(small);
        floor(large);
    }
    constexpr double unmeasured = std::numeric_limits<double>::max();
    Measured least{unmeasured, unmeasured, unmeasured, unmeasured};
    if constexpr (std::is_same_v<Floor, std::nullptr_t>)
        least.floorAtN = least.floorAt4N = 0;
    for (int i = 0; i < runs || (!least.isLinear() && i < 3 * runs); ++i) {
        for (const bool isLarge : {false, true}) {
            const auto& input = isLarge ? large : small;
            costInto(isLarge ? least.at4N : least.atN, [&] { run(input); });
            if constexpr (!std::is_same_v<Floor, std::nullptr_t>)
                costInto(isLarge ? least.floorAt4N : least.floorAtN, [&] { floor(input); });
        }
    }
    return least;
}

// The same without a floor.
template<class Prepare, class Run>
Measured measure(int n, Prepare prepare, Run run, int runs = 5)
{
    return measureAgainst(n, prepare, run, nullptr, runs);
}

} // namespace Growth
