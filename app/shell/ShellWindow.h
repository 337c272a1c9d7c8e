#pragma once

#include <QMainWindow>

// A top-level window of the shell that tells its owner when it closes, moves, is resized or changes screen:
// the main window and the settings window.
class ShellWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit ShellWindow(QWidget* parent = nullptr);

    // Frame height minus content height: zero until the window manager has framed the window.
    int titleBarHeight() const;

Q_SIGNALS:
    void willClose();
    void frameChanged();
    void screenChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool m_watchesScreen = false;
};
