#include "SelectableLabel.h"

#include <QMouseEvent>

SelectableLabel::SelectableLabel(QWidget* parent)
    : QLabel(parent)
{
    // No focus policy until then: giving dozens of labels one makes showing a list of them several times
    // slower. A press makes the label selectable, and from then on it takes the focus like any selectable
    // one.
    setCursor(Qt::IBeamCursor);
}

void SelectableLabel::makeSelectable()
{
    if (textInteractionFlags() != selection)
        setTextInteractionFlags(selection);
}

void SelectableLabel::mousePressEvent(QMouseEvent* event)
{
    if (textInteractionFlags() != selection) {
        makeSelectable();
        // The press came before the label took the focus by clicks; take it now, as the press would have.
        setFocus(Qt::MouseFocusReason);
    }
    QLabel::mousePressEvent(event);
}

void SelectableLabel::focusInEvent(QFocusEvent* event)
{
    makeSelectable();
    QLabel::focusInEvent(event);
}
