#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QToolBar>

class ShellModel;

// Stand-in for the main window's toolbar until the real one is built: an empty bar with the same interface.
class MainToolbar
{
public:
    explicit MainToolbar(ShellModel& model);
    ~MainToolbar();

    // The bar to put on the window; the window takes it over.
    QToolBar* toolbar() const { return m_toolbar; }
    QMainWindow* window() const { return m_window; }
    void setWindow(QMainWindow* window) { m_window = window; }
    // Keeps the bar in step with the model; the empty bar has nothing to follow.
    void follow();

private:
    ShellModel& m_model;
    QPointer<QToolBar> m_toolbar;
    QPointer<QMainWindow> m_window;
};
