#include "PlainText.h"

#include <QTextDocument>

QString PlainText::toolTip(const QString& text)
{
    if (text.isEmpty())
        return text;
    // A tooltip that looks like markup is read as markup, and escaped text that does not is shown with its
    // entities: as paragraphs of escaped text it always reads as typed.
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

QString PlainText::menuText(const QString& text)
{
    QString shown = text;
    return shown.replace(u'&', QStringLiteral("&&"));
}
