/*
 * Checks which content types come out of a bundle's info dictionary, first for hand-made
 * dictionaries and then for the application's own property list and desktop entry. All three tests
 * go through BundleDeclarations::types with one shared resolver, so the results can be compared
 * with each other. The property list is held against the category file, and the desktop entry
 * against the property list. Both the system MIME database and the desktop-file-validate tool have
 * to be present.
 */
#include "BundleDeclarations.h"
#include "BundleInfo.h"
#include "DeclaredTypes.h"
#include "DesktopBundleReader.h"
#include "LaunchServicesTypes.h"
#include "MimeContentTypes.h"
#include "OwnBundle.h"
#include "PlistReader.h"
#include "Resources.h"
#include "TestHome.h"
#include "UTIResolver.h"

#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// The parameter type turns each element into a QVariant, so strings, numbers and maps can share
// one braced list, which the malformed rows below need.
QVariantList list(std::initializer_list<QVariant> values)
{
    return QVariantList(values);
}

BundleInfo bundleDeclaring(const QVariant& documentTypes)
{
    BundleInfo bundle;
    bundle.info.insert(QStringLiteral("CFBundleDocumentTypes"), documentTypes);
    return bundle;
}

QVariantMap documentType(const QVariant& contentTypes, const QVariant& extensions = {})
{
    QVariantMap out{{QStringLiteral("LSItemContentTypes"), contentTypes}};
    // The default argument is an invalid QVariant, which leaves the key out altogether instead of
    // storing an empty value under it.
    if (extensions.isValid())
        out.insert(QStringLiteral("CFBundleTypeExtensions"), extensions);
    return out;
}

QByteArray readResource(const QString& name)
{
    QFile file(Resources::path(name));
    // QVERIFY cannot be used in a function that returns a value, so a failure here ends the whole
    // test program.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing resource");
    return file.readAll();
}

} // namespace

// Lets BundleInfo be a column of a test table; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(BundleInfo)

class TestDeclarations : public QObject
{
    Q_OBJECT

    UTIResolver m_resolver{std::make_shared<LaunchServicesTypes>(MimeContentTypes::shared())};

private Q_SLOTS:
    void types_data()
    {
        QTest::addColumn<BundleInfo>("bundle");
        QTest::addColumn<QStringList>("expected");
        // The first document type gives public.html and text/plain, and its extensions add only
        // public.xhtml. The second then adds application/pdf, its public.html being a repeat. "
        // *.HTML" also shows that blanks, the "*." prefix and upper case do not stop an extension
        // from matching.
        QTest::newRow("declared types, then every type of each extension, each once")
            << bundleDeclaring(list(
                   {documentType(list({QStringLiteral("public.html"), QStringLiteral("text/plain")}),
                                 list({QStringLiteral(" *.HTML"), QStringLiteral("txt")})),
                    documentType(list({QStringLiteral("application/pdf"), QStringLiteral("public.html")}))}))
            << QStringList{QStringLiteral("public.html"), QStringLiteral("text/plain"),
                           QStringLiteral("public.xhtml"), QStringLiteral("application/pdf")};
        QTest::newRow("identifiers are taken unchanged")
            << bundleDeclaring(list({documentType(list({QStringLiteral("Public.HTML")}))}))
            << QStringList{QStringLiteral("Public.HTML")};
        // The one number voids the whole identifier list, so text/plain is lost with it and only
        // the pdf extension gives a type.
        QTest::newRow("a list holding a number counts as missing")
            << bundleDeclaring(list({documentType(list({QStringLiteral("text/plain"), qint64(4)}),
                                                  list({QStringLiteral("pdf")}))}))
            << QStringList{QStringLiteral("application/pdf")};
        // A single string among the dictionaries voids the whole array, including the well-formed
        // text/plain entry.
        QTest::newRow("document types that are not all dictionaries")
            << bundleDeclaring(
                   list({documentType(list({QStringLiteral("text/plain")})), QStringLiteral("junk")}))
            << QStringList{};
        QTest::newRow("no document types") << BundleInfo() << QStringList{};
    }
    void types()
    {
        QFETCH(BundleInfo, bundle);
        QFETCH(QStringList, expected);
        // Comparing lists checks the order and repeats as well as the members.
        QCOMPARE(BundleDeclarations::types(bundle, m_resolver), expected);
    }

    void ownInfoPlist_declaresTheCategoriesTypesHtmlAndWebLinks()
    {
        const BundleInfo own = OwnBundle::load(PlistReader());
        QCOMPARE(own.identifier, QStringLiteral("org.quorvalen.Quorvalen"));
        const QStringList declared = BundleDeclarations::types(own, m_resolver);
        for (const QString& expected :
             {QStringLiteral("public.html"), QStringLiteral("text/plain"), QStringLiteral("text/markdown"),
              QStringLiteral("text/x-csrc"), QStringLiteral("application/pdf"), QStringLiteral("image/png")})
            QVERIFY2(declared.contains(expected), qPrintable(expected));
        // HTML is declared under public.html, so its MIME name must not appear beside it.
        QVERIFY(!declared.contains(QStringLiteral("text/html")));
        // Built over the same system database, the file says what the categories give now.
        const auto database = MimeContentTypes::shared();
        const DeclaredTypes fromCategories = DeclaredTypes::fromCategories(
            readResource(QStringLiteral("groups.json")), LaunchServicesTypes(database), database->bridge());
        // The order counts too: a change to groups.json that adds, drops or moves a type fails
        // here until the property list agrees.
        QCOMPARE(declared, fromCategories.contentTypes);

        // Only the first URL entry is looked at, and it must list exactly these two schemes in
        // this order.
        QCOMPARE(own.value(QStringLiteral("CFBundleURLTypes"))
                     .toList()
                     .first()
                     .toMap()
                     .value(QStringLiteral("CFBundleURLSchemes"))
                     .toList(),
                 list({QStringLiteral("http"), QStringLiteral("https")}));
        const QVariantMap exported =
            own.value(QStringLiteral("UTExportedTypeDeclarations")).toList().first().toMap();
        QCOMPARE(exported.value(QStringLiteral("UTTypeIdentifier")).toString(),
                 QStringLiteral("org.quorvalen.Quorvalen.file-extensions"));
        QVERIFY(!own.value(QStringLiteral("CFBundleShortVersionString")).toString().isEmpty());
    }

    // The desktop entry declares nothing: a declared type would make Quorvalen the default of every such type
    // that has no explicit default as soon as the entry is installed or registered. Read as a bundle (as the
    // app scan reads it), it declares what Info.plist declares.
    void ownDesktopEntry_declaresNoTypeButReadsAsInfoPlist()
    {
        const QString path = Resources::path(QStringLiteral("org.quorvalen.Quorvalen.desktop"));
        QProcess validate;
        validate.start(QStringLiteral("desktop-file-validate"), {path});
        // This is false when the tool cannot be started as well as when it runs past the default
        // 30 seconds.
        QVERIFY(validate.waitForFinished());
        QVERIFY2(validate.exitCode() == 0, validate.readAllStandardOutput().constData());

        const QList<QByteArray> lines =
            readResource(QStringLiteral("org.quorvalen.Quorvalen.desktop")).split('\n');
        // Whole lines are compared, so an extra argument or a trailing blank would fail. %U hands
        // over a list of URLs.
        QVERIFY(lines.contains("Exec=quorvalen %U"));
        QVERIFY(
            std::ranges::none_of(lines, [](const QByteArray& line) { return line.startsWith("MimeType"); }));

        const BundleInfo own = OwnBundle::install(PlistReader());
        const auto info = DesktopBundleReader(std::make_shared<PlistReader>()).infoDictionary(path);
        // A failed QVERIFY leaves the test, so info is dereferenced below only when it holds a
        // value.
        QVERIFY(info);
        // Wrapping the dictionary in a BundleInfo lets the same function read the entry and the
        // property list.
        BundleInfo asBundle;
        asBundle.info = *info;
        const QStringList fromEntry = BundleDeclarations::types(asBundle, m_resolver);
        const QStringList fromPlist = BundleDeclarations::types(own, m_resolver);
        // Without this check an empty list would let the loop below pass without testing anything.
        QVERIFY(!fromPlist.isEmpty());
        // The comparison goes one way: the entry may give further types, but may not miss one of
        // the property list's.
        for (const QString& type : fromPlist)
            QVERIFY2(fromEntry.contains(type), qPrintable(type));
        QCOMPARE(info->value(QStringLiteral("CFBundleURLTypes")),
                 own.value(QStringLiteral("CFBundleURLTypes")));
        // The scan finds the extensions of those types, as it does for any other app.
        const QVariantList extensions = info->value(QStringLiteral("CFBundleDocumentTypes"))
                                            .toList()
                                            .first()
                                            .toMap()
                                            .value(QStringLiteral("CFBundleTypeExtensions"))
                                            .toList();
        for (const char* extension : {"pdf", "png", "md", "txt"})
            QVERIFY2(extensions.contains(QString::fromLatin1(extension)), extension);

        // Another entry without MimeType= declares nothing.
        const QString other = TestHome::dataHome() + QStringLiteral("/other.desktop");
        // QFile::copy does not overwrite, so a copy left by an earlier run has to go first.
        QFile::remove(other);
        // The copy has the same bytes, so only its path can account for the different answer
        // below.
        QVERIFY(QFile::copy(path, other));
        const auto otherInfo = DesktopBundleReader(std::make_shared<PlistReader>()).infoDictionary(other);
        QVERIFY(otherInfo);
        // The entry was read and gave an empty dictionary, which is a different result from the
        // missing value ruled out above.
        QVERIFY(otherInfo->isEmpty());
    }
};

QUORVALEN_TEST_MAIN(TestDeclarations)
#include "tst_declarations.moc"
