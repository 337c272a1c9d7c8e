#pragma once

#include <QIcon>
#include <QList>
#include <QWidget>

// A row of mutually exclusive segments of equal width, identified by position. A click on a segment or the
// Left, Right, Home and End keys select one; the selection changes only through them and setCurrentIndex.
class SegmentedControl : public QWidget
{
    Q_OBJECT

public:
    explicit SegmentedControl(QWidget* parent = nullptr);

    // Appends a segment and returns its position.
    int addSegment(const QString& text, const QIcon& icon = {});
    void setSegmentText(int index, const QString& text);
    QString segmentText(int index) const;
    int count() const { return int(m_segments.size()); }

    // -1 while there are no segments.
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);

    // The segment under a point, or -1.
    int segmentAt(const QPoint& point) const;
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // After every change of the selection, also one made with setCurrentIndex.
    void currentIndexChanged(int index);
    // Only when the user picked another segment (click or key).
    void segmentActivated(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Segment
    {
        QString text;
        QIcon icon;
    };
    void activate(int index);
    int segmentWidthHint() const;

    QList<Segment> m_segments;
    int m_current = -1;
    int m_pressed = -1;
};
