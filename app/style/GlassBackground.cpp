/*
 * Paints a glass surface behind the content laid out inside it. The shape and system flag are
 * fixed at construction and used again at every paint, while the shadow is set up once as an
 * effect on the widget.
 */
#include "GlassBackground.h"

#include "Glass.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QVBoxLayout>

GlassBackground::GlassBackground(const Shape& shape, bool newestSystem, QWidget* parent)
    : QWidget(parent)
    , m_shape(shape)
    , m_newestSystem(newestSystem)
{
    if (!newestSystem) {
        const Glass::ShadowSpec spec = Glass::shadow();
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(spec.color);
        shadow->setBlurRadius(spec.blurRadius);
        shadow->setOffset(spec.offset);
        // The widget takes ownership of the effect, which renders the surface together with its
        // child widgets.
        setGraphicsEffect(shadow);
    }
}

void GlassBackground::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Glass::paintBackground(painter, rect(), m_shape, palette(), m_newestSystem);
}

GlassBackground* glassBackground(QWidget* content, const Shape& shape, bool newestSystem)
{
    // Takes the content's parent before addWidget moves the content into the surface.
    auto* surface = new GlassBackground(shape, newestSystem, content->parentWidget());
    auto* layout = new QVBoxLayout(surface);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
    return surface;
}
