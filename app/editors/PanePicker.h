#pragma once

#include "AppPickerOptions.h"
#include "AppRef.h"

#include <functional>
#include <optional>

// What the app popover of one list line offers and what each choice does; an absent callback hides its
// command.
struct PanePicker
{
    std::function<void(const AppRef&)> onSelect;
    std::function<void()> onChoose;
    std::function<void()> onClear;
    std::optional<RestoreDefault> restoreDefault;
    std::function<void()> onAskEveryTime;
};
