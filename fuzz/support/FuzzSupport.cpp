/*
 * Gives fuzz targets file paths under the home that TestHome sets up, and ends the process with a
 * message on stderr when a scratch file cannot be written or a check fails.
 */
#include "FuzzSupport.h"

#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace Fuzz {

void setUpHome()
{
    TestHome::setUpProcess();
}

QString scratchPath(const QString& name)
{
    const QString folder = QDir(TestHome::root()).filePath(QStringLiteral("scratch"));
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

void writeScratch(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A short write counts as a failure too, so no target goes on with a truncated input.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write the scratch file %s\n", qPrintable(path));
        std::abort();
    }
}

void fail(const char* check, const char* file, int line)
{
    std::fprintf(stderr, "==fuzz== check failed at %s:%d: %s\n", file, line, check);
    std::abort();
}

} // namespace Fuzz
