/*
 * Carries dragged target keys through mime data and back. mimeData() puts encoded() under
 * mimeType(); fromMimeData() looks for that type and hands its bytes to decoded(), which returns
 * failures as DecodeError values. Decoding only checks that the keys are strings; droppedTargets()
 * is the later step that parses them into targets.
 */
#include "ExtensionDrag.h"

#include "BundleInfo.h"
#include "DeclaredTypes.h"
#include "JsonCoding.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QMimeData>

namespace {
// Shared by encoded() and decoded(), so the written and the read member name cannot drift apart.
const QString targetsKey = QStringLiteral("targets");
} // namespace

const QString& ExtensionDrag::mimeType()
{
    static const QString type = DeclaredTypes::dragTypeIdentifier(BundleInfo::main().identifier);
    return type;
}

QByteArray ExtensionDrag::encoded() const
{
    return QJsonDocument(QJsonObject{{targetsKey, QJsonArray::fromStringList(targets)}})
        .toJson(QJsonDocument::Compact);
}

Decoded<ExtensionDrag> ExtensionDrag::decoded(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::unexpected(DecodeError::corrupted(QString(), error.errorString()));
    if (!document.isObject())
        return std::unexpected(DecodeError::typeMismatch(QString(), QStringLiteral("an object")));
    Json::ObjectReader reader(document.object(), QString());
    QStringList targets = reader.required<QStringList>(targetsKey);
    // The reader keeps its failure to itself until asked, so this check has to come before the
    // list is used.
    if (!reader.ok())
        return std::unexpected(*reader.error());
    return ExtensionDrag{std::move(targets)};
}

std::unique_ptr<QMimeData> ExtensionDrag::mimeData() const
{
    auto data = std::make_unique<QMimeData>();
    data->setData(mimeType(), encoded());
    return data;
}

Decoded<ExtensionDrag> ExtensionDrag::fromMimeData(const QMimeData& data)
{
    // Without this check a missing format would yield empty bytes and be reported as corrupted
    // JSON instead of a missing key.
    if (!data.hasFormat(mimeType()))
        return std::unexpected(DecodeError::keyNotFound(QString(), mimeType()));
    return decoded(data.data(mimeType()));
}

std::optional<QList<Target>> ExtensionDrag::droppedTargets(const QList<ExtensionDrag>& payloads)
{
    // Keys that do not parse are skipped one by one, and duplicates are kept: two payloads that
    // both hold "pdf" add it twice.
    QList<Target> dropped;
    for (const ExtensionDrag& payload : payloads)
        for (const QString& key : payload.targets)
            if (const std::optional<Target> target = Target::parse(key, Target::Kind::FileExtension))
                dropped.append(*target);
    if (dropped.isEmpty())
        return std::nullopt;
    return dropped;
}
