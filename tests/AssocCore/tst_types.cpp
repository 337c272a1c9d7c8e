/*
 * Checks how types and targets compare, serialise and map to associations. The tests build TypeRef
 * values with type() and pass them to the ResolvedTarget factories, then read back the
 * association, key and flags. The cases share no state and can run in any order.
 */
#include "JSONFile.h"
#include "ResolvedTarget.h"
#include "TestHome.h"
#include "TypeRef.h"

#include <QTest>

namespace {
// Leaves the last list of TypeRef empty, so a test that needs file extensions, such as
// typeRef_json, fills the struct itself.
TypeRef type(const QString& id, bool declared = true, QSet<QString> supertypes = {})
{
    return TypeRef{id, declared, std::move(supertypes), {}};
}
} // namespace

class TestTypes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void conforms_isExactAndCaseSensitive()
    {
        const TypeRef plain = type(QStringLiteral("public.plain-text"), true, {TypeRef::text});
        QVERIFY(plain.conforms(QStringLiteral("public.text")));
        QVERIFY(plain.conforms(QStringLiteral("public.plain-text")));
        QVERIFY(!plain.conforms(TypeRef::sourceCode));
        QVERIFY(!plain.conforms(QStringLiteral("Public.Text")));
    }

    void typeRef_json()
    {
        TypeRef t{QStringLiteral("public.jpeg"),
                  true,
                  {QStringLiteral("public.image"), QStringLiteral("public.data")},
                  {QStringLiteral("jpg"), QStringLiteral("jpeg")}};
        QCOMPARE(JSONFile::decode<TypeRef>(JSONFile::encode(t)), std::optional<TypeRef>(t));
        // The fourth list is absent here, and decoding must give nothing rather than a value with
        // that list empty.
        QVERIFY(!JSONFile::decode<TypeRef>(
            QByteArray(R"({"identifier":"x","isDeclared":true,"supertypes":[]})")));
    }

    void schemeTarget()
    {
        const ResolvedTarget https = ResolvedTarget::scheme(QStringLiteral("https"));
        QVERIFY(https.isBrowserOwned());
        QCOMPARE(https.association().key(), QStringLiteral("https:"));
        QCOMPARE(https.typeIdentifier(), std::nullopt);
        QVERIFY(!https.isDynamic());
        QVERIFY(!ResolvedTarget::scheme(QStringLiteral("mailto")).isBrowserOwned());
    }

    void extensionTargets()
    {
        const ResolvedTarget html =
            ResolvedTarget::ext(QStringLiteral("html"), type(QStringLiteral("public.html")));
        QVERIFY(html.isBrowserOwned());
        QCOMPARE(html.association(), Association::contentType(QStringLiteral("public.html")));
        QCOMPARE(html.key(), QStringLiteral("html"));

        // With no type the extension itself becomes the content type, and "html" alone does not
        // count as browser-owned, unlike "public.html" above.
        const ResolvedTarget untyped{Target::ext(QStringLiteral("html")), std::nullopt, {}};
        QVERIFY(!untyped.isBrowserOwned());
        QCOMPARE(untyped.association(), Association::contentType(QStringLiteral("html")));
        QVERIFY(!untyped.isDynamic());

        const ResolvedTarget dynamic = ResolvedTarget::ext(
            QStringLiteral("zzq"), type(QStringLiteral("application/x-extension-zzq"), false));
        // A type passed with declared set to false is what makes a target dynamic; having no type
        // at all, as above, does not.
        QVERIFY(dynamic.isDynamic());
    }

    void sameKeyDifferentAlternatesAreUnequal()
    {
        const TypeRef jpeg = type(QStringLiteral("public.jpeg"));
        const ResolvedTarget a = ResolvedTarget::ext(QStringLiteral("jpg"), jpeg, {});
        const ResolvedTarget b =
            ResolvedTarget::ext(QStringLiteral("jpg"), jpeg, {type(QStringLiteral("image/pjpeg"))});
        // Equality takes in the alternatives while key() does not, so equal keys do not prove
        // equal targets.
        QVERIFY(a != b);
        QCOMPARE(a.key(), b.key());
    }
};

QUORVALEN_TEST_MAIN(TestTypes)
#include "tst_types.moc"
