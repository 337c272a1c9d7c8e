/*
 * Pins down the release notes format that Changelog::parse() turns into releases with a version, a
 * date and their changes. The heading tests put one heading into a minimal document and look at
 * whether it opens a release or a change. wholeFile() then checks how headings and detail lines
 * work together over a longer text and with other line breaks. A heading that is refused also
 * decides what happens to the lines below it, which are dropped and not given to the entry before.
 */
#include "Changelog.h"
#include "TestHome.h"

#include <QTest>

// QTest stores column values by meta-type. The macro specialises a template in the global
// namespace, so it has to stay outside the anonymous one.
Q_DECLARE_METATYPE(Changelog::Kind)

namespace {
using Kind = Changelog::Kind;
using Release = Changelog::Release;
using Change = Changelog::Change;

// Puts a line break between the texts but none after the last, so the final heading has to be
// taken up at the end of the text as well.
QString lines(std::initializer_list<const char*> texts)
{
    QStringList out;
    for (const char* text : texts)
        out.append(QString::fromUtf8(text));
    return out.join(u'\n');
}
} // namespace

class TestChangelog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void releaseHeading_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("version"); // empty: the heading opens nothing
        QTest::addColumn<QString>("date");
        QTest::newRow("plain") << QStringLiteral("## 1.4.0 (2025-03-14)") << QStringLiteral("1.4.0")
                               << QStringLiteral("2025-03-14");
        QTest::newRow("extra spaces") << QStringLiteral("##    1.4.0    (2025-03-14)  ")
                                      << QStringLiteral("1.4.0") << QStringLiteral("2025-03-14");
        QTest::newRow("tab inside") << QStringLiteral("## 1.4.0\t(2025-03-14)") << QStringLiteral("1.4.0")
                                    << QStringLiteral("2025-03-14");
        // The date comes from the last pair of parentheses, and the earlier pair stays part of the
        // version.
        QTest::newRow("parenthesised version")
            << QStringLiteral("## 2.0 (beta) (2025-01-02)") << QStringLiteral("2.0 (beta)")
            << QStringLiteral("2025-01-02");
        // Month 13 and day 45 pass because the date is handed on as text and not turned into a
        // calendar date.
        QTest::newRow("shape only, not calendar")
            << QStringLiteral("## 1.0 (2025-13-45)") << QStringLiteral("1.0") << QStringLiteral("2025-13-45");
        // Arabic-Indic digits count as digits and come back as written, not converted to ASCII.
        QTest::newRow("other numeric digits")
            << QStringLiteral("## 1.0 (٢٠٢٥-٠٣-١٤)") << QStringLiteral("1.0") << QStringLiteral("٢٠٢٥-٠٣-١٤");
        QTest::newRow("no date") << QStringLiteral("## 1.4.0") << QString() << QString();
        QTest::newRow("month name") << QStringLiteral("## 1.4.0 (March 14)") << QString() << QString();
        // All three pieces are numeric here, yet the heading is refused: the number of digits in a
        // piece matters too.
        QTest::newRow("one-digit month") << QStringLiteral("## 1.4.0 (2025-3-14)") << QString() << QString();
        // Blanks are dropped around the version and after the closing parenthesis, but not inside
        // the parentheses.
        QTest::newRow("spaces in parentheses")
            << QStringLiteral("## 1.4.0 ( 2025-03-14 )") << QString() << QString();
        QTest::newRow("no version") << QStringLiteral("## (2025-03-14)") << QString() << QString();
        QTest::newRow("four pieces") << QStringLiteral("## 1.0 (2025-03-14-1)") << QString() << QString();
        // "2025--03" splits into "2025", "" and "03". That makes three pieces, but an empty one
        // does not count as a number.
        QTest::newRow("empty piece") << QStringLiteral("## 1.0 (2025--03)") << QString() << QString();
        QTest::newRow("letter in date") << QStringLiteral("## 1.0 (2025-O3-14)") << QString() << QString();
        QTest::newRow("text after parenthesis")
            << QStringLiteral("## 1.0 (2025-03-14) final") << QString() << QString();
        QTest::newRow("no space after signs")
            << QStringLiteral("##1.0 (2025-03-14)") << QString() << QString();
        QTest::newRow("third level") << QStringLiteral("### 1.0 (2025-03-14)") << QString() << QString();
    }
    void releaseHeading()
    {
        QFETCH(QString, heading);
        QFETCH(QString, version);
        QFETCH(QString, date);
        // The change below the heading shows a refusal clearly: without a release to join it is
        // dropped, and the whole result is empty.
        const QList<Release> releases = Changelog::parse(heading + QStringLiteral("\n### New: Thing"));
        if (version.isEmpty()) {
            QVERIFY(releases.isEmpty());
            return;
        }
        QCOMPARE(releases, (QList<Release>{{version, date, {{Kind::New, QStringLiteral("Thing"), {}}}}}));
    }

    void changeHeading_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("fix") << QStringLiteral("### Fix: Crash when opening an empty file") << true
                             << Kind::Fix << QStringLiteral("Crash when opening an empty file");
        // Blanks around the line and around the title are dropped. The refused rows below show
        // that blanks next to the kind are not.
        QTest::newRow("improved, padded") << QStringLiteral("  ### Improved:   Faster scan\t") << true
                                          << Kind::Improved << QStringLiteral("Faster scan");
        // The first colon ends the kind, so "New" is cut off and "Search: faster" keeps its own
        // colon.
        QTest::newRow("colon in title") << QStringLiteral("### New: Search: faster") << true << Kind::New
                                        << QStringLiteral("Search: faster");
        // From here on the headings open nothing. Kind and title are filled in because a row needs
        // a value for each column, and changeHeading() returns before comparing them.
        QTest::newRow("lower-case kind") << QStringLiteral("### fix: x") << false << Kind::Fix << QString();
        QTest::newRow("space before colon")
            << QStringLiteral("### Fix : x") << false << Kind::Fix << QString();
        QTest::newRow("space before kind")
            << QStringLiteral("###  Fix: x") << false << Kind::Fix << QString();
        // "Fixed" begins with a known kind, but the word before the colon has to match as a whole.
        QTest::newRow("unknown kind") << QStringLiteral("### Fixed: x") << false << Kind::Fix << QString();
        QTest::newRow("no title") << QStringLiteral("### Fix:") << false << Kind::Fix << QString();
        QTest::newRow("blank title") << QStringLiteral("### Fix:  \t") << false << Kind::Fix << QString();
        QTest::newRow("no colon") << QStringLiteral("### Fix x") << false << Kind::Fix << QString();
    }
    void changeHeading()
    {
        QFETCH(QString, heading);
        QFETCH(bool, opens);
        QFETCH(Kind, kind);
        QFETCH(QString, title);
        // The release line gives the change something to belong to. When the heading is refused,
        // "detail" has no change to join and the release stays empty.
        const QList<Release> releases =
            Changelog::parse(QStringLiteral("## 1.0 (2025-01-01)\n") + heading + QStringLiteral("\ndetail"));
        QCOMPARE(releases.size(), 1);
        if (!opens) {
            QVERIFY(releases[0].changes.isEmpty());
            return;
        }
        QCOMPARE(releases[0].changes, (QList<Change>{{kind, title, QStringLiteral("detail")}}));
    }

    void wholeFile()
    {
        // Three places test what a heading closes. "### Oops" ends the change before it, so
        // "dropped detail" does not reach "Nothing to add"; "## 1.8.0 (April)" ends 1.9.0, so its
        // fix is not added there; four signs are no heading at all and join the detail.
        const QString text = lines({
            "# Release notes",
            "### Fix: Before any release",
            "orphan detail",
            "## 2.0.0 (2025-04-01)",
            "### New: Profiles",
            "  - first point",
            "",
            "second line",
            "#### counts as detail",
            "### Improved: Nothing to add",
            "### Oops: unknown kind",
            "dropped detail",
            "## 1.9.0 (2025-03-20)",
            "## 1.8.0 (April)",
            "### Fix: Skipped with its release",
            "skipped",
            "## 1.7.0 (2025-02-01)",
            "### Fix: Last",
        });
        // Detail lines are trimmed, blank ones are skipped and the rest are joined with one space.
        // Releases without changes are kept, as 1.9.0 shows.
        const QList<Release> expected{
            {QStringLiteral("2.0.0"),
             QStringLiteral("2025-04-01"),
             {{Kind::New, QStringLiteral("Profiles"),
               QStringLiteral("- first point second line #### counts as detail")},
              {Kind::Improved, QStringLiteral("Nothing to add"), {}}}},
            {QStringLiteral("1.9.0"), QStringLiteral("2025-03-20"), {}},
            {QStringLiteral("1.7.0"),
             QStringLiteral("2025-02-01"),
             {{Kind::Fix, QStringLiteral("Last"), {}}}},
        };
        QCOMPARE(Changelog::parse(text), expected);

        QString crlf = text;
        crlf.replace(u'\n', QStringLiteral("\r\n"));
        QCOMPARE(Changelog::parse(crlf), expected);
        QString unicodeBreaks = text;
        // U+2028 is Unicode's line separator. This text holds no newline at all, so splitting at
        // "\n" alone would see a single line.
        unicodeBreaks.replace(u'\n', QChar(0x2028));
        QCOMPARE(Changelog::parse(unicodeBreaks), expected);
    }

    void nothingToParse()
    {
        QVERIFY(Changelog::parse(QString()).isEmpty());
        // A change heading without any release above it yields nothing, just like an empty text.
        QVERIFY(Changelog::parse(QStringLiteral("# Notes\n### Fix: x\nno releases")).isEmpty());
    }

    void kindRawValues()
    {
        QStringList raws;
        for (const Kind kind : Changelog::allKinds())
            raws.append(Changelog::rawValue(kind));
        // The raw values are the words the headings use, and finding a kind by them respects case
        // just as the headings do.
        QCOMPARE(raws,
                 (QStringList{QStringLiteral("Fix"), QStringLiteral("Improved"), QStringLiteral("New")}));
        QCOMPARE(Changelog::kindFromRawValue(QStringLiteral("New")), std::optional<Kind>(Kind::New));
        QVERIFY(!Changelog::kindFromRawValue(QStringLiteral("new")));
    }
};

QUORVALEN_TEST_MAIN(TestChangelog)
#include "tst_changelog.moc"
