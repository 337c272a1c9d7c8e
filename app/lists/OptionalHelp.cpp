#include "OptionalHelp.h"

#include <QTextDocument>
#include <QWidget>

QString OptionalHelp::toolTip(const QString& text)
{
    if (text.isEmpty())
        return text;
    // A tooltip that looks like markup would be read as markup: as paragraphs of escaped text it never is.
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

void OptionalHelp::apply(QWidget& widget, const std::optional<QString>& text)
{
    if (text)
        widget.setToolTip(toolTip(*text));
}
