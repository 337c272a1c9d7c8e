/*
 * Draws a push button by hand as a filled capsule with an optional icon and a label. The look, the
 * small flag and the enabled, pressed and focused states are read afresh at each paint. sizeHint()
 * and paintEvent() must agree on the label font, the focus margin and the 4-pixel gap after the
 * icon, so a change to one needs the other.
 */
#include "CapsuleButton.h"

#include "Appearance.h"
#include "Shape.h"

#include <QPainter>

namespace {

constexpr int focusRing = 2;

} // namespace

CapsuleButton::CapsuleButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    // In a QDialog push buttons are auto-default, and Enter could then press this one.
    setAutoDefault(false);
}

void CapsuleButton::setLook(Look look)
{
    if (m_look == look)
        return;
    m_look = look;
    update();
}

void CapsuleButton::setSmall(bool small)
{
    if (m_small == small)
        return;
    m_small = small;
    updateGeometry();
    update();
}

QFont CapsuleButton::labelFont() const
{
    // Worked out on each call and not stored with setFont(): font() is the base, and a small
    // button would shrink again each time, from 13 pixels to 11, then 9.
    return Appearance::font(m_small ? Appearance::TextStyle::Subheadline : Appearance::TextStyle::Body,
                            font(), m_look == Look::Bordered ? QFont::Normal : QFont::DemiBold);
}

QColor CapsuleButton::fillColor() const
{
    const QPalette& colors = palette();
    if (!isEnabled())
        return Appearance::fill(Appearance::Level::Quaternary, colors);
    QColor fill;
    switch (m_look) {
    case Look::Bordered:
        fill =
            Appearance::fill(isDown() ? Appearance::Level::Secondary : Appearance::Level::Tertiary, colors);
        break;
    case Look::BorderedProminent:
        fill = Appearance::accent(colors);
        break;
    case Look::GlassProminent:
        fill = Appearance::accent(colors);
        fill.setAlphaF(0.75f);
        break;
    }
    // Dividing the brightness by 1.2 takes 240 to 200 and keeps the alpha. The bordered look has
    // already switched to a stronger fill.
    return isDown() && m_look != Look::Bordered ? fill.darker(120) : fill;
}

QColor CapsuleButton::textColor() const
{
    const QPalette& colors = palette();
    if (!isEnabled())
        return Appearance::disabledForeground(colors);
    if (m_look == Look::Bordered)
        return Appearance::foreground(Appearance::Level::Primary, colors);
    // The active group, as in accent(), so text and fill stay a matching pair in an inactive
    // window.
    return colors.color(QPalette::Active, QPalette::HighlightedText);
}

QSize CapsuleButton::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    const int horizontal = m_small ? 10 : 14;
    const int vertical = m_small ? 3 : 5;
    int width = metrics.horizontalAdvance(text()) + 2 * horizontal;
    if (!icon().isNull())
        width += iconSize().width() + 4;
    const int height = std::max(metrics.height(), icon().isNull() ? 0 : iconSize().height()) + 2 * vertical;
    // The ring's margin is kept even without focus, so gaining focus moves nothing. A regular
    // button with text 40 × 16 and no icon is 40 + 28 + 4 = 72 wide and 16 + 10 + 4 = 30 high.
    return QSize(width, height).grownBy(QMargins(focusRing, focusRing, focusRing, focusRing));
}

QSize CapsuleButton::minimumSizeHint() const
{
    return sizeHint();
}

void CapsuleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect()).adjusted(focusRing, focusRing, -focusRing, -focusRing);
    const QPainterPath outline = CapsuleShape().path(body);
    painter.fillPath(outline, fillColor());
    if (m_look == Look::GlassProminent && isEnabled()) {
        painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
        // Half a pixel in, the 1-pixel line lies wholly inside the body.
        painter.drawPath(CapsuleShape().path(body.adjusted(0.5, 0.5, -0.5, -0.5)));
    }
    if (hasFocus()) {
        QColor ring = Appearance::accent(palette());
        ring.setAlphaF(0.5f);
        painter.setPen(QPen(ring, focusRing));
        painter.setBrush(Qt::NoBrush);
        // Centred 1 pixel in, the 2-pixel pen fills just the margin around the body.
        painter.drawPath(CapsuleShape().path(QRectF(rect()).adjusted(1, 1, -1, -1)));
    }

    QRectF content = body;
    if (!icon().isNull()) {
        const QFontMetrics metrics(labelFont());
        // Icon, gap and text are centred as one group: with the centre at 50, a 16-wide icon and
        // 40-wide text, the total is 60, the icon starts at 20 and the text at 40.
        const qreal total =
            iconSize().width() + (text().isEmpty() ? 0 : 4 + metrics.horizontalAdvance(text()));
        const QRectF iconRect(body.center().x() - total / 2, body.center().y() - iconSize().height() / 2.0,
                              iconSize().width(), iconSize().height());
        icon().paint(&painter, iconRect.toAlignedRect(), Qt::AlignCenter,
                     isEnabled() ? QIcon::Normal : QIcon::Disabled);
        content.setLeft(iconRect.right() + 4);
        if (!text().isEmpty())
            content.setWidth(metrics.horizontalAdvance(text()));
    }
    painter.setFont(labelFont());
    painter.setPen(textColor());
    painter.drawText(content, icon().isNull() ? Qt::AlignCenter : Qt::AlignVCenter | Qt::AlignLeft, text());
}
