/*
 * Returns the control unchanged, or wrapped in a glass capsule that becomes its parent, so callers
 * must place the returned widget and not the one they passed in.
 */
#include "FloatingControl.h"

#include "GlassCapsule.h"

#include <QHBoxLayout>

QWidget* floatingControl(QWidget* control, bool newestSystem)
{
    if (!newestSystem)
        return control;
    auto* capsule = new GlassCapsule(newestSystem);
    capsule->setObjectName(QStringLiteral("floatingControl"));
    auto* layout = new QHBoxLayout(capsule);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(0);
    layout->addWidget(control);
    capsule->setFixedHeight(30);
    return capsule;
}
