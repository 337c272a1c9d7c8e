/*
 * Filters events for the whole application, so it sees them before the widget under the pointer
 * does. Presses and double clicks with the left or right button inside the watched window run the
 * callback and stop there; releases, context menus and wheel turns in that window are swallowed
 * silently.
 */
#include "OutsideClickMonitor.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

OutsideClickMonitor::OutsideClickMonitor(QWidget* window, std::function<void()> onClick, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_onClick(std::move(onClick))
{
    QCoreApplication::instance()->installEventFilter(this);
}

OutsideClickMonitor::~OutsideClickMonitor()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool OutsideClickMonitor::isInWindow(QObject* watched) const
{
    // The pointer is guarded: once the window is destroyed it reads null, and nothing is swallowed
    // any more.
    if (!m_window || !watched->isWidgetType())
        return false;
    return static_cast<QWidget*>(watched)->window() == m_window;
}

bool OutsideClickMonitor::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if ((button != Qt::LeftButton && button != Qt::RightButton) || !isInWindow(watched))
            return false;
        if (m_onClick)
            m_onClick();
        return true;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::ContextMenu:
    case QEvent::Wheel:
        return isInWindow(watched);
    default:
        return false;
    }
}
