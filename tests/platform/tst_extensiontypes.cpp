#include "MimeContentTypes.h"
#include "TestHome.h"
#include "TypeIdentifiers.h"
#include "UserMimeTypes.h"

#include <QMimeDatabase>
#include <QTest>

namespace {

const QString heavy = QStringLiteral("application/x-qv-heavy");
const QString even = QStringLiteral("application/x-qv-even");
const QString light = QStringLiteral("application/x-qv-light");

} // namespace

// Until the whole index of the database is built, the types of one extension are read alone: a forward-only
// start asks about a file's extension or two. Each such answer is the index's, the same types with the same
// suffixes and supertypes in the same order, for every extension of the system's database and of the user's
// own packages, whose types outweigh, tie with, redeclare and alias the system's.
class TestExtensionTypes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        UserMimeTypes::install(
            QStringLiteral("qv-ranks"),
            // Three weights on one extension of the user's, one written in capitals too; above the system's
            // weight for "*.wad", the system's weight for "*.iso", and an extension of two parts.
            "<mime-type type=\"application/x-qv-heavy\"><comment>Heavy</comment>"
            "<glob pattern=\"*.qvrank\" weight=\"90\"/><glob pattern=\"*.wad\" weight=\"90\"/></mime-type>\n"
            "<mime-type type=\"application/x-qv-even\"><comment>Even</comment><sub-class-of "
            "type=\"text/plain\"/>"
            "<glob pattern=\"*.qvrank\"/><glob pattern=\"*.iso\" weight=\"80\"/>"
            "<glob pattern=\"*.qv.tar\" weight=\"60\"/></mime-type>\n"
            "<mime-type type=\"application/x-qv-light\"><comment>Light</comment>"
            "<glob pattern=\"*.qvrank\" weight=\"20\"/><glob pattern=\"*.QVRANK\" case-sensitive=\"true\"/>"
            "</mime-type>\n"
            // System types declared again: with globs of the user's added, and with the system's dropped and
            // one of them listed again at a lower weight.
            "<mime-type type=\"application/x-bzip\"><glob pattern=\"*.qvbz\"/></mime-type>\n"
            "<mime-type type=\"application/x-doom-wad\"><glob-deleteall/><glob pattern=\"*.wad\" "
            "weight=\"40\"/>"
            "<glob pattern=\"*.qvwad\"/></mime-type>\n");
        UserMimeTypes::installTwoNames();
        UserMimeTypes::installLoops();
        UserMimeTypes::installChain(80);
    }

    void everyExtension_hasTheIndexsTypesInItsOrder()
    {
        const MimeContentTypes alone;
        const MimeContentTypes indexed;
        indexed.load();
        QStringList extensions{QStringLiteral("qvrank"), QStringLiteral("QvRank"),
                               QStringLiteral("qv.tar"), QStringLiteral("TAR.GZ"),
                               QStringLiteral("qvzz"),   QStringLiteral("a b"),
                               QStringLiteral("a/b"),    QString()};
        for (const QMimeType& type : QMimeDatabase().allMimeTypes()) {
            for (const QString& suffix : type.suffixes())
                extensions << suffix << suffix.toUpper();
        }
        extensions.removeDuplicates();
        QVERIFY(extensions.size() > 1000);
        for (const QString& extension : std::as_const(extensions)) {
            const std::optional<QList<TypeRef>> read = alone.typesWithExtensionAlone(extension);
            QVERIFY2(read, qPrintable(extension));
            const QList<TypeRef> listed = indexed.typesWithExtension(extension);
            QVERIFY2(*read == listed, qPrintable(QStringLiteral("\"%1\": %2 alone, %3 in the index")
                                                     .arg(extension, identifiers(*read).join(u' '),
                                                          identifiers(listed).join(u' '))));
        }
        QVERIFY(!alone.isLoaded());

        // Heavier patterns first; of equal weight, the one listed first, the user's before the system's; a
        // system pattern listed again by the user at a lower weight keeps the higher.
        QCOMPARE(identifiers(alone.typesWithExtension(QStringLiteral("qvrank"))),
                 (QStringList{heavy, even, light}));
        QCOMPARE(identifiers(alone.typesWithExtension(QStringLiteral("QVRANK"))), QStringList{light});
        QCOMPARE(identifiers(alone.typesWithExtension(QStringLiteral("QvRank"))),
                 (QStringList{heavy, even, light}));
        QCOMPARE(identifiers(alone.typesWithExtension(QStringLiteral("wad"))).first(2),
                 (QStringList{heavy, QStringLiteral("application/x-doom-wad")}));
        QCOMPARE(identifiers(alone.typesWithExtension(QStringLiteral("iso"))).first(2),
                 (QStringList{even, QStringLiteral("application/x-cd-image")}));
        QCOMPARE(identifiers(alone.typesWithExtension(QStringLiteral("qvtwo"))),
                 (QStringList{UserMimeTypes::right, UserMimeTypes::left}));
        QVERIFY2(!alone.isLoaded(), "a few questions are answered without the index");
    }

    // Earlier versions stored a type of two names each the other's alias under the name the desktop gives
    // no file: only such a name is read as its other one, the one the files are given, and that without the
    // index, since every start reads its routes.
    void renamedTypes_onlyANameNoFileIsGivenIsReadAsItsOtherName()
    {
        const MimeContentTypes types;
        const QString pkcs12 = QStringLiteral("application/pkcs12");
        const QString xPkcs12 = QStringLiteral("application/x-pkcs12");
        const QStringList stored{pkcs12,
                                 xPkcs12,
                                 UserMimeTypes::left,
                                 UserMimeTypes::right,
                                 UserMimeTypes::ownLeft,
                                 UserMimeTypes::ownRight,
                                 QStringLiteral("application/x-qv-self"),
                                 QStringLiteral("application/x-qv-chain-3"),
                                 QStringLiteral("text/plain"),
                                 QStringLiteral("public.html"),
                                 QStringLiteral("application/x-extension-qvnone"),
                                 QStringLiteral("application/x-qv-nosuchtype")};
        QCOMPARE(types.renamedTypes(stored),
                 (QHash<QString, QString>{{pkcs12, xPkcs12}, {UserMimeTypes::left, UserMimeTypes::right}}));
        QVERIFY(types.renamedTypes({xPkcs12, UserMimeTypes::right}).isEmpty());
        QVERIFY2(!types.isLoaded(), "stored names are read without the index");
    }

    // A process that asks about many extensions has the index built for them, once.
    void manyExtensions_buildTheIndex()
    {
        const MimeContentTypes types;
        QStringList suffixes;
        for (const QMimeType& type : QMimeDatabase().allMimeTypes())
            suffixes += type.suffixes();
        QVERIFY(suffixes.size() > 100);
        for (const QString& suffix : std::as_const(suffixes).first(100))
            QVERIFY(!types.typesWithExtension(suffix).isEmpty());
        QVERIFY(types.isLoaded());
    }
};

QUORVALEN_TEST_MAIN(TestExtensionTypes)
#include "tst_extensiontypes.moc"
