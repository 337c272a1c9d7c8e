/*
 * Replaces QLabel's drawing with a filled capsule and centred text, where sizeHint() adds the same
 * padding that paintEvent() takes off again, so the text has just its measured room at the hinted
 * size.
 */
#include "Badge.h"

#include "Appearance.h"
#include "Shape.h"

#include <QPainter>

namespace {

const QMargins padding(6, 2, 6, 2);

} // namespace

Badge::Badge(const QString& text, bool prominent, QWidget* parent)
    : QLabel(parent)
    , m_prominent(prominent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(Appearance::font(Appearance::TextStyle::Caption2, prominent ? QFont::DemiBold : QFont::Normal));
}

void Badge::setProminent(bool prominent)
{
    if (m_prominent == prominent)
        return;
    m_prominent = prominent;
    // Starts from the current font, so a size or family set since construction is kept and only
    // the weight changes.
    QFont weighted = font();
    weighted.setWeight(prominent ? QFont::DemiBold : QFont::Normal);
    setFont(weighted);
    update();
}

QColor Badge::textColor() const
{
    return Appearance::foreground(m_prominent ? Appearance::Level::Primary : Appearance::Level::Secondary,
                                  palette());
}

QColor Badge::fillColor() const
{
    return Appearance::fill(Appearance::Level::Quaternary, palette());
}

QSize Badge::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Measures a single line: text 20 wide and 13 high gives a badge of 32 × 17.
    return QSize(metrics.horizontalAdvance(text()), metrics.height()).grownBy(padding);
}

QSize Badge::minimumSizeHint() const
{
    return sizeHint();
}

void Badge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(CapsuleShape().path(rect()), fillColor());
    painter.setPen(textColor());
    painter.drawText(rect().marginsRemoved(padding), Qt::AlignCenter, text());
}
