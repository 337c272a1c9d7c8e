#pragma once

#include "Shape.h"

#include <QWidget>

// A glass surface in a shape behind its content (laid out inside it). Before the newest system it also casts
// the soft shadow, as a graphics effect that reaches outside the widget: leave room for it in the parent.
class GlassBackground : public QWidget
{
    Q_OBJECT

public:
    GlassBackground(const Shape& shape, bool newestSystem, QWidget* parent = nullptr);

    const Shape& shape() const { return m_shape; }
    bool isNewestSystem() const { return m_newestSystem; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape m_shape;
    bool m_newestSystem;
};

// Wraps `content` in a glass surface of the shape, without margins; returns the surface.
GlassBackground* glassBackground(QWidget* content, const Shape& shape, bool newestSystem);
