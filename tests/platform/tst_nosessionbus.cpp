#include "BundleInfo.h"
#include "IntegrityKey.h"
#include "SecretServiceKeychain.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

// The test home leaves this process without a session bus, as on a machine with no desktop session.
class TestNoSessionBus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")); }

    void noSecretServiceAnswers()
    {
        SecretServiceKeychain keychain;
        const QString service = QStringLiteral("org.quorvalen.Quorvalen.tests.nobus");
        QVERIFY(std::holds_alternative<Keychain::Unavailable>(
            keychain.lookup(service, IntegrityKey::keychainAccount)));
        QVERIFY(std::holds_alternative<Keychain::Unavailable>(keychain.add(
            service, IntegrityKey::keychainAccount, IntegrityKey::keychainLabel, QByteArray(32, 'k'))));
    }

    void liveKey_fallsBackToThePrivateFile()
    {
        SecretServiceKeychain keychain;
        const BundleInfo bundle{QStringLiteral("org.quorvalen.Quorvalen.tests.nobus"), QString(), {}};
        const QString local = TestHome::makeFolder(QStringLiteral("nobus"));
        const QString keyFile = QDir(local).filePath(QStringLiteral("integrity-key"));

        const IntegrityKey created = IntegrityKey::live(local, bundle, keychain);
        QVERIFY(created.isNew());
        QFile file(keyFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), created.key());
        struct stat info
        {};
        QCOMPARE(::stat(QFile::encodeName(keyFile).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0600u);

        QCOMPARE(IntegrityKey::live(local, bundle, keychain), IntegrityKey(created.key(), false));
    }
};

QUORVALEN_TEST_MAIN(TestNoSessionBus)
#include "tst_nosessionbus.moc"
