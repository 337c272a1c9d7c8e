/*
 * Lets a label shrink below its text's width. minimumSizeHint() allows the layout to squeeze it,
 * paintEvent() shortens the text for the width it got, and resizeEvent() decides whether a tooltip
 * is needed.
 */
#include "OneLineLabel.h"

#include "PlainText.h"

#include <QPainter>
#include <QStyle>

OneLineLabel::OneLineLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize OneLineLabel::minimumSizeHint() const
{
    // Room for the ellipsis alone: the layout may give it less than the whole text.
    const QSize whole = QLabel::minimumSizeHint();
    // With a 10 px ellipsis, a 120 px label may shrink to 12 px, while a 5 px one keeps its 5.
    return {std::min(whole.width(), fontMetrics().horizontalAdvance(QStringLiteral("…")) + 2),
            whole.height()};
}

void OneLineLabel::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    const QRect area = contentsRect();
    // Only the drawn copy is cut; text() stays whole for the tooltip.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, int(alignment()) | Qt::TextSingleLine, palette(), isEnabled(),
                          shown, foregroundRole());
}

void OneLineLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    const bool cut = fontMetrics().horizontalAdvance(text()) > contentsRect().width();
    setToolTip(cut ? PlainText::toolTip(text()) : QString());
}
