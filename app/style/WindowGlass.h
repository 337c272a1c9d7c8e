#pragma once

#include <QWidget>

// The background of a panel window. Before the newest system it is the popover colour of the active colour
// group, so the panel keeps its active look when another window has the focus; on the newest system it is the
// translucent glass fill.
class WindowGlass : public QWidget
{
    Q_OBJECT

public:
    explicit WindowGlass(bool newestSystem, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_newestSystem;
};
