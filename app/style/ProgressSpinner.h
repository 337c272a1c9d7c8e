#pragma once

#include <QWidget>

// The small indeterminate spinner beside a running task (the bars, the settings): a ring of dashes that turns
// while it is shown.
class ProgressSpinner : public QWidget
{
    Q_OBJECT

public:
    static constexpr int diameter = 16;
    // One turn: this many dashes, one step each.
    static constexpr int steps = 8;
    static constexpr int stepMilliseconds = 100;

    explicit ProgressSpinner(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {diameter, diameter}; }
    // It turns exactly while it is shown.
    bool isTurning() const { return m_timer != 0; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int m_timer = 0;
    int m_step = 0;
};
