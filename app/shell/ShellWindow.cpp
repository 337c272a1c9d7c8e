/*
 * Passes Qt's close, move, resize and show events on as signals, each after the base class has
 * handled the event.
 */
#include "ShellWindow.h"

#include <QCloseEvent>
#include <QWindow>

ShellWindow::ShellWindow(QWidget* parent)
    : QMainWindow(parent)
{
    // Closing only hides the window, so its owner can show the same object again.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

int ShellWindow::titleBarHeight() const
{
    return std::max(0, frameGeometry().height() - geometry().height());
}

void ShellWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    // An ignored close event leaves the window open, so nothing is announced.
    if (event->isAccepted())
        Q_EMIT willClose();
}

void ShellWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    Q_EMIT frameChanged();
}

void ShellWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Q_EMIT frameChanged();
}

void ShellWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The native window exists from the first show on.
    if (!m_watchesScreen && windowHandle()) {
        // Without this flag a second show would connect again and double every screenChanged().
        m_watchesScreen = true;
        connect(windowHandle(), &QWindow::screenChanged, this, &ShellWindow::screenChanged);
    }
}
