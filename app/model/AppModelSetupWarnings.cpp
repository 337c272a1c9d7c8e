#include "AppModel.h"

// The home page's warnings about setup that does not work as configured, computed on every read.

QList<AppModel::SetupWarning> AppModel::setupWarnings() const
{
    return {};
}

QString AppModel::browserSlotNotice() const
{
    return {};
}

QList<AppModel::ChooserNotInForce> AppModel::choosersNotInForce() const
{
    return {};
}
