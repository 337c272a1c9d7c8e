#pragma once

#include <QString>

// The main window's title: the product name, and in router mode the router's title after it (Linux title
// bars have no subtitle line).
namespace WindowTitle {

QString text(bool isRouterMode);

} // namespace WindowTitle
