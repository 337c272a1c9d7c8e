/*
 * Runs a private X server with a window manager and drives the windows on it through command-line
 * tools. The constructor starts Xvfb, learns its display number, then starts openbox and waits
 * until it answers; a failure on the way leaves its reason in m_error and stops what was started.
 * Everything after that goes through environment(), which points a program at this display, and
 * run(), which calls xdotool or xprop and gives their output. Window ids travel between the
 * methods as decimal text. startShared() keeps one session for the whole process and moves the
 * process itself onto it.
 */
#include "XvfbSession.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

namespace {

std::unique_ptr<XvfbSession>& sharedSession()
{
    // Made on the first call and destroyed when the process exits normally, which stops both
    // programs.
    static std::unique_ptr<XvfbSession> session;
    return session;
}

QString missingTool()
{
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QString::fromLatin1(tool);
    }
    return {};
}

} // namespace

XvfbSession::XvfbSession()
{
    if (const QString missing = missingTool(); !missing.isEmpty()) {
        m_error = missing + QStringLiteral(" is not installed (scripts/install-deps.sh installs it)");
        return;
    }
    // Xvfb picks a free display itself and writes its number once it accepts connections.
    m_xvfb.setProcessChannelMode(QProcess::SeparateChannels);
    // Descriptor 1 is standard output, so the display number arrives there; the separate channels
    // keep error messages from mixing with it.
    m_xvfb.start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp")});
    QDeadlineTimer deadline(std::chrono::seconds(20));
    // Ends with a whole line, after 20 seconds, or as soon as Xvfb has exited, so a server that
    // fails at once does not cost the full wait.
    while (!m_xvfb.canReadLine() && !deadline.hasExpired() && m_xvfb.state() != QProcess::NotRunning)
        m_xvfb.waitForReadyRead(100);
    const QString number = QString::fromLatin1(m_xvfb.readLine()).trimmed();
    if (number.isEmpty()) {
        // The error output is read before stop(), while it still holds only what Xvfb said by
        // itself.
        m_error =
            QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(m_xvfb.readAllStandardError());
        stop();
        return;
    }
    // A line "99" makes the display ":99". It has to be set before environment() is called below,
    // which copies it.
    m_display = u':' + number;

    // openbox needs its own configuration and theme from the system; its home stays the temporary one.
    QProcessEnvironment windowManager = environment();
    windowManager.insert(QStringLiteral("XDG_CONFIG_DIRS"), QStringLiteral("/etc/xdg"));
    windowManager.insert(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/usr/local/share:/usr/share"));
    m_windowManager.setProcessEnvironment(windowManager);
    m_windowManager.setProcessChannelMode(QProcess::MergedChannels);
    m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    // openbox is ready once it publishes its desktops. A loaded machine (two cores running the whole suite)
    // can take a while; one that exited early is started once more.
    QDeadlineTimer ready(std::chrono::seconds(60));
    bool restarted = false;
    while (!ready.hasExpired()) {
        // The question fails while no window manager has set the number of desktops, so its
        // success is the sign that openbox is running and managing the screen.
        if (run(QStringLiteral("xdotool"), {QStringLiteral("get_num_desktops")}, std::chrono::seconds(5)))
            return;
        if (m_windowManager.state() == QProcess::NotRunning && !restarted) {
            restarted = true;
            m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        }
        QThread::msleep(50);
    }
    // The state is asked before stop(), after which openbox would be reported as exited in either
    // case.
    m_error = QStringLiteral("openbox did not start (") +
              (m_windowManager.state() == QProcess::NotRunning ? QStringLiteral("it exited")
                                                               : QStringLiteral("still running")) +
              QStringLiteral("): ") + QString::fromLocal8Bit(m_windowManager.readAll());
    stop();
}

XvfbSession::~XvfbSession()
{
    stop();
}

void XvfbSession::stop()
{
    // openbox goes first, while its X server still runs, so that it can end in order rather than
    // by losing its display. Programs that are not running are passed over, so a second call, as
    // from the destructor after a failed start, does nothing.
    for (QProcess* process : {&m_windowManager, &m_xvfb}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        // Each program has five seconds to end by itself before it is killed; the second wait
        // collects the killed process.
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
}

XvfbSession& XvfbSession::shared()
{
    // Needs an earlier startShared(), since there is no session to refer to before it.
    return *sharedSession();
}

void XvfbSession::startShared()
{
    // A session that failed to start is kept too, so later calls do not try again and its error
    // stays available.
    if (sharedSession())
        return;
    sharedSession() = std::make_unique<XvfbSession>();
    if (sharedSession()->isReady()) {
        // Qt reads these when the application object is made, so startShared() has to come before
        // that for this process to use the display.
        qputenv("DISPLAY", sharedSession()->display().toLatin1());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
}

QProcessEnvironment XvfbSession::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // These three belong to the desktop the tests were started from. Left in, they could lead a
    // program to open its window there, talk to that session's bus or use that display's X
    // authority file.
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.remove(QStringLiteral("XAUTHORITY"));
    return environment;
}

std::unique_ptr<QProcess> XvfbSession::start(const QString& program, const QStringList& arguments,
                                             const QProcessEnvironment& changes,
                                             QProcess::ProcessChannelMode channels) const
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = this->environment();
    // The changes go in last and so win over the session's own values, even DISPLAY. They can set
    // a variable but not remove one.
    for (const QString& name : changes.keys())
        environment.insert(name, changes.value(name));
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(channels);
    process->start(program, arguments);
    // The process may still be starting, or may have failed to start, so the caller has to check.
    // The caller owns it, and destroying a QProcess that still runs kills the program.
    return process;
}

std::optional<QString> XvfbSession::run(const QString& program, const QStringList& arguments,
                                        std::chrono::milliseconds timeout) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    // Also false at once when the program cannot be started. An empty text is a success, unlike
    // nullopt, which stands for a timeout, a crash or a non-zero status; callers that only need to
    // know whether it worked ask has_value().
    if (!process.waitForFinished(static_cast<int>(timeout.count()))) {
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

std::optional<QString> XvfbSession::findWindow(const QString& titlePattern,
                                               std::chrono::milliseconds timeout) const
{
    // A search that meets a window going away (another program's, as it quits) ends with an error at once:
    // the window looked for may still come, so the search goes on until the deadline.
    const QDeadlineTimer deadline(timeout);
    while (!deadline.hasExpired()) {
        // With --sync xdotool itself waits for a match, so each search gets only the time that is
        // left: if the first of 5 seconds ends in an error after 1, the next may take about 4.
        const auto found = run(QStringLiteral("xdotool"),
                               {QStringLiteral("search"), QStringLiteral("--sync"),
                                QStringLiteral("--onlyvisible"), QStringLiteral("--name"), titlePattern},
                               std::chrono::milliseconds(deadline.remainingTime()));
        const QStringList ids = found ? found->split(u'\n', Qt::SkipEmptyParts) : QStringList();
        // Several windows can match the pattern; the first one listed is taken.
        if (!ids.isEmpty())
            return ids.first();
        QThread::msleep(50);
    }
    return std::nullopt;
}

QStringList XvfbSession::visibleWindows(const QString& titlePattern) const
{
    const auto found =
        run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--name"), titlePattern});
    // xdotool ends with a non-zero status when nothing matches, so no window and a failed call
    // both give an empty list.
    return found ? found->split(u'\n', Qt::SkipEmptyParts) : QStringList();
}

bool XvfbSession::activate(const QString& windowId) const
{
    // Waits until the window is the active one, so that keys sent afterwards reach it.
    return run(QStringLiteral("xdotool"),
               {QStringLiteral("windowactivate"), QStringLiteral("--sync"), windowId})
        .has_value();
}

bool XvfbSession::sendKeys(const QString& keys) const
{
    // No window is named, so the keys go to whichever has the focus; activate() the right one
    // first. Modifiers that are held down are released for the time of the keys.
    return run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys})
        .has_value();
}

bool XvfbSession::click(const QString& windowId, const QPoint& point) const
{
    // The point counts from the window's top left corner. The click goes to whatever lies on top
    // at that place, so a covered window does not get it.
    return run(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QStringLiteral("--window"), windowId, QString::number(point.x()),
                QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")})
        .has_value();
}

QStringList XvfbSession::stackingOrder() const
{
    // "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x400008, 0x600003"
    const auto listed =
        run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QStringList ids;
    if (!listed)
        return ids;
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    // xprop writes ids in hexadecimal and xdotool in decimal; converting lets them be compared
    // with those of findWindow(): 0x400008 becomes "4194312". The property lists windows from
    // bottom to top, so the last id is the topmost.
    for (const QRegularExpressionMatch& match : hex.globalMatch(*listed))
        ids.append(QString::number(match.captured().toULongLong(nullptr, 16)));
    return ids;
}

std::optional<QRect> XvfbSession::geometry(const QString& windowId) const
{
    const auto shell = run(QStringLiteral("xdotool"),
                           {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), windowId});
    if (!shell)
        return std::nullopt;
    // The tool prints assignments such as WIDTH=640, one to a line. Lines of another form are
    // passed over, and a name that is not there counts as 0 in the rectangle.
    QMap<QString, int> values;
    for (const QString& line : shell->split(u'\n', Qt::SkipEmptyParts)) {
        const auto parts = line.split(u'=');
        if (parts.size() == 2)
            values.insert(parts[0], parts[1].toInt());
    }
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                 values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
}

QImage XvfbSession::grabScreen()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // Window 0 stands for the whole screen. Without a screen the image is null, which isBlank()
    // takes as blank.
    return screen ? screen->grabWindow(0).toImage() : QImage();
}

bool XvfbSession::isBlank(const QImage& image)
{
    // Two colours still count as blank; the third ends the search, so an image with content is
    // usually settled early while a blank one is read to its last pixel.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            colours.insert(image.pixel(x, y));
            if (colours.size() >= 3)
                return false;
        }
    }
    return true;
}
