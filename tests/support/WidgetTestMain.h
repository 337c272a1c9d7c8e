#pragma once

#include "PinnedLook.h"
#include "TestHome.h"

#include <QApplication>
#include <QTest>

// A QtTest main for widget tests: the temporary home first, then the QApplication (offscreen) with the pinned
// look.
#define QUORVALEN_WIDGET_TEST_MAIN(TestObject)                                                               \
    QUORVALEN_WIDGET_TEST_MAIN_ON_DESKTOP(TestObject, QStringLiteral("X-Quorvalen-Test"))

// The same, for a test of what one particular desktop reads.
#define QUORVALEN_WIDGET_TEST_MAIN_ON_DESKTOP(TestObject, desktop)                                           \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        TestHome::setUpProcess(desktop);                                                                     \
        PinnedLook::prepareProcess();                                                                        \
        QApplication app(argc, argv);                                                                        \
        PinnedLook::apply();                                                                                 \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
