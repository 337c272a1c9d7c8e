/*
 * Checks how filter text splits into a query and an optional kind, and which targets that filter
 * then lets through. A leading dot narrows to extensions, a trailing colon to schemes, and
 * unmarked text leaves the kind open and may also match a content type. One pair of slots looks at
 * the parsed fields, the other at both forms of matches(), with rows passed by column name.
 */
#include "TestHome.h"
#include "TypeFilter.h"

#include <QTest>

Q_DECLARE_METATYPE(std::optional<Target::Kind>)

class TestTypeFilter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<std::optional<Target::Kind>>("kind");

        const std::optional<Target::Kind> any;
        const std::optional<Target::Kind> extension = Target::Kind::FileExtension;
        const std::optional<Target::Kind> scheme = Target::Kind::UrlScheme;
        QTest::newRow("empty") << QString() << QString() << any;
        QTest::newRow("one space") << QStringLiteral(" ") << QString() << any;
        QTest::newRow("two spaces and a tab") << QStringLiteral("  \t") << QString() << any;
        QTest::newRow("extension") << QStringLiteral(" .md\t") << QStringLiteral("md") << extension;
        QTest::newRow("scheme") << QStringLiteral("mail:") << QStringLiteral("mail") << scheme;
        QTest::newRow("only one colon comes off")
            << QStringLiteral("mailto::") << QStringLiteral("mailto:") << scheme;
        // The colon is looked at before the dot, so the kind is scheme and the dot stays in the
        // query.
        QTest::newRow("colon before dot") << QStringLiteral(".x:") << QStringLiteral(".x") << scheme;
        // Outer white space goes before the dot does, and a space then laid bare stays: ". md"
        // gives " md".
        QTest::newRow("query not trimmed again")
            << QStringLiteral(". md") << QStringLiteral(" md") << extension;
        // The kind is set although the query is empty, so isEmpty() must go by the query alone.
        QTest::newRow("a lone dot") << QStringLiteral(".") << QString() << extension;
        QTest::newRow("plain") << QStringLiteral("PDF") << QStringLiteral("PDF") << any;
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(std::optional<Target::Kind>, kind);

        const TypeFilter filter(text);
        QCOMPARE(filter.query, query);
        QCOMPARE(filter.kind, kind);
        QCOMPARE(filter.isEmpty(), query.isEmpty());
    }

    // byText is the answer from the target alone, shown the answer when the content type is given
    // as well. They part only where the type brings the match, as with "PDF" against
    // "application/pdf".
    void matches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("typeIdentifier");
        QTest::addColumn<bool>("byText");
        QTest::addColumn<bool>("shown");

        // Targets are written as typed: "md" an extension, "mailto:" a scheme.
        QTest::newRow("empty matches an extension")
            << QString() << QStringLiteral("md") << QString() << true << true;
        QTest::newRow("two spaces match a scheme")
            << QStringLiteral("  ") << QStringLiteral("mailto:") << QString() << true << true;
        QTest::newRow(".md: md") << QStringLiteral(".md") << QStringLiteral("md") << QString() << true
                                 << true;
        QTest::newRow(".md: mdx begins with md")
            << QStringLiteral(".md") << QStringLiteral("mdx") << QString() << true << true;
        // A marked query must stand at the start: "amd" holds "md" but does not begin with it.
        QTest::newRow(".md: amd") << QStringLiteral(".md") << QStringLiteral("amd") << QString() << false
                                  << false;
        QTest::newRow(".md: no scheme")
            << QStringLiteral(".md") << QStringLiteral("md:") << QString() << false << false;
        QTest::newRow(".MD ignores case")
            << QStringLiteral(".MD") << QStringLiteral("md") << QString() << true << true;
        QTest::newRow(".md: the type plays no part") << QStringLiteral(".md") << QStringLiteral("txt")
                                                     << QStringLiteral("text/markdown") << false << false;
        QTest::newRow("mail: mailto")
            << QStringLiteral("mail:") << QStringLiteral("mailto:") << QString() << true << true;
        QTest::newRow("mail: no extension")
            << QStringLiteral("mail:") << QStringLiteral("mail") << QString() << false << false;
        // The name "mailto" is shorter than the query "mailto:", so the match has to take in the
        // target's own colon.
        QTest::newRow("mailto:: mailto")
            << QStringLiteral("mailto::") << QStringLiteral("mailto:") << QString() << true << true;
        QTest::newRow("PDF: pdf") << QStringLiteral("PDF") << QStringLiteral("pdf") << QString() << true
                                  << true;
        QTest::newRow("PDF: by content type") << QStringLiteral("PDF") << QStringLiteral("ai")
                                              << QStringLiteral("application/pdf") << false << true;
        QTest::newRow("PDF: neither")
            << QStringLiteral("PDF") << QStringLiteral("ai") << QStringLiteral("image/png") << false << false;
        QTest::newRow("ht: html") << QStringLiteral("ht") << QStringLiteral("html") << QString() << true
                                  << true;
        QTest::newRow("ht: https") << QStringLiteral("ht") << QStringLiteral("https:") << QString() << true
                                   << true;
        QTest::newRow("a colon in the middle")
            << QStringLiteral("o:") << QStringLiteral("mailto:") << QString() << false << false;
        // A colon that is not last is no mark, so the query stays "to:x" as a whole, and "mailto:"
        // does not contain it.
        QTest::newRow("plain text contains the colon")
            << QStringLiteral("to:x") << QStringLiteral("mailto:") << QString() << false << false;
        QTest::newRow(". md: nothing")
            << QStringLiteral(". md") << QStringLiteral("md") << QString() << false << false;
    }

    void matches()
    {
        QFETCH(QString, text);
        QFETCH(QString, target);
        QFETCH(QString, typeIdentifier);
        QFETCH(bool, byText);
        QFETCH(bool, shown);

        // Built directly rather than by Target::parse(), so these rows do not depend on parsing:
        // "mailto:" loses its colon and becomes scheme("mailto").
        const Target parsed = target.endsWith(u':') ? Target::scheme(target.chopped(1)) : Target::ext(target);
        const TypeFilter filter(text);
        // An empty column stands for a target with no content type, passed as nullopt and not as
        // an empty string.
        const std::optional<QString> type =
            typeIdentifier.isEmpty() ? std::nullopt : std::optional<QString>(typeIdentifier);
        QCOMPARE(filter.matches(parsed), byText);
        QCOMPARE(filter.matches(parsed, type), shown);
    }
};

// The moc include is needed because the Q_OBJECT class is declared in a source file, and it comes
// after the class because the generated code defines its members.
QUORVALEN_TEST_MAIN(TestTypeFilter)
#include "tst_typefilter.moc"
