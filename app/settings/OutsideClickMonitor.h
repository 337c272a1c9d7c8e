#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Watches the application's left and right mouse presses while a palette is shown over a window: a press in
// that window (behind the palette) runs the action and is swallowed, with the context menu the same click
// would open; presses anywhere else (in the palette, in other windows and their sheets) pass untouched.
// Until the palette goes, the window behind it takes no other clicks or wheel turns either.
class OutsideClickMonitor : public QObject
{
    Q_OBJECT

public:
    OutsideClickMonitor(QWidget* window, std::function<void()> onClick, QObject* parent = nullptr);
    ~OutsideClickMonitor() override;

    QWidget* window() const { return m_window; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isInWindow(QObject* watched) const;

    QPointer<QWidget> m_window;
    std::function<void()> m_onClick;
};
