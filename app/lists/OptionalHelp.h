#pragma once

#include <QString>

#include <optional>

class QWidget;

// A tooltip only when there is a text to show. Texts from data show as typed: markup is escaped, never
// interpreted.
namespace OptionalHelp {

// Sets the widget's tooltip to `text`, or leaves its tooltip alone when there is none.
void apply(QWidget& widget, const std::optional<QString>& text);

} // namespace OptionalHelp
