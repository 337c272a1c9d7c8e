#pragma once

#include "TestHome.h"

#include <QApplication>
#include <QTest>

// A QtTest main for tests that need widgets: the temporary home first, then a QApplication on the offscreen
// platform.
#define QUORVALEN_WIDGET_TEST_MAIN(TestObject)                                                               \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        TestHome::setUpProcess();                                                                            \
        QApplication app(argc, argv);                                                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
