/*
 * Pins down how JSON records are written and read: the exact bytes of the encoder, the inputs the
 * decoder accepts or refuses, and what saving, loading and setting a file aside do on disk. One
 * fixed record runs through nearly all of it, either encoded and decoded in memory or written to a
 * file in a test folder, and its defaulted equality decides whether it came back whole. A slot
 * whose name ends in _data fills the rows for the slot of the same name without that ending, which
 * QtTest then calls once per row. Refusal shows as an empty result, so the decoding tests check
 * that nothing came back, not why.
 */
#include "CanonicalArray.h"
#include "FileSystemFaults.h"
#include "JSONFile.h"
#include "OversizedRecord.h"
#include "RecordedLog.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

namespace {

// A small record with every kind of member the stores use.
struct Sample
{
    // Required, as are when and blob; note and tags may be missing from the input, which is why
    // the short inputs below leave them out.
    QString path;
    std::optional<QString> note;
    QDateTime when;
    QByteArray blob;
    QList<QString> tags;

    // QDateTime compares moments, not spellings, so a date read with an offset equals the same
    // instant in UTC.
    bool operator==(const Sample&) const = default;

    QJsonValue toJson() const
    {
        // The order of these calls does not reach the file: path is set first here, yet blob comes
        // first in the golden bytes. An absent note leaves its key out altogether instead of
        // writing null.
        return Json::ObjectWriter()
            .set(QStringLiteral("path"), path)
            .setIfPresent(QStringLiteral("note"), note)
            .set(QStringLiteral("when"), when)
            .set(QStringLiteral("blob"), blob)
            .set(QStringLiteral("tags"), tags);
    }
    static Decoded<Sample> fromJson(const QJsonValue& value, const QString& path)
    {
        // The members are read without a check after each one; a missing key or a wrong kind
        // surfaces only in the result of finish(), so every return has to go through it.
        Json::ObjectReader r(value, path);
        Sample s;
        s.path = r.required<QString>(QStringLiteral("path"));
        s.note = r.optional<QString>(QStringLiteral("note"));
        s.when = r.required<QDateTime>(QStringLiteral("when"));
        s.blob = r.required<QByteArray>(QStringLiteral("blob"));
        // A missing list reads as an empty one, but a list that is present is still checked
        // element by element: one bad string refuses the whole record.
        s.tags = r.optionalOrEmpty<QList<QString>>(QStringLiteral("tags"));
        return r.finish(std::move(s));
    }
};

// A record without any required member, so that "{}" is a valid one. It tells an empty object,
// which decodes, from empty input, which must not.
struct AllOptional
{
    std::optional<QString> a;
    std::optional<QList<QString>> b;
    bool operator==(const AllOptional&) const = default;
    QJsonValue toJson() const
    {
        return Json::ObjectWriter().setIfPresent(QStringLiteral("a"), a).setIfPresent(QStringLiteral("b"), b);
    }
    static Decoded<AllOptional> fromJson(const QJsonValue& value, const QString& path)
    {
        Json::ObjectReader r(value, path);
        AllOptional v;
        v.a = r.optional<QString>(QStringLiteral("a"));
        v.b = r.optional<QList<QString>>(QStringLiteral("b"));
        return r.finish(std::move(v));
    }
};

// The values are picked to show encoding choices: the bytes 01 02 ff become "AQL/" in base64,
// whose slash needs the same escape as those in the path; the tags are out of alphabetical order
// to show that lists are not sorted; the note is absent.
Sample sample()
{
    return Sample{QStringLiteral("/Applications/Example.app"),
                  std::nullopt,
                  QDateTime(QDate(2025, 1, 31), QTime(9, 5), Qt::UTC),
                  QByteArray("\x01\x02\xff", 3),
                  {QStringLiteral("b"), QStringLiteral("a")}};
}

QByteArray bytes(const char* text)
{
    // Copies up to the terminating null, so a text with a null byte inside would be cut there.
    return QByteArray(text);
}

} // namespace

class TestJSONFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encode_isCanonicalGoldenBytes()
    {
        // The exact form every file has; signatures depend on it, so it never changes.
        const QByteArray expected = bytes("{\n"
                                          "  \"blob\" : \"AQL\\/\",\n"
                                          "  \"path\" : \"\\/Applications\\/Example.app\",\n"
                                          "  \"tags\" : [\n"
                                          "    \"b\",\n"
                                          "    \"a\"\n"
                                          "  ],\n"
                                          "  \"when\" : \"2025-01-31T09:05:00Z\"\n"
                                          "}");
        // Compared as bytes because a parser would not notice a change in key order, indentation,
        // the space before a colon, the escaped slash or the missing line break at the end.
        QCOMPARE(JSONFile::encode(sample()), expected);
    }

    void encode_nestedKeysSortedAndEscapes()
    {
        // Inserted as z, then a, and expected as a, then z: sorting applies to inner objects as
        // well. The empty array must stay on one line.
        QJsonObject inner{{QStringLiteral("z"), 1}, {QStringLiteral("a"), QJsonArray{}}};
        QJsonObject outer{{QStringLiteral("b"), inner},
                          {QStringLiteral("a"), QStringLiteral("tab\tquote\"back\\ é\x01")},
                          {QStringLiteral("c"), QJsonObject{}},
                          {QStringLiteral("d"), 2.5},
                          {QStringLiteral("e"), true},
                          {QStringLiteral("f"), QJsonValue::Null}};
        const QByteArray expected = QStringLiteral("{\n"
                                                   "  \"a\" : \"tab\\tquote\\\"back\\\\ é\\u0001\",\n"
                                                   "  \"b\" : {\n"
                                                   "    \"a\" : [],\n"
                                                   "    \"z\" : 1\n"
                                                   "  },\n"
                                                   "  \"c\" : {},\n"
                                                   "  \"d\" : 2.5,\n"
                                                   "  \"e\" : true,\n"
                                                   "  \"f\" : null\n"
                                                   "}")
                                        .toUtf8();
        QCOMPARE(JSONFile::encode(QJsonValue(outer)), expected);
    }

    // An array joined from elements encoded one by one is byte for byte the array encoded whole.
    void canonicalArray_isTheWholeArraysEncoding_data()
    {
        QTest::addColumn<QJsonArray>("array");
        QTest::newRow("empty") << QJsonArray{};
        // Holds a slash and a line break, both of which must be escaped in an element just as in a
        // whole array.
        QTest::newRow("one string") << QJsonArray{QStringLiteral("a/b\ntwo lines")};
        // Mixes a record, empty containers, a nested array, null and a number, so the inner lines
        // must end up indented as deep as they are in the whole array.
        QTest::newRow("nested records") << QJsonArray{
            Json::encode(sample()), QJsonObject{},
            QJsonArray{},           QJsonArray{1, QJsonObject{{QStringLiteral("z"), true}}},
            QJsonValue::Null,       2.5,
        };
    }
    void canonicalArray_isTheWholeArraysEncoding()
    {
        QFETCH(QJsonArray, array);
        QList<QByteArray> elements;
        // The const view keeps the loop from detaching the shared array and yields read-only
        // elements.
        for (const QJsonValue& element : std::as_const(array))
            elements.append(CanonicalArray::element(element));
        // For the empty row the loop adds nothing, so join() must turn an empty list into the same
        // bytes as an encoded empty array.
        QCOMPARE(CanonicalArray::join(elements), JSONFile::encode(QJsonValue(array)));
    }

    void roundTrip_slashesAndDates()
    {
        // The encoded text holds "\/" for each slash, so equality here also shows that the escape
        // is undone on reading.
        const auto back = JSONFile::decode<Sample>(JSONFile::encode(sample()));
        QVERIFY(back);
        QCOMPARE(*back, sample());
        // A hand-written file with plain slashes reads the same.
        const auto plain = JSONFile::decode<Sample>(bytes(
            R"({"path":"/Applications/Example.app","when":"2025-01-31T09:05:00Z","blob":"AQL/","tags":["b","a"]})"));
        QVERIFY(plain);
        QCOMPARE(*plain, sample());
        // The same moment written with an offset.
        const auto offset = JSONFile::decode<Sample>(bytes(
            R"({"path":"/Applications/Example.app","when":"2025-01-31T10:05:00+01:00","blob":"AQL/","tags":["b","a"]})"));
        QVERIFY(offset);
        // 10:05 at +01:00 is 09:05 in UTC, the moment the sample holds.
        QCOMPARE(*offset, sample());
    }

    void decode_rejects_data()
    {
        // The rows that hold a full object differ from a readable record in one point only, so a
        // refusal can be traced to it. When a member becomes required, add it to these rows, or
        // they would all be refused for its absence and prove nothing.
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("fractional seconds")
            << bytes(R"({"path":"x","when":"2025-01-31T09:05:00.5Z","blob":"AQL/"})");
        QTest::newRow("date as number") << bytes(R"({"path":"x","when":760000000,"blob":"AQL/"})");
        QTest::newRow("bad base64") << bytes(R"({"path":"x","when":"2025-01-31T09:05:00Z","blob":"AQ*/"})");
        // A lenient base64 reader would take "AQ" as the single byte 01; here the padded form
        // "AQ==" is required.
        QTest::newRow("unpadded base64")
            << bytes(R"({"path":"x","when":"2025-01-31T09:05:00Z","blob":"AQ"})");
        QTest::newRow("missing key") << bytes(R"({"when":"2025-01-31T09:05:00Z","blob":"AQL/"})");
        QTest::newRow("wrong kind") << bytes(R"({"path":3,"when":"2025-01-31T09:05:00Z","blob":"AQL/"})");
        QTest::newRow("wrong optional kind")
            << bytes(R"({"path":"x","note":false,"when":"2025-01-31T09:05:00Z","blob":"AQL/"})");
        QTest::newRow("not json") << bytes("{\"path\":");
        QTest::newRow("array at top") << bytes("[]");
        QTest::newRow("trailing garbage")
            << bytes(R"({"path":"x","when":"2025-01-31T09:05:00Z","blob":"AQL/"} x)");
        QTest::newRow("empty") << QByteArray();
        // Text no real program wrote: UTF-8 cannot hold it, so it would be written back as "?".
        QTest::newRow("lone high surrogate")
            << bytes(R"({"path":"a\ud800b","when":"2025-01-31T09:05:00Z","blob":"AQL/"})");
        // In a raw string the backslash reaches the JSON parser, so the lone half is made there
        // and not by the compiler. Being optional does not excuse the member: a bad note is an
        // error, not an absent one.
        QTest::newRow("lone low surrogate in an optional")
            << bytes(R"({"path":"x","note":"\udc00","when":"2025-01-31T09:05:00Z","blob":"AQL/"})");
        QTest::newRow("lone surrogate in a list")
            << bytes(R"({"path":"x","when":"2025-01-31T09:05:00Z","blob":"AQL/","tags":["a","\ud83d"]})");
        // Both halves of a valid pair, but low before high, so neither has a partner.
        QTest::newRow("surrogates in the wrong order")
            << bytes(R"({"path":"\ude00\ud83d","when":"2025-01-31T09:05:00Z","blob":"AQL/"})");
        // Dates the encoder could not write again.
        QTest::newRow("offset carries the year past 9999")
            << bytes(R"({"path":"x","when":"9999-12-31T23:30:00-01:00","blob":"AQL/"})");
        // Half past midnight on the first day of year 1 at +01:00 is 23:30 UTC on the day before,
        // outside the four-digit years from 0001. The row above crosses the other end: 23:30 at
        // -01:00 is 00:30 UTC in the year 10000.
        QTest::newRow("offset carries the year before 1")
            << bytes(R"({"path":"x","when":"0001-01-01T00:30:00+01:00","blob":"AQL/"})");
        QTest::newRow("year zero") << bytes(R"({"path":"x","when":"0000-06-01T00:00:00Z","blob":"AQL/"})");
        QTest::newRow("month of one digit")
            << bytes(R"({"path":"x","when":"2025-1-31T09:05:00Z","blob":"AQL/"})");
        QTest::newRow("offset without a colon")
            << bytes(R"({"path":"x","when":"2025-01-31T09:05:00+0100","blob":"AQL/"})");
        QTest::newRow("no zone") << bytes(R"({"path":"x","when":"2025-01-31T09:05:00","blob":"AQL/"})");
        QTest::newRow("small t") << bytes(R"({"path":"x","when":"2025-01-31t09:05:00Z","blob":"AQL/"})");
        QTest::newRow("digits of another script")
            << bytes("{\"path\":\"x\",\"when\":\"2025-01-31T09:05:0\u0663Z\",\"blob\":\"AQL/\"}");
        // In the raw string \n is a JSON escape, so the decoded date ends in a real line break. A
        // pattern that ends in $ would still match before it.
        QTest::newRow("a line break after the zone")
            << bytes(R"({"path":"x","when":"2025-01-31T09:05:00Z\n","blob":"AQL/"})");
        QTest::newRow("text after the zone")
            << bytes(R"({"path":"x","when":"2025-01-31T09:05:00Zx","blob":"AQL/"})");
    }
    void decode_rejects()
    {
        QFETCH(QByteArray, input);
        QVERIFY(!JSONFile::decode<Sample>(input));
    }

    void decode_wellFormedEdgesRoundTrip_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("when");
        // Outside the 16-bit range, so it is stored as the two units D83D and DE00; a check for
        // lone surrogates must let a proper pair through.
        QTest::newRow("surrogate pair")
            << QStringLiteral("a\U0001F600b") << QStringLiteral("2025-01-31T09:05:00Z");
        // The last and first whole seconds of the years the decoder takes, the accepted side of
        // the rows that decode_rejects() refuses.
        QTest::newRow("latest date") << QStringLiteral("x") << QStringLiteral("9999-12-31T23:59:59Z");
        QTest::newRow("earliest date") << QStringLiteral("x") << QStringLiteral("0001-01-01T00:00:00Z");
    }
    void decode_wellFormedEdgesRoundTrip()
    {
        QFETCH(QString, path);
        QFETCH(QString, when);
        // Built by Qt's own writer, whose layout differs from the canonical one, so the decoder
        // cannot depend on the spacing.
        const QByteArray input = QJsonDocument(QJsonObject{{QStringLiteral("path"), path},
                                                           {QStringLiteral("when"), when},
                                                           {QStringLiteral("blob"), QStringLiteral("AQL/")}})
                                     .toJson();
        const auto value = JSONFile::decode<Sample>(input);
        QVERIFY(value);
        QCOMPARE(value->path, path);
        // Compares text, since two equal moments could still be spelled differently.
        QCOMPARE(Json::encodeDate(value->when).toString(), when);
        QCOMPARE(JSONFile::decode<Sample>(JSONFile::encode(*value)), value);
    }

    void decode_mapKeyWithLoneSurrogateIsAnError()
    {
        using Map = QMap<QString, QString>;
        // Keys are held to the same rule as values, and one bad key refuses the whole map: the
        // valid entry "a" is not returned alone.
        QVERIFY(JSONFile::decode<Map>(bytes(R"({"a":"b","c\ud800":"d"})")) == std::nullopt);
        QCOMPARE(JSONFile::decode<Map>(bytes(R"({"a":"b"})")),
                 Map({{QStringLiteral("a"), QStringLiteral("b")}}));
    }

    // Converting a double outside an integer's range is undefined; it must be a decoding error instead.
    void decode_integersOutsideTheirRange_data()
    {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<bool>("fitsInt");
        QTest::addColumn<bool>("fitsInt64");
        QTest::addColumn<bool>("fitsUInt32");
        QTest::newRow("largest int") << bytes("2147483647") << true << true << true;
        QTest::newRow("one past int") << bytes("2147483648") << false << true << true;
        QTest::newRow("smallest int") << bytes("-2147483648") << true << true << false;
        QTest::newRow("one below int") << bytes("-2147483649") << false << true << false;
        QTest::newRow("one past uint32") << bytes("4294967296") << false << true << false;
        // One more than the largest qint64. As a double, that largest value rounds to this very
        // number, so a range check made in doubles could not tell the two apart.
        QTest::newRow("two to the 63") << bytes("9223372036854775808") << false << false << false;
        QTest::newRow("minus two to the 63") << bytes("-9223372036854775808") << false << true << false;
        QTest::newRow("huge") << bytes("1e300") << false << false << false;
        QTest::newRow("huge negative") << bytes("-1e300") << false << false << false;
        // A fraction is refused by every integer type instead of being cut to 1.
        QTest::newRow("fraction") << bytes("1.5") << false << false << false;
        // Equals 0, so it fits the unsigned type as well, and it is expected back as "0" without
        // the sign.
        QTest::newRow("negative zero") << bytes("-0") << true << true << true;
        // As a double this would be 9007199254740992, so the row passes only if the integer is
        // kept as one from parsing to writing.
        QTest::newRow("two to the 53, plus one") << bytes("9007199254740993") << false << true << false;
        QTest::newRow("largest int64") << bytes("9223372036854775807") << false << true << false;
    }
    void decode_integersOutsideTheirRange()
    {
        QFETCH(QByteArray, number);
        QFETCH(bool, fitsInt);
        QFETCH(bool, fitsInt64);
        QFETCH(bool, fitsUInt32);
        // The text is a bare number, so parse() has to accept a top-level value that is neither
        // object nor array.
        const auto tree = JSONFile::parse(number);
        QVERIFY(tree);
        QCOMPARE(Json::decode<int>(*tree).has_value(), fitsInt);
        QCOMPARE(Json::decode<qint64>(*tree).has_value(), fitsInt64);
        QCOMPARE(Json::decode<quint32>(*tree).has_value(), fitsUInt32);
        // The value is read only where one is expected: QCOMPARE returns from the test when it
        // fails, so the dereference is never reached with an empty result.
        if (fitsInt)
            QCOMPARE(*Json::decode<int>(*tree), number.toInt());
        if (fitsInt64) {
            // Exactly, also past 2^53 where a double would round; and written back the same.
            QCOMPARE(*Json::decode<qint64>(*tree), number.toLongLong());
            QCOMPARE(JSONFile::encode(Json::encode(*Json::decode<qint64>(*tree))),
                     QByteArray::number(number.toLongLong()));
            // Encodes the parsed tree itself, without a typed decode between, so large integers
            // must keep all their digits there too.
            QCOMPARE(JSONFile::encode(*tree), QByteArray::number(number.toLongLong()));
        }
    }

    void decode_noBytesGivesNothing()
    {
        // decode() also takes an optional, the type that read() returns, and passes "no file" on
        // as "no value".
        QVERIFY(!JSONFile::decode<Sample>(std::nullopt));
        // Every member may be missing here, so only the lack of any bytes can be the reason for
        // the refusal.
        QVERIFY(!JSONFile::decode<AllOptional>(QByteArray()));
    }

    void decode_allOptionalRecordFromEmptyObject()
    {
        const auto value = JSONFile::decode<AllOptional>(bytes("{}"));
        QVERIFY(value);
        QCOMPARE(*value, AllOptional{});
        // With nothing set, the object is written as "{}" with no line break inside.
        QCOMPARE(JSONFile::encode(AllOptional{}), bytes("{}"));
    }

    void save_twiceGivesIdenticalBytes()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("save"));
        const QString path = folder + QStringLiteral("/sample.json");
        QVERIFY(JSONFile::saveLogged(sample(), path));
        // Two failed reads would compare equal too; the load at the end shows that there really
        // was a record.
        const auto first = JSONFile::read(path);
        QVERIFY(JSONFile::saveLogged(sample(), path));
        QCOMPARE(JSONFile::read(path), first);
        QCOMPARE(JSONFile::load<Sample>(path), std::optional<Sample>(sample()));
    }

    void saveLogged_missingFolderLogsAndFails()
    {
        // The folder "nope" is never made, and saving must fail without making it.
        const QString path =
            TestHome::makeFolder(QStringLiteral("missing")) + QStringLiteral("/nope/sample.json");
        // Has to be registered before the call. QtTest then also fails the test if no such message
        // arrives, so this checks the log line as well as hiding it.
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("^Could not save sample\\.json: .+")));
        QVERIFY(!JSONFile::saveLogged(sample(), path));
        QVERIFY(!QFile::exists(path));
    }

    void save_failureKeepsOldFile()
    {
        // A path under a regular file cannot be written, even as root.
        const QString folder = TestHome::makeFolder(QStringLiteral("blocked"));
        const QString path = folder + QStringLiteral("/sample.json");
        QVERIFY(JSONFile::saveLogged(sample(), path));
        // Uses the saved file as if it were a folder, so the new file has no place to go.
        const auto result = JSONFile::save(sample(), path + QStringLiteral("/inner.json"));
        QVERIFY(!result);
        QVERIFY(!result.error().description.isEmpty());
        QCOMPARE(JSONFile::load<Sample>(path), std::optional<Sample>(sample()));
    }

    // A disk too full for the new bytes: the save fails with the file system's reason, and the file holds
    // what it held before, never an empty file in its place.
    void save_onAFullDiskFailsAndKeepsTheOldFile()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("full"));
        QString whyNot;
        // A file system of 1 MiB mounted on the folder. Where mounting is not possible the test is
        // skipped with the reason that was put into whyNot.
        if (!FileSystemFaults::mountSmallDisk(folder, 1 << 20, &whyNot))
            QSKIP(qPrintable(whyNot));
        const QString path = folder + QStringLiteral("/doc.json");
        // Has to come before the disk is filled: there must be an old file to keep, and its bytes
        // are noted while all is well.
        QVERIFY(JSONFile::save(QStringList{QStringLiteral("old")}, path));
        const std::optional<QByteArray> before = JSONFile::read(path);

        std::optional<FileSystemFaults::FullDisk> full(folder);
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("^Could not save doc\\.json: ")));
        const SaveResult saved =
            JSONFile::saveLogged(QStringList{QStringLiteral("new"), QString(600, u'x')}, path);
        // The optional lets the full disk end here, before the checks and the read back; on an
        // early return its destructor would end it.
        full.reset();

        QVERIFY(!saved);
        QCOMPARE(saved.error().path, path);
        // Compared with the system's own text for "no space left", so the reason must come from
        // the failed write and not from some later error.
        QCOMPARE(saved.error().reason, qt_error_string(ENOSPC));
        QCOMPARE(JSONFile::read(path), before);
    }

    void load_unreadableReadsAsNothingWithoutLogging()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("load"));
        QVERIFY(!JSONFile::load<Sample>(folder + QStringLiteral("/absent.json")));
        QVERIFY(!JSONFile::load<Sample>(folder)); // a folder
        QFile broken(folder + QStringLiteral("/broken.json"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("{ not json");
        // Closing writes out the buffered text, so the load sees the broken content and not an
        // empty file.
        broken.close();
        QVERIFY(!JSONFile::load<Sample>(broken.fileName()));
    }

    // A record larger than any Quorvalen writes is refused unread: reading a 200 MB one whole cost four
    // times its size in memory and seconds of the start. It reads as a file that cannot be read, is set aside
    // before a save replaces it, and is named once in the log.
    void read_refusesARecordLargerThanTheLimitUnread()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("large"));
        const QString path = folder + QStringLiteral("/routes.json");
        // The content is a valid record, and the same content is accepted at one byte less further
        // down, so size alone is what refuses this one.
        OversizedRecord::write(path, JSONFile::encode(sample()), JSONFile::largestRecord + 1);
        {
            const RecordedLog log;
            // The count from before is subtracted afterwards; a difference under 1 MiB shows that
            // the file was judged by its size, not read and then dropped.
            const qint64 before = OversizedRecord::bytesRead();
            QCOMPARE(JSONFile::read(path), std::nullopt);
            QVERIFY(!JSONFile::load<Sample>(path));
            QVERIFY(OversizedRecord::bytesRead() - before < (1 << 20));
            // Two calls were refused above, but only one line is expected.
            QCOMPARE(
                RecordedLog::lines(),
                QStringList{QStringLiteral("app.sync.storage: Could not read routes.json: it is larger than "
                                           "128 MB, more than any record Quorvalen keeps")});
        }

        QVERIFY(JSONFile::setAsideIfUnreadable<Sample>(path));
        QVERIFY(!QFile::exists(path));
        const QStringList aside =
            QDir(folder).entryList({QStringLiteral("routes (unreadable *).json")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        // The full size shows that the file was moved as it stood, neither cut nor written anew.
        QCOMPARE(QFileInfo(QDir(folder).filePath(aside.first())).size(), JSONFile::largestRecord + 1);
        QVERIFY(QFile::remove(QDir(folder).filePath(aside.first())));

        // One byte less is a record like any other.
        OversizedRecord::write(path, JSONFile::encode(sample()), JSONFile::largestRecord);
        // The limit itself is still allowed: only a size above largestRecord is refused.
        QCOMPARE(JSONFile::load<Sample>(path), std::optional(sample()));
        QVERIFY(QFile::remove(path));
    }

    void setAsideIfUnreadable_keepsWhatCannotBeRead()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("aside"));
        const QString path = folder + QStringLiteral("/routes.json");
        // True means that a save may go ahead, not that something was moved: it is also the answer
        // for an absent file and for a readable one.
        QVERIFY(JSONFile::setAsideIfUnreadable<Sample>(path)); // nothing there
        QVERIFY(JSONFile::saveLogged(sample(), path));
        QVERIFY(JSONFile::setAsideIfUnreadable<Sample>(path)); // readable: stays
        QVERIFY(QFile::exists(path));

        // Both rounds can fall within one second and so want the same name. The second copy then
        // needs a number, which the pattern below allows but does not demand, as the clock may
        // tick between them.
        for (int i = 0; i < 2; ++i) {
            QFile broken(path);
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write("{ hand edited");
            broken.close();
            QVERIFY(JSONFile::setAsideIfUnreadable<Sample>(path));
            QVERIFY(!QFile::exists(path));
        }
        const QStringList aside =
            QDir(folder).entryList({QStringLiteral("routes (unreadable *).json")}, QDir::Files);
        QCOMPARE(aside.size(), 2);
        for (const QString& name : aside) {
            QVERIFY(QRegularExpression(
                        QStringLiteral(R"(^routes \(unreadable \d{4}-\d{2}-\d{2} \d{6}( \d+)?\)\.json$)"))
                        .match(name)
                        .hasMatch());
            // What was set aside keeps its bytes, so a hand edit can still be recovered.
            QCOMPARE(JSONFile::read(QDir(folder).filePath(name)), std::optional<QByteArray>("{ hand edited"));
        }
        const QDateTime when(QDate(2025, 1, 31), QTime(9, 5, 7));
        // The seconds are part of the name: 09:05:07 becomes 090507.
        QCOMPARE(QFileInfo(JSONFile::setAsideName(path, when)).fileName(),
                 QStringLiteral("routes (unreadable 2025-01-31 090507).json"));
    }

    void setAsideIfUnreadable_fileWithoutReadPermissionIsSetAside()
    {
        if (::geteuid() == 0)
            QSKIP("root reads every file whatever its permissions");
        const QString folder = TestHome::makeFolder(QStringLiteral("aside"));
        const QString path = folder + QStringLiteral("/routes.json");
        QVERIFY(JSONFile::saveLogged(sample(), path));
        // The content stays valid JSON, so only the failing open can make it unreadable. Moving it
        // still works, because a rename needs rights on the folder and not on the file.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        QVERIFY(JSONFile::setAsideIfUnreadable<Sample>(path));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(QDir(folder).entryList({QStringLiteral("routes (unreadable *).json")}, QDir::Files).size(),
                 1);
    }

    void isAwaitingDownload_placeholderOnly()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("cloud"));
        const QString profiles = folder + QStringLiteral("/profiles.json");
        // Neither the file nor a placeholder exists yet: a plain absent file is not one that is
        // still to arrive.
        QVERIFY(!JSONFile::isAwaitingDownload(profiles));
        QFile placeholder(folder + QStringLiteral("/.profiles.json.icloud"));
        QVERIFY(placeholder.open(QIODevice::WriteOnly));
        // Left empty, since the name alone marks the file: a dot, the full file name, then
        // ".icloud", in the same folder.
        placeholder.close();
        QVERIFY(JSONFile::isAwaitingDownload(profiles));
        QVERIFY(JSONFile::saveLogged(sample(), folder + QStringLiteral("/groups.json")));
        QVERIFY(!JSONFile::isAwaitingDownload(folder + QStringLiteral("/groups.json")));
    }
};

// A class with Q_OBJECT in a .cpp file needs its moc output included at the end of that same file,
// or its slots are not linked in.
QUORVALEN_TEST_MAIN_WITH_OWN_MOUNTS(TestJSONFile)
#include "tst_jsonfile.moc"
