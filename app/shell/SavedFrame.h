#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

class UserDefaults;

// The main window's saved frame, "x y width height" in the user defaults, as the window left it. A frame too
// small for the window's content is removed before use, so the window opens at its default size instead.
namespace SavedFrame {

inline const QString key = QStringLiteral("NSWindow Frame MainWindow");

// The pieces of `text` that read as finite decimal numbers, in order; every other piece is dropped.
QList<double> numbers(const QString& text);
// At least four numbers, a width of at least 820 and a height of at least 612 plus the title bar.
bool isUsable(const QString& text, double titleBarHeight);
// Removes the saved frame when it is there and not usable.
void discardUnusable(UserDefaults& defaults, double titleBarHeight);

// The frame to restore, with every number held to a range a window can take; none when fewer than four.
std::optional<QRect> restorable(const QString& text);
QString format(const QRect& frame);

} // namespace SavedFrame
