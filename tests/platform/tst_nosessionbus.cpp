#include "BundleInfo.h"
#include "IntegrityKey.h"
#include "SecretServiceKeychain.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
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

    // Without a Secret Service, a key file is made only on a first run: once records were signed with a key
    // this run cannot reach, the run gets a temporary key and leaves no file to take over later.
    void afterRecordsWereSigned_noKeyFileIsMade()
    {
        SecretServiceKeychain keychain;
        const BundleInfo bundle{QStringLiteral("org.quorvalen.Quorvalen.tests.nobus"), QString(), {}};
        const QString local = TestHome::makeFolder(QStringLiteral("signed"));
        TestHome::writeFile(QDir(local).filePath(QStringLiteral("routes.json")), "[]");

        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("^Integrity key unreadable: \\d+$")));
        const IntegrityKey key = IntegrityKey::live(local, bundle, keychain);
        QVERIFY(key.isTemporary());
        QVERIFY(!QFile::exists(QDir(local).filePath(QStringLiteral("integrity-key"))));
    }
};

QUORVALEN_TEST_MAIN(TestNoSessionBus)
#include "tst_nosessionbus.moc"
