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

QLabel* ViewText::label(const QString& text, Appearance::TextStyle style, Appearance::Level level,
                        std::optional<QFont::Weight> weight, QWidget* parent)
{
    auto* made = new QLabel(parent);
    made->setTextFormat(Qt::PlainText);
    made->setText(text);
    made->setFont(Appearance::font(style, weight));
    if (level != Appearance::Level::Primary)
        setTextColor(*made, Appearance::foreground(level, made->palette()));
    return made;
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

QLabel* ViewText::selectable(QLabel* label)
{
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

void ViewText::fitHeightToWidth(QWidget& widget)
{
    const int height =
        widget.hasHeightForWidth() ? widget.heightForWidth(widget.width()) : widget.sizeHint().height();
    if (height > 0)
        widget.setFixedHeight(height);
}
