#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>

// Timing whole program starts: a process from exec to exit, the moment a started app's program ran, a
// window's first paint, and the statistics the benchmarks report.
namespace BenchStarts {

// Nanoseconds of the real-time clock, which the stamp program writes too.
qint64 nowNs();
double ms(qint64 ns);
template<class T>
T minimum(const QList<T>& values)
{
    return values.isEmpty() ? T() : *std::ranges::min_element(values);
}
template<class T>
T median(QList<T> values)
{
    std::ranges::sort(values);
    return values.isEmpty() ? T() : values[values.size() / 2];
}

// The moment the stamp program started, once it has written it into `path`.
std::optional<qint64> stampedAt(const QString& path, int timeoutMs = 30000);

struct Spawned
{
    qint64 started = 0;
    qint64 ended = 0;
    // The processor time the process used, user and system, all its threads.
    qint64 processorNs = 0;
};

// Starts the program with the environment and waits for it to end; when it started and ended. Plain
// posix_spawn and wait4, so nothing but the process itself lies between the two moments. A program that
// cannot be started or ends with a status other than 0 ends the benchmark.
Spawned spawnAndWait(const QString& program, const QStringList& arguments,
                     const QProcessEnvironment& environment);

struct Painted
{
    // From exec to the "painted" line; negative when it never came.
    double ms = -1;
    // The processor time of the whole process, which ends right after that line.
    double processorMs = -1;
};

// A start of `program` (on a display the environment names) until its "painted" line, which Quorvalen and
// the bare window program print under QUORVALEN_EXIT_AFTER_FIRST_PAINT before they end.
Painted firstPaint(const QString& program, QProcessEnvironment environment);
// Its milliseconds alone.
double timeToFirstPaint(const QString& program, const QProcessEnvironment& environment);

} // namespace BenchStarts
