#pragma once

#include "AppRef.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The entry that gives a type back to its default application; `name` is that application's when known.
struct RestoreDefault
{
    std::optional<QString> name;
    std::function<void()> action;
};

// What an app picker offers: the applications in the order shown, what picking one does, and the optional
// entries under them (each shown only when given: choose another app, back to the default app, ask every
// time, none), with the words shown when there are no applications at all.
struct AppPickerOptions
{
    QList<AppRef> choices;
    std::function<void(const AppRef&)> onSelect;
    std::function<void()> onChoose;
    std::function<void()> onClear;
    std::optional<QString> emptyMessage;
    std::optional<RestoreDefault> restoreDefault;
    std::function<void()> onAskEveryTime;

    bool hasActions() const { return onChoose || restoreDefault || onAskEveryTime || onClear; }
};
