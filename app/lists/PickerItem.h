#pragma once

#include <QAbstractButton>

// One full-width line of an app picker: an action entry, highlighted in a rounded row while the pointer is
// over it or the arrow keys reached it, clickable over its whole rectangle. It never takes the keyboard: the
// list around it moves the highlight.
class PickerItem : public QAbstractButton
{
    Q_OBJECT

public:
    // Takes `label` (its mouse events go to the item).
    explicit PickerItem(QWidget* label, QWidget* parent = nullptr);

    bool isHovered() const { return m_hovered; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Around the label, inside the highlight; and between the highlight and the list's edges.
    static constexpr int innerHorizontal = 8;
    static constexpr int innerVertical = 5;
    static constexpr int outerHorizontal = 4;

Q_SIGNALS:
    // The pointer entered the item, which took the highlight.
    void hovered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QWidget* m_label;
    bool m_hovered = false;
    bool m_highlighted = false;
};
