#pragma once

#include <QFrame>

// A small window of content shown against a rectangle of another widget, below it where the screen allows,
// else above: a Qt::Popup, so a click outside or Escape closes it. While shown it keeps the size its content
// asks for (a filtered list, completions, a disclosure), its edge at the anchor staying put. Once hidden it
// deletes itself.
class Popover : public QFrame
{
    Q_OBJECT

public:
    // Takes `content`; the popover is a top-level window of `anchor`'s window.
    Popover(QWidget* content, QWidget* anchor);

    QWidget* content() const { return m_content; }

    // Shows the popover against `rect` of the anchor (the whole anchor when the rectangle is empty).
    void showAt(const QRect& rect = {});

Q_SIGNALS:
    // When the popover went away, however it was closed.
    void closed();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* m_content;
    // The popover's parent.
    QWidget* m_anchor;
    bool m_closed = false;
    // Shown above the anchor, so its bottom edge is the one to keep.
    bool m_above = false;
};
