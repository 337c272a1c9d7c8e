/*
 * Checks how raw command-line bytes become URLs and requests, and how a batch of URLs travels as
 * frames of a length followed by JSON. The parsing tests pass bytes and a working folder to
 * CommandLine::parse and compare encoded URLs, because a name that is not UTF-8 would not survive
 * as text. The frame tests turn an OpenBatch into frames with HandOverFrame::encode and read them
 * back singly with decode, or in pieces with BatchReader, which joins frames until one comes
 * without "more".
 */
#include "CommandLine.h"
#include "HandOverFrame.h"
#include "TestHome.h"

#include <QTest>
#include <QtEndian>

// The parsing tests come first and the frame tests after them. The private helper at the end wraps
// a payload of the test's choice, so that decode can be given content that is wrong.
class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each argument as the system hands it over (bytes), and the URLs it names, encoded: byte for byte.
    void parse_data()
    {
        // The second column lists the URLs in the order of the arguments and leaves out an
        // argument that names nothing, so it can be shorter than the first.
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::addColumn<QList<QByteArray>>("urls");
        QTest::addColumn<bool>("hides");
        QTest::newRow("nothing") << QList<QByteArray>() << QList<QByteArray>() << false;
        QTest::newRow("flag only") << QList<QByteArray>{"--no-setup-warnings"} << QList<QByteArray>() << true;
        QTest::newRow("absolute path")
            << QList<QByteArray>{"/tmp/a.pdf"} << QList<QByteArray>{"file:///tmp/a.pdf"} << false;
        // Joined to /work/here the name reads /work/here/docs/../a b.txt; "docs/.." cancels out
        // and the space becomes %20.
        QTest::newRow("relative path") << QList<QByteArray>{"docs/../a b.txt"}
                                       << QList<QByteArray>{"file:///work/here/a%20b.txt"} << false;
        QTest::newRow("file URL") << QList<QByteArray>{"file:///tmp/x%20y.txt"}
                                  << QList<QByteArray>{"file:///tmp/x%20y.txt"} << false;
        // A file URL without a leading slash is resolved against the working folder, just as a
        // plain relative name is.
        QTest::newRow("relative file URL")
            << QList<QByteArray>{"file:a.txt"} << QList<QByteArray>{"file:///work/here/a.txt"} << false;
        QTest::newRow("web link") << QList<QByteArray>{"https://example.org/a?b=c#d"}
                                  << QList<QByteArray>{"https://example.org/a?b=c#d"} << false;
        QTest::newRow("mail link") << QList<QByteArray>{"mailto:someone@example.org"}
                                   << QList<QByteArray>{"mailto:someone@example.org"} << false;
        QTest::newRow("link with a raw space")
            << QList<QByteArray>{"https://example.org/annual report.pdf"}
            << QList<QByteArray>{"https://example.org/annual%20report.pdf"} << false;
        // No shell sees these characters; they are part of one name. Space, double quote and
        // backtick are encoded as %20, %22 and %60, while the apostrophe, semicolon, dollar sign,
        // brackets and tilde stay as they are.
        QTest::newRow("quotes, semicolon, substitution")
            << QList<QByteArray>{"it's \"x\"; $(rm -rf ~) `id`.txt"}
            << QList<QByteArray>{"file:///work/here/it's%20%22x%22;%20$(rm%20-rf%20~)%20%60id%60.txt"}
            << false;
        QTest::newRow("newline in a name") << QList<QByteArray>{"/tmp/two\nlines.txt"}
                                           << QList<QByteArray>{"file:///tmp/two%0Alines.txt"} << false;
        // The bytes E9 and FF are not valid UTF-8 here. Each must become its own %XX; a detour
        // through text would replace them and the URL would name another file.
        QTest::newRow("not UTF-8") << QList<QByteArray>{"/tmp/caf\xe9 \xff.pdf"}
                                   << QList<QByteArray>{"file:///tmp/caf%E9%20%FF.pdf"} << false;
        // The same letter in UTF-8 is two bytes, C3 A9, and so gives two escapes where the row
        // above has one.
        QTest::newRow("UTF-8") << QList<QByteArray>{"/tmp/caf\xc3\xa9.pdf"}
                               << QList<QByteArray>{"file:///tmp/caf%C3%A9.pdf"} << false;
        QTest::newRow("file URL not UTF-8") << QList<QByteArray>{"file:///tmp/caf%E9%20x.pdf"}
                                            << QList<QByteArray>{"file:///tmp/caf%E9%20x.pdf"} << false;
        // The host localhost means this machine and is dropped, so both spellings give the same
        // URL.
        QTest::newRow("file URL with a host") << QList<QByteArray>{"file://localhost/tmp/a.pdf"}
                                              << QList<QByteArray>{"file:///tmp/a.pdf"} << false;
        // A path cannot hold a NUL byte, so this URL names no file and the argument is left out
        // instead of being cut short at "a".
        QTest::newRow("file URL naming a NUL byte")
            << QList<QByteArray>{"file:///tmp/a%00b"} << QList<QByteArray>() << false;
        // With a single letter before the colon the argument is taken as a relative name, not as a
        // link.
        QTest::newRow("one-letter scheme is a path")
            << QList<QByteArray>{"c:/x"} << QList<QByteArray>{"file:///work/here/c:/x"} << false;
        // Qt reads a path that begins with ":/" as a resource of the program; a name with a
        // leading colon must still end up in the working folder.
        QTest::newRow("a leading colon is a relative name")
            << QList<QByteArray>{":notes.txt"} << QList<QByteArray>{"file:///work/here/:notes.txt"} << false;
        QTest::newRow("a name that begins with a dash is a file")
            << QList<QByteArray>{"-x", "-"}
            << QList<QByteArray>{"file:///work/here/-x", "file:///work/here/-"} << false;
        // The flag is taken out wherever it stands, and the files around it keep their order.
        QTest::newRow("flag among files")
            << QList<QByteArray>{"/tmp/a", "--no-setup-warnings", "b"}
            << QList<QByteArray>{"file:///tmp/a", "file:///work/here/b"} << true;
        // The first "--" is used up as the separator. The second is already a file name, and so is
        // the flag after it, which is why the warnings are not hidden.
        QTest::newRow("after --, every argument is a file")
            << QList<QByteArray>{"--", "--no-setup-warnings", "--", "-x"}
            << QList<QByteArray>{"file:///work/here/--no-setup-warnings", "file:///work/here/--",
                                 "file:///work/here/-x"}
            << false;
        QTest::newRow("a file that looks like a flag")
            << QList<QByteArray>{"./-x"} << QList<QByteArray>{"file:///work/here/-x"} << false;
        QTest::newRow("empty argument") << QList<QByteArray>{QByteArray()} << QList<QByteArray>() << false;
        // ".." at the root stays at the root, the double slash becomes one, and "." and the
        // trailing slash go, which leaves /a/b/c.
        QTest::newRow("dots at the root")
            << QList<QByteArray>{"/../a//b/./c/"} << QList<QByteArray>{"file:///a/b/c"} << false;
        QTest::newRow("order kept") << QList<QByteArray>{"b", "https://a.example", "a"}
                                    << QList<QByteArray>{"file:///work/here/b", "https://a.example",
                                                         "file:///work/here/a"}
                                    << false;
    }
    void parse()
    {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(QList<QByteArray>, urls);
        QFETCH(bool, hides);
        // The folder is passed in as an argument, so the expected URLs do not depend on where the
        // test is run.
        const CommandLine line = CommandLine::parse(arguments, "/work/here");
        QList<QByteArray> encoded;
        for (const QUrl& url : line.urls) {
            QVERIFY(url.isValid());
            encoded << url.toEncoded();
        }
        // Compares the encoded bytes, so that a difference between %E9 and %C3%A9 shows up as it
        // would for the receiver.
        QCOMPARE(encoded, urls);
        QCOMPARE(line.hidesSetupWarnings, hides);
        // None of these rows may be taken as a request or an unknown option, including those with
        // a lone dash or with "--".
        QCOMPARE(line.request, CommandLine::Request::run);
    }

    // "--help", "--version" and options Quorvalen does not know: the first one decides; none after "--".
    void requests_data()
    {
        // The third column is the option to be reported, and is empty unless the request is
        // unknownOption.
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::addColumn<CommandLine::Request>("request");
        QTest::addColumn<QByteArray>("unknown");
        using Request = CommandLine::Request;
        QTest::newRow("help") << QList<QByteArray>{"--help"} << Request::help << QByteArray();
        QTest::newRow("version among files")
            << QList<QByteArray>{"a.pdf", "--version", "b.pdf"} << Request::version << QByteArray();
        QTest::newRow("unknown") << QList<QByteArray>{"--verbose", "/tmp/a"} << Request::unknownOption
                                 << QByteArray("--verbose");
        // The flag takes no value, so with "=yes" it is a different, unknown option and is
        // reported whole, not cut at the equals sign.
        QTest::newRow("flag with more after it")
            << QList<QByteArray>{"--no-setup-warnings=yes"} << Request::unknownOption
            << QByteArray("--no-setup-warnings=yes");
        QTest::newRow("help before an unknown one")
            << QList<QByteArray>{"--help", "--bogus"} << Request::help << QByteArray();
        // The reverse of the row above: the help asked for later does not win over the unknown
        // option that came first.
        QTest::newRow("unknown before help")
            << QList<QByteArray>{"--bogus", "--help"} << Request::unknownOption << QByteArray("--bogus");
        QTest::newRow("after --, names of files")
            << QList<QByteArray>{"--", "--help", "--bogus"} << Request::run << QByteArray();
        // Options begin with two dashes; with one dash these are names of files, so nothing is
        // reported as unknown.
        QTest::newRow("one dash is a file") << QList<QByteArray>{"-h", "-v"} << Request::run << QByteArray();
    }
    void requests()
    {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(CommandLine::Request, request);
        QFETCH(QByteArray, unknown);
        const CommandLine line = CommandLine::parse(arguments, "/work/here");
        QCOMPARE(line.request, request);
        QCOMPARE(line.unknownOption, unknown);
    }

    // The usage names the options and what the arguments are.
    void usage_namesOptionsAndArguments()
    {
        const QByteArray usage = CommandLine::usage();
        // The last part is searched with its spaces, because a bare "--" would already be found
        // inside "--help". A failure prints the part that is missing.
        for (const char* part : {"Usage: quorvalen", "FILE...", "URL...", "--no-setup-warnings", "--help",
                                 "--version", "  --  "})
            QVERIFY2(usage.contains(part), part);
        // Checks the program's name and the space, and leaves the number open so that a new
        // version does not break the test.
        QVERIFY(CommandLine::version().startsWith("Quorvalen "));
    }

    // A name that is UTF-8 gives the URL Qt itself makes for it, so both compare equal wherever they meet.
    void fileURL_ofAUtf8Name_isQtsOwn()
    {
        // The names hold characters that mean something in a URL. "?" and "#" must not begin a
        // query or fragment, and the "%41" in a name is three plain characters, not the letter A.
        for (const QString& name :
             {QStringLiteral("/tmp/a b;c,d=e&f+g$h'i(j)k*l!m@n:o"), QStringLiteral("/tmp/x%41y?z#w"),
              QStringLiteral("/tmp/[x]{y}|z\\w^v`u\"t<s>r"),
              QStringLiteral("/tmp/caf\u00e9 \u4e2d\U0001F600"), QStringLiteral("/tmp/tab\tnew\nline~_-.")}) {
            const QUrl url = CommandLine::fileURL(QFile::encodeName(name));
            QVERIFY(url.isValid());
            QCOMPARE(url, QUrl::fromLocalFile(name));
            QCOMPARE(url.toEncoded(), QUrl::fromLocalFile(name).toEncoded());
            // The way back must give the same name: x%41y has to return as it was, not as xAy.
            QCOMPARE(url.toLocalFile(), name);
        }
    }

    // What reads as a link is a file when a file of that name is in the working folder.
    void existingFile_beatsALookalikeLink()
    {
        // Uses a real folder, because the choice between file and link depends on what exists
        // there.
        const QByteArray folder = QFile::encodeName(TestHome::makeFolder(QStringLiteral("here")));
        TestHome::writeFile(QFile::decodeName(folder + "/notes: draft.txt"), "x");
        // Both arguments read as links with the scheme "notes". Only the first has a file of its
        // name, so it becomes a file URL and the second stays a link, its space encoded.
        const CommandLine line = CommandLine::parse({"notes: draft.txt", "notes: other.txt"}, folder);
        QCOMPARE(line.urls.size(), 2);
        QCOMPARE(line.urls.at(0), CommandLine::fileURL(folder + "/notes: draft.txt"));
        QCOMPARE(line.urls.at(1).toEncoded(), QByteArray("notes:%20other.txt"));
    }

    // Without a working folder a relative name names nothing; absolute names and links still count.
    void noWorkingFolder_relativeNamesAreLeftOut()
    {
        // The empty second argument is the missing folder. Of the three arguments two remain, in
        // their order.
        const CommandLine line = CommandLine::parse({"a.txt", "/tmp/b.txt", "https://example.org"}, {});
        QCOMPARE(line.urls, (QList<QUrl>{CommandLine::fileURL("/tmp/b.txt"),
                                         QUrl(QStringLiteral("https://example.org"))}));
    }

    // A frame survives the trip, whatever the names hold, byte for byte.
    void frame_roundTrip()
    {
        // Mixes what is likely to suffer on the way: quotes and a newline, which JSON must escape,
        // a byte that is not UTF-8, a leading colon, a query with a space, and a link without
        // slashes.
        const OpenBatch batch{
            {QUrl::fromLocalFile(QStringLiteral("/tmp/it's \"x\"; $(id)\n.txt")),
             CommandLine::fileURL("/tmp/caf\xe9.pdf"), CommandLine::fileURL("/tmp/:notes.txt"),
             QUrl(QStringLiteral("https://example.org/?q=a b")), QUrl(QStringLiteral("mailto:x@y"))},
            QStringLiteral("token_123-abc")};
        const QList<QByteArray> frames = HandOverFrame::encode(batch);
        QCOMPARE(frames.size(), 1);
        const auto reading = HandOverFrame::decode(frames.first());
        QCOMPARE(reading.status, HandOverFrame::Reading::Status::complete);
        QCOMPARE(reading.batch, batch);
        // The size covers the four length bytes and the payload, so a reader knows where the next
        // frame would begin.
        QCOMPARE(reading.size, frames.first().size());
        QVERIFY(!reading.more);
        QCOMPARE(reading.batch.urls.at(1).toEncoded(), QByteArray("file:///tmp/caf%E9.pdf"));
        // Every prefix is incomplete, never a crash or a wrong batch.
        for (qsizetype size = 0; size < frames.first().size(); ++size)
            QCOMPARE(HandOverFrame::decode(frames.first().left(size)).status,
                     HandOverFrame::Reading::Status::incomplete);
        // A reopen is an empty list.
        QCOMPARE(HandOverFrame::decode(HandOverFrame::encode({}).first()).batch, OpenBatch());
    }

    // A batch over one frame's limit goes in several frames, each well under it; the reader puts it back
    // together whatever pieces the bytes arrive in, and the token comes once.
    void largeBatch_inSeveralFrames()
    {
        // 5000 paths of over 230 bytes each make more than a million bytes, enough to need several
        // frames.
        OpenBatch batch{{}, QStringLiteral("token")};
        for (int i = 0; i < 5000; ++i)
            batch.urls.append(CommandLine::fileURL("/tmp/" + QByteArray(220, 'x') + "/caf\xe9 " +
                                                   QByteArray::number(i) + ".pdf"));
        const QList<QByteArray> frames = HandOverFrame::encode(batch);
        QVERIFY(frames.size() > 4);
        QByteArray stream;
        for (const QByteArray& frame : frames) {
            // The frame's size here includes its length bytes, and even so it must keep to half of
            // what a reader accepts.
            QVERIFY(frame.size() <= HandOverFrame::maximumPayload / 2);
            const auto reading = HandOverFrame::decode(frame);
            QCOMPARE(reading.status, HandOverFrame::Reading::Status::complete);
            // Comparing addresses finds the first and last frame, since the loop refers to the
            // list's own elements. All but the last announce more, and all but the first come
            // without the token.
            QCOMPARE(reading.more, &frame != &frames.last());
            QCOMPARE(reading.batch.activationToken.isEmpty(), &frame != &frames.first());
            stream += frame;
        }
        // Pieces of 1 and 7 bytes split even the four-byte length, 4096 cuts frames at arbitrary
        // places, and the last size hands over all frames in one call.
        for (const qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(4096), stream.size()}) {
            HandOverFrame::BatchReader reader;
            auto status = HandOverFrame::BatchReader::Status::incomplete;
            for (qsizetype at = 0; at < stream.size(); at += piece) {
                // Checked before each piece, so a reader that calls the batch complete before the
                // final piece is caught. The last piece may be shorter, hence the min below.
                QCOMPARE(status, HandOverFrame::BatchReader::Status::incomplete);
                status = reader.add(QByteArrayView(stream).sliced(at, std::min(piece, stream.size() - at)));
            }
            QCOMPARE(status, HandOverFrame::BatchReader::Status::complete);
            QCOMPARE(reader.batch(), batch);
        }
    }

    void frame_malformed_data()
    {
        // complete tells whether the batch is still accepted: faults in urls or more refuse it,
        // while a bad token costs just the token.
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("complete");
        QTest::newRow("not JSON") << QByteArray("hello") << false;
        QTest::newRow("array") << QByteArray("[]") << false;
        QTest::newRow("no urls") << QByteArray("{}") << false;
        QTest::newRow("urls not a list") << QByteArray("{\"urls\":\"file:///a\"}") << false;
        QTest::newRow("relative URL") << QByteArray("{\"urls\":[\"a.txt\"]}") << false;
        // The command line accepts this form because it knows the working folder; decode is given
        // nothing but bytes and has no folder to resolve it against.
        QTest::newRow("relative file URL") << QByteArray("{\"urls\":[\"file:a.txt\"]}") << false;
        QTest::newRow("number in urls") << QByteArray("{\"urls\":[1]}") << false;
        QTest::newRow("more not a flag") << QByteArray("{\"urls\":[],\"more\":1}") << false;
        // The token holds a space and a newline. It is dropped, and the batch is still read.
        QTest::newRow("bad token dropped")
            << QByteArray("{\"urls\":[],\"activationToken\":\"a b\\n\"}") << true;
        QTest::newRow("token not text") << QByteArray("{\"urls\":[],\"activationToken\":5}") << true;
    }
    void frame_malformed()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, complete);
        const auto reading = HandOverFrame::decode(frame(payload));
        QCOMPARE(reading.status, complete ? HandOverFrame::Reading::Status::complete
                                          : HandOverFrame::Reading::Status::malformed);
        // Holds for every row: whether the frame is refused or its token dropped, no part of a bad
        // token may come through.
        QVERIFY(reading.batch.activationToken.isEmpty());
    }

    // A length over the limit is refused before anything is read; bytes after the last frame, and a batch
    // whose frames together pass the batch's limit, make the batch malformed.
    void frame_limitsAndTrailingBytes()
    {
        using Status = HandOverFrame::BatchReader::Status;
        QByteArray oversized(4, '\0');
        // Writes a length one over the limit with no payload behind it. The answer must be
        // malformed, not incomplete, or a reader would go on waiting for bytes it should never
        // take.
        qToBigEndian(static_cast<quint32>(HandOverFrame::maximumPayload + 1), oversized.data());
        QCOMPARE(HandOverFrame::decode(oversized).status, HandOverFrame::Reading::Status::malformed);
        // Four FF bytes are the largest unsigned length, 4294967295; read as a signed number they
        // would be -1 and could slip under the limit.
        QCOMPARE(HandOverFrame::decode(QByteArray(4, '\xff')).status,
                 HandOverFrame::Reading::Status::malformed);

        // Two ways for a byte to come too late: in the same call as the last frame, and in a later
        // call, where it turns a batch already complete into a malformed one.
        HandOverFrame::BatchReader trailing;
        QCOMPARE(trailing.add(HandOverFrame::encode({}).first() + "x"), Status::malformed);
        HandOverFrame::BatchReader late;
        QCOMPARE(late.add(HandOverFrame::encode({}).first()), Status::complete);
        QCOMPARE(late.add("x"), Status::malformed);

        // Frames that each keep to the limit but never end.
        const QByteArray endless = frame("{\"more\":true,\"urls\":[\"file:///" +
                                         QByteArray(HandOverFrame::maximumPayload - 64, 'x') + "\"]}");
        HandOverFrame::BatchReader reader;
        Status status = Status::incomplete;
        for (qsizetype sent = 0; status == Status::incomplete; sent += endless.size()) {
            // Keeps the loop finite. The reader must refuse before more than maximumBatch bytes
            // have gone in; without this check a reader with no limit would be fed for ever.
            QVERIFY(sent <= HandOverFrame::maximumBatch);
            status = reader.add(endless);
        }
        QCOMPARE(status, Status::malformed);
    }

private:
    // Puts the payload's length in front as four big-endian bytes that do not count themselves:
    // "hello" becomes 00 00 00 05 and the five letters. The payload is not checked, so a test can
    // wrap whatever it likes.
    static QByteArray frame(const QByteArray& payload)
    {
        QByteArray bytes(4, '\0');
        qToBigEndian(static_cast<quint32>(payload.size()), bytes.data());
        return bytes + payload;
    }
};

QUORVALEN_TEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
