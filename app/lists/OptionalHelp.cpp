/*
 * Passes a present text through PlainText::toolTip before setting it as tooltip.
 */
#include "OptionalHelp.h"

#include "PlainText.h"

#include <QWidget>

void OptionalHelp::apply(QWidget& widget, const std::optional<QString>& text)
{
    if (text)
        widget.setToolTip(PlainText::toolTip(*text));
}
