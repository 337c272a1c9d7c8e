/*
 * Checks how property lists are read, from raw bytes up to the bundles and app names built on
 * them. Inputs come from a fixture, from files written into test folders, and from two builders
 * that wrap text in a small binary or XML dictionary, so a test can place a NUL exactly where it
 * wants one. Most tests hand these bytes to the parser directly; the later ones go through a
 * bundle reader over files on disk. The own bundle, an environment variable and the installed
 * bundle reader are process-wide, so tests that set the last two undo it before they end.
 */
#include "AppRef.h"
#include "BundleInfo.h"
#include "DesktopBundleReader.h"
#include "OwnBundle.h"
#include "PlistReader.h"
#include "Resources.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// An Info.plist with one value of every kind the reader converts.
QByteArray viewerPlist()
{
    QFile file(QStringLiteral(QUORVALEN_TEST_DATA_DIR "/fixtures/Viewer-Info.plist"));
    // QVERIFY returns without a value on failure, so it cannot be used in a function that returns
    // bytes; a missing fixture ends the whole run instead.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture Viewer-Info.plist");
    return file.readAll();
}

// How a binary property list writes its keys and strings: as ASCII, or as UTF-16 (as it writes text that is
// not ASCII). Either way they may hold any byte or code unit, NUL included.
enum class BinaryText
{
    ascii,
    utf16
};

// A binary property list holding one dictionary.
QByteArray binaryDictionary(const QList<std::pair<QString, QString>>& entries,
                            BinaryText encoding = BinaryText::utf16)
{
    // Writes one text object: a marker byte with the length in its low four bits, then the
    // characters. "Id" becomes 52 49 64 as ASCII and 62 00 49 00 64 as UTF-16, so the length
    // counts code units, not bytes.
    const auto text = [encoding](const QString& value) {
        // A low nibble of 15 means the real length follows in a separate object, which this
        // builder does not write.
        Q_ASSERT(value.size() < 15);
        const bool ascii = encoding == BinaryText::ascii;
        QByteArray out(1, static_cast<char>((ascii ? 0x50 : 0x60) | value.size()));
        for (const QChar c : value) {
            // UTF-16 in a binary property list is big-endian, so the high byte goes first.
            if (!ascii)
                out += static_cast<char>(c.unicode() >> 8);
            out += static_cast<char>(c.unicode() & 0xff);
        }
        return out;
    };
    // The dictionary is object 0, and its marker holds the entry count in the low four bits, so
    // the same limit of 14 applies here, though nothing asserts it.
    const auto count = static_cast<int>(entries.size());
    QList<QByteArray> objects{QByteArray(1, static_cast<char>(0xd0 | count))};
    // All key references come first, then all value references. With two entries the dictionary is
    // d2 01 02 03 04: keys are objects 1 and 2, values 3 and 4. The objects must be appended below
    // in that same order.
    for (int i = 0; i < count; ++i)
        objects[0] += static_cast<char>(1 + i);
    for (int i = 0; i < count; ++i)
        objects[0] += static_cast<char>(1 + count + i);
    for (const auto& entry : entries)
        objects.append(text(entry.first));
    for (const auto& entry : entries)
        objects.append(text(entry.second));

    QByteArray out("bplist00");
    QByteArray offsets;
    // Each offset is taken before its object is appended. The first is 8, just past the header;
    // with two entries the dictionary takes 5 bytes, so the first key starts at 13.
    for (const QByteArray& object : std::as_const(objects)) {
        offsets += static_cast<char>(out.size());
        out += object;
    }
    // Offsets are stored in one byte each, and the offset table's own position is the largest, so
    // checking it here covers them all.
    Q_ASSERT(out.size() < 256);
    const auto offsetTable = static_cast<char>(out.size());
    out += offsets;
    // The trailer has a fixed length of 32 bytes and is found from the end of the data, so its
    // zero padding must add up exactly: 8 bytes here, then three 8-byte big-endian numbers.
    out += QByteArray(6, '\0') + '\x01' + '\x01'; // one-byte offsets and references
    out += QByteArray(7, '\0') + static_cast<char>(objects.size());
    // The index of the top object: 0, the dictionary.
    out += QByteArray(8, '\0');
    out += QByteArray(7, '\0') + offsetTable;
    return out;
}

QByteArray xmlDictionary(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body +
           "</dict></plist>";
}

// Counts what reaches the parser.
class CountingParses final : public PropertyListReading
{
public:
    std::optional<QVariant> parse(const QByteArray& bytes) const override
    {
        ++parses;
        return PlistReader().parse(bytes);
    }
    // Mutable because parse() is const in the interface.
    mutable int parses = 0;
};

} // namespace

class TestPlist : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_xmlGivesQtValues()
    {
        const auto value = PlistReader().parse(viewerPlist());
        QVERIFY(value);
        const QVariantMap map = value->toMap();
        QCOMPARE(map.value(QStringLiteral("CFBundleIdentifier")).toString(),
                 QStringLiteral("com.example.Viewer"));
        QCOMPARE(map.value(QStringLiteral("Count")).toLongLong(), 7);
        QCOMPARE(map.value(QStringLiteral("Ratio")).toDouble(), 0.5);
        // The type itself is compared, since toBool() would also accept a number or a string.
        QCOMPARE(map.value(QStringLiteral("Flag")).typeId(), QMetaType::Bool);
        QCOMPARE(map.value(QStringLiteral("Blob")).toByteArray(), QByteArray("\x01\x02\x03"));
        const QVariantList types = map.value(QStringLiteral("CFBundleDocumentTypes")).toList();
        QCOMPARE(types.size(), 1);
        QCOMPARE(types.first().toMap().value(QStringLiteral("CFBundleTypeExtensions")).toStringList(),
                 (QStringList{QStringLiteral("pdf"), QStringLiteral("ps")}));
    }

    void parse_binaryPlist()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("binary"));
        TestHome::writeFile(folder + QStringLiteral("/in.plist"), viewerPlist());
        QProcess convert;
        // Needs the plistutil tool on the path: if it cannot start, waitForFinished() returns
        // false and the test fails.
        convert.start(QStringLiteral("plistutil"),
                      {QStringLiteral("-i"), folder + QStringLiteral("/in.plist"), QStringLiteral("-o"),
                       folder + QStringLiteral("/out.plist"), QStringLiteral("-f"), QStringLiteral("bin")});
        QVERIFY(convert.waitForFinished());
        QCOMPARE(convert.exitCode(), 0);
        const auto value = PlistReader().readFile(folder + QStringLiteral("/out.plist"));
        QVERIFY(value);
        QCOMPARE(value->toMap().value(QStringLiteral("CFBundleIdentifier")).toString(),
                 QStringLiteral("com.example.Viewer"));
    }

    void parse_garbageGivesNothing()
    {
        QVERIFY(!PlistReader().parse(QByteArray()));
        QVERIFY(!PlistReader().parse(QByteArray("not a plist at all")));
        // The right header but only ten bytes in all, too few to hold the trailer.
        QVERIFY(!PlistReader().parse(QByteArray("bplist00\x01\x02", 10)));
        QVERIFY(!PlistReader().readFile(TestHome::root() + QStringLiteral("/absent.plist")));
    }

    void ownBundle_readsInfoPlist()
    {
        const BundleInfo bundle = OwnBundle::install(PlistReader());
        QCOMPARE(bundle.identifier, QStringLiteral("org.quorvalen.Quorvalen"));
        QCOMPARE(bundle.value(QStringLiteral("CFBundleDisplayName")).toString(), QStringLiteral("Quorvalen"));
        QVERIFY(!bundle.value(QStringLiteral("CFBundleShortVersionString")).toString().isEmpty());
        QCOMPARE(BundleInfo::main(), bundle);
    }

    void ownBundle_resourcesOverride()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("resources"));
        TestHome::writeFile(folder + QStringLiteral("/Info.plist"), viewerPlist());
        qputenv("QUORVALEN_RESOURCES_DIR", QFile::encodeName(folder));
        const BundleInfo bundle = OwnBundle::load(PlistReader());
        // Unset before the comparisons, because a failing one returns at once and would leave the
        // override in place for later tests.
        qunsetenv("QUORVALEN_RESOURCES_DIR");
        // Asked after the variable is gone, so the folder must no longer be used.
        QCOMPARE(Resources::path(QStringLiteral("x")).startsWith(folder), false);
        QCOMPARE(bundle.identifier, QStringLiteral("com.example.Viewer"));
    }

    // The property-list library asserts on a key or string holding a NUL; Debian keeps asserts on, so one
    // such Info.plist under an applications folder would abort every scan. Where the library keeps the NUL,
    // that was all; where it cuts the text short at it (XML keys, binary ASCII text), a key "Id\0evil" read
    // as "Id" and replaced the real one. Whatever the form, the value is invalid instead, an entry whose key
    // holds one is left out, and everything else is read.
    void parse_nulInKeyOrStringIsInvalidForThatKey_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QVariantMap>("expected");
        const QString name = QStringLiteral("Name");
        const QString id = QStringLiteral("Id");
        const QString nulInside = QStringLiteral("a") + QChar(0) + u'b';
        const QString nulInKey = id + QChar(0) + QStringLiteral("evil");
        // The key stays in the map with an invalid value. A reader that dropped the entry would
        // give a map of one element and fail the comparison.
        const QVariantMap invalidId{{id, QVariant()}, {name, QStringLiteral("ok")}};
        const QVariantMap realId{{id, QStringLiteral("real")}, {name, QStringLiteral("ok")}};
        for (const auto& [form, encoding] :
             {std::pair{"UTF-16", BinaryText::utf16}, {"ASCII", BinaryText::ascii}}) {
            QTest::addRow("NUL in a binary %s string", form)
                << binaryDictionary({{id, nulInside}, {name, QStringLiteral("ok")}}, encoding) << invalidId;
            QTest::addRow("NUL in a binary %s key", form)
                << binaryDictionary({{QStringLiteral("I") + QChar(0) + u'd', QStringLiteral("x")},
                                     {name, QStringLiteral("ok")}},
                                    encoding)
                << QVariantMap{{name, QStringLiteral("ok")}};
            // Cut at the NUL, the second key would read "Id" and its "fake" would overwrite
            // "real".
            QTest::addRow("a binary %s key with a NUL after the real one", form)
                << binaryDictionary({{id, QStringLiteral("real")},
                                     {nulInKey, QStringLiteral("fake")},
                                     {name, QStringLiteral("ok")}},
                                    encoding)
                << realId;
            // The control rows: they show that the builder's output is readable in both encodings,
            // so the other rows fail or pass because of the NUL.
            QTest::addRow("no NUL, binary %s", form)
                << binaryDictionary({{id, QStringLiteral("real")}, {name, QStringLiteral("ok")}}, encoding)
                << realId;
        }
        // The NUL is added as a single char, since a string literal appended as a C string would
        // end at it.
        QTest::newRow("NUL in an XML string") << xmlDictionary(QByteArray("<key>Id</key><string>a") + '\0' +
                                                               "b</string><key>Name</key><string>ok</string>")
                                              << invalidId;
        QTest::newRow("an XML key with a NUL after the real one")
            << xmlDictionary(QByteArray("<key>Id</key><string>real</string><key>Id") + '\0' +
                             "evil</key><string>fake</string><key>Name</key><string>ok</string>")
            << realId;
        // The reverse order catches a reader that cuts the key and keeps the first of two equal
        // keys.
        QTest::newRow("an XML key with a NUL before the real one")
            << xmlDictionary(QByteArray("<key>Id") + '\0' +
                             "evil</key><string>fake</string><key>Id</key><string>real</string>"
                             "<key>Name</key><string>ok</string>")
            << realId;
    }
    void parse_nulInKeyOrStringIsInvalidForThatKey()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QVariantMap, expected);
        const auto value = PlistReader().parse(bytes);
        // One bad string must not cost the whole document.
        QVERIFY(value);
        QCOMPARE(value->toMap(), expected);
    }

    // Entity-heavy text is quadratic inside the property-list library (80,000 "&quot;" take seconds), so an
    // Info.plist over the stated bound is refused before parsing (the library would read this one), and its
    // bundle is skipped like an unreadable one.
    void readFile_refusesWhatIsLargerThanTheBound()
    {
        const QString apps = TestHome::makeFolder(QStringLiteral("large"));
        const auto plistWith = [](const QByteArray& text) {
            return xmlDictionary("<key>CFBundleIdentifier</key><string>" + text + "</string>");
        };
        // Each "&quot;" is six bytes, so the text alone is 480,000 bytes.
        const QByteArray quotes = plistWith(QByteArray("&quot;").repeated(80000));
        QVERIFY(quotes.size() > PropertyListReading::maximumSize);
        TestHome::writeFile(apps + QStringLiteral("/Quotes.app/Contents/Info.plist"), quotes);
        // Padding fills what the wrapper leaves, so the file is exactly the maximum size: the
        // bound itself is still allowed.
        const QByteArray justInside =
            plistWith(QByteArray(PropertyListReading::maximumSize - plistWith({}).size(), 'a'));
        QCOMPARE(justInside.size(), PropertyListReading::maximumSize);
        TestHome::writeFile(apps + QStringLiteral("/Plain.app/Contents/Info.plist"), justInside);

        const auto counting = std::make_shared<CountingParses>();
        const DesktopBundleReader reader(counting);
        QCOMPARE(reader.infoDictionary(apps + QStringLiteral("/Quotes.app")), std::nullopt);
        // The refusal came before parsing, not from a parse that failed.
        QCOMPARE(counting->parses, 0);
        // The bound also holds for bytes passed in directly, not just for files.
        QVERIFY(!PlistReader().parse(quotes));
        const auto plain = reader.infoDictionary(apps + QStringLiteral("/Plain.app"));
        QVERIFY(plain);
        // Each 'a' is one byte and one character, so the lengths match only if the text was read
        // whole.
        QCOMPARE(plain->value(QStringLiteral("CFBundleIdentifier")).toString().size(),
                 justInside.size() - plistWith({}).size());
    }

    void bundleReader_desktopEntryNameAndAppFolders()
    {
        const auto reader = std::make_shared<DesktopBundleReader>(std::make_shared<PlistReader>());
        const QString apps = TestHome::makeFolder(QStringLiteral("apps"));
        const QString entry = apps + QStringLiteral("/org.example.Viewer.desktop");
        TestHome::writeFile(
            entry, "[Desktop Entry]\nType=Application\nName=Viewer\nName[de]=Betrachter\nExec=true %U\n");
        QCOMPARE(reader->displayName(entry), std::optional<QString>(QStringLiteral("Viewer")));
        // An unreadable entry has no name at all here; falling back to the file name is left to
        // AppRef.
        QCOMPARE(reader->displayName(apps + QStringLiteral("/absent.desktop")), std::nullopt);

        BundleReading::install(reader);
        QCOMPARE(AppRef::nameOf(QUrl::fromLocalFile(entry)), QStringLiteral("Viewer"));
        // With no reader installed, the name comes from the file name without its ".desktop"
        // ending. This also clears the process-wide reader; the local pointer keeps the object
        // alive for the checks below.
        BundleReading::install(nullptr);
        QCOMPARE(AppRef::nameOf(QUrl::fromLocalFile(entry)), QStringLiteral("org.example.Viewer"));

        TestHome::writeFile(apps + QStringLiteral("/Viewer.app/Contents/Info.plist"), viewerPlist());
        const auto info = reader->infoDictionary(apps + QStringLiteral("/Viewer.app"));
        QVERIFY(info);
        QCOMPARE(info->value(QStringLiteral("CFBundleIdentifier")).toString(),
                 QStringLiteral("com.example.Viewer"));
        QCOMPARE(reader->infoDictionary(apps + QStringLiteral("/Missing.app")), std::nullopt);
    }
};

QUORVALEN_TEST_MAIN(TestPlist)
#include "tst_plist.moc"
