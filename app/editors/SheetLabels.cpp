/*
 * Makes the labels of the sheets, colours them by emphasis and sizes a sheet to its content. The
 * wrapping label builds on the plain one and adds the size policy that fitHeightToWidth depends
 * on, so a sheet's texts and width must be set before that call.
 */
#include "SheetLabels.h"

#include <QLabel>
#include <QLayout>
#include <QPalette>
#include <QWidget>

QLabel* SheetLabels::label(const QString& text, Appearance::TextStyle style, Appearance::Level level,
                           std::optional<QFont::Weight> weight)
{
    // Made without a parent, so the caller owns it until a layout or parent takes it.
    auto* made = new QLabel;
    made->setTextFormat(Qt::PlainText);
    made->setText(text);
    made->setFont(Appearance::font(style, weight));
    // Primary text keeps the palette it inherits.
    if (level != Appearance::Level::Primary)
        setLevel(*made, level);
    return made;
}

QLabel* SheetLabels::wrapping(const QString& text, Appearance::TextStyle style, Appearance::Level level,
                              std::optional<QFont::Weight> weight)
{
    QLabel* made = label(text, style, level, weight);
    made->setWordWrap(true);
    made->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Setting a policy drops the height-for-width flag that word wrap set; wrapped text needs it.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    made->setSizePolicy(policy);
    return made;
}

void SheetLabels::setLevel(QWidget& widget, Appearance::Level level)
{
    QPalette palette = widget.palette();
    const QColor colour = Appearance::foreground(level, palette);
    // The disabled group is left alone, so a disabled widget keeps its own greyed colour.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text})
            palette.setColor(group, role, colour);
    }
    widget.setPalette(palette);
}

void SheetLabels::fitHeightToWidth(QWidget& sheet)
{
    // Texts set just now have not yet reached the cached sizes of the layouts around them.
    for (QWidget* child : sheet.findChildren<QWidget*>()) {
        child->updateGeometry();
        if (QLayout* layout = child->layout())
            layout->invalidate();
    }
    if (QLayout* layout = sheet.layout()) {
        // Activating lays the sheet out now instead of at the next event, so the height below is
        // measured from fresh sizes.
        layout->invalidate();
        layout->activate();
    }
    const int height =
        sheet.hasHeightForWidth() ? sheet.heightForWidth(sheet.width()) : sheet.sizeHint().height();
    if (height > 0)
        sheet.setFixedHeight(height);
}
