#include "Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString Resources::directory()
{
    const QByteArray overridden = qgetenv("QUORVALEN_RESOURCES_DIR");
    if (!overridden.isEmpty())
        return QString::fromLocal8Bit(overridden);
    const QDir executableDir(executableDirectory());
    const QString installed = QDir::cleanPath(
        executableDir.filePath(QStringLiteral("../") + QStringLiteral(QUORVALEN_INSTALL_RESOURCES_DIR)));
    if (QFileInfo(installed + QStringLiteral("/Info.plist")).isFile())
        return installed;
    return QStringLiteral(QUORVALEN_BUILD_RESOURCES_DIR);
}

QString Resources::executableDirectory()
{
    // The crash client and the first texts are read before the application object exists; the folder is
    // then found through the process itself.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString Resources::path(const QString& name)
{
    return QDir(directory()).filePath(name);
}
