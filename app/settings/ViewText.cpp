#include "ViewText.h"

#include <QLabel>
#include <QPalette>
#include <QWidget>

void ViewText::setTextColor(QWidget& widget, const QColor& colour)
{
    QPalette palette = widget.palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            palette.setColor(group, role, colour);
    }
    widget.setPalette(palette);
}

namespace {

template<class Label>
Label* styled(Label* made, const QString& text, Appearance::TextStyle style, Appearance::Level level,
              std::optional<QFont::Weight> weight)
{
    made->setTextFormat(Qt::PlainText);
    made->setText(text);
    made->setFont(Appearance::font(style, weight));
    if (level != Appearance::Level::Primary)
        ViewText::setTextColor(*made, Appearance::foreground(level, made->palette()));
    return made;
}

} // namespace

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

QLabel* ViewText::label(const QString& text, Appearance::TextStyle style, Appearance::Level level,
                        std::optional<QFont::Weight> weight, QWidget* parent)
{
    return styled(new QLabel(parent), text, style, level, weight);
}

SelectableLabel* ViewText::selectableLabel(const QString& text, Appearance::TextStyle style,
                                           Appearance::Level level, std::optional<QFont::Weight> weight,
                                           QWidget* parent)
{
    return styled(new SelectableLabel(parent), text, style, level, weight);
}

QLabel* ViewText::wrapping(QLabel* label)
{
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Setting a policy drops the height-for-width flag that word wrap set; wrapped text needs it.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

void ViewText::fitHeightToWidth(QWidget& widget)
{
    const int height =
        widget.hasHeightForWidth() ? widget.heightForWidth(widget.width()) : widget.sizeHint().height();
    if (height > 0)
        widget.setFixedHeight(height);
}
