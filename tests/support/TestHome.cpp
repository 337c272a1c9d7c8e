/*
 * Builds a temporary folder tree and points the process's environment into it, so that code
 * reading HOME or the XDG variables afterwards lands there. setUpProcess() has to come first: the
 * path getters and makeFolder() derive from the one static temporary folder, and root() is empty
 * until that exists. The static owns the tree, which goes away when it is destroyed at a normal
 * exit.
 */
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir>& temporaryRoot()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

QString makePath(const QString& relative)
{
    const QString path = QDir(TestHome::root()).filePath(relative);
    QDir().mkpath(path);
    return path;
}

void setVariable(const char* name, const QString& value)
{
    qputenv(name, QFile::encodeName(value));
}

} // namespace

void TestHome::setUpProcess(const QString& desktop)
{
    // A second call changes nothing, not even the desktop name: the first caller decides for the
    // whole process.
    if (temporaryRoot())
        return;
    temporaryRoot() =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quorvalen-test-XXXXXX"));
    if (!temporaryRoot()->isValid())
        qFatal("Cannot create the temporary test home");

    setVariable("HOME", makePath(QStringLiteral("home")));
    setVariable("XDG_CONFIG_HOME", makePath(QStringLiteral("home/.config")));
    setVariable("XDG_DATA_HOME", makePath(QStringLiteral("home/.local/share")));
    setVariable("XDG_CACHE_HOME", makePath(QStringLiteral("home/.cache")));
    setVariable("XDG_STATE_HOME", makePath(QStringLiteral("home/.local/state")));
    const QString runtime = makePath(QStringLiteral("runtime"));
    // The XDG base directory rules ask for a runtime folder that its owner alone can use, mode
    // 0700.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setVariable("XDG_RUNTIME_DIR", runtime);
    // An empty variable would mean /etc/xdg; an empty folder means nothing.
    setVariable("XDG_CONFIG_DIRS", makePath(QStringLiteral("config-dirs")));

    // The fixture's applications, then the system's MIME database and nothing else of the machine's.
    makePath(QStringLiteral("fixture-data/applications"));
    const QString systemData = makePath(QStringLiteral("system-data"));
    QFile::link(QStringLiteral("/usr/share/mime"), systemData + QStringLiteral("/mime"));
    // Earlier folders take precedence, so fixture data wins over the linked system data.
    setVariable("XDG_DATA_DIRS", fixtureData() + u':' + systemData);

    setVariable("XDG_CURRENT_DESKTOP", desktop);
    // Keeps GIO on its built-in local file access instead of the GVfs daemon.
    setVariable("GIO_USE_VFS", QStringLiteral("local"));
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    // Only the exact value "1" keeps the session bus address; unset or anything else drops it.
    if (qgetenv("QUORVALEN_TEST_OWN_BUS") != "1")
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // With both display variables gone, widgets need a platform plugin that draws without a
    // display server.
    setVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen"));

    setVariable("ASSOC_LOCAL_DIR", makePath(QStringLiteral("home/.local/share/Quorvalen")));
    setVariable("ASSOC_PORTABLE_DIR", makePath(QStringLiteral("portable")));
}

QString TestHome::root()
{
    return temporaryRoot() ? temporaryRoot()->path() : QString();
}

QString TestHome::home()
{
    return QDir(root()).filePath(QStringLiteral("home"));
}

QString TestHome::configHome()
{
    return QDir(root()).filePath(QStringLiteral("home/.config"));
}

QString TestHome::dataHome()
{
    return QDir(root()).filePath(QStringLiteral("home/.local/share"));
}

QString TestHome::fixtureData()
{
    return QDir(root()).filePath(QStringLiteral("fixture-data"));
}

QString TestHome::localDataDir()
{
    return QDir(root()).filePath(QStringLiteral("home/.local/share/Quorvalen"));
}

QString TestHome::portableDataDir()
{
    return QDir(root()).filePath(QStringLiteral("portable"));
}

QString TestHome::makeFolder(const QString& name)
{
    // The UUID keeps calls with the same name apart: mkpath() accepts a folder that already
    // exists, so a plain "cases/a" would hand the second caller the first one's files.
    return makePath(QStringLiteral("cases/") + name + u'-' +
                    QUuid::createUuid().toString(QUuid::WithoutBraces));
}

void TestHome::writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("Cannot write a fixture file");
}
