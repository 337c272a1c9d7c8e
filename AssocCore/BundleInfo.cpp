/*
 * Holds one process-wide bundle description behind a mutex; callers of main get a copy, so a later
 * setMain never alters what they hold.
 */
#include "BundleInfo.h"

#include <QMutex>

namespace {
QMutex mainMutex;
BundleInfo& mainInfo()
{
    static BundleInfo info{BundleInfo::builtInIdentifier(), {}, {}};
    return info;
}
} // namespace

QString BundleInfo::builtInIdentifier()
{
    return QStringLiteral("org.quorvalen.Quorvalen");
}

BundleInfo BundleInfo::main()
{
    QMutexLocker lock(&mainMutex);
    return mainInfo();
}

void BundleInfo::setMain(const BundleInfo& info)
{
    QMutexLocker lock(&mainMutex);
    mainInfo() = info;
}
