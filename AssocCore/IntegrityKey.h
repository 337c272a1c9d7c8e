#pragma once

#include <QByteArray>
#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <optional>

struct BundleInfo;
class Keychain;

Q_DECLARE_LOGGING_CATEGORY(lcIntegrity)

// The one secret of an installation: a 256-bit key that signs routes and snapshots and seals the ledger's
// entries, always as HMAC-SHA256 over framed parts. `isNew` says this run created and stored the key, so data
// older than any key is adopted rather than reported as changed outside Quorvalen.
//
// Where the key lives: with "QuorvalenDataFolder" in the bundle's Info values, only in the file
// "integrity-key" of the local data folder. Otherwise in the keychain under the bundle's identifier, and an
// item there is always the key. A key file (left by a first run on a desktop without a keychain) is the key
// while no item exists, and moves into the keychain once one answers and surely holds no item. A run that
// can neither read the key nor safely keep a new one gets a temporary key: nothing signed with it is written
// where a later run would have to verify it.
class IntegrityKey
{
public:
    static constexpr qsizetype keySize = 32;
    static inline const QString keychainAccount = QStringLiteral("routing-integrity");
    static inline const QString keychainLabel = QStringLiteral("Quorvalen routing integrity");
    static inline const QString dataFolderInfoKey = QStringLiteral("QuorvalenDataFolder");

    IntegrityKey(const QByteArray& key, bool isNew)
        : m_key(key)
        , m_isNew(isNew)
    {}

    // A fresh key that serves this run only (`isNew` false).
    static IntegrityKey temporary();
    // Logs that a save of that file stays in memory because the key is temporary; callers say it once.
    static void logKeptInMemory(const QString& fileName);

    // Loads or creates the key; never fails. A key that can be neither read nor kept serves this run only
    // (`isNew` false) and the failure is logged. May block on the keychain: call it once, before any window.
    static IntegrityKey live(const QString& localFolder, const BundleInfo& bundle, Keychain& keychain);
    // Deletes the keychain item of that bundle, whatever the outcome.
    static void remove(const BundleInfo& bundle, Keychain& keychain);
    // The keychain service of a bundle: its identifier, else the built-in one.
    static QString keychainService(const BundleInfo& bundle);

    // A fresh key from the system's cryptographic random source.
    static QByteArray randomKeyBytes();

    const QByteArray& key() const { return m_key; }
    bool isNew() const { return m_isNew; }
    // True when the key lives only in this process: a later run has another key, so routes, baselines and
    // ledger entries signed with this one must stay in memory.
    bool isTemporary() const { return m_isTemporary; }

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
    bool m_isTemporary = false;
};
