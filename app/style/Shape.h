#pragma once

#include <QPainterPath>
#include <QRectF>

// An outline that fills the rectangle it is given: a rectangle with rounded corners of a fixed radius, or a
// capsule (the radius half the shorter side). The radius never exceeds half the shorter side.
class Shape
{
public:
    static Shape rectangle() { return Shape(Kind::Rounded, 0); }
    static Shape rounded(qreal radius) { return Shape(Kind::Rounded, radius); }
    static Shape capsule() { return Shape(Kind::Capsule, 0); }

    qreal cornerRadius(const QRectF& rect) const;
    QPainterPath path(const QRectF& rect) const;

    bool operator==(const Shape&) const = default;

protected:
    enum class Kind
    {
        Rounded,
        Capsule
    };
    Shape(Kind kind, qreal radius)
        : m_kind(kind)
        , m_radius(radius)
    {}

private:
    Kind m_kind;
    qreal m_radius;
};

// Cards: corners of 14 on the newest system, 10 before.
class CardShape : public Shape
{
public:
    explicit CardShape(bool newestSystem)
        : Shape(Kind::Rounded, radius(newestSystem))
    {}
    static qreal radius(bool newestSystem) { return newestSystem ? 14 : 10; }
};

// List rows and highlights: corners of 6 on every system.
class RowShape : public Shape
{
public:
    RowShape()
        : Shape(Kind::Rounded, radius)
    {}
    static constexpr qreal radius = 6;
};

class CapsuleShape : public Shape
{
public:
    CapsuleShape()
        : Shape(Kind::Capsule, 0)
    {}
};
