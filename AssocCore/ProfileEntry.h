#pragma once

#include "JsonCoding.h"
#include "Runner.h"
#include "Target.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// One choice of a profile: the target opens in `runner`, or asks every time between the `ask` apps (with
// path rules), or has no app.
class ProfileEntry
{
public:
    Target target;
    std::optional<Runner> runner;

    ProfileEntry(const Target& target, const std::optional<Runner>& runner = std::nullopt,
                 const std::optional<QList<Runner>>& ask = std::nullopt,
                 const QMap<QString, QString>& paths = {})
        : target(target)
        , runner(runner)
        , m_ask(ask)
        , m_paths(paths)
    {}

    const std::optional<QList<Runner>>& ask() const { return m_ask; }
    // Path rules only mean something while the entry asks: clearing `ask` drops them, even when it was
    // already clear. An empty list keeps them.
    void setAsk(const std::optional<QList<Runner>>& ask);

    // Bundle identifier to path fragment, as a chooser's rules.
    const QMap<QString, QString>& paths() const { return m_paths; }
    void setPaths(const QMap<QString, QString>& paths) { m_paths = paths; }

    bool asks() const { return m_ask && !m_ask->isEmpty(); }
    QString id() const { return target.key(); }

    bool operator==(const ProfileEntry&) const = default;

    QJsonValue toJson() const;
    // Older files name the target with a bare "ext"; it is read when "target" is missing and never written.
    static Decoded<ProfileEntry> fromJson(const QJsonValue& value, const QString& path);

private:
    std::optional<QList<Runner>> m_ask;
    QMap<QString, QString> m_paths;
};

size_t qHash(const ProfileEntry& entry, size_t seed = 0);
