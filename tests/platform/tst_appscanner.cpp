/*
 * Checks which file extensions and URL schemes a scan gathers from the .app bundles and .desktop
 * entries under a list of folders. Each case writes its own tree into the test home, scans it
 * through a BundleReading and compares the sets that come back. Most scans share one reader for
 * the whole process, so what that reader keeps outlives a case, while the scanner is usually new.
 * Two small readers wrap the shared one to cancel a scan part way or to count its reads. The case
 * on the default search paths installs into the common application folders instead of a folder of
 * its own.
 */
#include "Async.h"
#include "DesktopBundleReader.h"
#include "FixtureApps.h"
#include "Growth.h"
#include "InstalledAppScanner.h"
#include "PlistReader.h"
#include "PlistWriter.h"
#include "TestHome.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <atomic>

namespace {

// Names the list type, so that nested braces inside a map literal become one list value; QVariant
// has no constructor that takes an initializer list.
QVariantList list(std::initializer_list<QVariant> values)
{
    return QVariantList(values);
}

// An Info.plist whose one document type declares the extensions given.
QVariantMap declaring(std::initializer_list<QVariant> extensions)
{
    return {{QStringLiteral("CFBundleDocumentTypes"),
             list({QVariantMap{{QStringLiteral("CFBundleTypeExtensions"), list(extensions)}}})}};
}

// Takes any QVariant, not just a map, so that a case can also write a well-formed plist whose top
// level is no dictionary. Writing the same bundle path again is how a case changes what the bundle
// declares.
void writeApp(const QString& bundle, const QVariant& info)
{
    TestHome::writeFile(bundle + QStringLiteral("/Contents/Info.plist"), PlistWriter::xml(info));
}

// One reader for the whole process, built on the first call; C++ runs that initialisation once
// even if several threads get here together. Cases that need a reader with nothing kept from
// earlier reads must build their own, as the measurement of long MimeType lines does.
std::shared_ptr<const BundleReading> reader()
{
    static const auto shared = std::make_shared<DesktopBundleReader>(std::make_shared<PlistReader>());
    return shared;
}

// Builds a new scanner on each call, so two calls share nothing but the reader. A case about what
// a scanner keeps between scans has to hold one scanner itself.
DiscoveredTypes scan(const QStringList& roots, int maxDepth = InstalledAppScanner::defaultMaxDepth)
{
    return InstalledAppScanner(roots, maxDepth, reader()).discover();
}

// Results are compared as sets: the order of the walk and an extension declared twice make no
// difference to them.
QSet<QString> set(std::initializer_list<QString> texts)
{
    return QSet<QString>(texts);
}

// Cancels a token once a number of bundles have been read, the way a caller gives up mid-scan.
class CancellingReader final : public BundleReading
{
public:
    // The token is a copy of the caller's, and the cancellation case looks at its own token
    // afterwards, so this relies on copies sharing one cancelled state.
    CancellingReader(CancellationToken token, int readsBeforeCancel)
        : m_token(std::move(token))
        , m_left(readsBeforeCancel)
    {}
    std::optional<QVariantMap> infoDictionary(const QString& bundlePath) const override
    {
        // The read that cancels is itself counted: started with 2, the counter goes to 1 on the
        // first read and to 0 on the second, which cancels and still returns its dictionary below.
        // Further reads go negative and do not cancel again.
        if (--m_left == 0)
            m_token.cancel();
        return reader()->infoDictionary(bundlePath);
    }
    std::optional<QString> displayName(const QString&) const override { return std::nullopt; }

private:
    CancellationToken m_token;
    // Mutable because infoDictionary is const in the interface, atomic so that the countdown stays
    // right if bundles are read from more than one thread.
    mutable std::atomic_int m_left;
};

// Counts the bundles read.
class CountingReader final : public BundleReading
{
public:
    std::optional<QVariantMap> infoDictionary(const QString& bundlePath) const override
    {
        // Counted before the read, so a bundle without a usable dictionary counts too, and so does
        // a repeated read that the shared reader might answer from what it keeps.
        ++reads;
        return reader()->infoDictionary(bundlePath);
    }
    std::optional<QString> displayName(const QString&) const override { return std::nullopt; }

    mutable std::atomic_int reads = 0;
};

} // namespace

Q_DECLARE_METATYPE(QVariantMap)

class TestAppScanner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void walk_depthNestingHiddenAndMissingRoots()
    {
        const QString root = TestHome::makeFolder(QStringLiteral("walk"));
        writeApp(root + QStringLiteral("/Top.app"), declaring({QStringLiteral("top")}));
        writeApp(root + QStringLiteral("/Utilities/Tool.app"), declaring({QStringLiteral("tool")}));
        // The two bundles on either side of the default limit: X.app lies three folders below the
        // root and is found, Y.app lies four below and is not.
        writeApp(root + QStringLiteral("/a/b/c/X.app"), declaring({QStringLiteral("deepest")}));
        writeApp(root + QStringLiteral("/a/b/c/d/Y.app"), declaring({QStringLiteral("toodeep")}));
        // A bundle is not searched for further bundles, so Inner.app must not add its extension.
        writeApp(root + QStringLiteral("/Top.app/Contents/Helpers/Inner.app"),
                 declaring({QStringLiteral("inner")}));
        // A leading dot hides a folder with all it holds, and hides a bundle as well.
        writeApp(root + QStringLiteral("/.hidden/Secret.app"), declaring({QStringLiteral("secret")}));
        writeApp(root + QStringLiteral("/.Dot.app"), declaring({QStringLiteral("dotted")}));
        // The suffix counts only in lower case. Upper.APP is therefore no bundle, and Folder.App
        // on the next line is an ordinary folder, which is why the Sub.app inside it is found.
        writeApp(root + QStringLiteral("/Upper.APP"), declaring({QStringLiteral("upper")}));
        writeApp(root + QStringLiteral("/Folder.App/Sub.app"), declaring({QStringLiteral("sub")}));

        // A root that does not exist adds nothing and does not stop the roots after it.
        const DiscoveredTypes found = scan({root + QStringLiteral("/missing"), root});
        QCOMPARE(found.extensions, set({QStringLiteral("top"), QStringLiteral("tool"),
                                        QStringLiteral("deepest"), QStringLiteral("sub")}));
        // Depth counts the folders below the root: at 0 only the root itself is listed, so
        // Tool.app, one folder down, is out of reach.
        QCOMPARE(scan({root}, 0).extensions, set({QStringLiteral("top")}));
    }

    void declaredExtensions_data()
    {
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<QStringList>("expected");
        // ".TXT" becomes "txt" and " md" becomes "md"; "*", the empty text and ". ." are dropped.
        // "*.txt" stays as it is, since only a lone star is dropped.
        QTest::newRow("document type extensions are cleaned")
            << declaring({QStringLiteral(".TXT"), QStringLiteral("*"), QStringLiteral(" md"),
                          QStringLiteral("*.txt"), QStringLiteral(""), QStringLiteral(". .")})
            << QStringList{QStringLiteral("txt"), QStringLiteral("md"), QStringLiteral("*.txt")};
        // The extension tag of a type declaration may hold one text or a list of them, and both
        // forms count, for exported and imported types alike. "Foo" also shows that these are
        // lowercased like the extensions of document types.
        QTest::newRow("exported tag as a text, imported as a list")
            << QVariantMap{{QStringLiteral("UTExportedTypeDeclarations"),
                            list({QVariantMap{{QStringLiteral("UTTypeTagSpecification"),
                                               QVariantMap{{QStringLiteral("public.filename-extension"),
                                                            QStringLiteral("Foo")}}}}})},
                           {QStringLiteral("UTImportedTypeDeclarations"),
                            list({QVariantMap{
                                {QStringLiteral("UTTypeTagSpecification"),
                                 QVariantMap{{QStringLiteral("public.filename-extension"),
                                              list({QStringLiteral("a"), QStringLiteral("b")})}}}}})}}
            << QStringList{QStringLiteral("foo"), QStringLiteral("a"), QStringLiteral("b")};
        // Each wrong value costs only itself: the number 3 is passed over and "good", next to it
        // in the same list, still counts. A text where a list belongs, a text where the tag
        // dictionary belongs and a number as the tag value all add nothing.
        QTest::newRow("wrong kinds are skipped one at a time")
            << QVariantMap{{QStringLiteral("CFBundleDocumentTypes"),
                            list({QStringLiteral("not a dictionary"),
                                  QVariantMap{{QStringLiteral("CFBundleTypeExtensions"),
                                               list({qint64(3), QStringLiteral("good")})}},
                                  QVariantMap{{QStringLiteral("CFBundleTypeExtensions"),
                                               QStringLiteral("notalist")}}})},
                           {QStringLiteral("UTExportedTypeDeclarations"),
                            list(
                                {QVariantMap{{QStringLiteral("UTTypeTagSpecification"), QStringLiteral("x")}},
                                 QVariantMap{{QStringLiteral("UTTypeTagSpecification"),
                                              QVariantMap{{QStringLiteral("public.filename-extension"),
                                                           qint64(1)}}}}})}}
            << QStringList{QStringLiteral("good")};
    }
    void declaredExtensions()
    {
        QFETCH(QVariantMap, info);
        QFETCH(QStringList, expected);
        const QString root = TestHome::makeFolder(QStringLiteral("declared"));
        writeApp(root + QStringLiteral("/App.app"), info);
        QCOMPARE(scan({root}).extensions, QSet<QString>(expected.begin(), expected.end()));
    }

    void schemes_lowercasedEmptyDropped()
    {
        const QString root = TestHome::makeFolder(QStringLiteral("schemes"));
        writeApp(root + QStringLiteral("/App.app"),
                 QVariantMap{
                     {QStringLiteral("CFBundleURLTypes"),
                      list({QVariantMap{{QStringLiteral("CFBundleURLSchemes"),
                                         list({QStringLiteral("MyApp"), QString(), QStringLiteral(" x ")})}},
                            QStringLiteral("junk")})}});
        // The empty scheme and the entry that is no dictionary are gone. Unlike an extension, a
        // scheme keeps its surrounding blanks: " x " comes back unchanged.
        QCOMPARE(scan({root}).schemes, set({QStringLiteral("myapp"), QStringLiteral(" x ")}));
    }

    void plistShapes_binaryReadOthersSkipped()
    {
        const QString root = TestHome::makeFolder(QStringLiteral("shapes"));
        writeApp(root + QStringLiteral("/Xml.app"), declaring({QStringLiteral("xml1")}));
        writeApp(root + QStringLiteral("/Binary.app"), declaring({QStringLiteral("bin1")}));
        const QString binary = root + QStringLiteral("/Binary.app/Contents/Info.plist");
        // Converts the plist in place with the plistutil command, which must be installed where
        // the tests run: if it cannot be started, execute returns a negative number and the case
        // fails here.
        QCOMPARE(QProcess::execute(QStringLiteral("plistutil"),
                                   {QStringLiteral("-i"), binary, QStringLiteral("-o"), binary,
                                    QStringLiteral("-f"), QStringLiteral("bin")}),
                 0);
        // Makes sure that the file really is binary now. If the tool had left it as XML, the scan
        // would find "bin1" all the same and the case would prove nothing about binary plists.
        QFile check(binary);
        QVERIFY(check.open(QIODevice::ReadOnly));
        QVERIFY(check.read(6) == "bplist");
        // Three bundles to be skipped without ending the scan: a valid plist whose top level is a
        // list, a file that is no plist, and a bundle folder with no Info.plist at all.
        writeApp(root + QStringLiteral("/List.app"),
                 list({QStringLiteral("not"), QStringLiteral("a dictionary")}));
        TestHome::writeFile(root + QStringLiteral("/Garbage.app/Contents/Info.plist"), "garbage");
        QDir().mkpath(root + QStringLiteral("/Empty.app"));
        QCOMPARE(scan({root}).extensions, set({QStringLiteral("xml1"), QStringLiteral("bin1")}));
    }

    // Each link to "." used to be walked again at every level below it: 30 of them took seconds.
    void walk_followsLinksButListsEachFolderOnce()
    {
        const QString root = TestHome::makeFolder(QStringLiteral("links"));
        writeApp(root + QStringLiteral("/Top.app"), declaring({QStringLiteral("top")}));
        writeApp(root + QStringLiteral("/a/b/c/Deep.app"), declaring({QStringLiteral("deep")}));
        // Four folders below the root, so out of reach until the link "c" made further down offers
        // a shorter way: c/d/Deeper.app is only two folders down.
        writeApp(root + QStringLiteral("/a/b/c/d/Deeper.app"), declaring({QStringLiteral("deeper")}));
        const QString outside = TestHome::makeFolder(QStringLiteral("links-outside"));
        writeApp(outside + QStringLiteral("/Linked.app"), declaring({QStringLiteral("linked")}));
        FixtureApps::Entry entry;
        entry.id = QStringLiteral("org.example.Entry");
        entry.name = QStringLiteral("Entry");
        entry.mimeTypes = {QStringLiteral("application/pdf")};
        FixtureApps::install(entry, root);

        // Scanned before any link exists, so that the check below shows exactly what the links
        // add: "deeper" and "linked", and nothing lost.
        const DiscoveredTypes unlinked = scan({root});
        for (int i = 0; i < 30; ++i)
            QVERIFY(QFile::link(QStringLiteral("."), root + QStringLiteral("/self%1").arg(i)));
        // The target is resolved from a/b, the folder that holds the link, so it leads back to the
        // root: a loop over two levels, beside the links that point to their own folder.
        QVERIFY(QFile::link(QStringLiteral("../.."), root + QStringLiteral("/a/b/up")));
        // A link to a folder deep down brings what lies below it within reach, as before.
        QVERIFY(QFile::link(root + QStringLiteral("/a/b/c"), root + QStringLiteral("/c")));
        // Leads out of the root altogether; the walk follows it there and takes the bundle it
        // finds.
        QVERIFY(QFile::link(outside, root + QStringLiteral("/a/outside")));

        // Each folder walked again through every link would read its bundles again each time.
        const auto counting = std::make_shared<CountingReader>();
        // The depth is given as a number here, since the tree is laid out around it: Deep.app lies
        // exactly three folders down.
        const DiscoveredTypes found = InstalledAppScanner({root}, 3, counting).discover();
        QCOMPARE(found.extensions,
                 unlinked.extensions + set({QStringLiteral("deeper"), QStringLiteral("linked")}));
        // The tree holds four bundles and one desktop entry, so 8 leaves room for a few repeated
        // reads. Walking the root again through each of the 30 links would read Top.app alone 30
        // times more.
        QVERIFY2(counting->reads <= 8, qPrintable(QString::number(counting->reads)));
    }

    void desktopEntries_declarationsMaskingAndHidden()
    {
        const QString first = TestHome::makeFolder(QStringLiteral("first"));
        const QString second = TestHome::makeFolder(QStringLiteral("second"));
        const auto entry = [](const QString& id, const QStringList& mimeTypes, bool hidden = false) {
            FixtureApps::Entry e;
            e.id = id;
            e.name = id;
            e.mimeTypes = mimeTypes;
            e.hidden = hidden;
            return e;
        };
        // Declarations: types bring their extensions, scheme handlers their schemes.
        FixtureApps::install(entry(QStringLiteral("org.example.Web"),
                                   {QStringLiteral("text/html"), QStringLiteral("x-scheme-handler/Gopher"),
                                    QStringLiteral("x-scheme-handler/")}),
                             first);
        // The first entry of an id masks later ones, under a subfolder too.
        FixtureApps::install(entry(QStringLiteral("org.example.Masked"), {QStringLiteral("application/pdf")}),
                             first);
        // Same id in the later folder: its PNG type must not show up, since the entry in the first
        // folder has already taken the id.
        FixtureApps::install(entry(QStringLiteral("org.example.Masked"), {QStringLiteral("image/png")}),
                             second);
        // An entry in a subfolder has the folder's name in its id, joined with "-":
        // vendor/app.desktop is "vendor-app". It therefore masks the vendor-app entry that the
        // next line puts directly into the second folder.
        FixtureApps::install(entry(QStringLiteral("app"), {QStringLiteral("text/markdown")}),
                             first + QStringLiteral("/vendor"));
        FixtureApps::install(entry(QStringLiteral("vendor-app"), {QStringLiteral("image/gif")}), second);
        // A hidden entry is not installed and hides its id.
        FixtureApps::install(entry(QStringLiteral("org.example.Gone"), {QStringLiteral("audio/flac")}, true),
                             first);
        // Neither entry counts: the first is hidden, and this visible one has the id that the
        // hidden one took.
        FixtureApps::install(entry(QStringLiteral("org.example.Gone"), {QStringLiteral("image/jpeg")}),
                             second);
        // No application, no declarations.
        TestHome::writeFile(
            first + QStringLiteral("/org.example.Link.desktop"),
            "[Desktop Entry]\nType=Link\nName=Link\nURL=https://example.org\nMimeType=image/bmp;\n");

        // The order of the roots decides which entry of an id wins, so swapping the two would turn
        // the results around.
        const DiscoveredTypes found = scan({first, second});
        // The exact set also shows that "Gopher" is lowercased and that the handler type with
        // nothing after its slash gives no scheme.
        QCOMPARE(found.schemes, set({QStringLiteral("gopher")}));
        QVERIFY(found.extensions.contains(QStringLiteral("html")));
        QVERIFY(found.extensions.contains(QStringLiteral("htm")));
        QVERIFY(found.extensions.contains(QStringLiteral("pdf")));
        QVERIFY(found.extensions.contains(QStringLiteral("md")));
        // Each of these could come only from an entry that must not count: png and gif from masked
        // entries, flac from the hidden one, jpg from the one behind it, bmp from the link.
        for (const QString& masked : {QStringLiteral("png"), QStringLiteral("gif"), QStringLiteral("flac"),
                                      QStringLiteral("jpg"), QStringLiteral("bmp")})
            QVERIFY2(!found.extensions.contains(masked), qPrintable(masked));
    }

    // One scanner scans again and again: what it keeps of a bundle must follow each rewrite, also one of the
    // same size within a tick of the clock, and each bundle that goes.
    void rescan_seesChangedDeclarations()
    {
        const QString root = TestHome::makeFolder(QStringLiteral("rescan"));
        // Rewrites the entry and the bundle under the same paths. The arguments of the two calls
        // have equal lengths ("image/png" and "image/gif", "aaa1" and "bbb2"), which keeps the
        // file sizes the same; keep that when changing them, or the size alone would give the
        // rewrite away.
        const auto install = [&](const QString& type, const QString& extension) {
            FixtureApps::Entry e;
            e.id = QStringLiteral("org.example.Viewer");
            e.name = e.id;
            e.mimeTypes = {type};
            FixtureApps::install(e, root);
            writeApp(root + QStringLiteral("/Tool.app"), declaring({extension}));
        };
        // The same scanner serves every scan below, made before there is anything to find, so that
        // whatever it or the reader keeps is put to the test.
        const InstalledAppScanner scanner({root}, InstalledAppScanner::defaultMaxDepth, reader());
        install(QStringLiteral("image/png"), QStringLiteral("aaa1"));
        DiscoveredTypes found = scanner.discover();
        QVERIFY(found.extensions.contains(QStringLiteral("png")));
        QVERIFY(found.extensions.contains(QStringLiteral("aaa1")));

        // Follows the first scan with no wait in between, so that the time stamps of old and new
        // files may well be equal.
        install(QStringLiteral("image/gif"), QStringLiteral("bbb2"));
        found = scanner.discover();
        QVERIFY(found.extensions.contains(QStringLiteral("gif")));
        QVERIFY(found.extensions.contains(QStringLiteral("bbb2")));
        QVERIFY(!found.extensions.contains(QStringLiteral("png")));
        QVERIFY(!found.extensions.contains(QStringLiteral("aaa1")));
        // With nothing changed in between, a further scan must give the same answer, whether it
        // comes from kept readings or new ones.
        QCOMPARE(scanner.discover().extensions, found.extensions);

        // A bundle gone takes what only it declared.
        QVERIFY(QDir(root + QStringLiteral("/Tool.app")).removeRecursively());
        found = scanner.discover();
        QVERIFY(found.extensions.contains(QStringLiteral("gif")));
        QVERIFY(!found.extensions.contains(QStringLiteral("bbb2")));
    }

    void desktopEntry_readsAsInfoValues()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("info"));
        FixtureApps::Entry e;
        e.id = QStringLiteral("org.example.Editor");
        e.name = QStringLiteral("Editor");
        e.mimeTypes = {QStringLiteral("text/markdown"),
                       QStringLiteral("application/xhtml+xml"),
                       QStringLiteral("text/x-markdown"),
                       QStringLiteral("application/x-unknown-to-all"),
                       QStringLiteral("x-scheme-handler/mailto"),
                       QStringLiteral("web:x"),
                       QStringLiteral("text/plain:x")};
        // The entry is read directly, without a scanner, to check the Info.plist shape that the
        // reader gives a desktop entry: MIME types as one document type, scheme handlers as URL
        // types.
        const auto info = reader()->infoDictionary(FixtureApps::install(e, folder));
        QVERIFY(info);
        const QVariantMap documentType =
            info->value(QStringLiteral("CFBundleDocumentTypes")).toList().first().toMap();
        // Aliases fold into their type; the bridge names xhtml. A type never holds ":" (stored, it would read
        // back as a scheme), so such names are refused.
        QCOMPARE(documentType.value(QStringLiteral("LSItemContentTypes")).toList(),
                 list({QStringLiteral("text/markdown"), QStringLiteral("public.xhtml"),
                       QStringLiteral("application/x-unknown-to-all")}));
        const QVariantList extensions = documentType.value(QStringLiteral("CFBundleTypeExtensions")).toList();
        QVERIFY(extensions.contains(QStringLiteral("md")));
        QVERIFY(extensions.contains(QStringLiteral("xhtml")));
        // Both text/markdown and its alias text/x-markdown lead to "md", which must still be
        // listed once.
        QCOMPARE(extensions.count(QStringLiteral("md")), 1);
        // Only the x-scheme-handler type makes a scheme; "web:x" is refused as a type and does not
        // turn into a scheme instead.
        QCOMPARE(info->value(QStringLiteral("CFBundleURLTypes"))
                     .toList()
                     .first()
                     .toMap()
                     .value(QStringLiteral("CFBundleURLSchemes"))
                     .toList(),
                 list({QStringLiteral("mailto")}));
    }

    // One "contains" per item made a long MimeType= line quadratic: 40,000 types took 11 s.
    void desktopEntry_longMimeTypeLineReadsInLinearTime()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("long"));
        // Writes an entry with count types and count scheme handlers in turn. The count is part of
        // the file name, so entries of different sizes never overwrite each other.
        const auto entryWith = [&](int count) {
            QByteArray types;
            for (int i = 0; i < count; ++i)
                types += "application/x-long-" + QByteArray::number(i) + ";x-scheme-handler/s" +
                         QByteArray::number(i) + ';';
            // Repeats the very first type after all the others, so the reader has to notice a
            // duplicate from the far end of the list. The text/plain after it shows that reading
            // goes on past the duplicate.
            types += "application/x-long-0;text/plain;";
            const QString path = folder + QStringLiteral("/org.example.Long%1.desktop").arg(count);
            TestHome::writeFile(
                path, "[Desktop Entry]\nType=Application\nName=Long\nExec=true\nMimeType=" + types + '\n');
            return path;
        };
        // The entry is parsed (by GLib) before the measure, so only what this reader makes of its types
        // counts. Both sizes stay small enough for the processor's caches: beyond them each item costs more
        // as the lists grow, and linear work alone grew 8 to 10 times here.
        const auto parsedEntryWith = [&](int count) {
            const QString path = entryWith(count);
            // A cache of its own for each prepared entry, filled by the call below and handed on
            // with the path. The measured reader must be given this same cache, or it would parse
            // the file within the measured time.
            auto entries = std::make_shared<DesktopEntryCache>();
            entries->entry(QFile::encodeName(path));
            return std::pair{path, entries};
        };
        const auto infoOf = [](const std::pair<QString, std::shared_ptr<DesktopEntryCache>>& parsed) {
            // A new reader for each run, so that no run can be answered from a dictionary that an
            // earlier reader kept.
            return DesktopBundleReader(std::make_shared<PlistReader>(), MimeContentTypes::shared(),
                                       parsed.second)
                .infoDictionary(parsed.first);
        };
        const Growth::Measured growth = Growth::measure(1000, parsedEntryWith, infoOf, 5);
        QVERIFY2(growth.isLinear(), qPrintable(growth.describe()));

        const auto info = reader()->infoDictionary(entryWith(40000));
        QVERIFY(info);
        const QVariantList contentTypes = info->value(QStringLiteral("CFBundleDocumentTypes"))
                                              .toList()
                                              .first()
                                              .toMap()
                                              .value(QStringLiteral("LSItemContentTypes"))
                                              .toList();
        // 40,000 numbered types plus text/plain; the repeated application/x-long-0 adds nothing.
        // Being the first and last items, the two checked below show that the order of the line is
        // kept and that a duplicate stays at its first place.
        QCOMPARE(contentTypes.size(), 40001);
        QCOMPARE(contentTypes.first(), QVariant(QStringLiteral("application/x-long-0")));
        QCOMPARE(contentTypes.last(), QVariant(QStringLiteral("text/plain")));
        QCOMPARE(info->value(QStringLiteral("CFBundleURLTypes"))
                     .toList()
                     .first()
                     .toMap()
                     .value(QStringLiteral("CFBundleURLSchemes"))
                     .toList()
                     .size(),
                 40000);
    }

    void defaultSearchPaths_areTheDesktopsApplicationFolders()
    {
        // The order matters as much as the folders: the user's own data folder comes first, so an
        // entry there masks one with the same id in the folders after it.
        QCOMPARE(InstalledAppScanner::defaultSearchPaths(),
                 (QStringList{TestHome::dataHome() + QStringLiteral("/applications"),
                              FixtureApps::applicationsFolder(),
                              TestHome::root() + QStringLiteral("/system-data/applications")}));
        FixtureApps::Entry user;
        user.id = QStringLiteral("org.example.Player");
        user.name = QStringLiteral("Player");
        user.mimeTypes = {QStringLiteral("audio/ogg")};
        FixtureApps::install(user, TestHome::dataHome() + QStringLiteral("/applications"));
        // The same id again with other types, for a folder later in the search order. Neither its
        // video type nor its rtsp scheme may appear.
        user.mimeTypes = {QStringLiteral("video/webm"), QStringLiteral("x-scheme-handler/rtsp")};
        FixtureApps::install(user);
        FixtureApps::Entry other;
        other.id = QStringLiteral("org.example.Mail");
        other.name = QStringLiteral("Mail");
        other.mimeTypes = {QStringLiteral("x-scheme-handler/mailto")};
        FixtureApps::install(other);
        const DiscoveredTypes found = InstalledAppScanner(InstalledAppScanner::defaultSearchPaths(),
                                                          InstalledAppScanner::defaultMaxDepth, reader())
                                          .discover();
        // The shared MIME database gives "oga" as an extension of audio/ogg, so this one comes
        // from the user's entry.
        QVERIFY(found.extensions.contains(QStringLiteral("oga")));
        QVERIFY(!found.extensions.contains(QStringLiteral("webm")));
        // An exact comparison, which holds only while no other case leaves a scheme handler in
        // these common folders. Cases that install entries should use a folder of their own.
        QCOMPARE(found.schemes, set({QStringLiteral("mailto")}));
    }

    void cancellation_returnsWhatWasGathered()
    {
        const QString root = TestHome::makeFolder(QStringLiteral("cancel"));
        for (int i = 0; i < 6; ++i)
            writeApp(root + QStringLiteral("/App%1.app").arg(i), declaring({QStringLiteral("e%1").arg(i)}));

        CancellationToken token;
        // The reader cancels during its second read, while four of the six bundles are still
        // unread.
        const InstalledAppScanner scanner({root}, 3, std::make_shared<CancellingReader>(token, 2));
        // discover takes no token, and the one handed to the function goes unused: the scan has to
        // find the token of the task it runs in by itself.
        const DiscoveredTypes found = QCoro::waitFor(
            Async::detached(token, [scanner](const CancellationToken&) { return scanner.discover(); }));
        // Sorted listing: the two bundles read before the cancel count, nothing after.
        QCOMPARE(found.extensions, set({QStringLiteral("e0"), QStringLiteral("e1")}));
        // Shows that the short result came from the cancel and not from a scan that ended early
        // for some other reason.
        QVERIFY(token.isCancelled());

        // Cancelled before it starts: nothing is listed.
        const InstalledAppScanner plain({root}, 3, reader());
        CancellationToken cancelled;
        cancelled.cancel();
        // Makes the cancelled token the current one for the call below, which is how a direct call
        // to discover gets to see it. The scope needs a name: an unnamed one would end with its
        // own statement, before the scan.
        const CancellationToken::Scope scope(cancelled);
        QCOMPARE(plain.discover(), DiscoveredTypes());
    }
};

QUORVALEN_TEST_MAIN(TestAppScanner)
#include "tst_appscanner.moc"
