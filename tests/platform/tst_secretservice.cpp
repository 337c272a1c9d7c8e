#include "BundleInfo.h"
#include "IntegrityKey.h"
#include "SecretServiceKeychain.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QUuid>

// Runs against the throw-away keyring of with-keyring.sh, under service names no installation uses.
namespace {

QString testService()
{
    return QStringLiteral("org.quorvalen.Quorvalen.tests.") + QUuid::createUuid().toString(QUuid::Id128);
}

QString keyFile(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("integrity-key"));
}

} // namespace

class TestSecretService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Never the real session bus: only the private one this test was started in.
        QVERIFY2(qgetenv("QUORVALEN_TEST_OWN_BUS") == "1", "run through with-keyring.sh");
        QVERIFY(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
    }

    void store_lookup_delete()
    {
        SecretServiceKeychain keychain;
        const QString service = testService();
        const QString account = IntegrityKey::keychainAccount;
        QVERIFY(std::holds_alternative<Keychain::Missing>(keychain.lookup(service, account)));

        // Raw bytes, including a zero byte and bytes that are no UTF-8.
        QByteArray key = IntegrityKey::randomKeyBytes();
        key[0] = '\0';
        key[1] = '\xff';
        QVERIFY(std::holds_alternative<Keychain::Added>(
            keychain.add(service, account, IntegrityKey::keychainLabel, key)));

        const Keychain::Lookup found = keychain.lookup(service, account);
        QVERIFY(std::holds_alternative<Keychain::Found>(found));
        QCOMPARE(std::get<Keychain::Found>(found).data.size(), 32);
        QCOMPARE(std::get<Keychain::Found>(found).data, key);
        QVERIFY(std::holds_alternative<Keychain::Missing>(keychain.lookup(service, QStringLiteral("other"))));

        keychain.remove(service, account);
        QVERIFY(std::holds_alternative<Keychain::Missing>(keychain.lookup(service, account)));
    }

    void liveKey_isCreatedOnce_thenFound()
    {
        SecretServiceKeychain keychain;
        const BundleInfo bundle{testService(), QString(), {}};
        const QString local = TestHome::makeFolder(QStringLiteral("live"));

        const IntegrityKey created = IntegrityKey::live(local, bundle, keychain);
        QVERIFY(created.isNew());
        QCOMPARE(IntegrityKey::live(local, bundle, keychain), IntegrityKey(created.key(), false));
        QVERIFY(!QFile::exists(keyFile(local)));

        IntegrityKey::remove(bundle, keychain);
        QVERIFY(std::holds_alternative<Keychain::Missing>(
            keychain.lookup(bundle.identifier, IntegrityKey::keychainAccount)));
    }

    void keyFile_movesIntoTheSecretService()
    {
        SecretServiceKeychain keychain;
        const BundleInfo bundle{testService(), QString(), {}};
        const QString local = TestHome::makeFolder(QStringLiteral("move"));
        const QByteArray key = IntegrityKey::randomKeyBytes();
        {
            QFile file(keyFile(local));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(key);
        }

        QCOMPARE(IntegrityKey::live(local, bundle, keychain), IntegrityKey(key, false));
        QVERIFY(!QFile::exists(keyFile(local)));
        const Keychain::Lookup stored = keychain.lookup(bundle.identifier, IntegrityKey::keychainAccount);
        QVERIFY(std::holds_alternative<Keychain::Found>(stored));
        QCOMPARE(std::get<Keychain::Found>(stored).data, key);

        IntegrityKey::remove(bundle, keychain);
    }
};

QUORVALEN_TEST_MAIN(TestSecretService)
#include "tst_secretservice.moc"
