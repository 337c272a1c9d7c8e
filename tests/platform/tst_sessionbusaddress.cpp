#include "SecretServiceKeychain.h"
#include "SessionBusAddress.h"
#include "TestHome.h"

#include <QDir>
#include <QTest>

// The keychain says "no Secret Service" without asking GDBus only when the session bus's address names one
// socket path and nothing is there. Any other address is GDBus's to follow: a misread one would take a
// working keychain for a missing one, and a run would make a key of its own.
class TestSessionBusAddress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void socketPath_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<std::optional<QByteArray>>("path");
        const std::optional<QByteArray> none;

        QTest::newRow("plain path") << QByteArray("unix:path=/run/user/1000/bus")
                                    << std::optional<QByteArray>("/run/user/1000/bus");
        QTest::newRow("with a guid") << QByteArray("unix:path=/tmp/dbus-x,guid=0123456789abcdef")
                                     << std::optional<QByteArray>("/tmp/dbus-x");
        QTest::newRow("guid first") << QByteArray("unix:guid=0123,path=/tmp/bus")
                                    << std::optional<QByteArray>("/tmp/bus");
        QTest::newRow("escaped bytes")
            << QByteArray("unix:path=/tmp/my%20bus%2cx") << std::optional<QByteArray>("/tmp/my bus,x");
        QTest::newRow("abstract socket") << QByteArray("unix:abstract=/tmp/dbus-x") << none;
        QTest::newRow("a folder to pick from") << QByteArray("unix:tmpdir=/tmp") << none;
        QTest::newRow("runtime folder") << QByteArray("unix:runtime=yes") << none;
        QTest::newRow("two addresses")
            << QByteArray("unix:path=/missing;unix:path=/run/user/1000/bus") << none;
        QTest::newRow("tcp") << QByteArray("tcp:host=localhost,port=1234") << none;
        QTest::newRow("autolaunch") << QByteArray("autolaunch:") << none;
        QTest::newRow("unset") << QByteArray() << none;
        QTest::newRow("two paths") << QByteArray("unix:path=/a,path=/b") << none;
        QTest::newRow("empty path") << QByteArray("unix:path=") << none;
        QTest::newRow("no value") << QByteArray("unix:path") << none;
        QTest::newRow("unescaped space") << QByteArray("unix:path=/tmp/my bus") << none;
        QTest::newRow("broken escape") << QByteArray("unix:path=/tmp/bus%2") << none;
        QTest::newRow("not hex") << QByteArray("unix:path=/tmp/bus%zz") << none;
    }

    void socketPath()
    {
        QFETCH(QByteArray, address);
        QFETCH(std::optional<QByteArray>, path);
        QCOMPARE(SessionBusAddress::socketPath(address), path);
    }

    // What stands at the path decides; only nothing at all means no bus.
    void namesMissingSocket()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("bus"));
        TestHome::writeFile(QDir(folder).filePath(QStringLiteral("stale")), "");
        const auto missingWith = [&](const QByteArray& address) {
            qputenv("DBUS_SESSION_BUS_ADDRESS", address);
            const bool missing = SessionBusAddress::namesMissingSocket();
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
            return missing;
        };
        const QByteArray base = "unix:path=" + QFile::encodeName(folder);
        QVERIFY(missingWith(base + "/nothing"));
        QVERIFY(missingWith(base + "/stale/below-a-file"));
        QVERIFY(!missingWith(base + "/stale"));
        QVERIFY(!missingWith(base));
        QVERIFY(!missingWith("unix:abstract=/nothing/here"));
        QVERIFY(!missingWith(QByteArray()));
    }

    // Said at once or found by GDBus, a missing bus gets the same answer and the same status.
    void missingBus_answersAsGDBusWould()
    {
        const QByteArray missing =
            "unix:path=" + QFile::encodeName(TestHome::makeFolder(QStringLiteral("gone"))) + "/bus";
        const auto lookupWith = [](const QByteArray& address) {
            qputenv("DBUS_SESSION_BUS_ADDRESS", address);
            SecretServiceKeychain keychain;
            const Keychain::Lookup found = keychain.lookup(
                QStringLiteral("org.quorvalen.Quorvalen.tests.gone"), QStringLiteral("account"));
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
            return found;
        };
        const Keychain::Lookup atOnce = lookupWith(missing);
        // Two addresses are never read here: GDBus tries both and fails on the last.
        const Keychain::Lookup throughGDBus = lookupWith(missing + ";" + missing);
        const auto* said = std::get_if<Keychain::Unavailable>(&atOnce);
        const auto* found = std::get_if<Keychain::Unavailable>(&throughGDBus);
        QVERIFY(said);
        QVERIFY(found);
        QCOMPARE(said->status, found->status);
    }
};

QUORVALEN_TEST_MAIN(TestSessionBusAddress)
#include "tst_sessionbusaddress.moc"
