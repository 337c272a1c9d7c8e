/*
 * Builds desktop entries and icons in the temporary test home and reads back what their launches
 * received. Each entry's Exec line runs one shared shell script with the entry's id as its first
 * argument; the script leaves one file per launch in a "launches" folder, and the reading methods
 * turn those files back into argument lists. All state is on disk, so nothing has to be passed
 * between the calls. A test installs its entries, refreshes the database, launches, waits for the
 * records and then reads them. When a fixture cannot be set up, qFatal() ends the test program.
 */
#include "FixtureApps.h"

#include "TestHome.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace {

QString launchesFolder()
{
    // The folder is made on every call, so the script and the readers can both count on it,
    // whichever comes first.
    const QString folder = QDir(TestHome::root()).filePath(QStringLiteral("launches"));
    QDir().mkpath(folder);
    return folder;
}

} // namespace

QString FixtureApps::recorderScript()
{
    const QString path = QDir(TestHome::root()).filePath(QStringLiteral("record-launch.sh"));
    // One script serves all entries, because the id arrives as its first argument and is shifted
    // off before recording. A launch of org.example.Editor with a.txt and b.txt leaves
    // "a.txt\0b.txt\0\0" in a file named org.example.Editor.<nanoseconds>.<process id>.
    if (!QFile::exists(path)) {
        QFile script(path);
        if (!script.open(QIODevice::WriteOnly))
            qFatal("Cannot write the launch recorder");
        // Each argument is written NUL-terminated, so names with spaces or newlines arrive intact; a launch
        // ends with an extra NUL. The record appears in one rename, never half-written.
        script.write("#!/bin/sh\n"
                     "id=\"$1\"; shift\n"
                     "dir=\"" +
                     QFile::encodeName(launchesFolder()) +
                     "\"\n"
                     "tmp=\"$dir/.$id.$$\"\n"
                     "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$tmp\"\n"
                     "printf '\\0' >> \"$tmp\"\n"
                     "mv \"$tmp\" \"$dir/$id.$(date +%s%N).$$\"\n");
        // Closing flushes the buffered text, so the script is complete before it becomes
        // executable. Without the owner's execute bit no Exec line could start it.
        script.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return path;
}

QString FixtureApps::applicationsFolder()
{
    return QDir(TestHome::fixtureData()).filePath(QStringLiteral("applications"));
}

QString FixtureApps::install(const Entry& entry, const QString& folder)
{
    const QString target = folder.isEmpty() ? applicationsFolder() : folder;
    QDir().mkpath(target);
    const QString path = QDir(target).filePath(entry.id + QStringLiteral(".desktop"));
    // With the default execField the last line becomes "Exec=<home>/record-launch.sh
    // org.example.Editor %U". All four values go in through one arg() call, so a "%1" inside a
    // name is not substituted again.
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2 %3 %4\n")
                       .arg(entry.name, recorderScript(), entry.id, entry.execField);
    // Two types give "MimeType=text/plain;text/x-csrc;", and an entry without types gets no such
    // line.
    if (!entry.mimeTypes.isEmpty())
        text += QStringLiteral("MimeType=") + entry.mimeTypes.join(u';') + QStringLiteral(";\n");
    if (!entry.icon.isEmpty())
        text += QStringLiteral("Icon=") + entry.icon + u'\n';
    if (entry.hidden)
        text += QStringLiteral("Hidden=true\n");
    if (entry.noDisplay)
        text += QStringLiteral("NoDisplay=true\n");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("Cannot write fixture desktop entry");
    // The bytes may still be buffered here; the QFile destructor flushes and closes the file as
    // the method returns.
    file.write(text.toUtf8());
    return path;
}

QString FixtureApps::installThemeIcon(const QString& name, const QColor& colour)
{
    const QString theme = QDir(TestHome::fixtureData()).filePath(QStringLiteral("icons/hicolor"));
    const QString index = QDir(theme).filePath(QStringLiteral("index.theme"));
    // The index names 48x48/apps with Size=48, which must match the folder and image size used
    // below: an icon lookup goes only through the folders the index lists.
    if (!QFile::exists(index))
        TestHome::writeFile(index, "[Icon Theme]\nName=Hicolor\nComment=Fallback icon theme\nHidden=true\n"
                                   "Directories=48x48/apps\n\n[48x48/apps]\nSize=48\nContext=Applications\n"
                                   "Type=Threshold\n");
    return writeIconFile(QDir(theme).filePath(QStringLiteral("48x48/apps/") + name + QStringLiteral(".png")),
                         colour);
}

QString FixtureApps::writeIconFile(const QString& path, const QColor& colour)
{
    // QImage::save() does not create missing folders.
    QDir().mkpath(QFileInfo(path).path());
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(colour);
    if (!image.save(path, "PNG"))
        qFatal("Cannot write a fixture icon");
    return path;
}

int FixtureApps::pixelsOf(const QImage& image, const QColor& colour)
{
    // RGB32 makes each scan line an array of QRgb with full alpha, the form colour.rgb() also has,
    // so the comparison rests on red, green and blue alone.
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    const QRgb wanted = colour.rgb();
    int count = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            count += line[x] == wanted ? 1 : 0;
    }
    return count;
}

void FixtureApps::refreshDatabase(const QString& folder)
{
    QProcess process;
    process.start(QStringLiteral("update-desktop-database"),
                  {folder.isEmpty() ? applicationsFolder() : folder});
    // waitForFinished() is also false when the program could not be started, so a missing tool
    // ends the test here too.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qFatal("update-desktop-database failed");
}

QList<QStringList> FixtureApps::recordedLaunches(const QString& id)
{
    QList<QStringList> launches;
    for (const QList<QByteArray>& launch : recordedLaunchBytes(id)) {
        // Decoding can lose bytes that are not valid in the file name encoding; such names can be
        // compared exactly only through recordedLaunchBytes().
        QStringList arguments;
        for (const QByteArray& argument : launch)
            arguments.append(QFile::decodeName(argument));
        launches.append(arguments);
    }
    return launches;
}

QList<QList<QByteArray>> FixtureApps::recordedLaunchBytes(const QString& id)
{
    QDir dir(launchesFolder());
    QList<QList<QByteArray>> launches;
    // The names differ first in their nanosecond stamp, so sorting by name gives the order of the
    // launches. The script's temporary files start with a dot and are left out.
    const QStringList files = dir.entryList({id + QStringLiteral(".*")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray data = file.readAll();
        // "a\0b\0\0" loses its final NUL, splits into "a", "b" and an empty piece, and the empty
        // piece is dropped. A launch without arguments is a single NUL and ends as an empty list,
        // which is still appended and so still counts. An empty last argument survives, since only
        // one empty piece is removed.
        if (data.endsWith('\0'))
            data.chop(1);
        QList<QByteArray> arguments = data.split('\0');
        if (!arguments.isEmpty() && arguments.last().isEmpty())
            arguments.removeLast();
        launches.append(arguments);
    }
    return launches;
}

bool FixtureApps::waitForLaunches(const QString& id, int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (recordedLaunches(id).size() >= count)
            return true;
        QThread::msleep(20);
    }
    // One more look catches a record that arrived during the last sleep, and gives a timeout of 0
    // one real check.
    return recordedLaunches(id).size() >= count;
}
