#include "BundleInfo.h"

#include <QMutex>

namespace {
QMutex mainMutex;
BundleInfo& mainInfo()
{
    static BundleInfo info{QStringLiteral("org.quorvalen.Quorvalen"), {}, {}};
    return info;
}
} // namespace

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
