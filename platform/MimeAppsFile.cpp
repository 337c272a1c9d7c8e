#include "MimeAppsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QUuid>

#include <filesystem>
#include <optional>

namespace {

// How often an edit is tried again when another program changed the file under it.
constexpr int attempts = 5;

struct Contents
{
    bool exists = false;
    QByteArray bytes;
    bool operator==(const Contents&) const = default;
};

// None (with the reason) when something is there that cannot be read as a file.
std::expected<Contents, QString> readContents(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Contents{};
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return std::unexpected(QStringLiteral("%1 cannot be read, so it was left unchanged.").arg(path));
    return Contents{true, file.readAll()};
}

// The file a possibly symlinked path finally names; a dangling link names its would-be target.
QString writeTarget(const QString& path)
{
    QString current = path;
    for (int depth = 0; depth < 40 && QFileInfo(current).isSymLink(); ++depth)
        current = QFileInfo(current).symLinkTarget();
    return current;
}

// Replaces the link by an equal new one in one rename.
void renewLink(const QString& link)
{
    std::error_code error;
    const std::filesystem::path linkPath = QFile::encodeName(link).toStdString();
    const auto target = std::filesystem::read_symlink(linkPath, error);
    if (error)
        return;
    auto fresh = linkPath;
    fresh += QStringLiteral(".%1.link").arg(QUuid::createUuid().toString(QUuid::Id128)).toStdString();
    std::filesystem::create_symlink(target, fresh, error);
    if (error)
        return;
    std::filesystem::rename(fresh, linkPath, error);
    if (error)
        std::filesystem::remove(fresh, error);
}

} // namespace

std::expected<void, QString> MimeAppsFile::update(const QString& path,
                                                  const std::function<bool(MimeAppsList&)>& edit)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(10000))
        return std::unexpected(
            QStringLiteral("%1 is locked by another program, so it was left unchanged.").arg(path));

    const bool isLink = QFileInfo(path).isSymLink();
    const QString target = writeTarget(path);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const auto before = readContents(target);
        if (!before)
            return std::unexpected(before.error());
        auto list = MimeAppsList::parse(before->bytes, path);
        if (!list)
            return std::unexpected(list.error());
        if (!edit(*list))
            return {};

        QSaveFile file(target);
        file.setDirectWriteFallback(false);
        const auto failed = [&] {
            return std::unexpected(
                QStringLiteral("%1 could not be written: %2").arg(path, file.errorString()));
        };
        if (!file.open(QIODevice::WriteOnly))
            return failed();
        const QByteArray text = list->text();
        if (file.write(text) != text.size())
            return failed();
        // Someone else's edit since we read it: read theirs and apply ours on top.
        if (readContents(target) != before) {
            file.cancelWriting();
            continue;
        }
        if (!file.commit())
            return failed();
        if (isLink)
            renewLink(path);
        return {};
    }
    return std::unexpected(
        QStringLiteral("%1 kept changing while it was being written, so it was left unchanged.").arg(path));
}
