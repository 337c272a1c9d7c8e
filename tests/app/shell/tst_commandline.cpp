#include "CommandLine.h"
#include "HandOverFrame.h"
#include "TestHome.h"

#include <QTest>
#include <QtEndian>

class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<bool>("hides");
        const auto file = [](const char* path) {
            return QUrl::fromLocalFile(QString::fromUtf8(path)).toString();
        };
        QTest::newRow("nothing") << QStringList() << QStringList() << false;
        QTest::newRow("flag only") << QStringList{QStringLiteral("--no-setup-warnings")} << QStringList()
                                   << true;
        QTest::newRow("absolute path")
            << QStringList{QStringLiteral("/tmp/a.pdf")} << QStringList{file("/tmp/a.pdf")} << false;
        QTest::newRow("relative path") << QStringList{QStringLiteral("docs/../a b.txt")}
                                       << QStringList{file("/work/here/a b.txt")} << false;
        QTest::newRow("file URL") << QStringList{QStringLiteral("file:///tmp/x%20y.txt")}
                                  << QStringList{file("/tmp/x y.txt")} << false;
        QTest::newRow("web link") << QStringList{QStringLiteral("https://example.org/a?b=c#d")}
                                  << QStringList{QStringLiteral("https://example.org/a?b=c#d")} << false;
        QTest::newRow("mail link") << QStringList{QStringLiteral("mailto:someone@example.org")}
                                   << QStringList{QStringLiteral("mailto:someone@example.org")} << false;
        QTest::newRow("quotes, semicolon, substitution")
            << QStringList{QStringLiteral("it's \"x\"; $(rm -rf ~) `id`.txt")}
            << QStringList{file("/work/here/it's \"x\"; $(rm -rf ~) `id`.txt")} << false;
        QTest::newRow("newline in a name") << QStringList{QStringLiteral("/tmp/two\nlines.txt")}
                                           << QStringList{file("/tmp/two\nlines.txt")} << false;
        QTest::newRow("colon in a name") << QStringList{QStringLiteral("notes: draft.txt")}
                                         << QStringList{file("/work/here/notes: draft.txt")} << false;
        QTest::newRow("one-letter scheme is a path")
            << QStringList{QStringLiteral("c:/x")} << QStringList{file("/work/here/c:/x")} << false;
        QTest::newRow("unknown flags ignored")
            << QStringList{QStringLiteral("--verbose"), QStringLiteral("-x"), QStringLiteral("/tmp/a")}
            << QStringList{file("/tmp/a")} << false;
        QTest::newRow("flag among files")
            << QStringList{QStringLiteral("/tmp/a"), QStringLiteral("--no-setup-warnings"),
                           QStringLiteral("b")}
            << QStringList{file("/tmp/a"), file("/work/here/b")} << true;
        QTest::newRow("flag with more after it")
            << QStringList{QStringLiteral("--no-setup-warnings=yes")} << QStringList() << false;
        QTest::newRow("a file that looks like a flag")
            << QStringList{QStringLiteral("./-x")} << QStringList{file("/work/here/-x")} << false;
        QTest::newRow("empty argument") << QStringList{QString()} << QStringList() << false;
        QTest::newRow("order kept") << QStringList{QStringLiteral("b"), QStringLiteral("https://a.example"),
                                                   QStringLiteral("a")}
                                    << QStringList{file("/work/here/b"), QStringLiteral("https://a.example"),
                                                   file("/work/here/a")}
                                    << false;
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, urls);
        QFETCH(bool, hides);
        const CommandLine line = CommandLine::parse(arguments, QStringLiteral("/work/here"));
        QStringList texts;
        for (const QUrl& url : line.urls) {
            QVERIFY(url.isValid());
            texts << url.toString();
        }
        QCOMPARE(texts, urls);
        QCOMPARE(line.hidesSetupWarnings, hides);
    }

    // A frame survives the trip, whatever the names hold.
    void frame_roundTrip()
    {
        const OpenBatch batch{{QUrl::fromLocalFile(QStringLiteral("/tmp/it's \"x\"; $(id)\n.txt")),
                               QUrl(QStringLiteral("https://example.org/?q=a b")),
                               QUrl(QStringLiteral("mailto:x@y"))},
                              QStringLiteral("token_123-abc")};
        const QByteArray bytes = HandOverFrame::encode(batch);
        const auto reading = HandOverFrame::decode(bytes);
        QCOMPARE(reading.status, HandOverFrame::Reading::Status::complete);
        QCOMPARE(reading.batch, batch);
        // Every prefix is incomplete, never a crash or a wrong batch.
        for (qsizetype size = 0; size < bytes.size(); ++size)
            QCOMPARE(HandOverFrame::decode(bytes.left(size)).status,
                     HandOverFrame::Reading::Status::incomplete);
        // A reopen is an empty list.
        QCOMPARE(HandOverFrame::decode(HandOverFrame::encode({})).batch, OpenBatch());
    }

    void frame_malformed_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("complete");
        QTest::newRow("not JSON") << QByteArray("hello") << false;
        QTest::newRow("array") << QByteArray("[]") << false;
        QTest::newRow("no urls") << QByteArray("{}") << false;
        QTest::newRow("urls not a list") << QByteArray("{\"urls\":\"file:///a\"}") << false;
        QTest::newRow("relative URL") << QByteArray("{\"urls\":[\"a.txt\"]}") << false;
        QTest::newRow("relative file URL") << QByteArray("{\"urls\":[\"file:a.txt\"]}") << false;
        QTest::newRow("number in urls") << QByteArray("{\"urls\":[1]}") << false;
        QTest::newRow("bad token dropped")
            << QByteArray("{\"urls\":[],\"activationToken\":\"a b\\n\"}") << true;
        QTest::newRow("token not text") << QByteArray("{\"urls\":[],\"activationToken\":5}") << true;
    }
    void frame_malformed()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, complete);
        QByteArray frame(4, '\0');
        qToBigEndian(static_cast<quint32>(payload.size()), frame.data());
        const auto reading = HandOverFrame::decode(frame + payload);
        QCOMPARE(reading.status, complete ? HandOverFrame::Reading::Status::complete
                                          : HandOverFrame::Reading::Status::malformed);
        QVERIFY(reading.batch.activationToken.isEmpty());
    }

    void frame_sizeAndTrailingBytes()
    {
        QByteArray oversized(4, '\0');
        qToBigEndian(static_cast<quint32>(HandOverFrame::maximumPayload + 1), oversized.data());
        QCOMPARE(HandOverFrame::decode(oversized).status, HandOverFrame::Reading::Status::malformed);
        QCOMPARE(HandOverFrame::decode(QByteArray(4, '\xff')).status,
                 HandOverFrame::Reading::Status::malformed);
        QCOMPARE(HandOverFrame::decode(HandOverFrame::encode({}) + "x").status,
                 HandOverFrame::Reading::Status::malformed);
    }
};

QUORVALEN_TEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
