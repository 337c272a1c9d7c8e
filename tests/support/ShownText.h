#pragma once

#include <QString>
#include <QTextDocument>

// What Qt shows for a tooltip: the text read as markup where Qt takes it for markup, else the text itself.
inline QString shownToolTip(const QString& toolTip)
{
    if (!Qt::mightBeRichText(toolTip))
        return toolTip;
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}
