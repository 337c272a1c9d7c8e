/*
 * Turns a batch into one length-prefixed JSON frame and back. The decoder is given everything
 * received so far and keeps no state: it answers incomplete until the whole frame is there, then
 * checks the payload piece by piece. A bad URL refuses the batch, while a bad token only loses the
 * token.
 */
#include "HandOverFrame.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

namespace {

const QString urlsKey = QStringLiteral("urls");
const QString tokenKey = QStringLiteral("activationToken");
constexpr qsizetype headerSize = 4;
// Tokens are short: X11 startup ids and Wayland activation tokens alike.
constexpr qsizetype maximumTokenLength = 4096;

// A space (0x20) fails, and an empty text passes.
bool isPrintableAscii(const QString& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x21 && c.unicode() < 0x7f; });
}

std::optional<QUrl> absoluteURL(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QUrl url(value.toString(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    // "file:notes.txt" has a scheme, so it is not relative to QUrl, yet its path is; it is refused
    // here.
    if (url.isLocalFile() && !url.toLocalFile().startsWith(u'/'))
        return std::nullopt;
    return url;
}

} // namespace

QByteArray HandOverFrame::encode(const OpenBatch& batch)
{
    QJsonArray urls;
    for (const QUrl& url : batch.urls)
        urls.append(url.toString(QUrl::FullyEncoded));
    QJsonObject object{{urlsKey, urls}};
    if (!batch.activationToken.isEmpty())
        object.insert(tokenKey, batch.activationToken);
    const QByteArray payload = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // An empty batch gives the 11 bytes {"urls":[]}, preceded by 00 00 00 0B.
    QByteArray frame(headerSize, '\0');
    qToBigEndian(static_cast<quint32>(payload.size()), frame.data());
    return frame + payload;
}

HandOverFrame::Reading HandOverFrame::decode(const QByteArray& received)
{
    using Status = Reading::Status;
    if (received.size() < headerSize)
        return {};
    const quint32 length = qFromBigEndian<quint32>(received.constData());
    // Checked before waiting for the payload, so an oversized frame is refused on its first four
    // bytes.
    if (length > static_cast<quint32>(maximumPayload))
        return {Status::malformed, {}};
    // With a length of 11 the total is 15: 14 bytes are incomplete, 15 are decoded and 16 are
    // malformed.
    const qsizetype total = headerSize + static_cast<qsizetype>(length);
    if (received.size() < total)
        return {};
    if (received.size() > total)
        return {Status::malformed, {}};

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(received.mid(headerSize), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {Status::malformed, {}};
    const QJsonObject object = document.object();
    if (!object.value(urlsKey).isArray())
        return {Status::malformed, {}};

    OpenBatch batch;
    for (const QJsonValue& value : object.value(urlsKey).toArray()) {
        const auto url = absoluteURL(value);
        if (!url)
            return {Status::malformed, {}};
        batch.urls.append(*url);
    }
    // A missing or non-text token reads as empty, which passes the check and leaves the batch
    // without one.
    const QString token = object.value(tokenKey).toString();
    if (token.size() <= maximumTokenLength && isPrintableAscii(token))
        batch.activationToken = token;
    return {Status::complete, batch};
}
