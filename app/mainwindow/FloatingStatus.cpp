/*
 * Wraps a bar in a holder widget that supplies its margins, and on the newest system puts a glass
 * capsule between the two. The holder comes back without a parent, so the caller has to place it.
 */
#include "FloatingStatus.h"

#include "GlassCapsule.h"

#include <QHBoxLayout>

QWidget* floatingStatus(QWidget* bar, bool newestSystem)
{
    auto* outer = new QWidget;
    outer->setObjectName(QStringLiteral("floatingStatus"));
    auto* layout = new QHBoxLayout(outer);
    layout->setSpacing(0);
    if (!newestSystem) {
        layout->setContentsMargins(24, 0, 24, 0);
        layout->addWidget(bar);
        return outer;
    }
    layout->setContentsMargins(24, 0, 24, 12);
    auto* capsule = new GlassCapsule(newestSystem);
    auto* inner = new QHBoxLayout(capsule);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(bar);
    layout->addWidget(capsule);
    return outer;
}
