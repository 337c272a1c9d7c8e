/*
 * Checks a drag payload at three stages: its exact JSON bytes, its trip through a QMimeData, and
 * the targets a drop makes of a list of payloads. Each slot ending in _data fills a table, and Qt
 * Test runs the slot of the same name once per row. Bytes that do not fit the format give an empty
 * result, not a partial one, whereas a drop skips single keys that do not parse and is refused
 * when none is left.
 */
#include "ExtensionDrag.h"

#include "BundleInfo.h"
#include "TestHome.h"

#include <QMimeData>
#include <QTest>

// The payload that carries file types and schemes out of a type list: its bytes, its one type, and what
// reading it makes of another program's data.
class TestExtensionDrag : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encoded_data()
    {
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("an extension and a scheme, compact")
            << QStringList{QStringLiteral("pdf"), QStringLiteral("mailto:")}
            << QByteArray("{\"targets\":[\"pdf\",\"mailto:\"]}");
        QTest::newRow("none") << QStringList() << QByteArray("{\"targets\":[]}");
        QTest::newRow("order kept, nothing sorted or merged")
            << QStringList{QStringLiteral("zip"), QStringLiteral("a"), QStringLiteral("zip")}
            << QByteArray("{\"targets\":[\"zip\",\"a\",\"zip\"]}");
        // Once the C++ escapes are undone, the JSON holds a single backslash, in front of the
        // quote; angle brackets and ampersand go out unescaped.
        QTest::newRow("markup and quotes as typed")
            << QStringList{QStringLiteral("<b>\"&")} << QByteArray("{\"targets\":[\"<b>\\\"&\"]}");
    }

    void encoded()
    {
        QFETCH(QStringList, targets);
        QFETCH(QByteArray, bytes);
        const ExtensionDrag drag{targets};
        QCOMPARE(drag.encoded(), bytes);
        // By this point the table's bytes are known to equal the encoder's output, so reading them
        // back covers both directions with one table.
        const Decoded<ExtensionDrag> back = ExtensionDrag::decoded(bytes);
        QVERIFY(back);
        QCOMPARE(*back, drag);
    }

    void decoded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<QStringList>("targets");
        QTest::newRow("extra members ignored")
            << QByteArray("{\"from\":\"elsewhere\",\"targets\":[\"pdf\"],\"n\":1}") << true
            << QStringList{QStringLiteral("pdf")};
        QTest::newRow("white space") << QByteArray("{ \"targets\" : [ \"pdf\" ] }\n") << true
                                     << QStringList{QStringLiteral("pdf")};
        QTest::newRow("no targets") << QByteArray("{\"types\":[\"pdf\"]}") << false << QStringList();
        QTest::newRow("targets not a list") << QByteArray("{\"targets\":\"pdf\"}") << false << QStringList();
        // One number among the targets refuses the whole payload; pdf is not rescued from it.
        QTest::newRow("a target not text")
            << QByteArray("{\"targets\":[\"pdf\",3]}") << false << QStringList();
        QTest::newRow("null targets") << QByteArray("{\"targets\":null}") << false << QStringList();
        QTest::newRow("a list, not an object") << QByteArray("[\"pdf\"]") << false << QStringList();
        QTest::newRow("not JSON") << QByteArray("pdf mailto:") << false << QStringList();
        QTest::newRow("cut short") << QByteArray("{\"targets\":[\"pdf\"") << false << QStringList();
        QTest::newRow("empty") << QByteArray() << false << QStringList();
        // The length is given because the third byte is zero: without it QByteArray would stop
        // there and hold two bytes instead of four.
        QTest::newRow("bytes that are not text")
            << QByteArray("\xff\xfe\x00\x01", 4) << false << QStringList();
    }

    void decoded()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, reads);
        const Decoded<ExtensionDrag> drag = ExtensionDrag::decoded(bytes);
        QCOMPARE(bool(drag), reads);
        QFETCH(QStringList, targets);
        // A failed QCOMPARE leaves the function, so the dereference is reached only with a value
        // present. Refused rows have their targets column left unchecked.
        if (reads)
            QCOMPARE(drag->targets, targets);
    }

    // The payload travels under Quorvalen's exported type alone: no text, no file list.
    void mimeData_oneFormat()
    {
        QCOMPARE(ExtensionDrag::mimeType(),
                 BundleInfo::main().identifier + QStringLiteral(".file-extensions"));
        const ExtensionDrag drag{{QStringLiteral("pdf"), QStringLiteral("mailto:")}};
        const std::unique_ptr<QMimeData> data = drag.mimeData();
        QCOMPARE(data->formats(), QStringList{ExtensionDrag::mimeType()});
        QVERIFY(!data->hasText());
        QVERIFY(!data->hasUrls());
        const Decoded<ExtensionDrag> back = ExtensionDrag::fromMimeData(*data);
        QVERIFY(back);
        QCOMPARE(*back, drag);
    }

    void fromMimeData_otherPrograms()
    {
        QMimeData text;
        // This text would decode as a payload, so the refusal rests on the format it is offered
        // under, not on its content. The garbage below is the reverse: the right type around bytes
        // that do not decode.
        text.setText(QStringLiteral("{\"targets\":[\"pdf\"]}"));
        QVERIFY(!ExtensionDrag::fromMimeData(text));
        QMimeData garbage;
        garbage.setData(ExtensionDrag::mimeType(), QByteArray("\x01\x02garbage"));
        QVERIFY(!ExtensionDrag::fromMimeData(garbage));
    }

    void droppedTargets_data()
    {
        QTest::addColumn<QList<QStringList>>("payloads");
        QTest::addColumn<QStringList>("targets");
        // Two payloads become one flat list: the keys of the first, then those of the second.
        QTest::newRow("keys back to targets, in order")
            << QList<QStringList>{{QStringLiteral("pdf"), QStringLiteral("mailto:")}, {QStringLiteral("md")}}
            << QStringList{QStringLiteral("pdf"), QStringLiteral("mailto:"), QStringLiteral("md")};
        QTest::newRow("keys that do not parse are skipped")
            << QList<QStringList>{{QStringLiteral("  "), QStringLiteral("..."), QStringLiteral("PDF")}}
            << QStringList{QStringLiteral("pdf")};
        // An empty targets column stands for a refusal: the test then expects no value at all, not
        // an empty list.
        QTest::newRow("nothing parses: refused")
            << QList<QStringList>{{QString(), QStringLiteral(":")}} << QStringList();
        // One payload that carries no keys; the row after it has no payload at all.
        QTest::newRow("no keys: refused") << QList<QStringList>{{}} << QStringList();
        QTest::newRow("no payloads: refused") << QList<QStringList>{} << QStringList();
    }

    void droppedTargets()
    {
        QFETCH(QList<QStringList>, payloads);
        QFETCH(QStringList, targets);
        QList<ExtensionDrag> drags;
        for (const QStringList& keys : payloads)
            drags.append(ExtensionDrag{keys});
        const std::optional<QList<Target>> dropped = ExtensionDrag::droppedTargets(drags);
        QCOMPARE(bool(dropped), !targets.isEmpty());
        if (!dropped)
            return;
        QStringList keys;
        for (const Target& target : *dropped)
            keys.append(target.key());
        QCOMPARE(keys, targets);
        // first() needs a non-empty list, which the comparison above has just established. Each
        // accepted row begins with pdf, so a new row beginning with a scheme would fail here.
        QCOMPARE(dropped->first().kind(), Target::Kind::FileExtension);
    }
};

QUORVALEN_TEST_MAIN(TestExtensionDrag)
#include "tst_extensiondrag.moc"
