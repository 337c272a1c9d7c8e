/*
 * Checks how typed or stored text turns into a Target, how a Target goes back to text and JSON,
 * and how an Association is read from a similar key. Qt Test runs a slot once for each row its
 * _data twin adds, and QFETCH picks the columns up by name, so names and types must agree in both.
 * The rule behind most checks is that a key carries its own kind: a trailing colon marks a scheme.
 */
#include "Association.h"
#include "JSONFile.h"
#include "Target.h"
#include "TestHome.h"

#include <QTest>

// addColumn and QFETCH pass values by meta type, so the enum has to be known there; the macro must
// stand outside any namespace.
Q_DECLARE_METATYPE(Target::Kind)

namespace {
using Kind = Target::Kind;

// "" means the text names nothing.
QString keyOf(const std::optional<Target>& target)
{
    return target ? target->key() : QString();
}
} // namespace

class TestTarget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The kind column is only the fallback for text without a mark of its own: "pdf" under
    // UrlScheme gives "pdf:", while ".pdf" under UrlScheme stays an extension and "a:b" under
    // FileExtension becomes the scheme "a:".
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("key");
        QTest::newRow("bare ext") << QStringLiteral("pdf") << Kind::FileExtension << QStringLiteral("pdf");
        QTest::newRow("bare scheme") << QStringLiteral("pdf") << Kind::UrlScheme << QStringLiteral("pdf:");
        QTest::newRow("dot ext, scheme default")
            << QStringLiteral(".pdf") << Kind::UrlScheme << QStringLiteral("pdf");
        QTest::newRow("padded upper")
            << QStringLiteral("  .PDF\n") << Kind::FileExtension << QStringLiteral("pdf");
        QTest::newRow("star dot") << QStringLiteral("*.pdf") << Kind::FileExtension << QStringLiteral("pdf");
        QTest::newRow("inner dot") << QStringLiteral("tar.gz") << Kind::FileExtension
                                   << QStringLiteral("tar.gz");
        QTest::newRow("dots around") << QStringLiteral("..tar.gz..") << Kind::FileExtension
                                     << QStringLiteral("tar.gz");
        // White space, dots and stars come off together, so the key parses back to itself.
        QTest::newRow("dot space") << QStringLiteral(". pdf") << Kind::FileExtension << QStringLiteral("pdf");
        QTest::newRow("dot space dot")
            << QStringLiteral(". .pdf") << Kind::FileExtension << QStringLiteral("pdf");
        QTest::newRow("empty") << QString() << Kind::FileExtension << QString();
        QTest::newRow("spaces") << QStringLiteral("   ") << Kind::FileExtension << QString();
        QTest::newRow("dot") << QStringLiteral(".") << Kind::FileExtension << QString();
        QTest::newRow("dots") << QStringLiteral("..") << Kind::FileExtension << QString();
        QTest::newRow("star ext") << QStringLiteral("*") << Kind::FileExtension << QString();
        QTest::newRow("star dot star ext") << QStringLiteral("*.*") << Kind::FileExtension << QString();
        // With the scheme fallback "*" is kept as an ordinary name and gets the colon, where the
        // extension rows above are left with nothing.
        QTest::newRow("star scheme") << QStringLiteral("*") << Kind::UrlScheme << QStringLiteral("*:");
        QTest::newRow("star dot star scheme")
            << QStringLiteral("*.*") << Kind::UrlScheme << QStringLiteral("*.*:");
        QTest::newRow("a:b") << QStringLiteral("a:b") << Kind::FileExtension << QStringLiteral("a:");
        QTest::newRow("Mailto:") << QStringLiteral("Mailto:") << Kind::FileExtension
                                 << QStringLiteral("mailto:");
        QTest::newRow("HTTPS://") << QStringLiteral("HTTPS://") << Kind::FileExtension
                                  << QStringLiteral("https:");
        QTest::newRow("/mailto:") << QStringLiteral("/mailto:") << Kind::FileExtension
                                  << QStringLiteral("mailto:");
        // With no name before the colon there is no target; the "pdf" in " :pdf" is not taken up
        // as an extension instead.
        QTest::newRow(":") << QStringLiteral(":") << Kind::FileExtension << QString();
        QTest::newRow("://") << QStringLiteral("://") << Kind::UrlScheme << QString();
        QTest::newRow(" :pdf") << QStringLiteral(" :pdf") << Kind::FileExtension << QString();
        QTest::newRow("unicode lower")
            << QStringLiteral("ÄBC") << Kind::FileExtension << QStringLiteral("äbc");
        // White space uncovered by trimming "/" used to stay in the key, and come off when it was read back.
        QTest::newRow("slash then no-break space")
            << QStringLiteral("/\u00a0web:") << Kind::FileExtension << QStringLiteral("web:");
        // Slashes and white space must come off together at both ends of the name: here a tab sits
        // between slashes, and U+2028, a line separator, counts as white space.
        QTest::newRow("tab between slashes")
            << QStringLiteral("//\t//web\u2028/:") << Kind::UrlScheme << QStringLiteral("web:");
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(Kind, kind);
        QFETCH(QString, key);
        const auto target = Target::parse(text, kind);
        // QCOMPARE leaves the function on a mismatch, so the round trip is tried only on the
        // expected key. It reads back with FileExtension as fallback, which makes a scheme depend
        // on its stored colon.
        QCOMPARE(keyOf(target), key);
        // A stored key always reads back as the same target.
        if (target)
            QCOMPARE(Target::parse(target->key(), Kind::FileExtension), target);
    }

    void parse_leadingDotIsNeverAScheme()
    {
        const auto target = Target::parse(QStringLiteral(".mailto"), Kind::UrlScheme);
        QVERIFY(target && !target->isScheme());
    }

    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("keys");
        // Commas and white space cut, and runs of them add no empty entries. "PDF" folds to "pdf",
        // which is already in the list, so it is dropped and the first position stays.
        QTest::newRow("mixed") << QStringLiteral("pdf, .mp3\tmailto:\n,,PDF")
                               << QStringList{QStringLiteral("pdf"), QStringLiteral("mp3"),
                                              QStringLiteral("mailto:")};
        QTest::newRow("semicolon does not cut")
            << QStringLiteral("pdf;mp3") << QStringList{QStringLiteral("pdf;mp3")};
        QTest::newRow("crlf") << QStringLiteral("pdf\r\nmp3")
                              << QStringList{QStringLiteral("pdf"), QStringLiteral("mp3")};
        // Pieces that name nothing, such as "." and "*", are skipped rather than failing the whole
        // split.
        QTest::newRow("nothing") << QStringLiteral(" , .,*") << QStringList{};
    }
    void split()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, keys);
        QStringList got;
        for (const Target& t : Target::split(text, Kind::FileExtension))
            got.append(t.key());
        QCOMPARE(got, keys);
    }

    void keysDisplaysAndMembers()
    {
        const Target pdf = Target::ext(QStringLiteral("pdf"));
        const Target mailto = Target::scheme(QStringLiteral("mailto"));
        QCOMPARE(pdf.key(), QStringLiteral("pdf"));
        QCOMPARE(pdf.display(), QStringLiteral(".pdf"));
        QCOMPARE(pdf.extensionName(), std::optional<QString>(QStringLiteral("pdf")));
        QCOMPARE(pdf.schemeName(), std::nullopt);
        QCOMPARE(mailto.key(), QStringLiteral("mailto:"));
        QCOMPARE(mailto.display(), QStringLiteral("mailto:"));
        QCOMPARE(mailto.id(), mailto.key());
        QVERIFY(mailto.isScheme());
        QCOMPARE(mailto.kind(), Kind::UrlScheme);
        QVERIFY(pdf != Target::scheme(QStringLiteral("pdf")));
    }

    // Schemes are not grouped apart but fall among the extensions by character code: "a" comes
    // before "a:" as its prefix, and "a:" before "aac" because ':' (0x3A) is below 'a' (0x61).
    void order_isPlainKeyOrder()
    {
        const Target a = Target::ext(QStringLiteral("a"));
        QVERIFY(Target::ext(QStringLiteral("7z")) < a);
        QVERIFY(a < Target::scheme(QStringLiteral("a")));
        QVERIFY(Target::scheme(QStringLiteral("a")) < Target::ext(QStringLiteral("aac")));
        QVERIFY(!(a < a));
        // Holds only if ext() keeps the case it is given, since "z" would sort after "a"; the
        // lower-casing is seen in parse() instead.
        QVERIFY(Target::ext(QStringLiteral("Z")) < a); // no case folding
    }

    void kind_rawValues()
    {
        QCOMPARE(Target::rawValue(Kind::FileExtension), QStringLiteral("extension"));
        QCOMPARE(Target::rawValue(Kind::UrlScheme), QStringLiteral("scheme"));
        QCOMPARE(Target::kindFromRawValue(QStringLiteral("scheme")), std::optional<Kind>(Kind::UrlScheme));
        // Raw values match by exact case, and an unknown one fails to decode instead of falling
        // back to a default kind.
        QCOMPARE(Target::kindFromRawValue(QStringLiteral("Scheme")), std::nullopt);
        QVERIFY(!Json::decode<Kind>(QJsonValue(QStringLiteral("url"))));
        QCOMPARE(Json::encode(Kind::UrlScheme), QJsonValue(QStringLiteral("scheme")));
    }

    void storedForm()
    {
        const auto mailto = JSONFile::decode<Target>(QByteArray("\"MAILTO:\\/\\/\""));
        QCOMPARE(mailto, std::optional<Target>(Target::scheme(QStringLiteral("mailto"))));
        QCOMPARE(JSONFile::encode(*mailto), QByteArray("\"mailto:\""));
        QCOMPARE(JSONFile::decode<Target>(QByteArray("\"*.PDF\"")),
                 std::optional<Target>(Target::ext(QStringLiteral("pdf"))));
        // The path given by the caller comes back unchanged in the error, so a bad entry in a list
        // can be found.
        const auto empty = Json::decode<Target>(QJsonValue(QString()), QStringLiteral("targets[0]"));
        QVERIFY(!empty);
        QCOMPARE(empty.error().description, QStringLiteral("empty target"));
        QCOMPARE(empty.error().codingPath, QStringLiteral("targets[0]"));
        QVERIFY(!Json::decode<Target>(QJsonValue(3)));
    }

    void association_fromKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("isScheme");
        QTest::addColumn<QString>("text");
        QTest::newRow("scheme") << QStringLiteral("mailto:") << true << QStringLiteral("mailto");
        QTest::newRow("scheme with rest") << QStringLiteral("HTTPS://x") << true << QStringLiteral("https");
        QTest::newRow("type kept") << QStringLiteral("Public.HTML") << false << QStringLiteral("Public.HTML");
        QTest::newRow("empty") << QString() << false << QString();
    }
    void association_fromKey()
    {
        QFETCH(QString, key);
        QFETCH(bool, isScheme);
        QFETCH(QString, text);
        const Association a = Association::fromKey(key);
        QCOMPARE(a.isScheme(), isScheme);
        QCOMPARE(a.text(), text);
        QCOMPARE(Json::decode<Association>(QJsonValue(key)), Decoded<Association>(a));
    }

    void association_keysAndJson()
    {
        QCOMPARE(Association::urlScheme(QStringLiteral("mailto")).key(), QStringLiteral("mailto:"));
        QCOMPARE(Association::contentType(QStringLiteral("public.html")).key(),
                 QStringLiteral("public.html"));
        QVERIFY(!Json::decode<Association>(QJsonValue(true)));
    }
};

QUORVALEN_TEST_MAIN(TestTarget)
#include "tst_target.moc"
