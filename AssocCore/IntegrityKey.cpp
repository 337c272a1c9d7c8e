#include "IntegrityKey.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QtEndian>

QByteArray IntegrityKey::randomKeyBytes()
{
    QByteArray bytes(keySize, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()),
                                         reinterpret_cast<quint32*>(bytes.data() + bytes.size()));
    return bytes;
}

QByteArray IntegrityKey::framed(const QList<QByteArray>& parts)
{
    QByteArray out;
    for (const QByteArray& part : parts) {
        char length[8];
        qToBigEndian<quint64>(static_cast<quint64>(part.size()), length);
        out.append(length, sizeof length);
        out.append(part);
    }
    return out;
}

QByteArray IntegrityKey::mac(const QList<QByteArray>& parts) const
{
    return QMessageAuthenticationCode::hash(framed(parts), m_key, QCryptographicHash::Sha256);
}

bool IntegrityKey::isValid(const std::optional<QByteArray>& candidate, const QList<QByteArray>& parts) const
{
    if (!candidate)
        return false;
    const QByteArray expected = mac(parts);
    if (candidate->size() != expected.size())
        return false;
    // Every byte is looked at whatever the earlier ones were, so the time taken says nothing about the MAC.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < expected.size(); ++i)
        difference |= static_cast<unsigned char>(expected.at(i) ^ candidate->at(i));
    return difference == 0;
}
