#pragma once

#include <functional>

// The two things a line of a type list can report to its list: its tick box was set to a value, or it was
// clicked as a selection click. The list supplies both; the line decides which one a click is.
struct RowSelection
{
    std::function<void(bool)> toggle;
    std::function<void()> click;
};
