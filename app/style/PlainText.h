#pragma once

#include <QString>

// Texts from data (the names of files, apps, categories and profiles) shown as typed wherever Qt would read
// something into them: markup in a tooltip, a mnemonic in a menu item.
namespace PlainText {

// The tooltip text Qt shows exactly as `text` reads; empty stays empty (no tooltip).
QString toolTip(const QString& text);
// A menu item's text that shows each "&" instead of taking it for a mnemonic.
QString menuText(const QString& text);

} // namespace PlainText
