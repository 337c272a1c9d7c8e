#pragma once

#include "RowScope.h"

#include <QString>

// One scope chip a pane offers: the scope it picks and its title.
struct ScopeOption
{
    RowScope scope = RowScope::All;
    QString title;

    bool operator==(const ScopeOption&) const = default;
};
