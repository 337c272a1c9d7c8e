#pragma once

#include "JsonCoding.h"

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// What the user picks a handler for: a filename extension ("pdf") or a URL scheme ("mailto").
// Everything else identifies targets by their key: the extension, or the scheme followed by ":".
class Target
{
public:
    enum class Kind
    {
        FileExtension,
        UrlScheme
    };

    static Target ext(const QString& extension) { return Target(Kind::FileExtension, extension); }
    static Target scheme(const QString& scheme) { return Target(Kind::UrlScheme, scheme); }

    // The target one piece of typed text names. `kind` decides only what bare text (no leading "." and no
    // ":") means.
    static std::optional<Target> parse(const QString& text, Kind kind);
    // Every target named in a list of typed pieces (cut at ",", space, line feed and tab), first appearance
    // only.
    static QList<Target> split(const QString& text, Kind kind);

    static QString rawValue(Kind kind);
    static std::optional<Kind> kindFromRawValue(const QString& raw);
    static QList<Kind> allKinds() { return {Kind::FileExtension, Kind::UrlScheme}; }

    Kind kind() const { return m_kind; }
    bool isScheme() const { return m_kind == Kind::UrlScheme; }
    // The extension or the scheme, without "." or ":".
    const QString& text() const { return m_text; }
    QString key() const;
    QString id() const { return key(); }
    QString display() const;
    std::optional<QString> extensionName() const;
    std::optional<QString> schemeName() const;

    bool operator==(const Target&) const = default;
    // Plain code-point order of the keys; equal keys are not less.
    bool operator<(const Target& other) const { return key() < other.key(); }

    QJsonValue toJson() const { return key(); }
    static Decoded<Target> fromJson(const QJsonValue& value, const QString& path);

private:
    Target(Kind kind, const QString& text)
        : m_kind(kind)
        , m_text(text)
    {}
    static std::optional<Target> normalisedScheme(const QString& text);

    Kind m_kind;
    QString m_text;
};

size_t qHash(const Target& target, size_t seed = 0);

// A kind is stored as its raw text, "extension" or "scheme".
template<>
struct Json::Codec<Target::Kind>
{
    static QJsonValue encode(Target::Kind kind) { return Target::rawValue(kind); }
    static Decoded<Target::Kind> decode(const QJsonValue& value, const QString& path);
};
