/*
 * Derives the colours of glass surfaces, cards and popovers from a palette and paints surfaces and
 * cards with them. Nothing is stored: each call works from the palette and system flag it is
 * given, so a palette change shows at the next paint. Both paint functions save and restore the
 * painter, leaving the caller's pen, brush and hints untouched.
 */
#include "Glass.h"

#include "Appearance.h"
#include "CapsuleButton.h"

#include <QPainter>

namespace Glass {

namespace {

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

QColor material(const QPalette& palette)
{
    return withAlpha(palette.color(QPalette::Window), 0.92);
}

QColor glass(const QPalette& palette)
{
    return withAlpha(palette.color(QPalette::Window), 0.6);
}

QColor stroke(const QPalette& palette)
{
    return Appearance::foreground(Appearance::Level::Quaternary, palette);
}

ShadowSpec shadow()
{
    // An alpha of 31 out of 255 is about 0.12.
    return {QColor(0, 0, 0, 31), 14, QPointF(0, 6)};
}

QColor popover(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    // Averages each channel in whole numbers, dropping any half: 240 and 255 give 247. The result
    // is opaque whatever the alpha of the two sources.
    return QColor((window.red() + base.red()) / 2, (window.green() + base.green()) / 2,
                  (window.blue() + base.blue()) / 2);
}

QColor cardFill(const QPalette& palette)
{
    QColor fill = Appearance::fill(Appearance::Level::Quaternary, palette);
    // Scales the alpha the fill already has instead of setting a fixed one, so 0.08 would become
    // 0.04.
    fill.setAlphaF(fill.alphaF() * 0.5f);
    return fill;
}

void paintBackground(QPainter& painter, const QRectF& rect, const Shape& shape, const QPalette& palette,
                     bool newestSystem)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(newestSystem ? glass(palette) : material(palette));
    painter.drawPath(shape.path(rect));
    if (!newestSystem) {
        // Half a pixel in, so the 1 px line covers the edge pixels of the surface itself.
        painter.setBrush(Qt::NoBrush);
        // The pen is centred on its path: on a surface 100 px wide the path runs from 0.5 to 99.5
        // and the line covers 0 to 1 and 99 to 100. The brush is cleared first, or the translucent
        // fill would be laid down twice.
        painter.setPen(QPen(stroke(palette), 1));
        painter.drawPath(shape.path(rect.adjusted(0.5, 0.5, -0.5, -0.5)));
    }
    painter.restore();
}

void paintCard(QPainter& painter, const QRectF& rect, const QPalette& palette, bool newestSystem)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(cardFill(palette));
    painter.drawPath(CardShape(newestSystem).path(rect));
    painter.restore();
}

} // namespace Glass

void glassProminentButtonStyle(CapsuleButton& button, bool newestSystem)
{
    button.setLook(newestSystem ? CapsuleButton::Look::GlassProminent
                                : CapsuleButton::Look::BorderedProminent);
}
