#pragma once

#include "Appearance.h"

#include <QFont>
#include <QString>

#include <optional>

class QLabel;
class QWidget;

// The texts of the editors' sheets: plain-text labels in a text style and a level of emphasis, so a name
// typed by the user is never taken for markup.
namespace SheetLabels {

QLabel* label(const QString& text, Appearance::TextStyle style,
              Appearance::Level level = Appearance::Level::Primary,
              std::optional<QFont::Weight> weight = std::nullopt);

// The same, wrapping over as many lines as it needs at the sheet's width.
QLabel* wrapping(const QString& text, Appearance::TextStyle style,
                 Appearance::Level level = Appearance::Level::Primary,
                 std::optional<QFont::Weight> weight = std::nullopt);

// Draws the widget's text in a level of emphasis, active window or not.
void setLevel(QWidget& widget, Appearance::Level level);

// Gives a sheet of fixed width the height its content needs at that width, wrapped texts included.
void fitHeightToWidth(QWidget& sheet);

} // namespace SheetLabels
