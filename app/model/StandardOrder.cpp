#include "StandardOrder.h"

#include <QCollator>
#include <QLocale>

int StandardOrder::compare(const QString& a, const QString& b)
{
    // Made once: building a collator costs far more than one comparison.
    static const QCollator collator = [] {
        // The C locale collates by code points and ignores numeric mode: a session without a language
        // still sorts the way people count.
        QLocale locale;
        if (locale.language() == QLocale::C)
            locale = QLocale(QLocale::English, QLocale::UnitedStates);
        QCollator made(locale);
        made.setNumericMode(true);
        return made;
    }();
    return collator.compare(a, b);
}
