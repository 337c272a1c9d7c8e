#include "StandardOrder.h"

#include <QCollator>

int StandardOrder::compare(const QString& a, const QString& b)
{
    // Made once: building a collator costs far more than one comparison.
    static const QCollator collator = [] {
        QCollator made;
        made.setNumericMode(true);
        return made;
    }();
    return collator.compare(a, b);
}
