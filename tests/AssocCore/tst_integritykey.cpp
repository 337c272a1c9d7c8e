/*
 * Pins how IntegrityKey frames a list of byte strings, signs it and checks the result, with a
 * fixed key so that the expected bytes are constant. A signature is the HMAC-SHA256 of the framed
 * parts, so the framing explains why the later rejections hold. The last test covers the random
 * key bytes.
 */
#include "IntegrityKey.h"
#include "TestHome.h"

#include <QTest>

namespace {
IntegrityKey fixedKey()
{
    QByteArray bytes;
    for (int i = 0; i < 32; ++i)
        bytes.append(static_cast<char>(i));
    return IntegrityKey(bytes, false);
}
} // namespace

class TestIntegrityKey : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void framing_knownExample()
    {
        // Each part is preceded by its length as eight big-endian bytes: 2, then 61 62, then 0 for
        // the empty part, 18 bytes in all.
        QCOMPARE(IntegrityKey::framed({QByteArray("ab"), QByteArray()}),
                 QByteArray::fromHex("0000000000000002616200000000000000"
                                     "00"));
        QCOMPARE(IntegrityKey::framed({}), QByteArray());
    }

    void mac_knownVectors()
    {
        // Computed independently with a reference HMAC-SHA256.
        QCOMPARE(fixedKey().mac({QByteArray("ab"), QByteArray()}).toHex(),
                 QByteArray("96c7a7583ab6ca9ff31dbf858682177f2f18dd0973406a9e877e7228b133d4f1"));
        QCOMPARE(fixedKey().mac({}).toHex(),
                 QByteArray("d38b42096d80f45f826b44a9d5607de72496a415d3f4a1a8c88e3bb9da8dc1cb"));
    }

    void isValid_data()
    {
        QTest::addColumn<QList<QByteArray>>("parts");
        QTest::addColumn<bool>("valid");
        QTest::newRow("same parts") << QList<QByteArray>{"route", "org.x", "/a"} << true;
        QTest::newRow("byte changed") << QList<QByteArray>{"route", "org.y", "/a"} << false;
        // Joined without lengths, this row equals the signed one; the prefixes 4 and 6 instead of
        // 5 and 5 tell them apart.
        QTest::newRow("byte moved across parts") << QList<QByteArray>{"rout", "eorg.x", "/a"} << false;
        QTest::newRow("empty part added") << QList<QByteArray>{"route", "org.x", "/a", ""} << false;
        QTest::newRow("part dropped") << QList<QByteArray>{"route", "org.x"} << false;
    }
    void isValid()
    {
        QFETCH(QList<QByteArray>, parts);
        QFETCH(bool, valid);
        const IntegrityKey key = fixedKey();
        const QByteArray mac = key.mac({"route", "org.x", "/a"});
        QCOMPARE(key.isValid(mac, parts), valid);
    }

    void isValid_absentOrMalformedMac()
    {
        const IntegrityKey key = fixedKey();
        const QByteArray mac = key.mac({"x"});
        QVERIFY(!key.isValid(std::nullopt, {"x"}));
        // The MAC has 32 bytes, so a prefix of 31 and a copy with one extra byte must both fail.
        QVERIFY(!key.isValid(mac.left(31), {"x"}));
        QVERIFY(!key.isValid(mac + '\0', {"x"}));
        QVERIFY(!key.isValid(QByteArray(), {}));
        QVERIFY(!IntegrityKey(IntegrityKey::randomKeyBytes(), false).isValid(mac, {"x"}));
    }

    void randomKeys_are32FreshBytes()
    {
        const QByteArray a = IntegrityKey::randomKeyBytes();
        QCOMPARE(a.size(), 32);
        QVERIFY(a != IntegrityKey::randomKeyBytes());
    }
};

QUORVALEN_TEST_MAIN(TestIntegrityKey)
#include "tst_integritykey.moc"
