#pragma once

#include "TestHome.h"

#include <QApplication>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

// A real X display for tests that start Quorvalen itself: Xvfb (1280 x 1024, 24 bits, on a free display
// number, no TCP) with openbox as the window manager, so that windows get focus and keys sent with xdotool
// reach them. Everything runs in the test process's temporary home, and both servers are stopped by their
// process ids when the session ends.
//
// Use it through QUORVALEN_DISPLAY_TEST_MAIN: the display must exist before the test's own QApplication,
// which then connects to it, so the test can grab the screen (QScreen::grabWindow(0)) as a person would see
// it.
class XvfbSession
{
public:
    // Starts both servers; on failure, error() says why and nothing is left running.
    XvfbSession();
    ~XvfbSession();
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    // The one session of the process, made by QUORVALEN_DISPLAY_TEST_MAIN.
    static XvfbSession& shared();
    static void startShared();

    bool isReady() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    // ":N"
    QString display() const { return m_display; }

    // The test process's environment (its temporary home) on this display, with Qt on X11 and no session bus.
    QProcessEnvironment environment() const;
    // Starts `program` on the display, with `changes` over the environment; the process is not waited for.
    // What it says on standard error goes to the test's own, unless `channels` keeps it to be read.
    std::unique_ptr<QProcess>
    start(const QString& program, const QStringList& arguments = {}, const QProcessEnvironment& changes = {},
          QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel) const;

    // The id of the first visible window whose title matches `titlePattern` (a regular expression), waiting
    // for one to appear; none when none appears in time.
    std::optional<QString> findWindow(const QString& titlePattern,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    // The ids of the visible windows whose title matches, now.
    QStringList visibleWindows(const QString& titlePattern) const;
    // Activates the window and waits until it is active.
    bool activate(const QString& windowId) const;
    // Sends keys (xdotool names, e.g. "ctrl+w") to the active window.
    bool sendKeys(const QString& keys) const;
    // Clicks the first mouse button at a point of the window, in the window's own coordinates.
    bool click(const QString& windowId, const QPoint& point) const;
    // The window's frame on the screen.
    std::optional<QRect> geometry(const QString& windowId) const;
    // The managed windows' ids (as findWindow() gives them) from the bottom of the stack to its top, as the
    // window manager keeps them; empty when it cannot be read.
    QStringList stackingOrder() const;

    // The whole screen as the test process sees it.
    static QImage grabScreen();
    // Fewer than three colours: nothing was drawn.
    static bool isBlank(const QImage& image);

    // Runs an X tool on the display and returns its output; none when it fails.
    std::optional<QString> run(const QString& program, const QStringList& arguments,
                               std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

private:
    void stop();

    QProcess m_xvfb;
    QProcess m_windowManager;
    QString m_display;
    QString m_error;
};

// A QtTest main for tests on a real display: the temporary home, then the display, then a QApplication on it.
// A machine without Xvfb, openbox, xdotool or xprop fails the test with the reason.
#define QUORVALEN_DISPLAY_TEST_MAIN(TestObject)                                                              \
    QUORVALEN_DISPLAY_TEST_MAIN_ON_DESKTOP(TestObject, QStringLiteral("X-Quorvalen-Test"))

// The same, in a session of one particular desktop, which the programs the test starts share.
#define QUORVALEN_DISPLAY_TEST_MAIN_ON_DESKTOP(TestObject, desktop)                                          \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        TestHome::setUpProcess(desktop);                                                                     \
        XvfbSession::startShared();                                                                          \
        if (!XvfbSession::shared().isReady())                                                                \
            qFatal("No display for the test: %s", qPrintable(XvfbSession::shared().error()));                \
        QApplication app(argc, argv);                                                                        \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
