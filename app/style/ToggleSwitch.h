#pragma once

#include <QAbstractButton>

// An on/off switch: a capsule track, in the accent colour while on, with a round knob. A click or Space
// toggles it; `toggled` reports the new state.
class ToggleSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The colour of the track in the current state.
    QColor trackColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
};
