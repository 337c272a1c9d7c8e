#pragma once

#include "Target.h"

#include <QString>

#include <optional>

// The search of the type lists. A leading "." limits it to extensions and a trailing ":" to URL schemes,
// the way targets are written.
struct TypeFilter
{
    // The text to look for, kind marker removed.
    QString query;
    std::optional<Target::Kind> kind;

    explicit TypeFilter(const QString& text);

    bool isEmpty() const { return query.isEmpty(); }

    // Whether a list filtered by the typed text shows the target; without a kind marker the target's content
    // type is a second place to look.
    bool matches(const Target& target, const std::optional<QString>& typeIdentifier) const;
    // Whether the target matches by its own text alone.
    bool matches(const Target& target) const;

    bool operator==(const TypeFilter&) const = default;
};
