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
    // Found through the process itself, as the application object finds it: the crash client and the first
    // texts are read before that object exists, and a forward reads its bundle on another thread while the
    // object is being made. Only where the process cannot be read is the object asked.
    static const QString fromProcess = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    if (fromProcess.isEmpty() && QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return fromProcess;
}

QString Resources::path(const QString& name)
{
    return QDir(directory()).filePath(name);
}
