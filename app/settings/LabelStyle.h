#pragma once

#include "Appearance.h"
#include "SelectableLabel.h"

#include <QFont>
#include <QString>

#include <optional>

class QColor;
class QWidget;

// Small helpers for the texts of these windows: labels are plain text in a text style and a level of
// emphasis, so nothing typed or read from a file is ever taken for markup.
namespace LabelStyle {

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

} // namespace LabelStyle
