#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

class UserDefaults;

// The main window's saved frame, "x y width height" in the user defaults, as the window left it: the frame's
// position, the content's width and the content's height with the title bar. A fifth number records that
// title bar's height, which the desktop tells a window only once it is on screen, so the content is restored
// at the size it had. A frame too small for the window's content is removed before use, so the window opens
// at its default size instead.
namespace SavedFrame {

inline const QString key = QStringLiteral("NSWindow Frame MainWindow");

// The pieces of `text` that read as finite decimal numbers, in order; every other piece is dropped.
QList<double> numbers(const QString& text);
// At least four numbers, a width of at least 820 and a height of at least 612 plus the title bar.
bool isUsable(const QString& text, double titleBarHeight);
// Removes the saved frame when it is there and not usable.
void discardUnusable(UserDefaults& defaults, double titleBarHeight);

struct Restored
{
    QPoint position;
    QSize contentSize;

    bool operator==(const Restored&) const = default;
};

// The frame to restore, with every number held to a range a window can take; none when fewer than four.
std::optional<Restored> restorable(const QString& text);
QString format(const QPoint& position, const QSize& contentSize, int titleBarHeight);

} // namespace SavedFrame
