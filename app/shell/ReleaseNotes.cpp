/*
 * Finds the bundled categories and release notes files and parses the notes; a failure at any step
 * gives an empty result instead of an error.
 */
#include "ReleaseNotes.h"

#include "Resources.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

std::optional<QString> resource(const QString& name)
{
    const QString path = Resources::path(name);
    return QFileInfo(path).isFile() ? std::optional(path) : std::nullopt;
}

// Release notes are a few kilobytes; anything far larger is not ours.
constexpr qint64 maximumSize = 4 * 1024 * 1024;

} // namespace

std::optional<QString> ReleaseNotes::builtInGroupsFile()
{
    return resource(QStringLiteral("groups.json"));
}

std::optional<QString> ReleaseNotes::changelogFile()
{
    return resource(QStringLiteral("CHANGELOG.md"));
}

QList<Changelog::Release> ReleaseNotes::read(const std::optional<QString>& file)
{
    if (!file)
        return {};
    QFile source(*file);
    // The size is checked before readAll, so an oversized file is never loaded.
    if (!source.open(QIODevice::ReadOnly) || source.size() > maximumSize)
        return {};
    // Stateless makes a sequence cut off at the end of the file an error instead of a remainder
    // kept for a next call.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(source.readAll());
    if (decoder.hasError())
        return {};
    return Changelog::parse(text);
}
