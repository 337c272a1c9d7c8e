#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

// For the start-up benchmark: installed on the application, it says "painted" on the standard output once a
// widget of the window named "MainWindow" has first been drawn, and ends the event loop. Quorvalen installs
// it only when QUORVALEN_EXIT_AFTER_FIRST_PAINT is set; the benchmark's bare window program uses it as well,
// so both are measured alike. Header-only, so that program needs nothing but Qt.
class FirstPaintProbe : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_reported || event->type() != QEvent::Paint)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window()->objectName() != QLatin1String("MainWindow"))
            return false;
        m_reported = true;
        QTimer::singleShot(0, qApp, [] {
            std::fputs("painted\n", stdout);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
        return false;
    }

private:
    bool m_reported = false;
};
