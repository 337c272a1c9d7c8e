/*
 * Pins down how TextFormatter fills a text with arguments, how a count picks a plural variant and
 * how TextTable reads lines of keys and texts. Most of it is one data-driven case under an English
 * locale: each row's variants become FormatArguments, the text is formatted and the output
 * compared. Many rows are malformed on purpose and expect empty text in place of the bad part, or
 * an empty result when blocks nest too deeply. The other cases use locales with different plural
 * rules or digits, and parse or load tables.
 */
#include "PluralRule.h"
#include "TestHome.h"
#include "TextFormatter.h"
#include "TextTable.h"

#include <QTest>

namespace {

// Test rows carry their arguments as variants: a string is a text, a number a count.
QList<FormatArgument> arguments(const QVariantList& values)
{
    QList<FormatArgument> out;
    for (const QVariant& value : values) {
        // Only a variant holding exactly a QString becomes a text. Everything else goes through
        // toLongLong, which gives 0 for a value it cannot convert, so a row with some other type
        // would silently test a count of 0.
        if (value.typeId() == QMetaType::QString)
            out.append(value.toString());
        else
            out.append(static_cast<qint64>(value.toLongLong()));
    }
    return out;
}

// Makes the variant hold a 64-bit integer whatever literal the row passes, so arguments() turns it
// into a count.
QVariant count(qint64 n)
{
    return QVariant::fromValue(static_cast<qlonglong>(n));
}

// A text of `depth` plural blocks nested in one another around "x", each choosing by the first count.
QString nestedPlurals(int depth)
{
    // A depth of 2 gives "%1${other:%1${other:x}}": the openings come first, then the x, then as
    // many closing braces.
    return QStringLiteral("%1${other:").repeated(depth) + u'x' + QString(depth, u'}');
}

} // namespace

class TestTextFormatter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void format_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("expected");

        const QString name = QStringLiteral("Preview");
        QTest::newRow("no placeholders")
            << QStringLiteral("Plain.") << QVariantList{} << QStringLiteral("Plain.");
        QTest::newRow("object then count in order")
            << QStringLiteral("%@ opens %ld types") << QVariantList{name, count(3)}
            << QStringLiteral("Preview opens 3 types");
        // Positions start at 1 and follow the argument list, not the text: %2$ld reads the 3
        // although it stands first.
        QTest::newRow("positions reorder")
            << QStringLiteral("%2$ld types open in %1$@") << QVariantList{name, count(3)}
            << QStringLiteral("3 types open in Preview");
        QTest::newRow("a position used twice")
            << QStringLiteral("%1$@, %1$@") << QVariantList{name} << QStringLiteral("Preview, Preview");
        QTest::newRow("percent sign")
            << QStringLiteral("100%% of %@") << QVariantList{name} << QStringLiteral("100% of Preview");
        QTest::newRow("long long") << QStringLiteral("%lld") << QVariantList{count(-4)}
                                   << QStringLiteral("-4");
        QTest::newRow("no group separators")
            << QStringLiteral("%ld") << QVariantList{count(1234567)} << QStringLiteral("1234567");
        // Inserted text must go out as it is. A second pass over the output would treat the
        // argument's own %@ and %ld as placeholders.
        QTest::newRow("argument text is not read for placeholders")
            << QStringLiteral("%@") << QVariantList{QStringLiteral("%@ %ld %n")}
            << QStringLiteral("%@ %ld %n");

        // A mismatched placeholder renders as empty text; the rest of the text stays.
        QTest::newRow("more placeholders than arguments")
            << QStringLiteral("%@ and %@ and %@") << QVariantList{name}
            << QStringLiteral("Preview and  and ");
        // The brackets in these rows show that only the placeholder disappears and the text on
        // both sides of it stays.
        QTest::newRow("position past the end")
            << QStringLiteral("[%3$@]") << QVariantList{name} << QStringLiteral("[]");
        QTest::newRow("position zero")
            << QStringLiteral("[%0$@]") << QVariantList{name} << QStringLiteral("[]");
        // The position is larger than a signed 64-bit integer can hold. It must count as out of
        // range and not wrap round to a valid one.
        QTest::newRow("huge position")
            << QStringLiteral("[%99999999999999999999$@]") << QVariantList{name} << QStringLiteral("[]");
        QTest::newRow("object placeholder given a count")
            << QStringLiteral("[%@]") << QVariantList{count(7)} << QStringLiteral("[]");
        QTest::newRow("count placeholder given a text")
            << QStringLiteral("[%ld]") << QVariantList{name} << QStringLiteral("[]");
        // Each conversion has to be consumed whole, with its precision or star. If only "%." were
        // dropped from "%.99f", for instance, "99f" would be left between the brackets.
        QTest::newRow("printf conversions are not read")
            << QStringLiteral("[%s][%d][%x][%n][%p][%.99f][%*d]") << QVariantList{name, count(1)}
            << QStringLiteral("[][][][][][][]");
        // A single percent sign at the end is dropped; a text that wants to show one has to double
        // it, as in the "percent sign" row.
        QTest::newRow("trailing percent") << QStringLiteral("50%") << QVariantList{} << QStringLiteral("50");
        // If %s used up an argument, %@ would find none left and the result would be a lone space.
        QTest::newRow("unknown placeholder takes no argument")
            << QStringLiteral("%s %@") << QVariantList{name} << QStringLiteral(" Preview");
        // The text before the block is kept, but from the unclosed block on nothing is written,
        // not even the variant that matches.
        QTest::newRow("unclosed plural block")
            << QStringLiteral("x %1${one:a|other:b") << QVariantList{count(1)} << QStringLiteral("x ");

        // Plural variants follow the language's rules.
        const QString types = QStringLiteral("%1$ld %1${one:type|other:types}");
        QTest::newRow("plural one") << types << QVariantList{count(1)} << QStringLiteral("1 type");
        QTest::newRow("plural other") << types << QVariantList{count(2)} << QStringLiteral("2 types");
        QTest::newRow("plural zero is other in English")
            << types << QVariantList{count(0)} << QStringLiteral("0 types");
        // The chosen variant is formatted in its turn, with the same arguments: 5 selects "other",
        // and the %2$ld inside it then writes the 5.
        QTest::newRow("plural by position")
            << QStringLiteral("%1$@: %2${one:one app|other:%2$ld apps}") << QVariantList{name, count(5)}
            << QStringLiteral("Preview: 5 apps");
        // The outer block reads 1 and enters "one"; the inner block reads 2 and takes "other",
        // which gives b. The bar inside the inner block must not split the outer one.
        QTest::newRow("nested plural") << QStringLiteral("%1${one:%2${one:a|other:b}|other:c}")
                                       << QVariantList{count(1), count(2)} << QStringLiteral("b");
        QTest::newRow("missing category falls back to other")
            << QStringLiteral("%1${few:x|other:y}") << QVariantList{count(1)} << QStringLiteral("y");
        QTest::newRow("plural without other and no match")
            << QStringLiteral("[%1${one:x}]") << QVariantList{count(3)} << QStringLiteral("[]");
        QTest::newRow("plural of a text")
            << QStringLiteral("[%1${one:x|other:y}]") << QVariantList{name} << QStringLiteral("[]");
        QTest::newRow("plural without position")
            << QStringLiteral("[%{one:x|other:y}]") << QVariantList{count(1)} << QStringLiteral("[]");
        // One variant without "category:" spoils the whole block. Otherwise 1 would fall back to
        // "other" and give y.
        QTest::newRow("plural variant without a category")
            << QStringLiteral("[%1${x|other:y}]") << QVariantList{count(1)} << QStringLiteral("[]");
        // The block names its position, so the running count of unnumbered placeholders does not
        // move and %ld still reads the first argument.
        QTest::newRow("plural block does not take the next argument")
            << QStringLiteral("%1${one:one|other:many} %ld") << QVariantList{count(1)}
            << QStringLiteral("one 1");
        // A translator's table is outside input: nesting is bounded rather than followed down the stack.
        QTest::newRow("32 nested blocks")
            << nestedPlurals(32) << QVariantList{count(2)} << QStringLiteral("x");
        // One level more empties the whole result, including the "a " in front, unlike the other
        // malformed rows, which keep the text around the bad part.
        QTest::newRow("33 nested blocks are malformed")
            << QStringLiteral("a ") + nestedPlurals(33) << QVariantList{count(2)} << QString();
        QTest::newRow("40,000 nested blocks in one line")
            << nestedPlurals(40000) << QVariantList{count(2)} << QString();
        // No closing brace ever comes, so the depth limit has to hold while blocks are being
        // opened and not only once they are complete.
        QTest::newRow("40,000 unclosed blocks")
            << QStringLiteral("%1${other:").repeated(40000) << QVariantList{count(2)} << QString();
        // The limit is on depth, not on the number of blocks: 40,000 at the top level are all
        // filled in, each giving b for the count 2.
        QTest::newRow("many blocks side by side") << QStringLiteral("%1${one:a|other:b}").repeated(40000)
                                                  << QVariantList{count(2)} << QString(40000, u'b');
    }
    void format()
    {
        QFETCH(QString, text);
        QFETCH(QVariantList, values);
        QFETCH(QString, expected);
        QCOMPARE(TextFormatter::format(text, arguments(values), QLocale(QLocale::English)), expected);
    }

    void format_followsTheLocalesPluralRules()
    {
        // All four categories are present, so a wrong choice cannot hide behind the fallback to
        // "other".
        const QString text = QStringLiteral("%1${one:one|few:few|many:many|other:other}");
        const QLocale polish(QLocale::Polish);
        QCOMPARE(TextFormatter::format(text, {qint64(1)}, polish), QStringLiteral("one"));
        QCOMPARE(TextFormatter::format(text, {qint64(3)}, polish), QStringLiteral("few"));
        QCOMPARE(TextFormatter::format(text, {qint64(5)}, polish), QStringLiteral("many"));
        // In Polish 22 goes with 3 and not with 5, because the last digit decides, apart from 12
        // to 14.
        QCOMPARE(TextFormatter::format(text, {qint64(22)}, polish), QStringLiteral("few"));
        // Japanese has a single category, so even 1 is "other", while French puts 0 under "one".
        QCOMPARE(PluralRule::category(1, QLocale(QLocale::Japanese)), QStringLiteral("other"));
        QCOMPARE(PluralRule::category(0, QLocale(QLocale::French)), QStringLiteral("one"));
    }

    void format_writesCountsInTheLocalesDigitsWithoutSeparators()
    {
        const QLocale german(QLocale::German, QLocale::Germany);
        // German would normally group this number as 12.345, so a separator left switched on would
        // show.
        QCOMPARE(TextFormatter::format(u"%ld", {qint64(12345)}, german), QStringLiteral("12345"));
        const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
        // The expected text comes from the locale itself, so the row follows whichever digits Qt's
        // data gives Egypt. A two-digit number has no place for a separator.
        QCOMPARE(TextFormatter::format(u"%ld", {qint64(12)}, arabic), arabic.toString(12));
    }

    void parseTable_readsKeysTextsAndEscapes()
    {
        // The doubled backslashes are C++ escapes. The table holds \n after "First", read as a
        // line break, and \\n after "Second", read as a backslash followed by the letter n.
        const TextTable table = TextTable::parse(QStringLiteral("# comment\n"
                                                                "\n"
                                                                "  sidebar.apps   =   Apps  \r\n"
                                                                "two.lines = First\\nSecond \\\\n\n"
                                                                "equals = a = b\n"
                                                                "empty =\n"
                                                                "hash = # not a comment\n"));
        QCOMPARE(table.text(QStringLiteral("sidebar.apps")), QStringLiteral("Apps"));
        QCOMPARE(table.text(QStringLiteral("two.lines")), QStringLiteral("First\nSecond \\n"));
        // Only the first equals sign separates key from text; later ones belong to the text.
        QCOMPARE(table.text(QStringLiteral("equals")), QStringLiteral("a = b"));
        // An empty text counts as present and differs from a missing key, which gives nullopt.
        QCOMPARE(table.text(QStringLiteral("empty")), QString());
        QCOMPARE(table.text(QStringLiteral("hash")), QStringLiteral("# not a comment"));
        QCOMPARE(table.text(QStringLiteral("missing")), std::nullopt);
        QVERIFY(table.problems().isEmpty());
    }

    void parseTable_skipsAndReportsBadLines()
    {
        const TextTable table = TextTable::parse(QStringLiteral("no equals sign\n"
                                                                "two words = x\n"
                                                                "= no key\n"
                                                                "kept = first\n"
                                                                "kept = second\n"));
        QCOMPARE(table.keys(), QStringList{QStringLiteral("kept")});
        QCOMPARE(table.text(QStringLiteral("kept")), QStringLiteral("first"));
        QCOMPARE(table.problems().size(), 4);
        QVERIFY(table.problems().first().startsWith(QStringLiteral("line 1:")));
        QVERIFY(table.problems().last().startsWith(QStringLiteral("line 5:")));
    }

    void loadTable_missingFileIsEmpty()
    {
        // The folder exists but x.txt was never written, so loading has to yield an empty table.
        const TextTable table =
            TextTable::load(TestHome::makeFolder(QStringLiteral("none")) + QStringLiteral("/x.txt"));
        QVERIFY(table.keys().isEmpty());
    }
};

QUORVALEN_TEST_MAIN(TestTextFormatter)
#include "tst_textformatter.moc"
