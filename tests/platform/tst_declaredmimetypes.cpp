#include "DeclaredMimeTypes.h"
#include "MimeAncestors.h"
#include "MimeCacheBytes.h"
#include "TestHome.h"

#include <QDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <utility>

namespace {

using Declared = MimeCacheBytes::Parents;
using Aliases = MimeCacheBytes::Aliases;

const Declared inOrder{{"application/a", {"text/plain"}},
                       {"text/x-c", {"text/plain"}},
                       {"text/x-c++", {"text/x-c", "text/plain"}},
                       {"text/x-csrc", {"text/x-c"}},
                       {"text/x-csrc", {"text/plain", "application/a"}}};

} // namespace

class TestDeclaredMimeTypes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A cache answers as GLib reads it: a type's parents from its first entry in the list, in order or not
    // (a type listed twice has the parents of the first entry only), and none for a type named nowhere; an
    // alias found by GLib's binary search over the list as it stands, so a list out of order hides some of
    // its aliases, and of one alias listed thrice the middle entry counts. Any other name stands for itself.
    void oneCache_answersAsGLibReadsIt_data()
    {
        QTest::addColumn<Declared>("declared");
        QTest::addColumn<Aliases>("aliases");
        QTest::addColumn<QStringList>("unaliased"); // of each alias, in the order of `aliases`
        QTest::addColumn<QStringList>("twiceListed");
        const QString c = QStringLiteral("text/x-c");
        const QString plain = QStringLiteral("text/plain");
        const QString a = QStringLiteral("application/a");
        const Aliases aliases{
            {"application/x-a", "application/a"}, {"text/x-cplus", "text/x-c++"}, {"zz/alias", "text/plain"}};
        QTest::newRow("in order") << inOrder << aliases << QStringList{a, QStringLiteral("text/x-c++"), plain}
                                  << QStringList{c};
        Declared shuffled = inOrder;
        std::swap(shuffled[0], shuffled[4]);
        std::swap(shuffled[1], shuffled[2]);
        QTest::newRow("out of order") << shuffled << Aliases(aliases.crbegin(), aliases.crend())
                                      << QStringList{QStringLiteral("zz/alias"), QStringLiteral("text/x-c++"),
                                                     QStringLiteral("application/x-a")}
                                      << QStringList{plain, a};
        QTest::newRow("one alias listed thrice")
            << inOrder
            << Aliases{{"x-qv/one", "image/png"}, {"x-qv/one", "text/plain"}, {"x-qv/one", "application/pdf"}}
            << QStringList{plain, plain, plain} << QStringList{c};
    }
    void oneCache_answersAsGLibReadsIt()
    {
        QFETCH(Declared, declared);
        QFETCH(Aliases, aliases);
        QFETCH(QStringList, unaliased);
        QFETCH(QStringList, twiceListed);
        DeclaredMimeTypes types;
        QVERIFY(types.addCache(MimeCacheBytes::of(declared, aliases)));
        QCOMPARE(types.parentsOf(QStringLiteral("text/x-c++")),
                 QStringList({QStringLiteral("text/x-c"), QStringLiteral("text/plain")}));
        QCOMPARE(types.parentsOf(QStringLiteral("text/x-csrc")), twiceListed);
        QCOMPARE(types.parentsOf(QStringLiteral("application/a")), QStringList{QStringLiteral("text/plain")});
        for (const char* unknown : {"text/plain", "text/x-b", "text/x-d", "zzz/last", "", "aaa/first"})
            QCOMPARE(types.parentsOf(QString::fromLatin1(unknown)), QStringList());
        for (qsizetype i = 0; i < aliases.size(); ++i)
            QCOMPARE(types.unaliased(QString::fromLatin1(aliases[i].first)), unaliased[i]);
        for (const char* name : {"text/plain", "application/a", "text/x-CPLUS", "zzz/last", "", "aaa/first"})
            QCOMPARE(types.unaliased(QString::fromLatin1(name)), QString::fromLatin1(name));
    }

    // As GLib reads the folders: once any folder has a cache, the caches alone, in their order, each parent
    // once and an alias from the first cache that names it; a cache of another version is none, and one cut
    // short adds nothing. Only where no folder has a cache are the "aliases" and "subclasses" files read.
    void folders_gatherInTheirOrder_data()
    {
        QTest::addColumn<bool>("withCaches");
        QTest::addColumn<QStringList>("parentsOfC");
        QTest::addColumn<QStringList>("parentsOfCpp");
        QTest::addColumn<QStringList>("unaliased"); // of the names below, in their order
        const QString c = QStringLiteral("text/x-c");
        QTest::newRow("caches") << true
                                << QStringList{QStringLiteral("text/x-generic"), QStringLiteral("text/plain")}
                                << QStringList{c, QStringLiteral("text/plain")}
                                << QStringList{QStringLiteral("text/x-user"),
                                               QStringLiteral("text/x-broken-alias"),
                                               QStringLiteral("text/x-plain-alias"), c,
                                               QStringLiteral("text/x-ignored")};
        QTest::newRow("no cache in any folder")
            << false << QStringList{QStringLiteral("text/x-broken"), QStringLiteral("text/x-plain")}
            << QStringList{}
            << QStringList{QStringLiteral("text/x-plain"), c, c, QStringLiteral("text/x-system-alias"),
                           QStringLiteral("text/x-ignored")};
    }
    void folders_gatherInTheirOrder()
    {
        QFETCH(bool, withCaches);
        QFETCH(QStringList, parentsOfC);
        QFETCH(QStringList, parentsOfCpp);
        QFETCH(QStringList, unaliased);
        const QString root = TestHome::makeFolder(QStringLiteral("declared-types"));
        const QString user = root + QStringLiteral("/user/mime");
        const QString broken = root + QStringLiteral("/broken/mime");
        const QString other = root + QStringLiteral("/other-version/mime");
        const QString plain = root + QStringLiteral("/plain/mime");
        const QString system = root + QStringLiteral("/system/mime");
        QByteArray cut = MimeCacheBytes::of({{"text/x-c", {"text/x-ignored"}}});
        cut.chop(3);
        QByteArray laterVersion =
            MimeCacheBytes::of({{"text/x-c", {"text/x-ignored"}}}, {{"text/x-old", "text/x-ignored"}});
        qToBigEndian<quint16>(3, laterVersion.data() + 2);
        TestHome::writeFile(other + QStringLiteral("/mime.cache"), laterVersion);
        TestHome::writeFile(other + QStringLiteral("/aliases"), "text/x-old text/x-plain\n");
        if (withCaches) {
            TestHome::writeFile(user + QStringLiteral("/mime.cache"),
                                MimeCacheBytes::of({{"text/x-c", {"text/x-generic", "text/plain"}}},
                                                   {{"text/x-old", "text/x-user"}}));
            TestHome::writeFile(broken + QStringLiteral("/mime.cache"), cut);
            TestHome::writeFile(system + QStringLiteral("/mime.cache"),
                                MimeCacheBytes::of(inOrder, {{"text/x-old", "text/x-system"},
                                                             {"text/x-system-alias", "text/x-c"}}));
        }
        TestHome::writeFile(broken + QStringLiteral("/subclasses"), "# comment\ntext/x-c text/x-broken\n");
        TestHome::writeFile(broken + QStringLiteral("/aliases"), "text/x-broken-alias text/x-c\n");
        TestHome::writeFile(plain + QStringLiteral("/subclasses"), "text/x-c text/x-plain\nbad line here\n");
        TestHome::writeFile(plain + QStringLiteral("/aliases"),
                            "text/x-plain-alias text/x-c\ntext/x-old text/x-plain\ntext/x-broken-alias no\n");

        const DeclaredMimeTypes types = DeclaredMimeTypes::read(
            {user, other, broken, plain, root + QStringLiteral("/missing/mime"), system});
        QCOMPARE(types.parentsOf(QStringLiteral("text/x-c")), parentsOfC);
        QCOMPARE(types.parentsOf(QStringLiteral("text/x-c++")), parentsOfCpp);
        const QStringList names{QStringLiteral("text/x-old"), QStringLiteral("text/x-broken-alias"),
                                QStringLiteral("text/x-plain-alias"), QStringLiteral("text/x-system-alias"),
                                QStringLiteral("text/x-ignored")};
        for (qsizetype i = 0; i < names.size(); ++i)
            QCOMPARE(types.unaliased(names[i]), unaliased[i]);
    }

    // The names GLib reads as a type: the type where it stands for itself, and the aliases that stand for
    // it. Two names that are each other's alias are two types, each read under its own name alone.
    void namesOf_areWhatGLibReadsAsTheType_data()
    {
        QTest::addColumn<Aliases>("aliases");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("names");
        const Aliases plain{{"application/x-a", "application/a"}, {"application/x-aa", "application/a"}};
        QTest::newRow("a type and its aliases")
            << plain << QStringLiteral("application/a")
            << QStringList{QStringLiteral("application/a"), QStringLiteral("application/x-a"),
                           QStringLiteral("application/x-aa")};
        QTest::newRow("an alias stands for another type")
            << plain << QStringLiteral("application/x-a") << QStringList{};
        QTest::newRow("no alias") << plain << QStringLiteral("text/plain")
                                  << QStringList{QStringLiteral("text/plain")};
        const Aliases mutual{{"application/pkcs12", "application/x-pkcs12"},
                             {"application/x-pkcs12", "application/pkcs12"}};
        QTest::newRow("each the other's alias") << mutual << QStringLiteral("application/pkcs12")
                                                << QStringList{QStringLiteral("application/x-pkcs12")};
        QTest::newRow("each the other's alias, the other way")
            << mutual << QStringLiteral("application/x-pkcs12")
            << QStringList{QStringLiteral("application/pkcs12")};
        QTest::newRow("its own alias")
            << Aliases{{"application/x-self", "application/x-self"}} << QStringLiteral("application/x-self")
            << QStringList{QStringLiteral("application/x-self")};
    }
    void namesOf_areWhatGLibReadsAsTheType()
    {
        QFETCH(Aliases, aliases);
        QFETCH(QString, type);
        QFETCH(QStringList, names);
        DeclaredMimeTypes types;
        QVERIFY(types.addCache(MimeCacheBytes::of({{"text/x-c", {"text/plain"}}}, aliases)));
        QCOMPARE(types.namesOf(type), names);
        QCOMPARE(types.typesWithParents(), QStringList{QStringLiteral("text/x-c")});
    }

    // A loop as Qt walks parents: declared ones, an alias taken for its type, and Qt's own parent of a type
    // that declares none (plain text for text, the bytes every file is made of for the rest).
    void anyLoop_asQtWalksParents_data()
    {
        QTest::addColumn<Declared>("declared");
        QTest::addColumn<Aliases>("aliases");
        QTest::addColumn<bool>("loops");
        QTest::newRow("a tree") << inOrder << Aliases{} << false;
        QTest::newRow("its own parent")
            << Declared{{"application/x-self", {"application/x-self"}}} << Aliases{} << true;
        QTest::newRow("each the other's parent") << Declared{{"application/x-ping", {"application/x-pong"}},
                                                             {"application/x-pong", {"application/x-ping"}}}
                                                 << Aliases{} << true;
        QTest::newRow("through a parent named by its alias")
            << Declared{{"application/x-far", {"application/x-near"}},
                        {"application/x-near", {"application/x-faraway"}}}
            << Aliases{{"application/x-faraway", "application/x-far"}} << true;
        QTest::newRow("through the bytes' parent, which declares none")
            << Declared{{"application/octet-stream", {"application/x-bytes"}}} << Aliases{} << true;
        QTest::newRow("through plain text's parent")
            << Declared{{"text/plain", {"text/x-mine"}}} << Aliases{} << true;
        QTest::newRow("each the other's alias, no parents")
            << inOrder
            << Aliases{{"application/pkcs12", "application/x-pkcs12"},
                       {"application/x-pkcs12", "application/pkcs12"}}
            << false;
    }
    void anyLoop_asQtWalksParents()
    {
        QFETCH(Declared, declared);
        QFETCH(Aliases, aliases);
        QFETCH(bool, loops);
        std::ranges::sort(declared, {}, &Declared::value_type::first);
        std::ranges::sort(aliases, {}, &Aliases::value_type::first);
        DeclaredMimeTypes types;
        QVERIFY(types.addCache(MimeCacheBytes::of(declared, aliases)));
        QCOMPARE(MimeAncestors::anyLoop(types), loops);
    }
};

QUORVALEN_TEST_MAIN(TestDeclaredMimeTypes)
#include "tst_declaredmimetypes.moc"
