#include "BundleInfo.h"
#include "IntegrityKey.h"
#include "SecretServiceKeychain.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QTest>

// An X session without a session bus: GLib then tries to start a bus on the display, which fails. The
// Secret Service is as absent as with no display at all, so a first run keeps its key in the private file
// instead of getting a new key every run.
class TestNoSessionBusOnX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noBusOnADisplay_countsAsNoSecretService()
    {
        SecretServiceKeychain keychain;
        const QString service = QStringLiteral("org.quorvalen.Quorvalen.tests.nobus");
        QVERIFY(std::holds_alternative<Keychain::Unavailable>(
            keychain.lookup(service, IntegrityKey::keychainAccount)));
    }

    void firstRun_keepsItsKeyInThePrivateFile()
    {
        SecretServiceKeychain keychain;
        const BundleInfo bundle{QStringLiteral("org.quorvalen.Quorvalen.tests.nobus"), QString(), {}};
        const QString local = TestHome::makeFolder(QStringLiteral("nobus-x11"));

        const IntegrityKey created = IntegrityKey::live(local, bundle, keychain);
        QVERIFY(!created.isTemporary());
        QVERIFY(QFile::exists(QDir(local).filePath(QStringLiteral("integrity-key"))));
        QCOMPARE(IntegrityKey::live(local, bundle, keychain).key(), created.key());
    }
};

int main(int argc, char** argv)
{
    TestHome::setUpProcess();
    // A display nobody serves: set after the home (which clears it) and before the first GLib call.
    qputenv("DISPLAY", ":97");
    QCoreApplication app(argc, argv);
    TestNoSessionBusOnX11 tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_nosessionbusonx11.moc"
