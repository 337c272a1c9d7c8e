/*
 * Draws a ring of fading dashes and turns it with a timer that lives from the show event to the
 * hide event. Each tick advances the step by one and repaints, and the paint handler works out
 * every dash's opacity from that step. At 100 ms a step, eight steps make a turn of 0.8 s.
 */
#include "ProgressSpinner.h"

#include "Appearance.h"

#include <QPainter>
#include <QTimerEvent>

namespace {
constexpr int dashes = ProgressSpinner::steps;
} // namespace

ProgressSpinner::ProgressSpinner(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProgressSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The QRectF centre is exactly (8, 8); the integer QRect centre would be (7, 7) and put the
    // ring off centre.
    painter.translate(QRectF(rect()).center());
    QColor colour = Appearance::foreground(Appearance::Level::Secondary, palette());
    const qreal alpha = colour.alphaF();
    for (int dash = 0; dash < dashes; ++dash) {
        // The newest dash is the darkest; those behind it fade.
        const int age = (m_step - dash + dashes) % dashes;
        // At step 2, dash 2 has age 0 and full opacity, dash 1 has age 1, and dash 3 has age 7 and
        // a factor of 0.3. Adding the dash count before the remainder keeps the age from going
        // negative.
        colour.setAlphaF(alpha * (1.0 - 0.8 * age / dashes));
        painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
        // Restoring after each dash keeps the angles absolute; without it the rotations would add
        // up.
        painter.save();
        painter.rotate(360.0 * dash / dashes);
        painter.drawLine(QPointF(0, -diameter * 0.22), QPointF(0, -diameter * 0.42));
        painter.restore();
    }
}

void ProgressSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The guard keeps a repeated show event from starting a second timer whose id would replace
    // the first.
    if (m_timer == 0)
        m_timer = startTimer(stepMilliseconds);
}

void ProgressSpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_timer != 0)
        killTimer(m_timer);
    // Zero marks the spinner as stopped and lets the next show start a timer; the step is kept, so
    // the ring resumes where it was.
    m_timer = 0;
}

void ProgressSpinner::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer)
        return QWidget::timerEvent(event);
    m_step = (m_step + 1) % dashes;
    update();
}
