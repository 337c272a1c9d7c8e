/*
 * Converts a profile's entry to and from JSON, hashes it, and drops its path rules when its ask
 * list is taken away.
 */
#include "ProfileEntry.h"

void ProfileEntry::setAsk(const std::optional<QList<Runner>>& ask)
{
    m_ask = ask;
    if (!m_ask)
        m_paths.clear();
}

QJsonValue ProfileEntry::toJson() const
{
    Json::ObjectWriter out;
    out.set(QStringLiteral("target"), target)
        .setIfPresent(QStringLiteral("runner"), runner)
        .setIfPresent(QStringLiteral("ask"), m_ask);
    // Written whether or not the entry asks, so rules that were read without "ask" survive being
    // saved again.
    if (!m_paths.isEmpty())
        out.set(QStringLiteral("paths"), m_paths);
    return out;
}

Decoded<ProfileEntry> ProfileEntry::fromJson(const QJsonValue& value, const QString& path)
{
    Json::ObjectReader r(value, path);
    const auto runner = r.optional<Runner>(QStringLiteral("runner"));
    const auto ask = r.optional<QList<Runner>>(QStringLiteral("ask"));
    const auto paths = r.optionalOrEmpty<QMap<QString, QString>>(QStringLiteral("paths"));
    std::optional<Target> target = r.optional<Target>(QStringLiteral("target"));
    if (!target) {
        if (const auto ext = r.optional<QString>(QStringLiteral("ext")))
            target = Target::parse(*ext, Target::Kind::FileExtension);
    }
    // The reader's error goes first, so a field that failed to decode is not reported as an entry
    // without a target.
    if (!r.ok())
        return std::unexpected(*r.error());
    if (!target)
        return std::unexpected(DecodeError::corrupted(path, QStringLiteral("entry names no target")));
    // Built directly, not through setAsk: rules read without "ask" are kept.
    return ProfileEntry(*target, runner, ask, paths);
}

size_t qHash(const ProfileEntry& entry, size_t seed)
{
    const auto& ask = entry.ask();
    // Equality tells a missing ask list from an empty one, so its presence is hashed separately.
    // QMap yields keys and values in key order, so equal rules hash alike.
    return qHashMulti(seed, entry.target, entry.runner ? qHash(*entry.runner) : 0, ask.has_value(),
                      ask ? qHash(*ask) : 0, entry.paths().keys(), entry.paths().values());
}
