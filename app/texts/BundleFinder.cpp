/*
 * Finds the resource bundle's folder by trying candidate folders in turn, and ends the program
 * when none holds it.
 */
#include "BundleFinder.h"

#include "Resources.h"

#include <QDir>
#include <QFileInfo>

namespace {

std::optional<QString> existingFolder(const QString& path)
{
    // QDir reads an empty path as the current directory, so none may become a candidate.
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return std::nullopt;
    return path;
}

} // namespace

QString BundleFinder::bundleName()
{
    return QStringLiteral("Quorvalen_Quorvalen.bundle");
}

std::vector<std::optional<QString>> BundleFinder::candidates()
{
    // Order is priority: locate() stops at the first match.
    return {existingFolder(Resources::directory()),
            existingFolder(QStringLiteral(QUORVALEN_BUILD_RESOURCES_DIR)), Resources::executableDirectory()};
}

std::optional<QString> BundleFinder::locate(const std::vector<std::optional<QString>>& candidates)
{
    for (const std::optional<QString>& folder : candidates) {
        if (!folder)
            continue;
        const QString bundle = QDir(*folder).filePath(bundleName());
        const QFileInfo info(bundle);
        // A plain file of that name, or an unreadable folder, is passed over for the next
        // candidate.
        if (info.isDir() && info.isReadable())
            return bundle;
    }
    return std::nullopt;
}

QString BundleFinder::locateOrStop(const std::vector<std::optional<QString>>& candidates)
{
    if (const std::optional<QString> bundle = locate(candidates))
        return *bundle;
    // Does not return, so callers need no failure check.
    qFatal("unable to find bundle named Quorvalen_Quorvalen");
}
