#pragma once

#include "AppPickerOptions.h"
#include "AppRef.h"

#include <functional>
#include <optional>

// What picking an application in a line's popover does, decided by the pane that builds the line; the line
// hands the callbacks unchanged to its picker list, which offers an entry for each one present.
struct RowPicker
{
    std::function<void(const AppRef&)> onSelect;
    std::function<void()> onChoose;
    std::function<void()> onClear;
    std::optional<RestoreDefault> restoreDefault;
    std::function<void()> onAskEveryTime;
};
