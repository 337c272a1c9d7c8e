#pragma once

#include "JsonCoding.h"

#include <QHash>
#include <QString>

// What the system's default-handler settings are keyed by: a content type or a URL scheme.
class Association
{
public:
    enum class Kind
    {
        ContentType,
        UrlScheme
    };

    static Association contentType(const QString& identifier)
    {
        return Association(Kind::ContentType, identifier);
    }
    static Association urlScheme(const QString& scheme) { return Association(Kind::UrlScheme, scheme); }
    // The association a key names; never fails. Text with ":" is a scheme (lower-cased, nothing trimmed),
    // anything else a content type, unchanged.
    static Association fromKey(const QString& key);

    Kind kind() const { return m_kind; }
    bool isScheme() const { return m_kind == Kind::UrlScheme; }
    // The content type identifier, or the scheme without ":".
    const QString& text() const { return m_text; }
    QString key() const { return isScheme() ? m_text + u':' : m_text; }

    bool operator==(const Association&) const = default;

    QJsonValue toJson() const { return key(); }
    static Decoded<Association> fromJson(const QJsonValue& value, const QString& path);

private:
    Association(Kind kind, const QString& text)
        : m_kind(kind)
        , m_text(text)
    {}

    Kind m_kind;
    QString m_text;
};

size_t qHash(const Association& association, size_t seed = 0);
