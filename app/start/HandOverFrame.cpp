/*
 * Turns a batch of URLs plus an activation token into length-prefixed JSON frames, and reads such
 * frames back from a byte stream. Encoding splits a long batch over several frames, marking those
 * with a successor as having more to come. Decoding checks one frame at the front of a buffer and
 * reports its size, and the batch reader calls it repeatedly as bytes arrive, joining the frames'
 * URLs in order. Once a batch is complete or malformed, the reader takes no further data.
 */
#include "HandOverFrame.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

namespace {

const QString urlsKey = QStringLiteral("urls");
const QString tokenKey = QStringLiteral("activationToken");
const QString moreKey = QStringLiteral("more");
constexpr qsizetype headerSize = 4;
// Tokens are short: X11 startup ids and Wayland activation tokens alike.
constexpr qsizetype maximumTokenLength = 4096;

// Space and DEL fall outside the range. Empty text passes, so a frame without a token simply
// yields an empty one.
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
    // "file:notes.txt" has a scheme and so is not relative to QUrl, yet its path depends on a
    // working folder.
    if (url.isLocalFile() && !url.toLocalFile().startsWith(u'/'))
        return std::nullopt;
    return url;
}

QByteArray frame(const QJsonObject& object)
{
    const QByteArray payload = QJsonDocument(object).toJson(QJsonDocument::Compact);
    QByteArray bytes(headerSize, '\0');
    // A payload of 300 bytes gets the header 00 00 01 2c.
    qToBigEndian(static_cast<quint32>(payload.size()), bytes.data());
    return bytes + payload;
}

} // namespace

QList<QByteArray> HandOverFrame::encode(const OpenBatch& batch)
{
    QList<QByteArray> frames;
    QJsonArray urls;
    qsizetype size = 0;
    const auto close = [&](bool more) {
        QJsonObject object{{urlsKey, urls}};
        if (frames.isEmpty() && !batch.activationToken.isEmpty())
            object.insert(tokenKey, batch.activationToken);
        if (more)
            object.insert(moreKey, true);
        frames.append(frame(object));
        urls = QJsonArray();
        size = 0;
    };
    for (const QUrl& url : batch.urls) {
        // Fully encoded, a URL is ASCII that JSON carries as it is: its size here is its size in the frame.
        const QString text = url.toString(QUrl::FullyEncoded);
        // A URL longer than framePayload still goes out, alone in its frame: an empty list is not
        // closed first.
        if (!urls.isEmpty() && size + text.size() > framePayload)
            close(true);
        urls.append(text);
        // The 3 covers two quotes and a comma, so a URL of 20 characters counts as 23.
        size += text.size() + 3;
    }
    // Runs even for an empty batch, which thus becomes one frame with an empty list.
    close(false);
    return frames;
}

HandOverFrame::Reading HandOverFrame::decode(QByteArrayView received)
{
    using Status = Reading::Status;
    if (received.size() < headerSize)
        return {};
    const quint32 length = qFromBigEndian<quint32>(received.data());
    // Checked before waiting for the payload, so an oversized length is refused from the header
    // alone.
    if (length > static_cast<quint32>(maximumPayload))
        return {Status::malformed, {}};
    const qsizetype total = headerSize + static_cast<qsizetype>(length);
    if (received.size() < total)
        return {};

    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(received.sliced(headerSize, length).toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {Status::malformed, {}};
    const QJsonObject object = document.object();
    if (!object.value(urlsKey).isArray())
        return {Status::malformed, {}};
    const QJsonValue more = object.value(moreKey);
    if (!more.isUndefined() && !more.isBool())
        return {Status::malformed, {}};

    Reading reading{Status::complete, {}, more.toBool(), total};
    const QJsonArray urls = object.value(urlsKey).toArray();
    reading.batch.urls.reserve(urls.size());
    for (const QJsonValue& value : urls) {
        const auto url = absoluteURL(value);
        if (!url)
            return {Status::malformed, {}};
        reading.batch.urls.append(*url);
    }
    const QString token = object.value(tokenKey).toString();
    // An unfit token is dropped and the URLs are kept, whereas one bad URL rejects the whole
    // frame.
    if (token.size() <= maximumTokenLength && isPrintableAscii(token))
        reading.batch.activationToken = token;
    return reading;
}

HandOverFrame::BatchReader::Status HandOverFrame::BatchReader::add(QByteArrayView bytes)
{
    if (m_status != Status::incomplete) {
        if (!bytes.isEmpty())
            m_status = Status::malformed;
        return m_status;
    }
    // Counts headers and frames already removed from m_pending, so the limit holds for the whole
    // batch.
    m_received += bytes.size();
    if (m_received > maximumBatch)
        return m_status = Status::malformed;
    m_pending.append(bytes);
    for (;;) {
        const Reading reading = decode(m_pending);
        // A partial frame stays in m_pending for the next call.
        if (reading.status != Status::complete)
            return m_status = reading.status;
        if (!m_started)
            m_batch.activationToken = reading.batch.activationToken;
        m_started = true;
        m_batch.urls.append(reading.batch.urls);
        m_pending.remove(0, reading.size);
        // Bytes after the last frame spoil the batch.
        if (!reading.more)
            return m_status = m_pending.isEmpty() ? Status::complete : Status::malformed;
    }
}
