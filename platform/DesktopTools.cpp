#include "DesktopTools.h"

#include "JSONFile.h"

#include <QProcess>

namespace {
// The tools rebuild a whole folder's index; on a large system folder that takes a while.
constexpr int refreshTimeoutMs = 60000;
} // namespace

std::expected<void, QString> DesktopTools::write(const QByteArray& bytes, const QString& path)
{
    if (auto written = JSONFile::write(bytes, path); !written)
        return std::unexpected(
            QStringLiteral("%1 could not be written: %2").arg(path, written.error().description));
    return {};
}

std::expected<void, QString> DesktopTools::refresh(const QString& tool, const QString& folder)
{
    QProcess process;
    process.start(tool, {folder});
    if (!process.waitForFinished(refreshTimeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::unexpected(QStringLiteral("%1 could not refresh %2.").arg(tool, folder));
    return {};
}
