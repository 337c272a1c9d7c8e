#pragma once

#include <Qt>

#include <functional>

// The modifier keys held at the moment a click is handled, as the lines and lists read them. Tests set the
// source to say which keys a click was made with; otherwise it is the application's keyboard state.
namespace ClickModifiers {

Qt::KeyboardModifiers current();
// An empty function restores the application's keyboard state.
void setSource(std::function<Qt::KeyboardModifiers()> source);

// Ctrl is the modifier that makes a click a selection click and extends a range.
inline bool isSelecting(Qt::KeyboardModifiers modifiers)
{
    return modifiers.testFlag(Qt::ControlModifier);
}

} // namespace ClickModifiers
