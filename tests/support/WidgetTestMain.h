#pragma once

#include "PinnedLook.h"
#include "TestHome.h"

#include <QApplication>
#include <QTest>

// A QtTest main for widget tests: the temporary home first, then the QApplication (offscreen) with the pinned
// look.
#define QUORVALEN_WIDGET_TEST_MAIN(TestObject)                                                               \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        TestHome::setUpProcess();                                                                            \
        PinnedLook::prepareProcess();                                                                        \
        QApplication app(argc, argv);                                                                        \
        PinnedLook::apply();                                                                                 \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
