#pragma once

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

// An active offscreen window around one widget, so clicks and keys reach it.
class ActiveWindow
{
public:
    explicit ActiveWindow(QWidget* content)
    {
        auto* layout = new QVBoxLayout(&m_window);
        layout->addWidget(content);
        m_window.show();
        m_window.activateWindow();
        if (!QTest::qWaitForWindowActive(&m_window))
            qFatal("The test window did not become active");
    }

    QWidget& window() { return m_window; }

private:
    QWidget m_window;
};
