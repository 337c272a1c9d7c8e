/*
 * Checks which symbol and which tint a file group gets. Symbols are looked up first by the group's
 * built-in id, then by the first keyword found inside its name, and last by its kind. Tints come
 * from a hash of the name that indexes a fixed palette, so the same name keeps its colour. The
 * data rows feed the id, name and kind through the `group` helper, and the expected values pin
 * table sizes, table order and hash results.
 */
#include "FileGroup.h"
#include "GroupIcon.h"
#include "SymbolIcons.h"
#include "WidgetTestMain.h"

namespace {

// The last field stays empty, because the rows vary only the id, the name and the kind.
FileGroup group(const QString& id, const QString& name, Target::Kind kind = Target::Kind::FileExtension)
{
    return FileGroup{id, name, kind, {}};
}

// Equals no built-in id, so rows that use it are decided by name and kind alone.
const QString userID = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");

} // namespace

class TestGroupIcon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tables_areComplete()
    {
        // The palette size takes part in the colour index, so adding a colour would move names to
        // other tints.
        QCOMPARE(GroupIcon::palette().size(), 11);
        QCOMPARE(GroupIcon::byID().size(), 20);
        QCOMPARE(GroupIcon::byKeyword().size(), 24);
        // Keywords are tried in table order, so both ends of the list are pinned along with its
        // length.
        QCOMPARE(GroupIcon::byKeyword().first().first, QStringLiteral("disk"));
        QCOMPARE(GroupIcon::byKeyword().last().first, QStringLiteral("diagram"));
        QCOMPARE(GroupIcon::palette().last(), Appearance::NamedColor::Cyan);
    }

    void everySymbol_isBundled()
    {
        QStringList symbols = GroupIcon::byID().values();
        for (const auto& [keyword, symbol] : GroupIcon::byKeyword())
            symbols.append(symbol);
        // These two are the fallbacks for URL schemes and for extensions, added by hand so they
        // are checked even if neither table holds them.
        symbols << QStringLiteral("link") << QStringLiteral("square.grid.2x2");
        for (const QString& symbol : symbols)
            QVERIFY2(SymbolIcons::contains(symbol), qPrintable(symbol));
    }

    void symbol_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("schemes");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("built-in id wins over the name")
            << QStringLiteral("other") << QStringLiteral("Music videos") << false << QStringLiteral("doc");
        QTest::newRow("built-in scheme id")
            << QStringLiteral("web-handlers") << QStringLiteral("Web") << true << QStringLiteral("globe");
        // "Images" differs from the built-in id only by its capital, and "Pics" holds no keyword,
        // so the extension fallback is left.
        QTest::newRow("id is case-sensitive") << QStringLiteral("Images") << QStringLiteral("Pics") << false
                                              << QStringLiteral("square.grid.2x2");
        QTest::newRow("user id never matches") << userID << QStringLiteral("code") << false
                                               << QStringLiteral("chevron.left.forwardslash.chevron.right");
        // The name holds both "audio" and "book"; the earlier keyword in the table wins, not the
        // longer one.
        QTest::newRow("audio before book")
            << userID << QStringLiteral("Audio books") << false << QStringLiteral("music.note");
        QTest::newRow("script before app") << userID << QStringLiteral("App scripts") << false
                                           << QStringLiteral("chevron.left.forwardslash.chevron.right");
        QTest::newRow("text before document")
            << userID << QStringLiteral("Text documents") << false << QStringLiteral("doc.plaintext");
        // Keywords match anywhere in a word: "Context" contains "text", just as "Happy" below
        // contains "app".
        QTest::newRow("inside a word: context")
            << userID << QStringLiteral("Context") << false << QStringLiteral("doc.plaintext");
        QTest::newRow("inside a word: happy")
            << userID << QStringLiteral("Happy") << false << QStringLiteral("app");
        QTest::newRow("capitals") << userID << QStringLiteral("MOVIES") << false << QStringLiteral("film");
        QTest::newRow("disk first") << userID << QStringLiteral("Disk images") << false
                                    << QStringLiteral("opticaldiscdrive");
        QTest::newRow("no keyword, schemes")
            << userID << QStringLiteral("Chat") << true << QStringLiteral("link");
        QTest::newRow("no keyword, extensions")
            << userID << QStringLiteral("Misc") << false << QStringLiteral("square.grid.2x2");
        QTest::newRow("empty name") << userID << QString() << false << QStringLiteral("square.grid.2x2");
        // A scheme group would fall back to "link", but "photo" is found in the name before the
        // kind is looked at.
        QTest::newRow("keyword beats kind")
            << userID << QStringLiteral("Photo links") << true << QStringLiteral("photo");
    }
    void symbol()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(bool, schemes);
        QFETCH(QString, symbol);
        QCOMPARE(GroupIcon::symbol(
                     group(id, name, schemes ? Target::Kind::UrlScheme : Target::Kind::FileExtension)),
                 symbol);
    }

    void colorIndex_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        // The index is the hash modulo the 11 colours: 14695981039346656037 % 11 = 10, the last
        // entry.
        QTest::newRow("empty hashes to the offset basis") << QString() << 10;
        // Trimming leaves nothing, so this lands on the same index as the empty name.
        QTest::newRow("spaces and tabs only") << QStringLiteral(" \t \u00a0") << 10;
        QTest::newRow("abc") << QStringLiteral("abc") << 3;
        QTest::newRow("images") << QStringLiteral("images") << 4;
        QTest::newRow("case folded") << QStringLiteral("IMAGES") << 4;
        QTest::newRow("surrounding spaces, no-break spaces and tabs")
            << QStringLiteral("\t\u00a0 Images \u2003\t") << 4;
    }
    void colorIndex()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        QCOMPARE(GroupIcon::colorIndex(name), index);
        QCOMPARE(GroupIcon::color(name), GroupIcon::palette().at(index));
    }

    void hash_isFnv1aOverTheTrimmedLowerCasedBytes()
    {
        // With no bytes to mix in, FNV-1a returns its starting value unchanged.
        QCOMPARE(GroupIcon::nameHash(QString()), 14695981039346656037ULL);
        // FNV-1a 64 of "a" is a published test vector.
        QCOMPARE(GroupIcon::nameHash(QStringLiteral("A")), 0xaf63dc4c8601ec8cULL);
        // Line breaks are not trimmed, and the stored composition counts.
        QVERIFY(GroupIcon::nameHash(QStringLiteral("images\n")) !=
                GroupIcon::nameHash(QStringLiteral("images")));
        // Both spellings look alike on screen but differ in bytes, and no Unicode normalisation
        // brings them together.
        QVERIFY(GroupIcon::nameHash(QStringLiteral("caf\u00e9")) !=
                GroupIcon::nameHash(QStringLiteral("cafe\u0301")));
    }

    void tint_followsLightAndDark()
    {
        QPalette dark = QApplication::palette();
        // Changing the Window colour alone must be enough to switch the tint to its dark variant.
        dark.setColor(QPalette::Window, QColor(30, 30, 30));
        const QColor light = GroupIcon::tint(QStringLiteral("images"), QApplication::palette());
        QCOMPARE(light, Appearance::color(Appearance::NamedColor::Teal, QApplication::palette()));
        QVERIFY(light != GroupIcon::tint(QStringLiteral("images"), dark));
    }
};

// Q_OBJECT is used in a .cpp here, so the .moc include has to follow the class.
QUORVALEN_WIDGET_TEST_MAIN(TestGroupIcon)
#include "tst_groupicon.moc"
