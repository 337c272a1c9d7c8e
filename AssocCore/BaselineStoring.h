#pragma once

#include "Association.h"
#include "Runner.h"

#include <QMap>
#include <QString>

#include <optional>

// The first handler ever seen for each association, so everything can be handed back at uninstall.
class BaselineStoring
{
public:
    virtual ~BaselineStoring() = default;

    // Keyed by association key.
    virtual QMap<QString, Runner> all() const = 0;
    virtual std::optional<Runner> handler(const Association& association) const = 0;
    // Offers handlers keyed by association key; the store decides what it keeps.
    virtual void record(const QMap<QString, Runner>& handlers) = 0;

protected:
    BaselineStoring() = default;
    BaselineStoring(const BaselineStoring&) = default;
    BaselineStoring& operator=(const BaselineStoring&) = default;
};
