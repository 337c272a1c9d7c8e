#include "Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString Resources::directory()
{
    const QByteArray overridden = qgetenv("QUORVALEN_RESOURCES_DIR");
    if (!overridden.isEmpty())
        return QString::fromLocal8Bit(overridden);
    const QString installed = installedBeside(executable());
    return installed.isEmpty() ? QStringLiteral(QUORVALEN_BUILD_RESOURCES_DIR) : installed;
}

QString Resources::installedBeside(const QString& executable)
{
    if (executable.isEmpty())
        return {};
    const QDir executableDir(QFileInfo(executable).path());
    const QString installed = QDir::cleanPath(
        executableDir.filePath(QStringLiteral("../") + QStringLiteral(QUORVALEN_INSTALL_RESOURCES_DIR)));
    return QFileInfo(installed + QStringLiteral("/Info.plist")).isFile() ? installed : QString();
}

QString Resources::executable()
{
    // Found through the process itself, as the application object finds it: the crash client and the first
    // texts are read before that object exists, and a forward makes none. Only where the process cannot be
    // read is the object asked.
    static const QString fromProcess = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (fromProcess.isEmpty() && QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return fromProcess;
}

QString Resources::executableDirectory()
{
    const QString program = executable();
    return program.isEmpty() ? QString() : QFileInfo(program).path();
}

QString Resources::path(const QString& name)
{
    return QDir(directory()).filePath(name);
}
