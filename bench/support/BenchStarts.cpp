/*
 * Starts programs with posix_spawn and times them from the parent, either until they exit or until
 * they print "painted". Both ways build a Command, spawn it and reap the child with wait4, which
 * also gives the processor time. A program that cannot be started, or a timed run that ends badly,
 * stops the benchmark; a missing paint is left to the caller to judge.
 */
#include "BenchStarts.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <chrono>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace BenchStarts {

// The real-time clock, not a monotonic one, so that the value can be compared with the stamp
// another process writes from the same clock.
qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

// Polls until the file holds a whole number; a missing, empty or unreadable file is simply tried
// again until the timeout. A stamp left by an earlier start would be accepted at once, so it has
// to be removed before the start.
std::optional<qint64> stampedAt(const QString& path, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QFile stamp(path);
        if (stamp.open(QIODevice::ReadOnly)) {
            bool ok = false;
            const qint64 at = stamp.readAll().trimmed().toLongLong(&ok);
            if (ok)
                return at;
        }
        QThread::usleep(200);
    }
    return std::nullopt;
}

namespace {

// The bytes outlive the pointers handed to posix_spawn.
struct Command
{
    QList<QByteArray> argumentBytes;
    QList<QByteArray> environmentBytes;
    std::vector<char*> argv;
    std::vector<char*> envp;

    Command(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
    {
        argumentBytes.append(QFile::encodeName(program));
        for (const QString& argument : arguments)
            argumentBytes.append(QFile::encodeName(argument));
        for (const QString& name : environment.keys())
            environmentBytes.append((name + u'=' + environment.value(name)).toLocal8Bit());
        for (QByteArray& argument : argumentBytes)
            argv.push_back(argument.data());
        // posix_spawn finds the end of both arrays by their null pointer.
        argv.push_back(nullptr);
        for (QByteArray& variable : environmentBytes)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
    }
};

// User plus system time. One second and 500 microseconds become 1,000,500,000 ns; the seconds are
// widened before the multiplication so that it cannot overflow a narrower type.
qint64 processorNs(const rusage& usage)
{
    const auto ns = [](const timeval& time) {
        return qint64(time.tv_sec) * 1000000000 + time.tv_usec * 1000;
    };
    return ns(usage.ru_utime) + ns(usage.ru_stime);
}

// Starts the command with its standard output going to `output`; its process id.
pid_t spawn(Command& command, int output)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output < 0)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    else
        posix_spawn_file_actions_adddup2(&actions, output, 1);
    pid_t pid = 0;
    const int started =
        posix_spawn(&pid, command.argv.front(), &actions, nullptr, command.argv.data(), command.envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        qFatal("%s could not be started", command.argv.front());
    return pid;
}

} // namespace

Spawned spawnAndWait(const QString& program, const QStringList& arguments,
                     const QProcessEnvironment& environment)
{
    // Built before the clock is read, so preparing the arguments is not counted.
    Command command(program, arguments, environment);
    Spawned spawned;
    spawned.started = nowNs();
    const pid_t pid = spawn(command, -1);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    spawned.ended = nowNs();
    spawned.processorNs = processorNs(usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("%s ended with status %d", qPrintable(program), status);
    return spawned;
}

Painted firstPaint(const QString& program, QProcessEnvironment environment)
{
    environment.insert(QStringLiteral("QUORVALEN_EXIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
    Command command(program, {}, environment);
    int pipe[2];
    // Both ends close on exec; the copy that spawn() makes as descriptor 1 does not, so the child
    // keeps the pipe only as its standard output. The parent closes its own write end after the
    // spawn, or it would never see end of file from a child that exits without a line.
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        qFatal("no pipe for %s", qPrintable(program));
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = spawn(command, pipe[1]);
    ::close(pipe[1]);
    Painted painted;
    QByteArray output;
    // Output may arrive in pieces, so reading goes on until a newline. Each poll gets only the
    // time left, which keeps the whole wait within 20 seconds.
    for (QDeadlineTimer deadline(20000); !output.contains('\n') && !deadline.hasExpired();) {
        pollfd readable{pipe[0], POLLIN, 0};
        if (::poll(&readable, 1, int(deadline.remainingTime())) <= 0)
            break;
        char buffer[256];
        const ssize_t size = ::read(pipe[0], buffer, sizeof buffer);
        if (size <= 0)
            break;
        output.append(buffer, size);
    }
    // The clock is read before the wait for the exit, so `ms` leaves out the shutdown, while the
    // processor time below covers the whole run.
    if (output.startsWith("painted\n"))
        painted.ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    ::close(pipe[0]);
    int status = 0;
    rusage usage{};
    // A program that never painted is not waited for without end.
    for (QDeadlineTimer deadline(10000); ::wait4(pid, &status, WNOHANG, &usage) == 0;) {
        // After ten seconds the child is killed and then reaped, so it cannot linger beside the
        // next start; the result is a default one, even if the paint had been seen.
        if (deadline.hasExpired()) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &usage);
            return {};
        }
        QThread::msleep(5);
    }
    if (painted.ms >= 0)
        painted.processorMs = ms(processorNs(usage));
    return painted;
}

double timeToFirstPaint(const QString& program, const QProcessEnvironment& environment)
{
    return firstPaint(program, environment).ms;
}

} // namespace BenchStarts
