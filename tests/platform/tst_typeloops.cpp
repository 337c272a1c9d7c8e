#include "LaunchServicesTypes.h"
#include "MimeBridge.h"
#include "MimeContentTypes.h"
#include "SanitizerSlowdown.h"
#include "TestHome.h"
#include "UTIResolver.h"
#include "UserMimeTypes.h"
#include "Watchdog.h"

#include <QMimeDatabase>
#include <QTest>

#include <algorithm>
#include <optional>

// The MIME database is outside input, the user's own packages included: a type can be its own parent, two or
// three types each other's, a loop can pass through a parent named by its alias, a type can be its own alias,
// and names can be aliases of each other in a ring. Every question about every type ends, and each loop's
// types still have every supertype their parents give them, so nothing is refused for a loop. A question that
// loops (a walk that forgot where it has been) fails its test in seconds, by its watchdog, before it has
// taken much of the machine's memory.
class TestTypeLoops : public QObject
{
    Q_OBJECT

    std::shared_ptr<const MimeContentTypes> m_database;
    std::shared_ptr<const LaunchServicesTypes> m_types;
    std::optional<Watchdog> m_watchdog;

    // A file of that name and contents, in a folder of its own.
    static QString file(const QString& name, const QByteArray& contents)
    {
        const QString path = TestHome::makeFolder(QStringLiteral("files")) + u'/' + name;
        TestHome::writeFile(path, contents);
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        UserMimeTypes::installLoops();
        UserMimeTypes::installChain(300);
        UserMimeTypes::installTwoNames();
        m_database = MimeContentTypes::shared();
        m_types = std::make_shared<LaunchServicesTypes>(m_database);
    }

    // Every question of a test, the first full read of the database included, ends well within this (each
    // test here takes at most a second or two on a loaded machine).
    void init()
    {
        m_watchdog.emplace(QStringLiteral("its questions about types"),
                           std::chrono::milliseconds(SanitizerSlowdown::scaled(10000)));
    }
    void cleanup() { m_watchdog.reset(); }

    // The first full read describes every type of the database.
    void everyType_isDescribed()
    {
        m_database->load();
        const QList<QMimeType> all = QMimeDatabase().allMimeTypes();
        QVERIFY(all.size() > 300);
        const MimeBridge bridge = m_database->bridge();
        for (const QMimeType& type : all)
            QVERIFY2(m_types->type(bridge.identifier(type.name())), qPrintable(type.name()));
        QCOMPARE(m_types->typesForExtension(QStringLiteral("qvpong")).first().identifier,
                 QStringLiteral("application/x-qv-pong"));
    }

    // The router's order: the type's parents, then each parent's ancestors, each once, never the type itself,
    // and never the bytes every type is made of.
    void ancestors_endWhereTheyLoop_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QStringList>("ancestors");
        QTest::newRow("its own parent") << QStringLiteral("application/x-qv-self") << QStringList{};
        QTest::newRow("each the other's parent") << QStringLiteral("application/x-qv-ping")
                                                 << QStringList{QStringLiteral("application/x-qv-pong")};
        QTest::newRow("a loop of three under plain text")
            << QStringLiteral("text/x-qv-one")
            << QStringList{QStringLiteral("text/x-qv-two"), QStringLiteral("text/plain"),
                           QStringLiteral("text/x-qv-three")};
        QTest::newRow("a loop of three, entered further on")
            << QStringLiteral("text/x-qv-three")
            << QStringList{QStringLiteral("text/x-qv-one"), QStringLiteral("text/x-qv-two"),
                           QStringLiteral("text/plain")};
        QTest::newRow("a loop through a parent named by its alias")
            << QStringLiteral("application/x-qv-near")
            << QStringList{QStringLiteral("application/x-qv-faraway"),
                           QStringLiteral("application/x-qv-far")};
        QTest::newRow("its own alias") << QStringLiteral("application/x-qv-itself") << QStringList{};
    }
    void ancestors_endWhereTheyLoop()
    {
        QFETCH(QString, identifier);
        QFETCH(QStringList, ancestors);
        QCOMPARE(m_types->ancestors(identifier), ancestors);
    }

    // Nothing is refused for a loop: a type in a loop under plain text is text, wherever the loop is entered.
    void supertypes_areEveryAncestorsOnce_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QStringList>("conformsTo");
        QTest::addColumn<QStringList>("doesNotConformTo");
        const QString item = MimeBridge::item;
        const QString data = MimeBridge::data;
        QTest::newRow("its own parent") << QStringLiteral("application/x-qv-self") << QStringList{item, data}
                                        << QStringList{TypeRef::text};
        QTest::newRow("each the other's parent")
            << QStringLiteral("application/x-qv-pong")
            << QStringList{item, data, QStringLiteral("application/x-qv-ping")} << QStringList{TypeRef::text};
        for (const char* name : {"text/x-qv-one", "text/x-qv-two", "text/x-qv-three"})
            QTest::newRow(name) << QString::fromLatin1(name)
                                << QStringList{item,
                                               data,
                                               TypeRef::text,
                                               QStringLiteral("text/plain"),
                                               QStringLiteral("text/x-qv-one"),
                                               QStringLiteral("text/x-qv-two"),
                                               QStringLiteral("text/x-qv-three")}
                                << QStringList{TypeRef::sourceCode};
        QTest::newRow("a loop through an alias")
            << QStringLiteral("application/x-qv-far")
            << QStringList{item, data, QStringLiteral("application/x-qv-near")} << QStringList{TypeRef::text};
        QTest::newRow("its own alias") << QStringLiteral("application/x-qv-itself") << QStringList{item, data}
                                       << QStringList{TypeRef::text};
        // Names each the alias of the next, the last of the first: each is a type of its own.
        for (const QString& name :
             {UserMimeTypes::ringFirst, UserMimeTypes::ringMiddle, UserMimeTypes::ringLast})
            QTest::addRow("a ring of aliases, %s", qPrintable(name))
                << name << QStringList{item, data} << QStringList{TypeRef::text};
    }
    void supertypes_areEveryAncestorsOnce()
    {
        QFETCH(QString, identifier);
        QFETCH(QStringList, conformsTo);
        QFETCH(QStringList, doesNotConformTo);
        const auto type = m_types->type(identifier);
        QVERIFY(type);
        QCOMPARE(type->identifier, identifier);
        for (const QString& super : conformsTo)
            QVERIFY2(type->conforms(super), qPrintable(super));
        for (const QString& super : doesNotConformTo)
            QVERIFY2(!type->conforms(super), qPrintable(super));
        // Its extension resolves to it, or to another type of the same files with it among the others.
        const auto resolved = UTIResolver(m_types).resolve(type->extensions.first());
        QVERIFY(resolved && resolved->type);
        QVERIFY(resolved->type->identifier == identifier ||
                std::ranges::any_of(resolved->alternates,
                                    [&](const TypeRef& other) { return other.identifier == identifier; }));
    }

    // A long chain: the router still finds every ancestor, up to plain text; what a type conforms to reaches
    // a bounded number of generations.
    void aLongChain_isWalkedToItsEnd()
    {
        const QStringList ancestors = m_types->ancestors(QStringLiteral("application/x-qv-chain-0"));
        QCOMPARE(ancestors.size(), 300);
        QCOMPARE(ancestors.first(), QStringLiteral("application/x-qv-chain-1"));
        QCOMPARE(ancestors.last(), QStringLiteral("text/plain"));
        const auto deep = m_types->type(QStringLiteral("application/x-qv-chain-0"));
        QVERIFY(deep && deep->conforms(QStringLiteral("application/x-qv-chain-64")));
        QVERIFY(!deep->conforms(QStringLiteral("application/x-qv-chain-65")));
        QVERIFY(m_types->type(QStringLiteral("application/x-qv-chain-250"))->conforms(TypeRef::text));
    }

    // Files whose name two types claim, one of them in a loop, weighed by their contents as the database
    // weighs them: the contents' type when one of the name's types is it or inherits it, else the first of
    // the name's types by name.
    void typeOfFile_weighsContentsWithoutEnd_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QStringList>("types"); // any of them
        const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        QTest::newRow("a picture named like a type in a loop of two")
            << QStringLiteral("a.qvping") << png << QStringList{QStringLiteral("application/x-qv-also-ping")};
        QTest::newRow("text named like a type in a loop of two")
            << QStringLiteral("a.qvping") << QByteArray("just text\n")
            << QStringList{QStringLiteral("application/x-qv-also-ping")};
        QTest::newRow("text named like a text type in a loop of three")
            << QStringLiteral("a.qvone") << QByteArray("just text\n")
            << QStringList{QStringLiteral("text/x-qv-one"), QStringLiteral("text/x-qv-also-one")};
        QTest::newRow("a picture named like a text type in a loop of three")
            << QStringLiteral("a.qvone") << png << QStringList{QStringLiteral("text/x-qv-also-one")};
        QTest::newRow("a picture with a name of its own")
            << QStringLiteral("a.qvself") << png << QStringList{QStringLiteral("application/x-qv-self")};
        QTest::newRow("a picture named like a name in a ring of aliases")
            << QStringLiteral("a.qvx") << png << QStringList{UserMimeTypes::ringFirst};
        QTest::newRow("a picture with no name the database knows")
            << QStringLiteral("a.qvunknown") << png << QStringList{QStringLiteral("image/png")};
    }
    void typeOfFile_weighsContentsWithoutEnd()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QFETCH(QStringList, types);
        const auto type = m_types->contentType(QUrl::fromLocalFile(file(name, contents)));
        QVERIFY(type);
        QVERIFY2(types.contains(type->identifier), qPrintable(type->identifier));
    }
};

QUORVALEN_TEST_MAIN(TestTypeLoops)
#include "tst_typeloops.moc"
