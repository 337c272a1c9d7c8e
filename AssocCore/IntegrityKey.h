#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

// The one secret of an installation: a 256-bit key that signs routes and snapshots and seals the ledger's
// entries, always as HMAC-SHA256 over framed parts. `isNew` says this run created and stored the key, so data
// older than any key is adopted rather than reported as changed outside Quorvalen.
class IntegrityKey
{
public:
    static constexpr qsizetype keySize = 32;

    IntegrityKey(const QByteArray& key, bool isNew)
        : m_key(key)
        , m_isNew(isNew)
    {
    }

    // A fresh key from the system's cryptographic random source.
    static QByteArray randomKeyBytes();

    const QByteArray& key() const { return m_key; }
    bool isNew() const { return m_isNew; }

    // Each part preceded by its length as an 8-byte big-endian unsigned integer; nothing else.
    static QByteArray framed(const QList<QByteArray>& parts);

    // The 32-byte HMAC-SHA256 of the framed parts.
    QByteArray mac(const QList<QByteArray>& parts) const;
    // False for an absent MAC or one of the wrong length; otherwise compared in constant time.
    bool isValid(const std::optional<QByteArray>& mac, const QList<QByteArray>& parts) const;

    bool operator==(const IntegrityKey&) const = default;

private:
    QByteArray m_key;
    bool m_isNew = false;
};
