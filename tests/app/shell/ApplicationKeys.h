#pragma once

#include <QTest>

// The rows of a table over the application's keys that every window answers (with Ctrl): the settings, the
// quick jump, quit, close and minimize.
inline void addApplicationKeyRows()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Ctrl+,") << int(Qt::Key_Comma);
    QTest::newRow("Ctrl+P") << int(Qt::Key_P);
    QTest::newRow("Ctrl+Q") << int(Qt::Key_Q);
    QTest::newRow("Ctrl+W") << int(Qt::Key_W);
    QTest::newRow("Ctrl+M") << int(Qt::Key_M);
}
