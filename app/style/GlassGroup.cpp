/*
 * Holds the content in a margin-free layout and keeps the spacing value; the unnamed flag has no
 * effect.
 */
#include "GlassGroup.h"

#include <QVBoxLayout>

GlassGroup::GlassGroup(qreal spacing, QWidget* content, bool, QWidget* parent)
    : QWidget(parent)
    , m_spacing(spacing)
    , m_content(content)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
}
