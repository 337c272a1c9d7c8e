#pragma once

#include "../model/support/AppModelProbe.h"
#include "../model/support/ModelWorld.h"

#include "GrabCheck.h"
#include "Screens.h"
#include "WidgetTree.h"

#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <QWidget>

// Screens as a test sets them: one visible area (or none), and whether windows may be placed.
class FakeScreens final : public Screens
{
public:
    std::optional<QRect> area = QRect(0, 0, 1280, 1024);
    bool places = true;

    std::optional<QRect> visibleArea(const QWidget&) const override { return area; }
    bool placesWindows() const override { return places; }
};

// Waits until the window is the application's active window (the platform's window may be active a turn
// of the event loop before the application knows); fails the run when it never is.
inline void waitUntilActive(QWidget& window)
{
    window.activateWindow();
    if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }))
        qFatal("The test window did not become active");
}

// Shows a window and makes it the active one, so that keys reach it.
inline void activate(QWidget& window)
{
    window.show();
    waitUntilActive(window);
}

// The named child of a widget; fails the run when there is none.
template<class T = QWidget>
T* child(const QObject& parent, const char* name)
{
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("No child named %s", name);
    return found;
}

// Why the widget's look differs from its reference grab "references/<name>.png" and its tree from
// "golden/<name>.txt"; empty when both match. For looks checked in a table.
inline QString lookFailure(QWidget& widget, const QString& name)
{
    const QString folder = QStringLiteral(QUORVALEN_TEST_DATA_DIR);
    QString failure = GrabCheck::check(widget.grab().toImage(), folder + QStringLiteral("/references/") +
                                                                    name + QStringLiteral(".png"));
    const QString tree = WidgetTree::check(WidgetTree::dump(widget), folder + QStringLiteral("/golden/") +
                                                                         name + QStringLiteral(".txt"));
    if (!tree.isEmpty())
        failure += (failure.isEmpty() ? QString() : QStringLiteral("\n")) + tree;
    return failure;
}
