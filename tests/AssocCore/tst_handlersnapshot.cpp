/*
 * Checks how a handler snapshot and its entries turn into JSON and back, which malformed input is
 * refused and at which coding path, and how a signature over a snapshot holds or breaks. Most
 * tests are table-driven: a `_data` slot fills rows, then the slot of the same name runs once per
 * row. Entry tests call `toJson` and `fromJson` directly, while snapshot tests also go through
 * `JSONFile` as text or a file. The signing tests share one constant key and start from a fresh
 * `workSnapshot()`, so no test depends on what another left behind.
 */
#include "HandlerSnapshot.h"
#include "JSONFile.h"
#include "TestHome.h"

#include <QJsonDocument>
#include <QTest>

#include <functional>

using DecodedEntry = Decoded<HandlerSnapshotEntry>;
using SnapshotEdit = std::function<void(HandlerSnapshot&)>;
// QTest columns hold their values through Qt's metatype system, so both row types are declared to
// it. The macro specialises a Qt template and therefore has to stay at global scope, outside the
// unnamed namespace below.
Q_DECLARE_METATYPE(DecodedEntry)
Q_DECLARE_METATYPE(SnapshotEdit)

namespace {

// Fixed bytes make signatures repeatable from run to run. `signing_isPerKey` builds a second key
// with different bytes to compare against this one.
const IntegrityKey key(QByteArray(32, 'k'), false);
// Handed to `fromJson` as the place of the entry being read. Errors in a member extend it, as in
// `entries[0].target`, while errors about the entry as a whole carry it unchanged.
const QString entryPath = QStringLiteral("entries[0]");

// `object()` gives an empty object when the text does not parse or is not an object, so a typo in
// a row shows up as missing keys rather than as a parse error. A value that is not an object has
// to be built as a `QJsonValue` directly.
QJsonValue json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The arguments are positional: target, association, previous app, previous path, `wasProxied`,
// previous route. All three optional texts are set, so that the written form shows each of their
// keys.
HandlerSnapshotEntry pdfEntry()
{
    return HandlerSnapshotEntry{Target::ext(QStringLiteral("pdf")),
                                Association::contentType(QStringLiteral("application/pdf")),
                                QStringLiteral("org.example.Viewer"),
                                QStringLiteral("/usr/share/applications/org.example.Viewer.desktop"),
                                false,
                                QStringLiteral("org.example.Reader")};
}

// How the user's lists named text/plain: the shared list with its default, a desktop's own list without one.
ListLines plainLines()
{
    // The first list had 4 lines and keeps the one at place 1, which fits the rule that a place
    // lies below the count. The second did not exist, so its count is 0 and its groups and lines
    // are empty.
    return ListLines{QStringLiteral("text/plain"),
                     {ListLines::List{QStringLiteral("mimeapps.list"),
                                      true,
                                      4,
                                      {QStringLiteral("Default Applications")},
                                      {{1, QStringLiteral("Default Applications"),
                                        QStringLiteral("text/plain=org.example.Viewer.desktop;")}}},
                      ListLines::List{QStringLiteral("gnome-mimeapps.list"), false, 0, {}, {}}}};
}

// Unsigned, with two entries that differ on purpose: the first has its optional texts set and
// `wasProxied` false, the second has none and `wasProxied` true. The edits in the signing tests
// pick entries by index and rely on this. The 250 milliseconds matter too, because the file test
// expects them to be lost.
HandlerSnapshot workSnapshot()
{
    return HandlerSnapshot{
        QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301"),
        QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 250), Qt::UTC),
        QStringLiteral("Work"),
        QStringLiteral("Viewer"),
        {pdfEntry(), HandlerSnapshotEntry{Target::scheme(QStringLiteral("mailto")),
                                          Association::urlScheme(QStringLiteral("mailto")), std::nullopt,
                                          std::nullopt, true, std::nullopt}}};
}

// Returns the full `DecodedEntry` rather than a bare `std::unexpected`, because a value streamed
// into a row must have exactly the type its column was declared with.
DecodedEntry corrupted(const QString& path, const QString& description)
{
    return std::unexpected(DecodeError::corrupted(path, description));
}

} // namespace

// Column names in the `_data` slots must match the `QFETCH` names in their tests, and values must
// be streamed in column order. QTest checks both at run time, not when compiling.
class TestHandlerSnapshot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs an entry with its whole JSON form, so a key written needlessly fails the
    // comparison just as a missing one does.
    void entry_writtenForm_data()
    {
        QTest::addColumn<HandlerSnapshotEntry>("entry");
        QTest::addColumn<QJsonValue>("expected");
        // Unset optionals leave no key behind, and neither does `beganAsking` when it is false,
        // yet `wasProxied` is written even when false. Schemes carry a trailing colon, which is
        // what tells them from extensions and content types on reading.
        QTest::newRow("nothing held before")
            << HandlerSnapshotEntry{Target::scheme(QStringLiteral("mailto")),
                                    Association::urlScheme(QStringLiteral("mailto"))}
            << json(R"({"association":"mailto:","target":"mailto:","wasProxied":false})");
        QTest::newRow("everything present")
            << pdfEntry() << json(R"({"association":"application/pdf","target":"pdf","wasProxied":false,
                        "previousBundleID":"org.example.Viewer",
                        "previousPath":"/usr/share/applications/org.example.Viewer.desktop",
                        "previousRouteBundleID":"org.example.Reader"})");
        // Starts from the two required fields and sets the later ones by name, leaving the
        // previous app, path and route unset so that their keys stay out of the expected JSON.
        HandlerSnapshotEntry withLines{Target::ext(QStringLiteral("txt")),
                                       Association::contentType(QStringLiteral("text/plain"))};
        withLines.previousLines = plainLines();
        withLines.beganAsking = true;
        withLines.changedTo = {QStringLiteral("org.quorvalen.Quorvalen")};
        // A list that did not exist is still written in full, with `existed` false, a zero count
        // and empty arrays, so reading it back gives both lists in the same order.
        QTest::newRow("the lists' lines, the asking the change began and the apps it could write")
            << withLines << json(R"({"association":"text/plain","target":"txt","wasProxied":false,
                        "beganAsking":true,"changedTo":["org.quorvalen.Quorvalen"],
                        "previousLines":{"key":"text/plain","lists":[
                            {"existed":true,"groups":["Default Applications"],"lineCount":4,
                             "lines":[{"at":1,"group":"Default Applications",
                                       "text":"text/plain=org.example.Viewer.desktop;"}],
                             "name":"mimeapps.list"},
                            {"existed":false,"groups":[],"lineCount":0,"lines":[],
                             "name":"gnome-mimeapps.list"}]}})");
    }
    void entry_writtenForm()
    {
        QFETCH(HandlerSnapshotEntry, entry);
        QFETCH(QJsonValue, expected);
        // Compares JSON values, not text, so the order of keys in the rows is free.
        QCOMPARE(entry.toJson(), expected);
        // The same JSON must read back as the entry it came from, which ties the two directions
        // together: a field that is written but not read would fail here.
        QCOMPARE(HandlerSnapshotEntry::fromJson(expected, entryPath), DecodedEntry(entry));
    }

    // Rows cover the older keys `ext` and `typeIdentifier`, the current keys `target` and
    // `association`, which one wins when both are present, and the exact error for input that is
    // refused.
    void entry_reading_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<DecodedEntry>("expected");
        const Target pdf = Target::ext(QStringLiteral("pdf"));
        const Association pdfType = Association::contentType(QStringLiteral("com.adobe.pdf"));

        QTest::newRow("older form") << json(R"({"ext":"pdf","typeIdentifier":"com.adobe.pdf"})")
                                    << DecodedEntry(HandlerSnapshotEntry{pdf, pdfType});
        // The two fields are read independently. The colon in `mailto:` makes the target a scheme,
        // while `mailto` without one stays a content type.
        QTest::newRow("older ext naming a scheme")
            << json(R"({"ext":"mailto:","typeIdentifier":"mailto"})")
            << DecodedEntry(HandlerSnapshotEntry{Target::scheme(QStringLiteral("mailto")),
                                                 Association::contentType(QStringLiteral("mailto"))});
        // Once its dot is set aside, `.` leaves no extension. The error sits on the entry itself,
        // the same as when no target key is present at all.
        QTest::newRow("older ext naming nothing")
            << json(R"({"ext":".","typeIdentifier":"com.adobe.pdf"})")
            << corrupted(entryPath, QStringLiteral("entry names no target"));
        QTest::newRow("no target at all") << json(R"({"association":"com.adobe.pdf"})")
                                          << corrupted(entryPath, QStringLiteral("entry names no target"));
        // A JSON null counts as an absent key, so `ext` is used, and `PDF` gives a target equal to
        // the one made from `pdf`.
        QTest::newRow("null target falls back to ext")
            << json(R"({"target":null,"ext":"PDF","association":"com.adobe.pdf"})")
            << DecodedEntry(HandlerSnapshotEntry{pdf, pdfType});
        QTest::newRow("target wins over ext")
            << json(R"({"target":"pdf","ext":"doc","association":"com.adobe.pdf"})")
            << DecodedEntry(HandlerSnapshotEntry{pdf, pdfType});
        // An empty string, unlike null, counts as present: it is an error at `.target` and does
        // not fall back to the usable `ext` beside it.
        QTest::newRow("empty target")
            << json(R"({"target":"","ext":"pdf","association":"com.adobe.pdf"})")
            << corrupted(entryPath + QStringLiteral(".target"), QStringLiteral("empty target"));
        QTest::newRow("association from typeIdentifier")
            << json(R"({"target":"pdf","typeIdentifier":"com.adobe.pdf"})")
            << DecodedEntry(HandlerSnapshotEntry{pdf, pdfType});
        QTest::newRow("association wins over typeIdentifier")
            << json(R"({"target":"pdf","association":"com.adobe.pdf","typeIdentifier":"public.data"})")
            << DecodedEntry(HandlerSnapshotEntry{pdf, pdfType});
        // Saved under the current key it would read back as the scheme "web" and fail its own MAC.
        QTest::newRow("older type holding a colon is refused")
            << json(R"({"target":"pdf","typeIdentifier":"web:x"})")
            << corrupted(entryPath + QStringLiteral(".typeIdentifier"),
                         QStringLiteral("content type holds \":\""));
        QTest::newRow("lone surrogate in target")
            << json(R"({"target":"pd\ud800f","association":"com.adobe.pdf"})")
            << corrupted(entryPath + QStringLiteral(".target"),
                         QStringLiteral("String is not valid Unicode"));
        QTest::newRow("lone surrogate in association")
            << json(R"({"target":"pdf","association":"com.adobe.\udfffpdf"})")
            << corrupted(entryPath + QStringLiteral(".association"),
                         QStringLiteral("String is not valid Unicode"));
        QTest::newRow("lone surrogate in previous path")
            << json(R"({"target":"pdf","association":"com.adobe.pdf","previousPath":"/a\ud83d"})")
            << corrupted(entryPath + QStringLiteral(".previousPath"),
                         QStringLiteral("String is not valid Unicode"));
        // Under the current key the part before the colon becomes the scheme, so `web:x` reads as
        // `web` and the `x` is dropped.
        QTest::newRow("the same text as association is a scheme")
            << json(R"({"target":"pdf","association":"web:x"})")
            << DecodedEntry(HandlerSnapshotEntry{pdf, Association::urlScheme(QStringLiteral("web"))});
        // With both keys missing, the error names the older key `typeIdentifier`, the fallback,
        // and is placed at the entry rather than at a member.
        QTest::newRow("no association at all")
            << json(R"({"target":"pdf"})")
            << DecodedEntry(
                   std::unexpected(DecodeError::keyNotFound(entryPath, QStringLiteral("typeIdentifier"))));
        QTest::newRow("missing wasProxied is false, present optionals kept")
            << json(R"({"target":"pdf","association":"com.adobe.pdf","previousPath":"/a"})")
            << DecodedEntry(HandlerSnapshotEntry{pdf, pdfType, std::nullopt, QStringLiteral("/a")});
        // Absence means false, as in the row above, but a value of the wrong type is an error and
        // is not converted.
        QTest::newRow("wasProxied not a Boolean")
            << json(R"({"target":"pdf","association":"com.adobe.pdf","wasProxied":"yes"})")
            << DecodedEntry(std::unexpected(DecodeError::typeMismatch(
                   entryPath + QStringLiteral(".wasProxied"), QStringLiteral("a Boolean"))));
        QTest::newRow("target not text")
            << json(R"({"target":7,"association":"com.adobe.pdf"})")
            << DecodedEntry(std::unexpected(DecodeError::typeMismatch(entryPath + QStringLiteral(".target"),
                                                                      QStringLiteral("a string"))));
        // A negative place is reported at the line's own `.at`, unlike the rows below, whose
        // errors sit on the whole `lines` array.
        QTest::newRow("lines of a list that names no line")
            << json(R"({"target":"pdf","association":"com.adobe.pdf","previousLines":{"key":"a/b","lists":[
                        {"existed":true,"lineCount":1,"lines":[{"at":-1,"group":"g","text":"t"}],"name":"l"}]}})")
            << corrupted(entryPath + QStringLiteral(".previousLines.lists[0].lines[0].at"),
                         QStringLiteral("a line before the first"));
        // An undo counts on the lines' places in a list of so many lines: a record that cannot hold them is
        // refused, rather than undone past the end of a list.
        const QString misplaced = entryPath + QStringLiteral(".previousLines.lists[0].lines");
        // Puts one list into an otherwise valid entry, so that the list alone decides the outcome.
        // The joined bytes are a temporary, which lives until `json` has made its own copy.
        const auto linesOfList = [](const char* list) {
            return json(
                (QByteArray(R"({"target":"pdf","association":"com.adobe.pdf","previousLines":{"key":"a/b",
                                      "lists":[)") +
                 list + "]}}")
                    .constData());
        };
        QTest::newRow("more lines than the list had")
            << linesOfList(
                   R"({"existed":true,"lineCount":0,"lines":[{"at":0,"group":"g","text":"t"}],"name":"l"})")
            << corrupted(misplaced, QStringLiteral("lines that no list of 0 lines holds"));
        // Places count from zero: a list of 2 lines has places 0 and 1, so 2 is already past the
        // end.
        QTest::newRow("a line past the list's end")
            << linesOfList(
                   R"({"existed":true,"lineCount":2,"lines":[{"at":2,"group":"g","text":"t"}],"name":"l"})")
            << corrupted(misplaced, QStringLiteral("lines that no list of 2 lines holds"));
        // Both places are below 5 and two lines would fit, so the repeated place 1 is what gets
        // refused.
        QTest::newRow("two lines in one place")
            << linesOfList(R"({"existed":true,"lineCount":5,"lines":[{"at":1,"group":"g","text":"t"},
                              {"at":1,"group":"g","text":"u"}],"name":"l"})")
            << corrupted(misplaced, QStringLiteral("lines that no list of 5 lines holds"));
        // Place 1 would fit a count of 5. The refusal comes from `existed` being false, though the
        // message still quotes the count.
        QTest::newRow("lines of a list that was not there")
            << linesOfList(
                   R"({"existed":false,"lineCount":5,"lines":[{"at":1,"group":"g","text":"t"}],"name":"l"})")
            << corrupted(misplaced, QStringLiteral("lines that no list of 5 lines holds"));
        // The count is checked even when there are no lines to place.
        QTest::newRow("a negative count")
            << linesOfList(R"({"existed":true,"lineCount":-3,"lines":[],"name":"l"})")
            << corrupted(misplaced, QStringLiteral("lines that no list of -3 lines holds"));
        // Built without `json`, which would turn a bare string into an empty object and test a
        // missing target instead.
        QTest::newRow("not an object")
            << QJsonValue(QStringLiteral("pdf"))
            << DecodedEntry(
                   std::unexpected(DecodeError::typeMismatch(entryPath, QStringLiteral("an object"))));
    }
    void entry_reading()
    {
        QFETCH(QJsonValue, value);
        QFETCH(DecodedEntry, expected);
        const DecodedEntry entry = HandlerSnapshotEntry::fromJson(value, entryPath);
        // For a row expecting failure, the error is compared by itself before the whole result.
        if (!expected)
            QCOMPARE(entry.error(), expected.error());
        // A `std::expected` holding a value never equals one holding an error, so this also fails
        // when a row meant to decode is refused.
        QCOMPARE(entry, expected);
    }

    // Decoding takes `ext` and `typeIdentifier`, and encoding writes `target` and `association` in
    // their place, adding the `wasProxied` default.
    void olderForm_isWrittenInTheCurrentForm()
    {
        const auto snapshot = JSONFile::decode<HandlerSnapshot>(QByteArray(
            R"({"id":"a","date":"2024-05-06T07:08:09Z","label":"Work","targetAppName":"Viewer",
                "entries":[{"ext":"pdf","typeIdentifier":"com.adobe.pdf","previousBundleID":"org.example.Viewer"}]})"));
        QVERIFY(snapshot);
        // Byte-exact on purpose: sorted keys, two-space indent, a space on each side of the colon,
        // no final newline, and no `mac` key for an unsigned snapshot.
        QCOMPARE(
            JSONFile::encode(*snapshot),
            QByteArray("{\n  \"date\" : \"2024-05-06T07:08:09Z\",\n  \"entries\" : [\n    {\n"
                       "      \"association\" : \"com.adobe.pdf\",\n"
                       "      \"previousBundleID\" : \"org.example.Viewer\",\n"
                       "      \"target\" : \"pdf\",\n      \"wasProxied\" : false\n    }\n  ],\n"
                       "  \"id\" : \"a\",\n  \"label\" : \"Work\",\n  \"targetAppName\" : \"Viewer\"\n}"));
    }

    void snapshot_roundTrip()
    {
        HandlerSnapshot snapshot = workSnapshot();
        // Encoding keeps whole seconds, so the 250 milliseconds are cut first. Otherwise the
        // decoded copy would differ from the snapshot.
        snapshot.date = Json::wholeSeconds(snapshot.date);
        QCOMPARE(JSONFile::decode<HandlerSnapshot>(JSONFile::encode(snapshot)), snapshot);
        const HandlerSnapshot signedSnapshot = snapshot.signedWith(key);
        // Shows that the signature really reaches the text; the next comparison then shows that it
        // is read back unchanged.
        QVERIFY(JSONFile::encode(signedSnapshot).contains("\"mac\" : \""));
        QCOMPARE(JSONFile::decode<HandlerSnapshot>(JSONFile::encode(signedSnapshot)), signedSnapshot);
    }

    // Each row spoils one thing in a small snapshot object. A missing key is reported at the
    // object that lacks it, here the empty root path, while a bad value is reported at its own
    // key.
    void snapshot_unreadable_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("codingPath");
        QTest::newRow("no id")
            << json(R"({"date":"2024-05-06T07:08:09Z","label":"","targetAppName":"","entries":[]})")
            << QString();
        QTest::newRow("no date") << json(R"({"id":"a","label":"","targetAppName":"","entries":[]})")
                                 << QString();
        QTest::newRow("no label")
            << json(R"({"id":"a","date":"2024-05-06T07:08:09Z","targetAppName":"","entries":[]})")
            << QString();
        QTest::newRow("no targetAppName")
            << json(R"({"id":"a","date":"2024-05-06T07:08:09Z","label":"","entries":[]})") << QString();
        QTest::newRow("no entries")
            << json(R"({"id":"a","date":"2024-05-06T07:08:09Z","label":"","targetAppName":""})") << QString();
        QTest::newRow("date as a number")
            << json(R"({"id":"a","date":737000000,"label":"","targetAppName":"","entries":[]})")
            << QStringLiteral("date");
        QTest::newRow("date not ISO 8601")
            << json(R"({"id":"a","date":"6 May 2024","label":"","targetAppName":"","entries":[]})")
            << QStringLiteral("date");
        // One Base64 character carries 6 bits, less than a byte, so `a` cannot be decoded.
        QTest::newRow("mac not Base64")
            << json(
                   R"({"id":"a","date":"2024-05-06T07:08:09Z","label":"","targetAppName":"","entries":[],"mac":"a"})")
            << QStringLiteral("mac");
        QTest::newRow("entries not a list")
            << json(R"({"id":"a","date":"2024-05-06T07:08:09Z","label":"","targetAppName":"","entries":{}})")
            << QStringLiteral("entries");
        // The path gains the index of the failing entry, so one bad entry makes the whole snapshot
        // unreadable instead of being skipped.
        QTest::newRow("an entry naming no target")
            << json(
                   R"({"id":"a","date":"2024-05-06T07:08:09Z","label":"","targetAppName":"","entries":[{"ext":"*"}]})")
            << QStringLiteral("entries[0]");
    }
    void snapshot_unreadable()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, codingPath);
        // An empty path marks the root, so member paths come out as `date`, without a leading dot.
        const auto snapshot = HandlerSnapshot::fromJson(value, QString());
        QVERIFY(!snapshot);
        QCOMPARE(snapshot.error().codingPath, codingPath);
    }

    void signing_roundTripsThroughAFile()
    {
        // Fractions of a second are not stored: the read-back copy still verifies.
        const HandlerSnapshot signedSnapshot = workSnapshot().signedWith(key);
        // The signature is 32 bytes long. The rows that alter byte 31 and cut it to 16 bytes build
        // on this.
        QCOMPARE(signedSnapshot.mac->size(), 32);
        QVERIFY(signedSnapshot.isSignedBy(key));
        const QString file = TestHome::makeFolder(QStringLiteral("snapshots")) + QStringLiteral("/a.json");
        QVERIFY(JSONFile::save(signedSnapshot, file));
        const auto readBack = JSONFile::load<HandlerSnapshot>(file);
        QVERIFY(readBack);
        // Proves that the stored date did lose its fraction; without this, the check below would
        // say nothing about signing at whole seconds.
        QVERIFY(readBack->date != signedSnapshot.date);
        QVERIFY(readBack->isSignedBy(key));
    }

    // `QDateTime` compares instants, so 07:08:09.250 UTC equals 02:08:09.250 at five hours behind.
    // The signature has to follow the same rule, or two equal snapshots could disagree on whether
    // they verify.
    void signing_equalValuesSignAlike()
    {
        const HandlerSnapshot signedSnapshot = workSnapshot().signedWith(key);
        HandlerSnapshot otherZone = signedSnapshot;
        otherZone.date = signedSnapshot.date.toOffsetFromUtc(-5 * 3600);
        QCOMPARE(otherZone, signedSnapshot);
        QVERIFY(otherZone.isSignedBy(key));
        // Signing a snapshot that already has a signature gives the same bytes again, so the old
        // `mac` is not part of what is signed.
        QCOMPARE(signedSnapshot.signedWith(key).mac, signedSnapshot.mac);
    }

    // Each row is a function that changes one thing in a signed snapshot without signing it again.
    // An edit must really change the value, or the test would fail on a snapshot that still
    // verifies.
    void signing_anyEditBreaksIt_data()
    {
        QTest::addColumn<SnapshotEdit>("edit");
        QTest::newRow("id") << SnapshotEdit([](HandlerSnapshot& s) { s.id = QStringLiteral("other"); });
        // A full second, since a smaller step could vanish when the fraction is dropped.
        QTest::newRow("date") << SnapshotEdit([](HandlerSnapshot& s) { s.date = s.date.addSecs(1); });
        QTest::newRow("label") << SnapshotEdit([](HandlerSnapshot& s) { s.label = QStringLiteral("Home"); });
        QTest::newRow("app name") << SnapshotEdit(
            [](HandlerSnapshot& s) { s.targetAppName = QStringLiteral("None"); });
        QTest::newRow("entry dropped") << SnapshotEdit([](HandlerSnapshot& s) { s.entries.removeLast(); });
        QTest::newRow("entries reordered")
            << SnapshotEdit([](HandlerSnapshot& s) { s.entries.swapItemsAt(0, 1); });
        QTest::newRow("entry target") << SnapshotEdit(
            [](HandlerSnapshot& s) { s.entries[0].target = Target::ext(QStringLiteral("doc")); });
        QTest::newRow("entry association") << SnapshotEdit([](HandlerSnapshot& s) {
            s.entries[0].association = Association::contentType(QStringLiteral("public.data"));
        });
        QTest::newRow("entry previous app") << SnapshotEdit(
            [](HandlerSnapshot& s) { s.entries[0].previousBundleID = QStringLiteral("org.example.Evil"); });
        QTest::newRow("entry previous path")
            << SnapshotEdit([](HandlerSnapshot& s) { s.entries[0].previousPath.reset(); });
        // Uses the second entry because its flag is true; the first is already false, so the edit
        // would change nothing there.
        QTest::newRow("entry proxied")
            << SnapshotEdit([](HandlerSnapshot& s) { s.entries[1].wasProxied = false; });
        QTest::newRow("entry route") << SnapshotEdit(
            [](HandlerSnapshot& s) { s.entries[1].previousRouteBundleID = QStringLiteral("x"); });
        QTest::newRow("entry lines added")
            << SnapshotEdit([](HandlerSnapshot& s) { s.entries[0].previousLines = plainLines(); });
        QTest::newRow("entry asking added")
            << SnapshotEdit([](HandlerSnapshot& s) { s.entries[1].beganAsking = true; });
        QTest::newRow("mac removed") << SnapshotEdit([](HandlerSnapshot& s) { s.mac.reset(); });
        // Inverting all bits of the last byte is sure to change it, and shows that the comparison
        // runs to the end of the signature.
        QTest::newRow("mac altered") << SnapshotEdit(
            [](HandlerSnapshot& s) { (*s.mac)[31] = static_cast<char>(~s.mac->at(31)); });
        // The 16 bytes left are still correct, so this checks that a matching prefix is not
        // enough.
        QTest::newRow("mac truncated") << SnapshotEdit([](HandlerSnapshot& s) { s.mac = s.mac->left(16); });
        // A present but empty signature is a different state from the removed one above, and must
        // fail as well.
        QTest::newRow("mac empty") << SnapshotEdit([](HandlerSnapshot& s) { s.mac = QByteArray(); });
    }
    void signing_anyEditBreaksIt()
    {
        QFETCH(SnapshotEdit, edit);
        HandlerSnapshot snapshot = workSnapshot().signedWith(key);
        edit(snapshot);
        QVERIFY(!snapshot.isSignedBy(key));
    }

    // Signing again with another key replaces the signature rather than adding one, so the new
    // copy verifies under the second key and no longer under the first.
    void signing_isPerKey()
    {
        const IntegrityKey other(QByteArray(32, 'o'), true);
        const HandlerSnapshot signedSnapshot = workSnapshot().signedWith(key);
        QVERIFY(!signedSnapshot.isSignedBy(other));
        const HandlerSnapshot resigned = signedSnapshot.signedWith(other);
        QVERIFY(resigned.isSignedBy(other));
        QVERIFY(!resigned.isSignedBy(key));
    }

    // A record that keeps the lists' lines signs and verifies like any other, and any edit of them breaks it.
    void signing_coversTheListsLines()
    {
        HandlerSnapshot snapshot = workSnapshot();
        snapshot.entries[0].previousLines = plainLines();
        // `signedWith` returns a signed copy, so the result is assigned back. The lines must be in
        // place before this, since adding them afterwards breaks the signature.
        snapshot = snapshot.signedWith(key);
        QVERIFY(snapshot.isSignedBy(key));
        snapshot.entries[0].previousLines->lists[0].lines[0].text =
            QStringLiteral("text/plain=evil.desktop;");
        QVERIFY(!snapshot.isSignedBy(key));
    }

    // An empty entry list can still be signed. `empty` itself stays unsigned because signing made
    // a copy, so the last check shows that a snapshot without a signature does not verify.
    void signing_withoutEntries()
    {
        HandlerSnapshot empty = workSnapshot();
        empty.entries.clear();
        QVERIFY(empty.signedWith(key).isSignedBy(key));
        QVERIFY(!empty.isSignedBy(key));
    }
};

// The `.moc` include has to come after the class: moc's output for a `Q_OBJECT` class defined in a
// source file needs the full definition above it.
QUORVALEN_TEST_MAIN(TestHandlerSnapshot)
#include "tst_handlersnapshot.moc"
