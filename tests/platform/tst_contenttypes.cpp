/*
 * Compares the program's answers about content types with those of Qt's MIME database and GIO,
 * over the system's MIME folders and one the tests fill for the user. initTestCase has to write
 * and compile the user's declarations before anything reads the database, then creates the
 * database and type objects that many of the tests share. The parser tests need neither, as they
 * work on text given in their rows. The table of types with several names serves two tests: one
 * checks it against the extension lookup, the other against GIO, so both have to hold for a row to
 * be right.
 */
#include "FileNameGlobs.h"
#include "GioMime.h"
#include "LaunchServicesTypes.h"
#include "MimeBridge.h"
#include "MimeContentTypes.h"
#include "MimeTypeSuffixes.h"
#include "TestHome.h"
#include "TypeIdentifiers.h"
#include "UTIResolver.h"
#include "UserMimeTypes.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>

namespace {

// The XML written in initTestCase spells this name out again, so the two have to change together.
const QString declaredByUser = QStringLiteral("application/x-extension-qvdeclared");

// The files of an extension whose type has several names, each the alias of another: the name Quorvalen gives
// them, and the one GIO gives them. Qt answers the name a pattern gives one step through the aliases. Where
// its answer stands for itself, GIO reads the lines of both names alike, and Qt's name is kept; where its
// answer is an alias in turn, the name given reads lines of its own, and is the files' type.
struct NamedFiles
{
    // Without the dot: the tests put "x." in front to get a file name, so "p12" becomes "x.p12".
    QString extension;
    // The identifier expected whichever way the type is asked for: by extension, by file or by
    // GIO's name.
    QString named;
    // Written differently from `named` only for "der" and "qvb". In those rows the test also
    // checks the alias lines that tie the two names together.
    QString givenByGio;
};

QList<NamedFiles> filesOfTypesWithSeveralNames()
{
    const QString xPkcs12 = QStringLiteral("application/x-pkcs12");
    return {
        // The system's: each name the other's alias, and an alias that is a type of its own too.
        {QStringLiteral("p12"), xPkcs12, xPkcs12},
        {QStringLiteral("pfx"), xPkcs12, xPkcs12},
        {QStringLiteral("der"), QStringLiteral("application/pkix-cert"),
         QStringLiteral("application/x-x509-ca-cert")},
        // The user's: two names, a chain of three, a ring of three.
        {QStringLiteral("qvtwo"), UserMimeTypes::right, UserMimeTypes::right},
        {QStringLiteral("qvl"), UserMimeTypes::ownLeft, UserMimeTypes::ownLeft},
        {QStringLiteral("qvr"), UserMimeTypes::ownRight, UserMimeTypes::ownRight},
        {QStringLiteral("qva"), UserMimeTypes::chainFirst, UserMimeTypes::chainFirst},
        {QStringLiteral("qvb"), UserMimeTypes::chainLast, UserMimeTypes::chainMiddle},
        {QStringLiteral("qvc"), UserMimeTypes::chainLast, UserMimeTypes::chainLast},
        {QStringLiteral("qvx"), UserMimeTypes::ringFirst, UserMimeTypes::ringFirst},
        {QStringLiteral("qvy"), UserMimeTypes::ringMiddle, UserMimeTypes::ringMiddle},
        {QStringLiteral("qvz"), UserMimeTypes::ringLast, UserMimeTypes::ringLast},
    };
}

// Every "alias type" line of the MIME folders' aliases files.
QSet<QString> aliasLines()
{
    // Whole lines are kept, so asking whether one name is an alias of another is a single lookup
    // of "alias type" with one space between. A folder without a readable aliases file adds
    // nothing. The empty string left after the last newline does no harm, as it equals no pair and
    // starts with no name.
    QSet<QString> lines;
    const QStringList folders = QStandardPaths::locateAll(
        QStandardPaths::GenericDataLocation, QStringLiteral("mime"), QStandardPaths::LocateDirectory);
    for (const QString& folder : folders) {
        QFile aliases(folder + QStringLiteral("/aliases"));
        if (aliases.open(QIODevice::ReadOnly))
            for (const QByteArray& line : aliases.readAll().split('\n'))
                lines.insert(QString::fromUtf8(line));
    }
    return lines;
}

} // namespace

// Lets a Match travel through the QVariant columns of fileNameGlobs_data and come back out in
// QFETCH.
Q_DECLARE_METATYPE(FileNameGlobs::Match)

class TestContentTypes : public QObject
{
    Q_OBJECT

    std::shared_ptr<const MimeContentTypes> m_database;
    // Built over m_database, so both answer from the same reading of the MIME folders. Both are
    // const and shared by the tests, which makes the tests independent of the order they run in.
    std::shared_ptr<const LaunchServicesTypes> m_types;

private Q_SLOTS:
    void initTestCase()
    {
        // The user declares a type the way a desktop declares one for an extension, before this process
        // first reads the database.
        const QString mime = TestHome::dataHome() + QStringLiteral("/mime");
        // The package is only the source. The mime.cache, the globs and the file of each type come
        // from update-mime-database, so it has to run after this write. The second type drops the
        // system's globs for application/x-lzip, which leaves "qvlz" and the case-sensitive "QVLZ"
        // as its only suffixes; later tests count on exactly these two, in this order.
        TestHome::writeFile(mime + QStringLiteral("/packages/user-extension-qvdeclared.xml"),
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                            "  <mime-type type=\"application/x-extension-qvdeclared\">\n"
                            "    <comment>qvdeclared document</comment>\n"
                            "    <glob pattern=\"*.qvdeclared\"/>\n"
                            "  </mime-type>\n"
                            // A type the system declares, declared again with globs of its own.
                            "  <mime-type type=\"application/x-lzip\">\n"
                            "    <glob-deleteall/>\n"
                            "    <glob pattern=\"*.qvlz\"/>\n"
                            "    <glob pattern=\"*.QVLZ\" case-sensitive=\"true\"/>\n"
                            "  </mime-type>\n"
                            "</mime-info>\n");
        // QProcess::execute gives a negative number when the program can't be started or crashes,
        // so a machine without the tool fails here and the other tests are not run on a half-made
        // database.
        QCOMPARE(QProcess::execute(QStringLiteral("update-mime-database"), {mime}), 0);
        UserMimeTypes::installTwoNames();
        m_database = MimeContentTypes::shared();
        m_types = std::make_shared<LaunchServicesTypes>(m_database);
    }

    void bridge_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("mime");
        // The identifier expected when the MIME name is turned back. It differs from the first
        // column where two identifiers share one MIME name: w3 xhtml goes to
        // application/xhtml+xml, which comes back as MimeBridge::xhtml.
        QTest::addColumn<QString>("back");
        QTest::newRow("html") << MimeBridge::html << QStringLiteral("text/html") << MimeBridge::html;
        QTest::newRow("xhtml") << MimeBridge::xhtml << QStringLiteral("application/xhtml+xml")
                               << MimeBridge::xhtml;
        QTest::newRow("w3 xhtml is another name")
            << MimeBridge::w3Xhtml << QStringLiteral("application/xhtml+xml") << MimeBridge::xhtml;
        QTest::newRow("plain MIME names")
            << QStringLiteral("application/pdf") << QStringLiteral("application/pdf")
            << QStringLiteral("application/pdf");
        QTest::newRow("abstract types are no MIME type") << TypeRef::text << QString() << TypeRef::text;
    }
    void bridge()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, mime);
        QFETCH(QString, back);
        const MimeBridge bridge = MimeBridge::current();
        QCOMPARE(bridge.mimeName(identifier), mime);
        // An identifier without a MIME name has no way back, so the last column of the abstract
        // row is not compared.
        if (!mime.isEmpty())
            QCOMPARE(bridge.identifier(mime), back);
    }

    void bridge_typeScriptOnlyWhenTheDatabaseHasIt()
    {
        // Building the bridge by hand, once with a TypeScript name and once without, covers both
        // cases on every machine. Without one, the MIME name is passed through unchanged and is
        // not turned into the TypeScript identifier.
        const MimeBridge with(QStringLiteral("application/x-typescript"));
        QCOMPARE(with.mimeName(MimeBridge::typeScript), QStringLiteral("application/x-typescript"));
        QCOMPARE(with.identifier(QStringLiteral("application/x-typescript")), MimeBridge::typeScript);
        const MimeBridge without;
        QCOMPARE(without.mimeName(MimeBridge::typeScript), QString());
        QCOMPARE(without.identifier(QStringLiteral("application/x-typescript")),
                 QStringLiteral("application/x-typescript"));
        // This machine's database decides; without a TypeScript type the identifier names no type.
        if (m_database->bridge().typeScriptMime().isEmpty())
            QCOMPARE(m_types->type(MimeBridge::typeScript), std::nullopt);
        else
            QCOMPARE(m_types->type(MimeBridge::typeScript)->identifier, MimeBridge::typeScript);
    }

    void type_byIdentifier()
    {
        const auto html = m_types->type(MimeBridge::html);
        QVERIFY(html);
        QCOMPARE(html->identifier, MimeBridge::html);
        QVERIFY(html->isDeclared);
        // Only the first two are compared, in order, so a database that lists further extensions
        // for HTML still passes.
        QCOMPARE(html->extensions.mid(0, 2), (QStringList{QStringLiteral("html"), QStringLiteral("htm")}));
        QCOMPARE(m_types->type(MimeBridge::w3Xhtml)->identifier, MimeBridge::xhtml);
        // Aliases name their canonical type.
        QCOMPARE(m_types->type(QStringLiteral("text/javascript"))->identifier,
                 QStringLiteral("application/javascript"));
        QCOMPARE(m_types->type(QStringLiteral("text/html"))->identifier, MimeBridge::html);
        // Abstract names have no entry of their own, although real types conform to them:
        // text/plain conforms to TypeRef::text, yet asking for TypeRef::text gives nothing.
        QCOMPARE(m_types->type(TypeRef::text), std::nullopt);
        QCOMPARE(m_types->type(MimeBridge::item), std::nullopt);
        QCOMPARE(m_types->type(QStringLiteral("application/x-no-such-type")), std::nullopt);
    }

    void supertypes_data()
    {
        QTest::addColumn<QString>("identifier");
        // Either list may be empty, and its loop then checks nothing. The folder row uses that: it
        // only states what a folder must not conform to, and the base item is among these.
        QTest::addColumn<QStringList>("conformsTo");
        QTest::addColumn<QStringList>("doesNotConformTo");
        const QString item = MimeBridge::item;
        const QString data = MimeBridge::data;
        QTest::newRow("plain text") << QStringLiteral("text/plain") << QStringList{item, data, TypeRef::text}
                                    << QStringList{TypeRef::sourceCode};
        QTest::newRow("C source") << QStringLiteral("text/x-csrc")
                                  << QStringList{TypeRef::sourceCode, TypeRef::text,
                                                 QStringLiteral("text/plain"), data}
                                  << QStringList{};
        QTest::newRow("C++ source inherits C")
            << QStringLiteral("text/x-c++src")
            << QStringList{QStringLiteral("text/x-csrc"), TypeRef::sourceCode} << QStringList{};
        QTest::newRow("Python 3") << QStringLiteral("text/x-python3")
                                  << QStringList{TypeRef::sourceCode, TypeRef::text} << QStringList{};
        QTest::newRow("shell script") << QStringLiteral("application/x-shellscript")
                                      << QStringList{TypeRef::sourceCode, TypeRef::text} << QStringList{};
        QTest::newRow("html is text, not code")
            << MimeBridge::html << QStringList{TypeRef::text, QStringLiteral("text/plain")}
            << QStringList{TypeRef::sourceCode};
        QTest::newRow("xhtml bridges its ancestors")
            << MimeBridge::xhtml << QStringList{QStringLiteral("application/xml"), TypeRef::text}
            << QStringList{};
        QTest::newRow("PDF") << QStringLiteral("application/pdf") << QStringList{item, data}
                             << QStringList{TypeRef::text, TypeRef::sourceCode};
        QTest::newRow("folders are no data")
            << QStringLiteral("inode/directory") << QStringList{} << QStringList{item, data, TypeRef::text};
    }
    void supertypes()
    {
        QFETCH(QString, identifier);
        QFETCH(QStringList, conformsTo);
        QFETCH(QStringList, doesNotConformTo);
        const auto type = m_types->type(identifier);
        // Leaves the test before the empty optional would be dereferenced in the loops.
        QVERIFY(type);
        // A row names several supertypes, so the message carries the one that failed.
        for (const QString& super : conformsTo)
            QVERIFY2(type->conforms(super), qPrintable(super));
        for (const QString& super : doesNotConformTo)
            QVERIFY2(!type->conforms(super), qPrintable(super));
    }

    // The types whose defaults the desktop gives a type that has none of its own, nearest first: GIO follows
    // the declared parents only, which the database gives as it gives the rest of its ancestors.
    void ancestors_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QStringList>("ancestors");
        const QString plain = QStringLiteral("text/plain");
        QTest::newRow("comma-separated values") << QStringLiteral("text/csv") << QStringList{plain};
        QTest::newRow("an alias, as its type") << QStringLiteral("text/x-csv") << QStringList{plain};
        QTest::newRow("C++ source: C source, then plain text")
            << QStringLiteral("text/x-c++src") << QStringList{QStringLiteral("text/x-csrc"), plain};
        QTest::newRow("raw photo: both parents in the database's order")
            << QStringLiteral("image/x-canon-cr2")
            << QStringList{QStringLiteral("image/x-dcraw"), QStringLiteral("image/tiff")};
        // Asked by the bridged identifier, the answer holds the ancestors' identifiers, nearest
        // first. The abstract text name is left out, although the same type conforms to it in the
        // test above.
        QTest::newRow("bridged names")
            << MimeBridge::xhtml << QStringList{QStringLiteral("application/xml"), plain};
        QTest::newRow("plain text: none, not even the bytes every type is made of") << plain << QStringList{};
        QTest::newRow("a dynamic type") << QStringLiteral("application/x-extension-qvzz") << QStringList{};
        QTest::newRow("an abstract name") << TypeRef::text << QStringList{};
        QTest::newRow("no such type") << QStringLiteral("application/x-no-such-type") << QStringList{};
    }
    void ancestors()
    {
        QFETCH(QString, identifier);
        QFETCH(QStringList, ancestors);
        QCOMPARE(m_types->ancestors(identifier), ancestors);
    }

    void typesForExtension_everyGlobInWeightOrder()
    {
        // text/html claims *.html at weight 80, application/xhtml+xml at 50.
        QCOMPARE(identifiers(m_types->typesForExtension(QStringLiteral("html"))),
                 (QStringList{MimeBridge::html, MimeBridge::xhtml}));
        // Both of equal weight, in the database's order.
        QCOMPARE(identifiers(m_types->typesForExtension(QStringLiteral("ts"))),
                 (QStringList{QStringLiteral("text/vnd.trolltech.linguist"), QStringLiteral("video/mp2t")}));
        // An ordinary glob ignores case, so "TXT" finds the type of *.txt.
        QCOMPARE(identifiers(m_types->typesForExtension(QStringLiteral("TXT"))),
                 QStringList{QStringLiteral("text/plain")});
        QCOMPARE(identifiers(m_types->typesForExtension(QStringLiteral("tar.gz"))),
                 QStringList{QStringLiteral("application/x-compressed-tar")});
        // A capitalised glob is case-sensitive: *.C is C++, *.c is C.
        QCOMPARE(identifiers(m_types->typesForExtension(QStringLiteral("C"))),
                 QStringList{QStringLiteral("text/x-c++src")});
        QCOMPARE(identifiers(m_types->typesForExtension(QStringLiteral("c"))),
                 QStringList{QStringLiteral("text/x-csrc")});
        // Several types may claim this extension and the set depends on the database, so no list
        // is fixed here. Each type returned must at least list the extension itself.
        for (const TypeRef& type : m_types->typesForExtension(QStringLiteral("m")))
            QVERIFY(type.extensions.contains(QStringLiteral("m")));
    }

    // Each type's suffixes read from its own file are Qt's, for every type of the database: the system's,
    // one the user adds and one the user declares again over the system's.
    void suffixes_areQtsForEveryType()
    {
        const QStringList folders = QStandardPaths::locateAll(
            QStandardPaths::GenericDataLocation, QStringLiteral("mime"), QStandardPaths::LocateDirectory);
        // locateAll gives the folder of the highest priority first. The user's folder has to lead,
        // or the system's own declaration of application/x-lzip would be found before the user's.
        QCOMPARE(folders.value(0), TestHome::dataHome() + QStringLiteral("/mime"));
        for (const QString& folder : folders) {
            // Qt reads a folder without its cache from its packages, and so does the index then.
            if (!QFile::exists(folder + QStringLiteral("/mime.cache")))
                QSKIP(qPrintable(folder + QStringLiteral(" has no mime.cache")));
        }
        const QList<QMimeType> all = QMimeDatabase().allMimeTypes();
        // With an almost empty database the loop below would pass without having checked much.
        QVERIFY(all.size() > 500);
        // One buffer goes through every call, so whatever an earlier type leaves in it must not
        // show up in a later answer.
        QByteArray buffer;
        for (const QMimeType& type : all) {
            const std::optional<QStringList> read = MimeTypeSuffixes::of(folders, type.name(), buffer);
            // A type without any suffix must still give a value, an empty list. No value at all is
            // the answer for a type that has no file in the folders, as application/x-qv-none
            // shows below.
            QVERIFY2(read, qPrintable(type.name()));
            QCOMPARE(*read, type.suffixes());
        }
        QCOMPARE(*MimeTypeSuffixes::of(folders, QStringLiteral("application/x-lzip"), buffer),
                 (QStringList{QStringLiteral("qvlz"), QStringLiteral("QVLZ")}));
        QCOMPARE(MimeTypeSuffixes::of(folders, QStringLiteral("application/x-qv-none"), buffer),
                 std::nullopt);
        // A folder that is gone, or is a file, holds no type's file; the next folder is looked in.
        const QString file = TestHome::dataHome() + QStringLiteral("/not-a-folder");
        TestHome::writeFile(file, "x");
        const QStringList withGaps =
            QStringList{TestHome::dataHome() + QStringLiteral("/gone"), file} + folders;
        QCOMPARE(*MimeTypeSuffixes::of(withGaps, QStringLiteral("application/x-lzip"), buffer),
                 (QStringList{QStringLiteral("qvlz"), QStringLiteral("QVLZ")}));
    }

    // The index made from the types' own files: every suffix of every type gives that type, with all of its
    // own suffixes, as Qt has them.
    void index_givesEveryTypeItsOwnSuffixes()
    {
        // A fresh object instead of the shared one, so the index is built anew inside this test.
        const MimeContentTypes types;
        const MimeBridge bridge = types.bridge();
        const QList<QMimeType> all = QMimeDatabase().allMimeTypes();
        QVERIFY(all.size() > 500);
        for (const QMimeType& type : all) {
            const QString identifier = bridge.identifier(type.name());
            const QStringList suffixes = type.suffixes();
            for (const QString& suffix : suffixes) {
                // Several types can share a suffix, so the type may stand anywhere in the list.
                // Its entry must carry the full suffix list in Qt's order, not just the suffix
                // asked about; for application/x-lzip, both "qvlz" and "QVLZ" lead to an entry
                // holding the two of them.
                QVERIFY2(std::ranges::any_of(types.typesWithExtension(suffix),
                                             [&](const TypeRef& ref) {
                                                 return ref.identifier == identifier &&
                                                        ref.extensions == suffixes;
                                             }),
                         qPrintable(type.name() + u' ' + suffix));
            }
        }
    }

    void suffixes_inOneFile_data()
    {
        QTest::addColumn<QByteArray>("globs");
        QTest::addColumn<QStringList>("expected");
        // Weight plays no part here: "a" has 80 and still comes after "b", which stands first in
        // the file. The second *.b adds nothing, so the result is b, a.
        QTest::newRow("in order, each once")
            << QByteArray(
                   "<glob pattern=\"*.b\"/><glob weight=\"80\" pattern=\"*.a\"/><glob pattern=\"*.b\"/>")
            << QStringList{QStringLiteral("b"), QStringLiteral("a")};
        // Only "*." followed by plain text counts. README and x.* do not start that way, *.x* and
        // *.?z go on with a wildcard, and "*." has nothing after the dot. That leaves tar.gz,
        // whose inner dot is allowed.
        QTest::newRow("only simple suffixes")
            << QByteArray("<glob pattern=\"README\"/><glob pattern=\"*.x*\"/><glob pattern=\"*.?z\"/>"
                          "<glob pattern=\"*.\"/><glob pattern=\"*.tar.gz\"/><glob pattern=\"x.*\"/>")
            << QStringList{QStringLiteral("tar.gz")};
        QTest::newRow("a deleteall drops what came before")
            << QByteArray("<glob pattern=\"*.old\"/><glob-deleteall/><glob pattern=\"*.new\"/>")
            << QStringList{QStringLiteral("new")};
        // &amp; stands for &, while &#x63; is hexadecimal for c and &#100; decimal for d, which
        // together give "cd". The bare > in the last value must not be taken for the end of the
        // tag.
        QTest::newRow("references, quotes and a > in a value")
            << QByteArray(
                   "<glob pattern='*.a&amp;b'/><glob pattern=\"*.&#x63;&#100;\"/><glob pattern=\"*.x>y\"/>")
            << QStringList{QStringLiteral("a&b"), QStringLiteral("cd"), QStringLiteral("x>y")};
        QTest::newRow("comments and other elements hold no globs")
            << QByteArray(
                   "<!-- <glob pattern=\"*.no\"/> --><globby pattern=\"*.no\"/><glob pattern=\"*.yes\"/>")
            << QStringList{QStringLiteral("yes")};
        // The quote of the second glob is never closed and runs on into the closing tag that the
        // test appends. The suffix read before it is kept.
        QTest::newRow("cut short") << QByteArray("<glob pattern=\"*.a\"/><glob pattern=\"*.b")
                                   << QStringList{QStringLiteral("a")};
    }
    void suffixes_inOneFile()
    {
        QFETCH(QByteArray, globs);
        QFETCH(QStringList, expected);
        // Wraps the row in what a type's own file has around its globs, including a comment
        // element with escaped angle brackets that must not be read as tags.
        const QByteArray file = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                "<mime-type xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\" "
                                "type=\"x/y\">\n  <comment>A &lt;comment&gt;</comment>\n" +
                                globs + "\n</mime-type>\n";
        QCOMPARE(MimeTypeSuffixes::inFile(file), expected);
    }

    void fileNameGlobs_data()
    {
        // Lines of the shared MIME globs2 format: weight, type and pattern, parted by colons, with
        // an optional flag such as "cs" for a case-sensitive pattern.
        QTest::addColumn<QByteArray>("globs2");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<FileNameGlobs::Match>("expected");
        using enum FileNameGlobs::Outcome;
        const QByteArray plain =
            "# a comment\n50:image/png:*.png\n50:image/jpeg:*.jpg\n50:image/jpeg:*.jpeg\n"
            "50:application/x-compressed-tar:*.tar.gz\n50:application/gzip:*.gz\n"
            "50:application/x-trash:*~\n";
        const FileNameGlobs::Match png{oneType, QStringLiteral("image/png")};
        // The outcome that leaves the decision to the database. It carries no type, so a caller
        // can't mistake a guess for an answer.
        const FileNameGlobs::Match undecided{FileNameGlobs::Outcome::unclear, {}};
        QTest::newRow("one type") << plain << QStringLiteral("x.png") << png;
        QTest::newRow("whatever the case") << plain << QStringLiteral("x.PnG") << png;
        // Both *.jpg at 50 and *pg at 60 match x.JPG, yet they name the same type, so no ranking
        // is needed and the answer is clear.
        QTest::newRow("two patterns of one type")
            << plain + "60:image/jpeg:*pg\n"
            << QStringLiteral("x.JPG") << FileNameGlobs::Match{oneType, QStringLiteral("image/jpeg")};
        QTest::newRow("no pattern") << plain << QStringLiteral("x.qvzz") << FileNameGlobs::Match{noMatch, {}};
        QTest::newRow("a suffix that is no extension")
            << plain << QStringLiteral("x.bak~")
            << FileNameGlobs::Match{oneType, QStringLiteral("application/x-trash")};
        // Which of two matching types wins is the database's ranking.
        QTest::newRow("a longer and a shorter suffix") << plain << QStringLiteral("x.tar.gz") << undecided;
        QTest::newRow("two types, one suffix") << plain + "50:text/x-other:*.png\n"
                                               << QStringLiteral("x.png") << undecided;
        QTest::newRow("a case-sensitive pattern of another type") << plain + "50:text/x-other:*.PNG:cs\n"
                                                                  << QStringLiteral("x.PNG") << undecided;
        // The database keeps one pattern where a type has a suffix in both kinds.
        QTest::newRow("a case-sensitive pattern in another case") << plain + "50:text/x-other:*.PNG:cs\n"
                                                                  << QStringLiteral("x.png") << undecided;
        QTest::newRow("one suffix of a type in both kinds")
            << plain + "50:text/x-genie:*.gs:cs\n50:text/x-genie:*.gs\n"
            << QStringLiteral("x.GS") << undecided;
        QTest::newRow("a wildcard that matches") << plain + "50:text/troff:*.[1-9]\n"
                                                 << QStringLiteral("x.1") << undecided;
        // The pattern is case-sensitive and "ANIMJ" only fits it when case is ignored. Even this
        // near match counts as undecided, not as no match.
        QTest::newRow("a wildcard that matches in another case")
            << plain + "50:video/x-anim:*.anim[1-9j]:cs\n"
            << QStringLiteral("x.ANIMJ") << undecided;
        // The counterpart to the two rows above: wildcard patterns in the text do not spoil a name
        // that they can't match.
        QTest::newRow("a wildcard that does not match")
            << plain + "50:text/troff:*.[1-9]\n50:text/x-readme:readme*\n"
            << QStringLiteral("x.png") << png;
        // The pattern has no wildcard and equals the file name but for the case of one letter, and
        // it competes with *.png.
        QTest::newRow("a whole name") << plain + "50:text/x-makefile:x.png\n"
                                      << QStringLiteral("X.png") << undecided;
        QTest::newRow("a suffix that is the whole name") << plain + "50:text/x-other:*x.png\n"
                                                         << QStringLiteral("x.png") << undecided;
        // The marker stands where a folder has deleted a type's globs. Earlier lines for image/png
        // may no longer hold, so the match of *.png is not relied on.
        QTest::newRow("a type whose patterns a folder took away") << plain + "50:image/png:__NOGLOBS__\n"
                                                                  << QStringLiteral("x.png") << undecided;
        QTest::newRow("an upper-case pattern matched in any case") << plain + "50:text/x-other:*.Png\n"
                                                                   << QStringLiteral("x.png") << undecided;
        // The escaped literal puts a single backslash into the pattern. That pattern has nothing
        // to do with x.png, and still the answer is undecided: one line of this kind puts the
        // whole text in doubt, as the line without a pattern does in the next row.
        QTest::newRow("a backslash") << plain + "50:text/x-other:*.a\\b\n"
                                     << QStringLiteral("x.png") << undecided;
        QTest::newRow("a line not understood") << plain + "50:image/png\n"
                                               << QStringLiteral("x.png") << undecided;
        // The bytes c3 a9 are the UTF-8 form of U+00E9, so pattern and file name hold the same
        // letter. The match is still left to the database.
        QTest::newRow("a name that is not plain ASCII") << plain + "50:text/x-other:*.\xc3\xa9\n"
                                                        << QStringLiteral("x.\u00e9") << undecided;
    }
    void fileNameGlobs()
    {
        QFETCH(QByteArray, globs2);
        QFETCH(QString, fileName);
        QFETCH(FileNameGlobs::Match, expected);
        FileNameGlobs globs;
        globs.add(globs2);
        const FileNameGlobs::Match match = globs.match(fileName);
        // Compared as numbers, which QCOMPARE can print when they differ, and apart from the type,
        // so a failure shows which half is wrong.
        QCOMPARE(int(match.outcome), int(expected.outcome));
        QCOMPARE(match.type, expected.type);
    }

    // A pattern may name a type by an alias, which the database answers with the type it stands for.
    void fileNameGlobs_leaveAnAliasToTheDatabase()
    {
        // The order matters to the test: before the aliases are added, image/x-png is a type like
        // any other and is answered. Once it is known as an alias, the same pattern gives a
        // default Match, while *.png, which names the real type, is still decided.
        FileNameGlobs globs;
        globs.add("50:image/png:*.png\n50:image/x-png:*.xpng\n");
        QCOMPARE(globs.match(QStringLiteral("x.xpng")),
                 (FileNameGlobs::Match{FileNameGlobs::Outcome::oneType, QStringLiteral("image/x-png")}));
        globs.addAliases("# aliases\nimage/x-png image/png\n");
        QCOMPARE(globs.match(QStringLiteral("x.xpng")), FileNameGlobs::Match{});
        QCOMPARE(globs.match(QStringLiteral("x.png")),
                 (FileNameGlobs::Match{FileNameGlobs::Outcome::oneType, QStringLiteral("image/png")}));
    }

    // The preferred type of an extension is the database's own choice for a file name with it, for every
    // extension any type of the database has, in both cases, and for names that wildcard patterns, longer
    // suffixes, case-sensitive patterns and the user's folder decide.
    void preferredType_isTheDatabasesForEveryExtension()
    {
        const MimeContentTypes types;
        const MimeBridge bridge = types.bridge();
        const QMimeDatabase database;
        QStringList extensions{
            QStringLiteral("tar.gz"), QStringLiteral("TAR.GZ"), QStringLiteral("anim1"),
            QStringLiteral("1"),      QStringLiteral("so.1"),   QStringLiteral("C"),
            QStringLiteral("c"),      QStringLiteral("Z"),      QStringLiteral("bak~"),
            QStringLiteral("lz"),     QStringLiteral("qvlz"),   QStringLiteral("QVLZ"),
            QStringLiteral("qvzz"),   QStringLiteral("a b"),    QStringLiteral("\u00e9t\u00e9")};
        for (const QMimeType& type : database.allMimeTypes()) {
            // Suffixes shared by several types enter the list more than once, which only repeats a
            // check. The upper-case copy shows whether a case-sensitive pattern is wrongly applied
            // to the other case.
            for (const QString& suffix : type.suffixes())
                extensions << suffix << suffix.toUpper();
        }
        QVERIFY(extensions.size() > 1000);
        // Where the type has several names, the name the desktop reads (checked against GIO below).
        QHash<QString, QString> severalNames;
        for (const NamedFiles& files : filesOfTypesWithSeveralNames())
            severalNames.insert(files.extension, files.named);
        for (const QString& extension : std::as_const(extensions)) {
            // MatchExtension looks at the name alone, so no file called "x." plus the extension
            // has to exist.
            const QMimeType chosen =
                database.mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension);
            const std::optional<TypeRef> preferred = types.preferredTypeForExtension(extension);
            QString expected;
            // The order of the cases matters. Types with several names come first, because Qt's
            // own name may be another one; the lookup is in lower case, as the list also holds
            // forms such as "P12". Then Qt's choice counts, unless it is the default type it gives
            // unknown files. Last comes the made-up name: "qvzz" gives the prefix followed by
            // "qvzz", while "a b" is no possible extension and stays empty.
            if (const auto named = severalNames.constFind(extension.toLower());
                named != severalNames.constEnd())
                expected = *named;
            else if (chosen.isValid() && !chosen.isDefault())
                expected = bridge.identifier(chosen.name());
            else if (MimeContentTypes::isValidDynamicExtension(extension))
                expected = MimeContentTypes::dynamicPrefix + extension;
            QCOMPARE(preferred ? preferred->identifier : QString(), expected);
        }
    }

    // A file of such a type, and its extension, have the name GIO gives the file, or one whose lines GIO
    // reads for it: the name GIO gives stands for it. By name and by identifier, the type is the name's own.
    void severalNames_areTheDesktops_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("givenByGio");
        for (const NamedFiles& files : filesOfTypesWithSeveralNames())
            QTest::newRow(qPrintable(files.extension)) << files.extension << files.named << files.givenByGio;
    }
    void severalNames_areTheDesktops()
    {
        QFETCH(QString, extension);
        QFETCH(QString, named);
        QFETCH(QString, givenByGio);
        const QString file =
            TestHome::makeFolder(QStringLiteral("named")) + QStringLiteral("/x.") + extension;
        // The text holds no signature of any type, so the extension has to decide what GIO
        // answers.
        TestHome::writeFile(file, "no magic in here\n");
        QCOMPARE(GioMime::contentTypes({file}).value(file), givenByGio);
        // GIO reads a key and the type asked about one step through the aliases: the two names read the same
        // lines where GIO's is an alias of Quorvalen's, which is none.
        const QSet<QString> aliases = aliasLines();
        // For "der", GIO gives application/x-x509-ca-cert and the expected name is
        // application/pkix-cert. The files must hold the line joining the first to the second, and
        // no line that starts with the second. The space added to the name keeps a longer name
        // with the same beginning from matching.
        if (givenByGio != named) {
            QVERIFY2(aliases.contains(givenByGio + u' ' + named), "GIO reads other lines for its name");
            QVERIFY2(std::ranges::none_of(aliases,
                                          [&](const QString& line) { return line.startsWith(named + u' '); }),
                     "GIO reads other lines for Quorvalen's name");
        }

        QCOMPARE(m_types->preferredTypeForExtension(extension)->identifier, named);
        QCOMPARE(m_types->contentType(QUrl::fromLocalFile(file))->identifier, named);
        QCOMPARE(UTIResolver(m_types).contentType(QUrl::fromLocalFile(file))->identifier, named);
        // Asking by GIO's name must lead to the same type as asking by extension or file, also
        // where the two names differ, as they do for "der".
        QCOMPARE(m_types->type(givenByGio)->identifier, named);
        QCOMPARE(MimeContentTypes::mimeTypeNamed(givenByGio).name(), named);
    }

    void preferredType_isTheDatabaseChoiceAmongData()
    {
        QCOMPARE(m_types->preferredTypeForExtension(QStringLiteral("html"))->identifier, MimeBridge::html);
        QCOMPARE(m_types->preferredTypeForExtension(QStringLiteral("PDF"))->identifier,
                 QStringLiteral("application/pdf"));
        QCOMPARE(m_types->preferredTypeForExtension(QString()), std::nullopt);
    }

    void dynamicTypes_alwaysKnownNeverDeclared()
    {
        const QString name = MimeContentTypes::dynamicPrefix + QStringLiteral("qvzz");
        const QList<TypeRef> types = m_types->typesForExtension(QStringLiteral("qvzz"));
        QCOMPARE(types.size(), 1);
        QCOMPARE(types.first().identifier, name);
        QVERIFY(!types.first().isDeclared);
        QCOMPARE(types.first().extensions, QStringList{QStringLiteral("qvzz")});
        // The name alone brings back the complete entry, extension included, although the database
        // has no such type.
        QCOMPARE(m_types->type(name), std::optional(types.first()));
        QCOMPARE(m_types->preferredTypeForExtension(QStringLiteral("qvzz")), std::optional(types.first()));

        const UTIResolver resolver(m_types);
        // The leading dot and the upper case are both dropped: ".QVZZ" resolves to the same
        // dynamic type as "qvzz".
        const auto resolved = resolver.resolve(QStringLiteral(".QVZZ"));
        QVERIFY(resolved);
        QVERIFY(resolved->isDynamic());
        QCOMPARE(resolved->typeIdentifier(), std::optional(name));
        // Text no extension can be has no type at all, made up or not.
        QCOMPARE(m_types->typesForExtension(QStringLiteral("a b")), QList<TypeRef>{});
        QCOMPARE(resolver.resolve(QStringLiteral("a/b")), std::nullopt);
        // The prefix with no extension after it names nothing.
        QCOMPARE(m_types->type(MimeContentTypes::dynamicPrefix), std::nullopt);
    }

    void dynamicTypes_declaredOnceTheDesktopDeclaresThem()
    {
        const QList<TypeRef> types = m_types->typesForExtension(QStringLiteral("qvdeclared"));
        // The declared type takes the place of the made-up one; the extension does not list both.
        QCOMPARE(identifiers(types), QStringList{declaredByUser});
        QVERIFY(types.first().isDeclared);
        QVERIFY(m_types->type(declaredByUser)->isDeclared);
    }

    void contentTypeOfFiles()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("files"));
        TestHome::writeFile(folder + QStringLiteral("/notes.txt"), "hello\n");
        // PNG signature and header, no extension: known by content.
        TestHome::writeFile(folder + QStringLiteral("/picture"),
                            QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"));
        // The same bytes are written under two names. They hold no signature and are not text, so
        // only the extension of the second file can give a type.
        TestHome::writeFile(folder + QStringLiteral("/blob"), QByteArray::fromHex("00ff00fe01fd02fc03fb"));
        TestHome::writeFile(folder + QStringLiteral("/blob.qvzz"),
                            QByteArray::fromHex("00ff00fe01fd02fc03fb"));
        const auto at = [&](const QString& name) { return QUrl::fromLocalFile(folder + u'/' + name); };

        QCOMPARE(m_types->contentType(at(QStringLiteral("notes.txt")))->identifier,
                 QStringLiteral("text/plain"));
        QCOMPARE(m_types->contentType(at(QStringLiteral("picture")))->identifier,
                 QStringLiteral("image/png"));
        // A file's type is the same entry, supertypes and extensions included, as the type's own.
        for (const QString& name : {QStringLiteral("notes.txt"), QStringLiteral("picture")}) {
            const auto type = m_types->contentType(at(name));
            QVERIFY(type);
            QCOMPARE(type, m_types->type(type->identifier));
        }
        // The database's fallback answer is no answer.
        QCOMPARE(m_types->contentType(at(QStringLiteral("blob"))), std::nullopt);
        // The name alone would suggest text/plain in both cases. A file that isn't there and a URL
        // that isn't local still get no type, since this lookup is about actual files.
        QCOMPARE(m_types->contentType(at(QStringLiteral("missing.txt"))), std::nullopt);
        QCOMPARE(m_types->contentType(QUrl(QStringLiteral("https://example.org/a.txt"))), std::nullopt);

        const UTIResolver resolver(m_types);
        // The bytes tell nothing, so the expected type is the dynamic one made from the extension.
        // Without an extension, the same bytes leave the resolver with no answer either.
        QCOMPARE(resolver.contentType(at(QStringLiteral("blob.qvzz")))->identifier,
                 MimeContentTypes::dynamicPrefix + QStringLiteral("qvzz"));
        QCOMPARE(resolver.contentType(at(QStringLiteral("blob"))), std::nullopt);
    }

    void resolver_overTheRealDatabase()
    {
        const UTIResolver resolver(m_types);
        const auto html = resolver.resolve(QStringLiteral("HTML"));
        QCOMPARE(html->typeIdentifier(), std::optional(MimeBridge::html));
        // The alternates are the other claimants without the chosen type: *.html belongs to HTML
        // and XHTML, HTML is picked, and XHTML remains.
        QCOMPARE(identifiers(html->alternates), QStringList{MimeBridge::xhtml});
        QVERIFY(html->isBrowserOwned());
        QCOMPARE(resolver.resolve(QStringLiteral("c"))->typeIdentifier(),
                 std::optional(QStringLiteral("text/x-csrc")));
        // Without a TypeScript type the override has nothing to pick and the database's preference decides.
        const auto ts = resolver.resolve(QStringLiteral("ts"));
        // The expected value follows the machine's database, so the test holds with and without a
        // TypeScript type. Where there is one, it must win over the types that claim *.ts by their
        // globs.
        const QString expected = m_database->bridge().typeScriptMime().isEmpty()
                                     ? m_types->preferredTypeForExtension(QStringLiteral("ts"))->identifier
                                     : MimeBridge::typeScript;
        QCOMPARE(ts->typeIdentifier(), std::optional(expected));
    }
};

QUORVALEN_TEST_MAIN(TestContentTypes)
#include "tst_contenttypes.moc"
