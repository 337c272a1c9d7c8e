/*
 * Draws the label carried under the pointer during a drag. The constructor settles the text once;
 * size() measures it with the same font and paddings that paint() insets by, so the two have to
 * change together, and pixmap() joins them into an image.
 */
#include "DragPreview.h"

#include "AppCopy.h"
#include "Appearance.h"
#include "Shape.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

namespace {
QFont previewFont()
{
    return Appearance::font(Appearance::TextStyle::Callout);
}
} // namespace

DragPreview::DragPreview(const QStringList& targets)
    : m_text(AppCopy::List::dragPreview(targets))
{}

QSize DragPreview::size() const
{
    const QFontMetrics metrics(previewFont());
    return {metrics.horizontalAdvance(m_text) + 2 * horizontalPadding,
            metrics.height() + 2 * verticalPadding};
}

void DragPreview::paint(QPainter& painter, const QRect& rect, const QPalette& palette) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(RowShape().path(rect), Appearance::fill(Appearance::Level::Quaternary, palette));
    painter.setFont(previewFont());
    painter.setPen(Appearance::foreground(Appearance::Level::Primary, palette));
    painter.drawText(rect.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding),
                     Qt::AlignCenter | Qt::TextSingleLine, m_text);
    painter.restore();
}

QPixmap DragPreview::pixmap(const QPalette& palette) const
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // Allocated in device pixels but painted in logical ones: at ratio 2 a 60 by 24 label gets 120
    // by 48 pixels, while paint() still works in 60 by 24.
    QPixmap pixmap(size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined; clearing it keeps whatever lies outside the row shape
    // see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(painter, QRect(QPoint(0, 0), size()), palette);
    return pixmap;
}
