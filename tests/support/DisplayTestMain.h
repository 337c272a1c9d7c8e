#pragma once

#include "TestHome.h"
#include "XvfbSession.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

// A QtTest main for tests that run the real program on a virtual display: the temporary home first, a session
// bus address that leads nowhere (never the user's own bus), the shared Xvfb, then the QApplication.
#define QUORVALEN_DISPLAY_TEST_MAIN_WITHOUT_BUS(TestObject)                                                  \
    QUORVALEN_DISPLAY_TEST_MAIN_WITHOUT_BUS_ON_DESKTOP(TestObject, QStringLiteral("X-Quorvalen-Test"))

// The same, in a session of one particular desktop (it picks the desktop-specific lists GIO reads).
#define QUORVALEN_DISPLAY_TEST_MAIN_WITHOUT_BUS_ON_DESKTOP(TestObject, desktop)                              \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        TestHome::setUpProcess(desktop);                                                                     \
        qputenv("DBUS_SESSION_BUS_ADDRESS",                                                                  \
                QFile::encodeName(QStringLiteral("unix:path=") +                                             \
                                  QDir(TestHome::root()).filePath(QStringLiteral("no-session-bus"))));       \
        XvfbSession::startShared();                                                                          \
        QApplication app(argc, argv);                                                                        \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
