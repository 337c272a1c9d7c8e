#pragma once

class QWidget;

// A small control floating in a bar (the sidebar's footer menus). On the newest system the control sits on
// glass in a capsule, 10 px in from its left and right ends, 30 px high; before, it is returned unchanged.
// Returns what takes the control's place in the bar.
QWidget* floatingControl(QWidget* control, bool newestSystem);
