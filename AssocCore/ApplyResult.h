#pragma once

#include "ApplyStatus.h"
#include "Association.h"
#include "Target.h"

#include <QString>

#include <optional>

// The outcome of one target in an apply, a clear or a revert. Results are looked up by the target's key.
struct ApplyResult
{
    Target target;
    Association association;
    ApplyStatus status;
    // Apply and clear: the name of the app that held the association before, if any. Revert: the name of the
    // app that was written back.
    std::optional<QString> previousHandler = std::nullopt;

    QString id() const { return key(); }
    QString key() const { return target.key(); }
    QString display() const { return target.display(); }

    bool operator==(const ApplyResult&) const = default;
};

size_t qHash(const ApplyResult& result, size_t seed = 0);
