#include "IntegrityKey.h"

#include "BundleInfo.h"
#include "Locations.h"
#include "ports/Keychain.h"

#include "FileLock.h"
#include "JSONFile.h"
#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QtEndian>

Q_LOGGING_CATEGORY(lcIntegrity, "org.quorvalen.Quorvalen.integrity", QtWarningMsg)

namespace {

// Exactly the key bytes or nothing; a longer file is not read to its end.
std::optional<QByteArray> readKeyFile(const QString& path)
{
    QFile file;
    if (!RegularFile::open(file, path))
        return std::nullopt;
    QByteArray bytes = file.read(IntegrityKey::keySize + 1);
    if (bytes.size() != IntegrityKey::keySize)
        return std::nullopt;
    return bytes;
}

// Created owner-only from the first byte on, replacing whatever was there; true when all bytes were written.
bool writeKeyFile(const QString& path, const QByteArray& key)
{
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    const bool written = file.write(key) == key.size() && file.flush();
    file.close();
    if (!written)
        QFile::remove(path);
    return written;
}

// An item of any other length is treated as unreadable, status 0.
Keychain::Lookup lookupKey(Keychain& keychain, const QString& service)
{
    Keychain::Lookup item = keychain.lookup(service, IntegrityKey::keychainAccount);
    if (const auto* found = std::get_if<Keychain::Found>(&item);
        found && found->data.size() != IntegrityKey::keySize)
        return Keychain::Unreadable{0};
    return item;
}

void logUnreadable(int status)
{
    qCCritical(lcIntegrity, "Integrity key unreadable: %d", status);
}

void logNotStored(int status)
{
    qCCritical(lcIntegrity, "Integrity key not stored: %d", status);
}

// Key-file mode: the file is the only home; a new key counts as new even when it could not be written.
IntegrityKey fileKey(const QString& path)
{
    if (const auto bytes = readKeyFile(path))
        return IntegrityKey(*bytes, false);
    const QByteArray key = IntegrityKey::randomKeyBytes();
    writeKeyFile(path, key);
    return IntegrityKey(key, true);
}

bool hasEntries(const QString& folder)
{
    return !QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty();
}

// Routes, snapshots or ledger entries exist: some key signed them, and a new key would disown them all.
bool holdsSignedRecords(const QString& localFolder)
{
    const Locations files(localFolder, QString());
    return QFileInfo::exists(files.routesFile()) ||
           hasEntries(QDir(localFolder).filePath(QStringLiteral("snapshots"))) ||
           hasEntries(files.integrityDirectory());
}

// No keychain takes a new key. On a first run (nothing signed yet) the key is kept in the file, so the next
// run still has it; once records exist, they were signed with a key this run cannot reach, and a new file
// would disown them for good: the run gets a temporary key instead.
IntegrityKey keyWithoutKeychain(const QString& localFolder, const QString& path, int status, void (*log)(int))
{
    if (holdsSignedRecords(localFolder)) {
        log(status);
        return IntegrityKey::temporary();
    }
    const QByteArray key = IntegrityKey::randomKeyBytes();
    if (!writeKeyFile(path, key))
        return IntegrityKey::temporary();
    return IntegrityKey(key, true);
}

// The key file of a run without a keychain stays the key while the keychain has no item; it moves in once
// the keychain surely has none, and the file goes only when the keychain holds it.
IntegrityKey movedKey(const QString& path, const QByteArray& key, const QString& service, Keychain& keychain)
{
    const Keychain::AddResult added =
        keychain.add(service, IntegrityKey::keychainAccount, IntegrityKey::keychainLabel, key);
    if (std::holds_alternative<Keychain::Added>(added))
        QFile::remove(path);
    else if (const auto* refused = std::get_if<Keychain::Refused>(&added))
        logNotStored(refused->status);
    return IntegrityKey(key, false);
}

// The key this installation already has, when it has one; none when this run has to make it, with the
// status of a keychain that did not answer.
std::optional<IntegrityKey> existingKey(const QString& keyFile, const QString& service, Keychain& keychain,
                                        std::optional<int>* unavailableStatus)
{
    const auto fileBytes = readKeyFile(keyFile);
    const Keychain::Lookup item = lookupKey(keychain, service);

    if (const auto* found = std::get_if<Keychain::Found>(&item)) {
        // An item is the key. A file beside it holds the same key (an earlier move could not delete it) or
        // one that lost to the item; that one is kept aside, never used again, never destroyed.
        if (fileBytes) {
            if (*fileBytes == found->data)
                QFile::remove(keyFile);
            else
                JSONFile::setAside(keyFile, QStringLiteral("unused"));
        }
        return IntegrityKey(found->data, false);
    }
    if (const auto* unreadable = std::get_if<Keychain::Unreadable>(&item)) {
        // The item is left as it is; the next run meets it again.
        logUnreadable(unreadable->status);
        return fileBytes ? IntegrityKey(*fileBytes, false) : IntegrityKey::temporary();
    }
    if (const auto* unavailable = std::get_if<Keychain::Unavailable>(&item)) {
        if (fileBytes)
            return IntegrityKey(*fileBytes, false);
        *unavailableStatus = unavailable->status;
        return std::nullopt;
    }
    // Missing: the keychain is sure there is no item, so adding one replaces nothing.
    if (fileBytes)
        return movedKey(keyFile, *fileBytes, service, keychain);
    return std::nullopt;
}

// How long a first run waits for another one that is making the key.
constexpr int creationLockTimeoutMs = 10000;

} // namespace

IntegrityKey IntegrityKey::live(const QString& localFolder, const BundleInfo& bundle, Keychain& keychain)
{
    const QString keyFile = Locations(localFolder, QString()).integrityKeyFile();
    if (bundle.contains(dataFolderInfoKey))
        return fileKey(keyFile);

    const QString service = keychainService(bundle);
    std::optional<int> unavailable;
    if (auto found = existingKey(keyFile, service, keychain, &unavailable))
        return *found;

    // No key yet. Another first run may be making one at this very moment: one run at a time makes it, and
    // the later one takes the key the earlier made instead of a key of its own that nothing keeps. Without
    // the lock (a read-only folder) the run goes on alone.
    QDir().mkpath(localFolder);
    const auto lock = FileLock::take(keyFile + QStringLiteral(".lock"), creationLockTimeoutMs);
    unavailable.reset();
    if (auto found = existingKey(keyFile, service, keychain, &unavailable))
        return *found;
    if (unavailable)
        return keyWithoutKeychain(localFolder, keyFile, *unavailable, logUnreadable);

    const QByteArray key = randomKeyBytes();
    const Keychain::AddResult added = keychain.add(service, keychainAccount, keychainLabel, key);
    if (std::holds_alternative<Keychain::Added>(added))
        return IntegrityKey(key, true);
    if (const auto* refused = std::get_if<Keychain::Refused>(&added)) {
        logNotStored(refused->status);
        return temporary();
    }
    return keyWithoutKeychain(localFolder, keyFile, std::get<Keychain::Unavailable>(added).status,
                              logNotStored);
}

void IntegrityKey::logKeptInMemory(const QString& fileName)
{
    qCCritical(lcStorage, "Could not save %s: %s", qUtf8Printable(fileName),
               "the integrity key serves this run only, so the change is kept until Quorvalen quits");
}

IntegrityKey IntegrityKey::temporary()
{
    IntegrityKey key(randomKeyBytes(), false);
    key.m_isTemporary = true;
    return key;
}

void IntegrityKey::remove(const BundleInfo& bundle, Keychain& keychain)
{
    keychain.remove(keychainService(bundle), keychainAccount);
}

QString IntegrityKey::keychainService(const BundleInfo& bundle)
{
    return bundle.identifier.isEmpty() ? BundleInfo::builtInIdentifier() : bundle.identifier;
}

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
