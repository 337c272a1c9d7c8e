#pragma once

#include "AppPickerOptions.h"

#include <QWidget>

#include <optional>

class AppPicker;

// The app picker of a pane or a settings page: its label shows the chosen application, else the name of a
// recorded application that is not installed (in the secondary colour), else a prompt to select one. It
// always offers to choose another application and never to ask every time.
class RunnerPicker : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        QList<AppRef> choices;
        std::optional<AppRef> selected;
        std::optional<QString> missingName;
        std::function<void(const AppRef&)> onSelect;
        std::function<void()> onChoose;
        std::function<void()> onClear;
        std::optional<RestoreDefault> restoreDefault;
    };

    explicit RunnerPicker(const Options& options, QWidget* parent = nullptr);

    AppPicker* picker() const { return m_picker; }

    static constexpr int maximumPickerWidth = 260;
    static constexpr int spacing = 8;

private:
    AppPicker* m_picker;
};
