#pragma once

#include <QAction>

#include <functional>

// A menu item that runs its handler when chosen; it has no shortcut of its own.
class ActionMenuItem : public QAction
{
    Q_OBJECT

public:
    ActionMenuItem(const QString& title, std::function<void()> handler, QObject* parent = nullptr);

    void run();

private:
    std::function<void()> m_handler;
};
