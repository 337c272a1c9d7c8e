#pragma once

#include <QString>
#include <QtGlobal>

#include <variant>

// One argument of a formatted text: a name or other text (an object placeholder, "%@") or a count (a
// long-integer placeholder, "%ld"). Nothing else is ever passed.
using FormatArgument = std::variant<QString, qint64>;
