#pragma once

#include <QWidget>

// Groups glass surfaces that lie closer than `spacing`. Qt Widgets has no surface merging, so on every system
// the group shows its content exactly as it would be without it; the spacing is kept for the caller.
class GlassGroup : public QWidget
{
    Q_OBJECT

public:
    GlassGroup(qreal spacing, QWidget* content, bool newestSystem, QWidget* parent = nullptr);

    qreal spacing() const { return m_spacing; }
    QWidget* content() const { return m_content; }

private:
    qreal m_spacing;
    QWidget* m_content;
};
