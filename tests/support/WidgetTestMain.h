#pragma once

#include "TestHome.h"

#include <QApplication>
#include <QTest>

// The offscreen platform with one 1280 x 1024 screen at 96 dpi, so window sizes do not depend on its default.
void useOffscreenScreen();

// A QtTest main for tests that need widgets: the temporary home first, then a QApplication on the offscreen
// platform.
#define QUORVALEN_WIDGET_TEST_MAIN(TestObject)                                                               \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        TestHome::setUpProcess();                                                                            \
        useOffscreenScreen();                                                                                \
        QApplication app(argc, argv);                                                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
