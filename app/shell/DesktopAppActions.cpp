/*
 * Ends the application, shows simple alerts and delays work, all through Qt's application object
 * and its event loop.
 */
#include "DesktopAppActions.h"

#include "MessageBoxAlerts.h"

#include <QApplication>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTimer>

DesktopAppActions::DesktopAppActions(std::function<void()> onTerminate)
    : m_onTerminate(std::move(onTerminate))
{}

void DesktopAppActions::terminate()
{
    if (m_isTerminating)
        return;
    // Set before the callback runs, so that a callback which calls terminate() again returns at
    // once instead of recursing.
    m_isTerminating = true;
    if (m_onTerminate)
        m_onTerminate();
    // Also when asked before the event loop runs: the loop then returns as soon as it starts.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

bool DesktopAppActions::isStatusAreaAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void DesktopAppActions::runAlert(const QString& message, const QString& informative, const QString& button)
{
    QMessageBox alert;
    MessageBoxAlerts::build(alert, Alert{Alert::Style::Informational, message, informative, {button}});
    // After build(), so that no icon chosen there remains.
    alert.setIcon(QMessageBox::NoIcon);
    alert.setWindowTitle(message);
    alert.exec();
}

void EventLoopScheduler::after(std::chrono::milliseconds delay, std::function<void()> work)
{
    // With qApp as context the work runs on its thread, and is dropped if the application object
    // goes first.
    QTimer::singleShot(delay, qApp, std::move(work));
}
