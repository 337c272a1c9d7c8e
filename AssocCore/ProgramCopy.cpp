#include "ProgramCopy.h"

#include "Resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Whether dpkg lists `executable` as a file of a package named after it ("quorvalen", or "quorvalen:amd64"
// for a package of one architecture). A listed path may lead to the program through a link (/bin in a
// merged /usr).
bool listedByPackage(const QString& executable, const QString& packageLists)
{
    const QString name = QFileInfo(executable).fileName();
    const QDir lists(packageLists);
    const QStringList files =
        lists.entryList({name + QStringLiteral(".list"), name + QStringLiteral(":*.list")}, QDir::Files);
    for (const QString& file : files) {
        QFile list(lists.filePath(file));
        if (!list.open(QIODevice::ReadOnly))
            continue;
        while (!list.atEnd()) {
            const QString path = QString::fromUtf8(list.readLine()).trimmed();
            if (QFileInfo(path).fileName() == name && QFileInfo(path).canonicalFilePath() == executable)
                return true;
        }
    }
    return false;
}

QString buildFolder(const QString& executable)
{
    const QString own = QFileInfo(executable).path();
    for (QDir folder(own);;) {
        if (folder.exists(QStringLiteral("CMakeCache.txt")))
            return folder.path();
        if (!folder.cdUp())
            return own;
    }
}

} // namespace

ProgramCopy ProgramCopy::of(const QString& executable, const QString& packageLists)
{
    const QString installed = Resources::installedBeside(executable);
    if (installed.isEmpty())
        return {Kind::Built, buildFolder(executable)};
    if (listedByPackage(executable, packageLists))
        return {Kind::Packaged, {}};
    return {Kind::Installed, QDir::cleanPath(QFileInfo(executable).path() + QStringLiteral("/.."))};
}

const ProgramCopy& ProgramCopy::running()
{
    static const ProgramCopy copy = of(Resources::executable(), QStringLiteral("/var/lib/dpkg/info"));
    return copy;
}
