#pragma once

#include <QPalette>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QPainter;

// What hangs under the pointer while file types are dragged out of a row: the one type's name, or the count
// of types, in a small rounded label.
class DragPreview
{
public:
    // The display texts of the dragged targets, in drag order.
    explicit DragPreview(const QStringList& targets);

    const QString& text() const { return m_text; }
    QSize size() const;
    void paint(QPainter& painter, const QRect& rect, const QPalette& palette) const;
    // The preview drawn for a drag, at the application's pixel ratio.
    QPixmap pixmap(const QPalette& palette) const;

    static constexpr int horizontalPadding = 8;
    static constexpr int verticalPadding = 4;

private:
    QString m_text;
};
