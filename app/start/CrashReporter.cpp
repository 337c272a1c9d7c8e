#include "CrashReporter.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <atomic>
#include <csignal>
#include <cstring>
#include <exception>
#include <typeinfo>

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// Everything the handlers read is prepared ahead of time in fixed buffers, so that writing a report needs no
// allocation, no lock and no Qt.
constexpr std::size_t pathCapacity = 4096;
constexpr std::size_t trailCapacity = 64 * 1024;
constexpr std::size_t textCapacity = 4096;

char reportFolder[pathCapacity];
char homeFolder[pathCapacity];
char versionText[64];
// Two copies of the rendered breadcrumbs: the handlers read the one `currentTrail` names while the other is
// rewritten.
char trails[2][trailCapacity];
std::size_t trailLengths[2];
std::atomic<int> currentTrail{-1};
// The crash events' messages, run through the event filter when the client starts: one per fatal signal, and
// one for an uncaught exception.
constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
constexpr std::size_t eventCount = std::size(fatalSignals) + 1;
char eventMessages[eventCount][256];
// The backtrace's lines as the C library writes them, before they are filtered.
char backtraceText[64 * 1024];
std::atomic<bool> reporting{false};
// The display connection whose loss makes a fatal signal no crash, what is said then and the socket removed.
std::atomic<int> displayConnection{-1};
char lostDisplayMessage[512];
char lostDisplaySocket[pathCapacity];

QMutex breadcrumbMutex;
QList<Breadcrumb> breadcrumbList;
// Set while this thread keeps a breadcrumb, so that a message logged meanwhile is not kept inside it.
thread_local bool keepingBreadcrumb = false;
CrashReporter::Options options;
QtMessageHandler previousMessageHandler = nullptr;

void copyText(char* target, std::size_t capacity, const QByteArray& text)
{
    const std::size_t length = std::min(static_cast<std::size_t>(text.size()), capacity - 1);
    std::memcpy(target, text.constData(), length);
    target[length] = '\0';
}

void writeAll(int fd, const char* text, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

void writeText(int fd, const char* text)
{
    writeAll(fd, text, std::strlen(text));
}

// Decimal digits of `value`, at least `width` of them, without printf.
void writeNumber(int fd, unsigned long long value, int width = 1)
{
    char digits[32];
    int count = 0;
    do {
        digits[sizeof(digits) - 1 - count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while ((value > 0 || count < width) && count < static_cast<int>(sizeof(digits)));
    writeAll(fd, digits + sizeof(digits) - count, static_cast<std::size_t>(count));
}

void writeFiltered(int fd, std::string_view text)
{
    char filtered[textCapacity];
    const std::size_t length = CrashReporter::withoutHome(text, homeFolder, filtered, textCapacity);
    writeAll(fd, filtered, length);
}

void writeFiltered(int fd, const char* text)
{
    writeFiltered(fd, std::string_view(text ? text : ""));
}

// Text of many lines, each through the filter on its own (a line longer than the filter's buffer is cut).
void writeFilteredLines(int fd, std::string_view text)
{
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        writeFiltered(fd, text.substr(0, end));
        if (end == std::string_view::npos)
            return;
        writeText(fd, "\n");
        text.remove_prefix(end + 1);
    }
}

// The frames as the C library names them, which is by the path of each binary: read back through a pipe so
// that they pass the filter like every other line. A pipe that fills up cuts the backtrace short rather than
// blocking.
void writeBacktrace(int fd)
{
    void* frames[64];
    const int count = backtrace(frames, 64);
    int ends[2];
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0)
        return;
    backtrace_symbols_fd(frames, count, ends[1]);
    ::close(ends[1]);
    std::size_t length = 0;
    while (length < sizeof(backtraceText)) {
        const ssize_t got = ::read(ends[0], backtraceText + length, sizeof(backtraceText) - length);
        if (got <= 0)
            break;
        length += static_cast<std::size_t>(got);
    }
    ::close(ends[0]);
    writeFilteredLines(fd, std::string_view(backtraceText, length));
}

const char* signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    case SIGTRAP:
        return "SIGTRAP";
    default:
        return "signal";
    }
}

// The folder for reports, and the folders above it that are missing, are made by the first report: a start
// that never crashes leaves nothing behind. Made for the user alone, as the state folder should be.
void makeReportFolder()
{
    char path[pathCapacity];
    std::memcpy(path, reportFolder, sizeof(path));
    for (char* slash = std::strchr(path + 1, '/'); slash; slash = std::strchr(slash + 1, '/')) {
        *slash = '\0';
        ::mkdir(path, 0700);
        *slash = '/';
    }
    ::mkdir(path, 0700);
}

// Opens a new report named after the time and the process, so names sort by age.
int openReport()
{
    char path[pathCapacity + 64];
    std::size_t length = std::strlen(reportFolder);
    if (length == 0)
        return -1;
    makeReportFolder();
    std::memcpy(path, reportFolder, length);
    const char prefix[] = "/crash-";
    std::memcpy(path + length, prefix, sizeof(prefix) - 1);
    length += sizeof(prefix) - 1;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const auto appendNumber = [&](unsigned long long value, int width) {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0 || count < width);
        while (count > 0)
            path[length++] = digits[--count];
    };
    appendNumber(static_cast<unsigned long long>(now.tv_sec), 12);
    path[length++] = '-';
    appendNumber(static_cast<unsigned long long>(getpid()), 1);
    const char suffix[] = ".txt";
    std::memcpy(path + length, suffix, sizeof(suffix));
    return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

// The event's text has been filtered before it gets here: a signal's line holds no user text, and an
// exception's value goes through the byte-level filter.
void writeReport(int signal, const char* exceptionType, const char* exceptionValue)
{
    const int fd = openReport();
    if (fd < 0)
        return;
    writeText(fd, "Quorvalen crash report\nversion: ");
    writeText(fd, versionText);
    writeText(fd, "\npid: ");
    writeNumber(fd, static_cast<unsigned long long>(getpid()));
    writeText(fd, "\n");
    std::size_t event = std::size(fatalSignals);
    for (std::size_t i = 0; i < std::size(fatalSignals); ++i) {
        if (fatalSignals[i] == signal)
            event = i;
    }
    writeText(fd, "event: ");
    writeText(fd, eventMessages[event]);
    writeText(fd, "\n");
    if (exceptionType) {
        writeText(fd, "exception: ");
        writeFiltered(fd, exceptionType);
        if (exceptionValue) {
            writeText(fd, ": ");
            writeFiltered(fd, exceptionValue);
        }
        writeText(fd, "\n");
    }
    writeText(fd, "\nbreadcrumbs (oldest first):\n");
    const int trail = currentTrail.load();
    if (trail >= 0)
        writeFilteredLines(fd, std::string_view(trails[trail], trailLengths[trail]));
    writeText(fd, "\nbacktrace:\n");
    writeBacktrace(fd);
    ::close(fd);
}

// Whether the other side has closed the display connection; async-signal-safe.
bool displayLost()
{
    const int fd = displayConnection.load();
    if (fd < 0)
        return false;
    pollfd connection{fd, POLLRDHUP, 0};
    return ::poll(&connection, 1, 0) == 1 && (connection.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

void onFatalSignal(int signal)
{
    if (displayLost()) {
        writeText(STDERR_FILENO, lostDisplayMessage);
        if (lostDisplaySocket[0] != '\0')
            ::unlink(lostDisplaySocket);
        ::_exit(1);
    }
    if (!reporting.exchange(true))
        writeReport(signal, nullptr, nullptr);
    std::signal(signal, SIG_DFL);
    raise(signal);
}

[[noreturn]] void onTerminate()
{
    if (!reporting.exchange(true)) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        const char* value = nullptr;
        // Reading the message of the exception in flight is the one step that leaves the runtime to itself;
        // the report is still written with async-signal-safe calls only.
        if (std::exception_ptr current = std::current_exception()) {
            try {
                std::rethrow_exception(current);
            } catch (const std::exception& exception) {
                value = exception.what();
            } catch (...) {
            }
        }
        writeReport(0, type ? type->name() : nullptr, value);
    }
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

QString render(const Breadcrumb& breadcrumb)
{
    QString line = breadcrumb.timestamp.toUTC().toString(Qt::ISODate) + u' ' + breadcrumb.category;
    if (breadcrumb.message)
        line += QStringLiteral(": ") + *breadcrumb.message;
    if (breadcrumb.data) {
        for (auto it = breadcrumb.data->cbegin(); it != breadcrumb.data->cend(); ++it)
            line += u' ' + it.key() + u'=' + it.value().toString();
    }
    // One breadcrumb, one line.
    line.replace(u'\n', u' ');
    return line + u'\n';
}

void renderTrail()
{
    QByteArray text;
    for (const Breadcrumb& breadcrumb : std::as_const(breadcrumbList))
        text += render(breadcrumb).toUtf8();
    if (text.size() >= static_cast<qsizetype>(trailCapacity))
        text = text.right(static_cast<qsizetype>(trailCapacity) - 1);
    const int next = currentTrail.load() == 0 ? 1 : 0;
    copyText(trails[next], trailCapacity, text);
    trailLengths[next] = static_cast<std::size_t>(text.size());
    copyText(homeFolder, pathCapacity, CrashFilters::currentHome().toUtf8());
    currentTrail.store(next);
}

void collectMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && !keepingBreadcrumb) {
        Breadcrumb breadcrumb;
        breadcrumb.category = QStringLiteral("log");
        breadcrumb.message = message;
        breadcrumb.timestamp = QDateTime::currentDateTimeUtc();
        CrashReporter::addBreadcrumb(std::move(breadcrumb));
    }
    if (previousMessageHandler)
        previousMessageHandler(type, context, message);
}

} // namespace

void CrashReporter::start(const std::function<void(Options&)>& configure)
{
    {
        QMutexLocker lock(&breadcrumbMutex);
        configure(options);
    }
    copyText(versionText, sizeof(versionText), QByteArrayLiteral(QUORVALEN_VERSION));
    for (std::size_t i = 0; i < eventCount; ++i) {
        CrashEvent event;
        event.message = i < std::size(fatalSignals)
                            ? QStringLiteral("Fatal signal %1 (%2)")
                                  .arg(fatalSignals[i])
                                  .arg(QString::fromLatin1(signalName(fatalSignals[i])))
                            : QStringLiteral("Terminated by an uncaught exception");
        if (options.beforeSend)
            options.beforeSend(event);
        copyText(eventMessages[i], sizeof(eventMessages[i]), event.message.value_or(QString()).toUtf8());
    }
    const QString folder = reportsFolder();
    if (QFileInfo(folder).isDir()) {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        prune(folder, keptReports);
    }
    copyText(reportFolder, pathCapacity, QFile::encodeName(folder));
    {
        QMutexLocker lock(&breadcrumbMutex);
        renderTrail();
    }
    // backtrace() loads its unwinder on first use; do that now rather than inside a signal handler.
    void* frames[1];
    backtrace(frames, 1);

    static char alternateStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof(alternateStack);
    sigaltstack(&stack, nullptr);
    struct sigaction action
    {};
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : fatalSignals)
        sigaction(signal, &action, nullptr);
    std::set_terminate(onTerminate);
    previousMessageHandler = qInstallMessageHandler(collectMessage);
}

void CrashReporter::treatLostDisplayAsNoCrash(int connection, const QByteArray& message,
                                              const QByteArray& socketPath)
{
    copyText(lostDisplayMessage, sizeof(lostDisplayMessage), message);
    copyText(lostDisplaySocket, sizeof(lostDisplaySocket), socketPath);
    displayConnection.store(connection);
}

void CrashReporter::addBreadcrumb(Breadcrumb breadcrumb)
{
    if (!breadcrumb.timestamp.isValid())
        breadcrumb.timestamp = QDateTime::currentDateTimeUtc();
    keepingBreadcrumb = true;
    QMutexLocker lock(&breadcrumbMutex);
    if (options.beforeBreadcrumb)
        options.beforeBreadcrumb(breadcrumb);
    breadcrumbList.append(std::move(breadcrumb));
    if (breadcrumbList.size() > keptBreadcrumbs)
        breadcrumbList.removeFirst();
    renderTrail();
    keepingBreadcrumb = false;
}

QList<Breadcrumb> CrashReporter::breadcrumbs()
{
    QMutexLocker lock(&breadcrumbMutex);
    return breadcrumbList;
}

QString CrashReporter::reportsFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::home().filePath(QStringLiteral(".local/state"));
    return QDir(state).filePath(QStringLiteral("Quorvalen/crash-reports"));
}

void CrashReporter::prune(const QString& folder, int keep)
{
    // Matched by hand: a name filter would compile a regular expression on every start.
    QStringList reports = QDir(folder).entryList(QDir::Files, QDir::Name);
    reports.removeIf([](const QString& name) {
        return !name.startsWith(QLatin1String("crash-"), Qt::CaseInsensitive) ||
               !name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive);
    });
    for (qsizetype i = 0; i < reports.size() - keep; ++i)
        QFile::remove(QDir(folder).filePath(reports[i]));
}

std::size_t CrashReporter::withoutHome(std::string_view text, std::string_view home, char* out,
                                       std::size_t capacity)
{
    if (capacity == 0)
        return 0;
    std::size_t length = 0;
    std::size_t i = 0;
    while (i < text.size() && length + 1 < capacity) {
        if (!home.empty() && text.substr(i, home.size()) == home) {
            out[length++] = '~';
            i += home.size();
        } else {
            out[length++] = text[i++];
        }
    }
    out[length] = '\0';
    return length;
}
