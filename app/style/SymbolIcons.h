#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QPainter;

// The interface's symbols, by their symbol names ("doc.on.doc", "questionmark.circle.fill"): one set of
// single-colour SVG glyphs compiled into the program, never looked up in the icon theme. Glyphs are drawn in
// the colour asked for; a name the set does not hold draws the question mark. Main thread only.
namespace SymbolIcons {

// The glyph drawn for a name the set does not hold.
inline const QString fallbackName = QStringLiteral("questionmark");

// Every name the set holds, sorted.
QStringList names();
bool contains(const QString& name);
// The resource path of the name's glyph, or of the question mark.
QString resourcePath(const QString& name);

// The glyph filling a square of `pixels` device pixels, in `tint`.
QImage image(const QString& name, int pixels, const QColor& tint);
// The glyph at `size` device-independent pixels for a device pixel ratio, in `tint`.
QPixmap pixmap(const QString& name, int size, const QColor& tint, qreal devicePixelRatio = 1.0);
// Draws the glyph into the rectangle (a square centred in it), in `tint`, sharp at the painter's ratio.
void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& tint);
// An icon of the glyph for buttons and actions. Without a tint it takes the application palette's text colour
// when drawn; disabled icons are drawn faint.
QIcon icon(const QString& name, const QColor& tint = {});

} // namespace SymbolIcons
