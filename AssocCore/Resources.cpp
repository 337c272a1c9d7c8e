#include "Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString Resources::directory()
{
    const QByteArray overridden = qgetenv("QUORVALEN_RESOURCES_DIR");
    if (!overridden.isEmpty())
        return QString::fromLocal8Bit(overridden);
    if (QCoreApplication::instance()) {
        const QDir executableDir(QCoreApplication::applicationDirPath());
        const QString installed = QDir::cleanPath(
            executableDir.filePath(QStringLiteral("../") + QStringLiteral(QUORVALEN_INSTALL_RESOURCES_DIR)));
        if (QFileInfo(installed + QStringLiteral("/Info.plist")).isFile())
            return installed;
    }
    return QStringLiteral(QUORVALEN_BUILD_RESOURCES_DIR);
}

QString Resources::path(const QString& name)
{
    return QDir(directory()).filePath(name);
}
