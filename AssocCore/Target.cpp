/*
 * Turns typed or stored text into normalised targets, and targets back into keys. parse()
 * lowercases the text and decides between scheme and extension; split() cuts a list into pieces
 * and gives each to parse(). The ":" that ends a scheme's key lets fromJson() recover the kind
 * through parse(), with no separate field for it.
 */
#include "Target.h"

#include "Text.h"

#include <QSet>

using Text::trimmedOf;

std::optional<Target> Target::parse(const QString& text, Kind kind)
{
    const QString cleaned = text.trimmed().toLower();
    if (cleaned.isEmpty())
        return std::nullopt;
    // A colon outranks a leading dot, and what follows it is dropped: "mailto:someone" gives the
    // scheme "mailto", ".x:" the scheme ".x".
    const qsizetype colon = cleaned.indexOf(u':');
    if (colon >= 0)
        return normalisedScheme(cleaned.left(colon));
    // With UrlScheme as the kind, "pdf" becomes a scheme but ".pdf" is still an extension.
    if (!cleaned.startsWith(u'.') && kind == Kind::UrlScheme)
        return normalisedScheme(cleaned);
    // White space, "." and "*" come off together, so a stored key always parses back to the same target:
    // ". pdf" names "pdf", not " pdf".
    const QString extension =
        trimmedOf(cleaned, [](QChar c) { return c.isSpace() || c == u'.' || c == u'*'; }).toLower();
    // Only the ends are trimmed: "*.tar.gz" gives "tar.gz", while "*.*" leaves nothing and names
    // no target.
    if (extension.isEmpty())
        return std::nullopt;
    return Target::ext(extension);
}

std::optional<Target> Target::normalisedScheme(const QString& text)
{
    // White space comes off with "/" and ":", so a stored key always parses back to the same target.
    const QString scheme =
        trimmedOf(text.toLower(), [](QChar c) { return c.isSpace() || c == u'/' || c == u':'; });
    if (scheme.isEmpty())
        return std::nullopt;
    return Target::scheme(scheme);
}

QList<Target> Target::split(const QString& text, Kind kind)
{
    QList<Target> out;
    QSet<Target> seen;
    QString piece;
    // Adjacent separators leave an empty piece, which is skipped. Duplicates are compared after
    // parsing, so ".PDF, pdf" read as extensions gives one target.
    auto flush = [&] {
        if (piece.isEmpty())
            return;
        if (auto target = parse(piece, kind); target && !seen.contains(*target)) {
            seen.insert(*target);
            out.append(*target);
        }
        piece.clear();
    };
    // A carriage return does not cut on its own; before a line feed it is trimmed away with the piece's
    // white space.
    for (const QChar c : text) {
        if (c == u',' || c == u' ' || c == u'\n' || c == u'\t')
            flush();
        else
            piece.append(c);
    }
    // The last piece has no separator after it to flush it.
    flush();
    return out;
}

QString Target::rawValue(Kind kind)
{
    return kind == Kind::FileExtension ? QStringLiteral("extension") : QStringLiteral("scheme");
}

std::optional<Target::Kind> Target::kindFromRawValue(const QString& raw)
{
    if (raw == QLatin1String("extension"))
        return Kind::FileExtension;
    if (raw == QLatin1String("scheme"))
        return Kind::UrlScheme;
    return std::nullopt;
}

QString Target::key() const
{
    return isScheme() ? m_text + u':' : m_text;
}

QString Target::display() const
{
    return isScheme() ? key() : u'.' + m_text;
}

std::optional<QString> Target::extensionName() const
{
    if (isScheme())
        return std::nullopt;
    return m_text;
}

std::optional<QString> Target::schemeName() const
{
    if (!isScheme())
        return std::nullopt;
    return m_text;
}

Decoded<Target> Target::fromJson(const QJsonValue& value, const QString& path)
{
    const auto key = Json::decodeText(value, path);
    if (!key)
        return std::unexpected(key.error());
    // FileExtension is the right reading of bare text here, since a scheme's key carries its
    // colon: "mailto:" comes back as a scheme, "pdf" as an extension.
    auto target = parse(*key, Kind::FileExtension);
    if (!target)
        return std::unexpected(DecodeError::corrupted(path, QStringLiteral("empty target")));
    return *target;
}

size_t qHash(const Target& target, size_t seed)
{
    // The kind is hashed with the text, so an extension and a scheme of the same name differ, as
    // they do under ==.
    return qHashMulti(seed, static_cast<int>(target.kind()), target.text());
}

Decoded<Target::Kind> Json::Codec<Target::Kind>::decode(const QJsonValue& value, const QString& path)
{
    if (!value.isString())
        return std::unexpected(DecodeError::typeMismatch(path, QStringLiteral("a string")));
    auto kind = Target::kindFromRawValue(value.toString());
    if (!kind)
        return std::unexpected(DecodeError::corrupted(
            path,
            QStringLiteral("Cannot initialize Kind from invalid String value %1").arg(value.toString())));
    return *kind;
}
