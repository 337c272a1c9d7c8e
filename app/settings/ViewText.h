#pragma once

#include "Appearance.h"

#include <QFont>
#include <QLabel>
#include <QString>

#include <optional>

class QColor;
class QWidget;

// A label whose text can be selected with the mouse, then also with the keyboard, and copied. The machinery
// for that (a text document of its own) is made when the label is first pressed, so a long list of them costs
// what plain labels cost until someone selects.
class SelectableLabel : public QLabel
{
    Q_OBJECT

public:
    explicit SelectableLabel(QWidget* parent = nullptr);

    static constexpr Qt::TextInteractionFlags selection =
        Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void makeSelectable();
};

// Small helpers for the texts of these windows: labels are plain text in a text style and a level of
// emphasis, so nothing typed or read from a file is ever taken for markup.
namespace ViewText {

// Draws the widget's text (labels, buttons, fields) in `colour`, active or not.
void setTextColor(QWidget& widget, const QColor& colour);

// A plain-text label in a text style, at a level of emphasis, with an optional weight.
QLabel* label(const QString& text, Appearance::TextStyle style,
              Appearance::Level level = Appearance::Level::Primary,
              std::optional<QFont::Weight> weight = std::nullopt, QWidget* parent = nullptr);

// A label that wraps over as many lines as it needs.
QLabel* wrapping(QLabel* label);

// A plain-text label like label(), whose text can be selected and copied.
SelectableLabel* selectableLabel(const QString& text, Appearance::TextStyle style,
                                 Appearance::Level level = Appearance::Level::Primary,
                                 std::optional<QFont::Weight> weight = std::nullopt,
                                 QWidget* parent = nullptr);

// Gives a widget of fixed width the height its content needs at that width (wrapped text included).
void fitHeightToWidth(QWidget& widget);

} // namespace ViewText
