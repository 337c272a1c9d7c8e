/*
 * Checks how an extension, a URL scheme or a file becomes the type the application works with. The
 * tests that need a type database fill a TableTypes, pass it to a UTIResolver through a shared
 * pointer and compare the answer; they keep the pointer too, so the lookups can be counted
 * afterwards. The static functions of UTIResolver take their input directly and need no tables. In
 * the data-driven pairs, the columns added by the _data function must have the names and types
 * that QFETCH asks for in its partner.
 */
#include "TestHome.h"
#include "UTIResolver.h"

#include <QHash>
#include <QTest>

namespace {

// The second field marks the type as declared. The supertypes are given directly, so a type's
// ancestry is settled without asking the database.
TypeRef declared(const QString& id, QSet<QString> supertypes = {})
{
    return TypeRef{id, true, std::move(supertypes), {}};
}

// With the flag off and no supertypes, such a type can win only as a last resort, when nothing
// declared is among the candidates.
TypeRef dynamic(const QString& id)
{
    return TypeRef{id, false, {}, {}};
}

// A type database given as tables; it counts the questions it is asked.
class TableTypes final : public TypeResolving
{
public:
    QHash<QString, QList<TypeRef>> byExtension;
    QHash<QString, TypeRef> preferred;
    QHash<QString, TypeRef> byFile;
    // Mutable because the overrides that count are const. A call adds one whether or not it finds
    // anything, so zero means that the database was not consulted at all.
    mutable int questions = 0;

    QList<TypeRef> typesForExtension(const QString& extension) const override
    {
        ++questions;
        // An unlisted extension gives an empty list. Keys match exactly, so " .TXT " finds the
        // types stored under "txt" only if the resolver normalises it first.
        return byExtension.value(extension);
    }
    std::optional<TypeRef> type(const QString& identifier) const override
    {
        ++questions;
        // There is no table by identifier, so a type is known here once some extension lists it.
        // QHash has no fixed order: an identifier listed twice should stand for equal values.
        for (const auto& types : byExtension) {
            for (const TypeRef& t : types) {
                if (t.identifier == identifier)
                    return t;
            }
        }
        return std::nullopt;
    }
    std::optional<TypeRef> preferredTypeForExtension(const QString& extension) const override
    {
        ++questions;
        // Asking contains() first keeps "no preference" apart from a default-constructed TypeRef,
        // which value() would return for an absent key.
        if (preferred.contains(extension))
            return preferred.value(extension);
        return std::nullopt;
    }
    std::optional<TypeRef> contentType(const QUrl& file) const override
    {
        ++questions;
        // Keyed by the plain local path, not by the URL text, so tests insert paths such as
        // "/files/known.c".
        if (byFile.contains(file.toLocalFile()))
            return byFile.value(file.toLocalFile());
        return std::nullopt;
    }
    QStringList ancestors(const QString&) const override
    {
        ++questions;
        return {};
    }
};

// Has both supertypes, so that a list holding this type and text shows which of the two kinds
// ranks higher.
const TypeRef source = declared(QStringLiteral("text/x-csrc"), {TypeRef::sourceCode, TypeRef::text});
const TypeRef text = declared(QStringLiteral("text/plain"), {TypeRef::text});
const TypeRef other = declared(QStringLiteral("application/pdf"), {QStringLiteral("public.data")});
const TypeRef other2 = declared(QStringLiteral("image/png"));
const TypeRef typeScript = declared(QStringLiteral("com.microsoft.typescript"), {TypeRef::sourceCode});
const TypeRef linguist = declared(QStringLiteral("text/vnd.trolltech.linguist"), {TypeRef::text});
const TypeRef transport = declared(QStringLiteral("video/mp2t"));
const TypeRef madeUp = dynamic(QStringLiteral("application/x-extension-zzz"));

} // namespace

// Must stay at global scope, outside the unnamed namespace, because the macro specialises a Qt
// template. It lets the optional serve as a test data column.
Q_DECLARE_METATYPE(std::optional<TypeRef>)

class TestUTIResolver : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void normalize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("spaces and case") << QStringLiteral(" .TXT ") << QStringLiteral("txt");
        QTest::newRow("tabs") << QStringLiteral("\tpdf\t") << QStringLiteral("pdf");
        QTest::newRow("star dot") << QStringLiteral("*.md") << QStringLiteral("md");
        QTest::newRow("inner dot stays") << QStringLiteral("tar.gz") << QStringLiteral("tar.gz");
        // Nothing is left once the leading run is stripped, and the result is an empty string, not
        // an error.
        QTest::newRow("only dots and stars") << QStringLiteral(".*.*") << QString();
        // The ends are trimmed before the dot is removed and not again afterwards: ". txt" begins
        // with a dot, so its space survives as " txt".
        QTest::newRow("space inside a dot run stays") << QStringLiteral(". txt") << QStringLiteral(" txt");
    }
    void normalize()
    {
        // This local hides the TypeRef constant of the same name for the rest of the function.
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(UTIResolver::normalize(text), expected);
    }

    // Together the rows fix the order of the rules: an override for the extension, a declared
    // preference found among the candidates, the first source code, the first text, the first
    // declared type, and last a dynamic type.
    void preferredType_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QList<TypeRef>>("candidates");
        QTest::addColumn<std::optional<TypeRef>>("machine");
        QTest::addColumn<std::optional<TypeRef>>("expected");
        // The preference is declared and listed, so it would win by the next rule; typeScript,
        // last in the list, shows that the override comes first.
        QTest::newRow("override beats the desktop's preference")
            << QStringLiteral("ts") << QList<TypeRef>{linguist, transport, typeScript}
            << std::optional(linguist) << std::optional(typeScript);
        // An override never brings in a type that the candidates lack, so the choice falls through
        // to the preference, transport.
        QTest::newRow("override without its type among candidates")
            << QStringLiteral("tsx") << QList<TypeRef>{linguist, transport} << std::optional(transport)
            << std::optional(transport);
        // This function does not normalise: "TS" misses the override for "ts", and the preference
        // wins although typeScript is listed. Callers must pass a normalised extension.
        QTest::newRow("override is looked up as passed")
            << QStringLiteral("TS") << QList<TypeRef>{linguist, typeScript} << std::optional(linguist)
            << std::optional(linguist);
        QTest::newRow("declared preference beats source code")
            << QStringLiteral("x") << QList<TypeRef>{text, source, other} << std::optional(other)
            << std::optional(other);
        // A declared preference outside the list is dropped. Of other, text and source, the last
        // is chosen, since rank counts before position.
        QTest::newRow("preference not among candidates")
            << QStringLiteral("x") << QList<TypeRef>{other, text, source} << std::optional(other2)
            << std::optional(source);
        QTest::newRow("dynamic preference: source code before earlier text")
            << QStringLiteral("x") << QList<TypeRef>{text, source} << std::optional(madeUp)
            << std::optional(source);
        QTest::newRow("text before other declared") << QStringLiteral("x") << QList<TypeRef>{other, text}
                                                    << std::optional<TypeRef>() << std::optional(text);
        QTest::newRow("first declared otherwise")
            << QStringLiteral("x") << QList<TypeRef>{madeUp, other2, other} << std::optional<TypeRef>()
            << std::optional(other2);
        QTest::newRow("undeclared preference is ignored even when listed")
            << QStringLiteral("x") << QList<TypeRef>{madeUp, other} << std::optional(madeUp)
            << std::optional(other);
        QTest::newRow("only a dynamic type") << QStringLiteral("zzz") << QList<TypeRef>{madeUp}
                                             << std::optional(madeUp) << std::optional(madeUp);
        // Even a declared preference cannot stand in for an empty list.
        QTest::newRow("no candidates")
            << QStringLiteral("x") << QList<TypeRef>{} << std::optional(other) << std::optional<TypeRef>();
    }
    void preferredType()
    {
        QFETCH(QString, ext);
        QFETCH(QList<TypeRef>, candidates);
        QFETCH(std::optional<TypeRef>, machine);
        QFETCH(std::optional<TypeRef>, expected);
        QCOMPARE(UTIResolver::preferredType(ext, candidates, machine), expected);
    }

    void resolve_normalisesAndKeepsOtherCandidatesInOrder()
    {
        auto types = std::make_shared<TableTypes>();
        types->byExtension.insert(QStringLiteral("txt"), {other, text, other2});
        // The dynamic preference is passed over, which leaves text as the choice although it is
        // second in the list.
        types->preferred.insert(QStringLiteral("txt"), madeUp);
        const UTIResolver resolver(types);
        const auto resolved = resolver.resolve(QStringLiteral(" .TXT "));
        // QVERIFY leaves the test function on failure, so the dereferences below are reached only
        // with a value.
        QVERIFY(resolved);
        QCOMPARE(resolved->target, Target::ext(QStringLiteral("txt")));
        QCOMPARE(resolved->type, std::optional(text));
        // The chosen type is taken out and the others keep the database's order: other, text,
        // other2 becomes other, other2.
        QCOMPARE(resolved->alternates, (QList<TypeRef>{other, other2}));
    }

    void resolve_dynamicOnlyAndNothing()
    {
        auto types = std::make_shared<TableTypes>();
        types->byExtension.insert(QStringLiteral("zzz"), {madeUp});
        types->preferred.insert(QStringLiteral("zzz"), madeUp);
        const UTIResolver resolver(types);
        const auto resolved = resolver.resolve(QStringLiteral("zzz"));
        QVERIFY(resolved);
        QCOMPARE(resolved->type, std::optional(madeUp));
        QVERIFY(resolved->alternates.isEmpty());
        QVERIFY(resolved->isDynamic());
        QCOMPARE(resolver.resolve(QStringLiteral("none")), std::nullopt);
    }

    void resolve_schemeAsksNothing()
    {
        auto types = std::make_shared<TableTypes>();
        types->byExtension.insert(QStringLiteral("txt"), {text});
        const UTIResolver resolver(types);
        QCOMPARE(resolver.resolve(Target::scheme(QStringLiteral("mailto"))),
                 std::optional(ResolvedTarget::scheme(QStringLiteral("mailto"))));
        // Must come before the list below, whose extensions do ask the database and would raise
        // the count.
        QCOMPARE(types->questions, 0);
        const QList<ResolvedTarget> list = resolver.resolve(
            QList<Target>{Target::ext(QStringLiteral("none")), Target::ext(QStringLiteral("txt")),
                          Target::scheme(QStringLiteral("mailto"))});
        // Three targets go in and two come out: "none" has no types and is left out, while the
        // rest keep their order.
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].type, std::optional(text));
        QCOMPARE(list[1].target, Target::scheme(QStringLiteral("mailto")));
    }

    void typesFor_normalisesTypeDoesNot()
    {
        auto types = std::make_shared<TableTypes>();
        types->byExtension.insert(QStringLiteral("md"), {text});
        const UTIResolver resolver(types);
        QCOMPARE(resolver.typesFor(QStringLiteral("*.MD")), QList<TypeRef>{text});
        QCOMPARE(resolver.type(QStringLiteral("text/plain")), std::optional(text));
        // Identifiers are compared as given, unlike extensions, so a change of case finds nothing.
        QCOMPARE(resolver.type(QStringLiteral("TEXT/PLAIN")), std::nullopt);
    }

    void contentType_fallsBackToTheExtension()
    {
        auto types = std::make_shared<TableTypes>();
        types->byExtension.insert(QStringLiteral("c"), {source});
        types->byFile.insert(QStringLiteral("/files/known.c"), other);
        const UTIResolver resolver(types);
        // The file's own entry says other while its extension says source, so this shows that the
        // database's answer for the file comes first.
        QCOMPARE(resolver.contentType(QUrl::fromLocalFile(QStringLiteral("/files/known.c"))),
                 std::optional(other));
        QCOMPARE(resolver.contentType(QUrl::fromLocalFile(QStringLiteral("/files/Other.C"))),
                 std::optional(source));
        QCOMPARE(resolver.contentType(QUrl::fromLocalFile(QStringLiteral("/files/plain"))), std::nullopt);
        // A name that is just a dot and letters counts as having no extension, even though "c" has
        // a type in the table.
        QCOMPARE(resolver.contentType(QUrl::fromLocalFile(QStringLiteral("/files/.c"))), std::nullopt);
    }

    void withCompanions_texts_data()
    {
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("html adds htm") << QStringList{QStringLiteral("html")}
                                       << QStringList{QStringLiteral("html"), QStringLiteral("htm")};
        QTest::newRow("no duplicates, order kept")
            << QStringList{QStringLiteral("htm"), QStringLiteral("html")}
            << QStringList{QStringLiteral("htm"), QStringLiteral("html")};
        QTest::newRow("case-sensitive")
            << QStringList{QStringLiteral("HTML")} << QStringList{QStringLiteral("HTML")};
        // A repeated extension is kept once, at its first place, also when it has no companion.
        QTest::newRow("others alone") << QStringList{QStringLiteral("txt"), QStringLiteral("txt")}
                                      << QStringList{QStringLiteral("txt")};
    }
    void withCompanions_texts()
    {
        QFETCH(QStringList, extensions);
        QFETCH(QStringList, expected);
        QCOMPARE(UTIResolver::withCompanions(extensions), expected);
    }

    void withCompanions_targets()
    {
        // Companions belong to extensions: the scheme "html" gains none, and the "htm" already
        // listed is not added twice.
        const QList<Target> targets{Target::scheme(QStringLiteral("html")),
                                    Target::ext(QStringLiteral("html")), Target::ext(QStringLiteral("htm"))};
        QCOMPARE(UTIResolver::withCompanions(targets),
                 (QList<Target>{Target::scheme(QStringLiteral("html")), Target::ext(QStringLiteral("html")),
                                Target::ext(QStringLiteral("htm"))}));
        // The pairing works in both directions, and the companion follows the target that brought
        // it in.
        QCOMPARE(UTIResolver::withCompanions(QList<Target>{Target::ext(QStringLiteral("htm"))}),
                 (QList<Target>{Target::ext(QStringLiteral("htm")), Target::ext(QStringLiteral("html"))}));
    }

    void split()
    {
        QCOMPARE(UTIResolver::split(QStringLiteral("txt, md .JSON")),
                 (QStringList{QStringLiteral("txt"), QStringLiteral("md"), QStringLiteral("json")}));
        // The lone dot is a piece of its own but normalises to nothing, and empty pieces are
        // dropped.
        QCOMPARE(UTIResolver::split(QStringLiteral(" ,. ")), QStringList());
    }
};

QUORVALEN_TEST_MAIN(TestUTIResolver)
#include "tst_utiresolver.moc"
