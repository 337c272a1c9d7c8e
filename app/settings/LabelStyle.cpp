/*
 * Makes labels in the app's text styles and fixes the sizes of widgets holding wrapped text. Both
 * label makers pass through styled(), which sets format, text, font and colour. For wrapped text,
 * wrapping() makes the label's height depend on its width, and fitHeightToWidth() later turns that
 * into a fixed height for the widget around it.
 */
#include "LabelStyle.h"

#include <QLabel>
#include <QLayout>
#include <QPalette>
#include <QWidget>

void LabelStyle::setTextColor(QWidget& widget, const QColor& colour)
{
    QPalette palette = widget.palette();
    // The disabled group is left alone, so a disabled widget keeps its own text colour.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            palette.setColor(group, role, colour);
    }
    widget.setPalette(palette);
}

namespace {

// A template, so that each maker gets back the label type it passed in.
template<class Label>
Label* styled(Label* made, const QString& text, Appearance::TextStyle style, Appearance::Level level,
              std::optional<QFont::Weight> weight)
{
    // Without this QLabel guesses the format, and a text containing tags such as <b> would be
    // rendered as markup instead of shown as written.
    made->setTextFormat(Qt::PlainText);
    made->setText(text);
    made->setFont(Appearance::font(style, weight));
    // Primary text keeps the palette it has, and so goes on following its parent's colours.
    if (level != Appearance::Level::Primary)
        LabelStyle::setTextColor(*made, Appearance::foreground(level, made->palette()));
    return made;
}

} // namespace

QLabel* LabelStyle::label(const QString& text, Appearance::TextStyle style, Appearance::Level level,
                          std::optional<QFont::Weight> weight, QWidget* parent)
{
    return styled(new QLabel(parent), text, style, level, weight);
}

SelectableLabel* LabelStyle::selectableLabel(const QString& text, Appearance::TextStyle style,
                                             Appearance::Level level, std::optional<QFont::Weight> weight,
                                             QWidget* parent)
{
    return styled(new SelectableLabel(parent), text, style, level, weight);
}

QLabel* LabelStyle::wrapping(QLabel* label)
{
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Setting a policy drops the height-for-width flag that word wrap set; wrapped text needs it.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

void LabelStyle::fitHeightToWidth(QWidget& widget)
{
    // Texts set just now, and rows shown or hidden just now, have not yet reached the cached sizes of the
    // layouts around them; activating the layout clears the nested ones' too.
    for (QWidget* child : widget.findChildren<QWidget*>()) {
        child->updateGeometry();
        if (QLayout* layout = child->layout())
            layout->invalidate();
    }
    if (QLayout* layout = widget.layout()) {
        layout->invalidate();
        layout->activate();
    }
    // Measures at the widget's present width, so the width has to be settled before the call.
    const int height =
        widget.hasHeightForWidth() ? widget.heightForWidth(widget.width()) : widget.sizeHint().height();
    // A widget with no layout and no hint of its own reports -1; its height is then left as it
    // was.
    if (height > 0)
        widget.setFixedHeight(height);
}
