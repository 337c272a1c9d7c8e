/*
 * Draws a checkable button as a switch of fixed size. The base class keeps the checked state and
 * handles the input; painting derives the track's colour and the knob's place from the checked and
 * enabled states and the palette, so there is no state here to keep in step.
 */
#include "ToggleSwitch.h"

#include "Appearance.h"
#include "Shape.h"

#include <QPainter>

namespace {

constexpr int trackWidth = 32;
constexpr int trackHeight = 18;
constexpr int margin = 2;
constexpr int knobInset = 2;

} // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent)
    : QAbstractButton(parent)
{
    // Without this a click would leave the state as it is and `toggled` would not be emitted.
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const
{
    // 36 by 22: the track and a margin that holds the focus ring.
    return {trackWidth + 2 * margin, trackHeight + 2 * margin};
}

QSize ToggleSwitch::minimumSizeHint() const
{
    return sizeHint();
}

QColor ToggleSwitch::trackColor() const
{
    if (!isChecked())
        return Appearance::fill(Appearance::Level::Primary, palette());
    QColor accent = Appearance::accent(palette());
    if (!isEnabled())
        accent.setAlphaF(0.4f);
    return accent;
}

bool ToggleSwitch::hitButton(const QPoint& position) const
{
    // The margin around the track takes clicks too.
    return rect().contains(position);
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(margin, (height() - trackHeight) / 2.0, trackWidth, trackHeight);
    painter.fillPath(CapsuleShape().path(track), trackColor());

    const qreal knob = trackHeight - 2 * knobInset;
    // With the track from 2 to 34 and a knob of 14, the knob starts at 18 when on and at 4 when
    // off.
    const qreal left = isChecked() ? track.right() - knobInset - knob : track.left() + knobInset;
    const QRectF knobRect(left, track.top() + knobInset, knob, knob);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.setBrush(isEnabled() ? QColor(Qt::white) : QColor(245, 245, 245));
    painter.drawEllipse(knobRect);

    if (hasFocus()) {
        QColor ring = Appearance::accent(palette());
        ring.setAlphaF(0.5f);
        painter.setPen(QPen(ring, 1.5));
        painter.setBrush(Qt::NoBrush);
        // The ring lies 1 outside the track and its pen adds 0.75, which stays within the margin
        // of 2.
        painter.drawPath(CapsuleShape().path(track.adjusted(-1, -1, 1, 1)));
    }
}
