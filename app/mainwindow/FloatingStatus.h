#pragma once

class QWidget;

// The home page's status bar style. On the newest system the bar sits on glass in a capsule, with a margin of
// 24 px left and right and 12 px below; before, it only gets the 24 px margins left and right. Returns what
// takes the bar's place.
QWidget* floatingStatus(QWidget* bar, bool newestSystem);
