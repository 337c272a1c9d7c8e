/*
 * Checks the release notes sheet from its smallest parts up to the whole dialog. The static
 * helpers for dates and badge labels are called directly, badges and change rows are built on
 * their own, and the later tests open a full sheet over a window and inspect its list, its
 * scrolling and its closing. Most sheet tests feed in one small set of notes, so their expected
 * counts and texts depend on that data. Where text depends on language, a scoped object sets the
 * process-wide default locale before the code under test runs and resets it afterwards.
 */
#include "SettingsTestSupport.h"

#include "AppCopy.h"
#include "Appearance.h"
#include "ChangeRow.h"
#include "LabelStyle.h"
#include "ReleaseNotesModel.h"
#include "ReleaseRow.h"
#include "WhatsNewView.h"
#include "WidgetTestMain.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

using Kind = Changelog::Kind;

Changelog::Release release(const QString& version, const QString& date,
                           const QList<Changelog::Change>& changes)
{
    return Changelog::Release{version, date, changes};
}

Changelog::Change change(Kind kind, const QString& title, const QString& detail = {})
{
    return Changelog::Change{kind, title, detail};
}

// Several tests rely on the oddities here: the versions are not sorted, one date is not a date,
// and the last release has no changes. The order, the three releases and the two changes of the
// first are all compared against literals, so edit them together.
QList<Changelog::Release> notes()
{
    return {
        release(QStringLiteral("1.2.0"), QStringLiteral("2025-03-14"),
                {change(Kind::New, QStringLiteral("Quick jump"), QStringLiteral("Ctrl+P finds anything.")),
                 change(Kind::Fix, QStringLiteral("A crash on an empty file"))}),
        release(QStringLiteral("1.0.0"), QStringLiteral("spring"),
                {change(Kind::Improved, QStringLiteral("Faster start"))}),
        release(QStringLiteral("1.1.0"), QStringLiteral("2025-02-01"), {})};
}

// The default locale for one test.
class LocaleFixture
{
public:
    explicit LocaleFixture(const QLocale& locale) { QLocale::setDefault(locale); }
    // Goes back to the C locale, not to whatever was set before, so nesting two of these would
    // leave the outer one without effect.
    ~LocaleFixture() { QLocale::setDefault(QLocale::c()); }
};

// The widgets of the list in layout order.
QList<QWidget*> listed(const ReleaseList& list)
{
    QList<QWidget*> widgets;
    const QLayout* layout = list.widget()->layout();
    // A layout item that holds no widget, such as a stretch, returns null and is skipped, so list
    // positions count widgets and not layout items.
    for (int index = 0; index < layout->count(); ++index)
        if (QWidget* widget = layout->itemAt(index)->widget())
            widgets.append(widget);
    return widgets;
}

// The sheet presented over a main window.
struct Sheet
{
    QWidget mainWindow;
    WhatsNewView* view;

    explicit Sheet(const QList<Changelog::Release>& releases)
    {
        mainWindow.resize(800, 700);
        activate(mainWindow);
        view = new WhatsNewView(releases, &mainWindow);
        view->open();
        // open() returns at once. Waiting here means the sheet is active before a test sends keys
        // to the focused widget.
        waitUntilActive(*view);
    }
};

} // namespace

// The What's New sheet: months in the user's language, dates as written otherwise, kind badges, order,
// separators, an empty list, the rows built as they come into view, and Done.
class TestWhatsNew : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Together the rows fix the rule: four digits, two and two, joined by dashes and naming a real
    // day, become a short month and year in the default locale. Any other input comes back
    // unchanged, including one with a stray space, a time or a missing zero.
    void month_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("shown");
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QLocale german(QLocale::German, QLocale::Germany);
        QTest::newRow("English") << english << QStringLiteral("2025-03-14") << QStringLiteral("Mar 2025");
        QTest::newRow("German") << german << QStringLiteral("2025-03-14") << QStringLiteral("März 2025");
        // The edges of a year would expose a conversion between time zones: moved back a few
        // hours, 2025-01-01 would read Dec 2024.
        QTest::newRow("first day, any time zone")
            << english << QStringLiteral("2025-01-01") << QStringLiteral("Jan 2025");
        QTest::newRow("last day of the year")
            << english << QStringLiteral("2024-12-31") << QStringLiteral("Dec 2024");
        // Counterpart of 2023-02-29 below, which has the same shape but is no real day and so
        // stays as written.
        QTest::newRow("leap day") << english << QStringLiteral("2024-02-29") << QStringLiteral("Feb 2024");
        // Anything else is shown as written.
        for (const char* odd : {"", "spring 2025", "2025/03/14", "2025-3-14", "2025-03-1", "25-03-14",
                                "2025-13-01", "2025-02-30", "2023-02-29", " 2025-03-14", "2025-03-14 ",
                                "2025-03-14T10:00", "+2025-03-14", "2025-0a-14"})
            QTest::newRow(qPrintable(QStringLiteral("as written: \"%1\"").arg(QString::fromUtf8(odd))))
                << english << QString::fromUtf8(odd) << QString::fromUtf8(odd);
        // Fullwidth digits count as digits in Unicode, so a check with QChar::isDigit() would let
        // them through; the expected result shows that plain ASCII digits are required.
        QTest::newRow("as written: wide digits")
            << english << QStringLiteral("\uFF12\uFF10\uFF12\uFF15-03-14")
            << QStringLiteral("\uFF12\uFF10\uFF12\uFF15-03-14");
    }

    void month()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, date);
        QFETCH(QString, shown);
        // Must exist before the call below, and being a local it resets the locale even when
        // QCOMPARE returns early on a failure.
        const LocaleFixture fixture(locale);
        QCOMPARE(ReleaseRow::month(date), shown);
    }

    void kindBadges_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Appearance::NamedColor>("colour");
        QTest::newRow("fix: green") << Kind::Fix << Appearance::NamedColor::Green;
        QTest::newRow("improved: blue") << Kind::Improved << Appearance::NamedColor::Blue;
        QTest::newRow("new: orange") << Kind::New << Appearance::NamedColor::Orange;
    }

    void kindBadges()
    {
        QFETCH(Kind, kind);
        QFETCH(Appearance::NamedColor, colour);
        const ChangeKindBadge badge(kind);
        const QColor expected = Appearance::color(colour, badge.palette());
        QCOMPARE(badge.textColor(), expected);
        // rgb() leaves out the alpha, so this compares the hue alone; the next check covers the
        // transparency.
        QCOMPARE(badge.fillColor().rgb(), expected.rgb());
        // The fill has 14% of the text colour's opacity. For an opaque colour that is 0.14, and
        // the tolerance is tight enough to reject an alpha rounded to 8 bits: 36/255 is about
        // 0.1412.
        QVERIFY(qAbs(badge.fillColor().alphaF() - expected.alphaF() * 0.14) < 0.001);
        QCOMPARE(badge.text(), AppCopy::Changelog::kind(kind).toUpper());
    }

    void kindLabel_upperCasedTheSameInEveryLanguage()
    {
        // Turkish capitalises "i" as "İ"; the label does not follow the language.
        const LocaleFixture fixture(QLocale(QLocale::Turkish, QLocale::Turkey));
        const QString label = ChangeKindBadge::label(Kind::Fix);
        QVERIFY(!label.contains(u'\u0130'));
        // QString::toUpper() ignores the default locale, unlike QLocale::toUpper(), which makes it
        // a fair reference while Turkish is set.
        QCOMPARE(label, label.toUpper());
        // Shows that the capitals come from the label function and were not already in the
        // wording; an empty label is let through.
        QVERIFY(label != AppCopy::Changelog::kind(Kind::Fix) || label.isEmpty());
    }

    void changeRows_data()
    {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("shown");
        QTest::newRow("no detail: badge and title only") << QString() << false;
        QTest::newRow("a detail") << QStringLiteral("Ctrl+P finds anything.") << true;
        // Only an empty detail drops the label: blanks are neither trimmed nor treated as missing.
        QTest::newRow("spaces are a detail") << QStringLiteral("   ") << true;
        QTest::newRow("markup shows as typed") << QStringLiteral("<b>bold</b> &amp;") << true;
    }

    void changeRows()
    {
        QFETCH(QString, detail);
        QFETCH(bool, shown);
        const ChangeRow row(change(Kind::New, QStringLiteral("<i>Title</i>"), detail));
        const auto* title = child<QLabel>(row, "title");
        QCOMPARE(title->text(), QStringLiteral("<i>Title</i>"));
        QCOMPARE(title->textFormat(), Qt::PlainText);
        QVERIFY(qobject_cast<const SelectableLabel*>(title));
        // findChild() returns null when there is no such label, which is the expected result for
        // the row without a detail.
        const auto* detailLabel = row.findChild<QLabel*>(QStringLiteral("detail"));
        QCOMPARE(detailLabel != nullptr, shown);
        if (detailLabel) {
            QCOMPARE(detailLabel->text(), detail);
            QCOMPARE(detailLabel->textFormat(), Qt::PlainText);
            QVERIFY(qobject_cast<const SelectableLabel*>(detailLabel));
        }
    }

    void selectableText_selectsAndCopies()
    {
        ChangeRow row(
            change(Kind::Fix, QStringLiteral("Crash fixed"), QStringLiteral("When opening files.")));
        activate(row);
        auto* title = child<QLabel>(row, "title");
        QVERIFY(!title->hasSelectedText());
        // Four pixels from the left edge lies over the first word, and a double click selects a
        // word, hence "Crash" and not the whole title.
        QTest::mouseDClick(title, Qt::LeftButton, {}, QPoint(4, title->height() / 2));
        QCOMPARE(title->selectedText(), QStringLiteral("Crash"));
        QTest::keyClick(title, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Crash"));
        // Once pressed, by the keyboard too: Ctrl+A selects the whole text.
        auto* detail = child<QLabel>(row, "detail");
        QTest::mouseClick(detail, Qt::LeftButton, {}, QPoint(2, detail->height() / 2));
        QVERIFY(detail->hasFocus());
        QTest::keyClick(detail, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(detail->selectedText(), QStringLiteral("When opening files."));
    }

    void releases_inTheOrderGivenEachFollowedByASeparator()
    {
        const LocaleFixture fixture(QLocale(QLocale::English, QLocale::UnitedStates));
        Sheet sheet(notes());
        const QList<QWidget*> widgets = listed(*sheet.view->list());
        // Three releases give three rows and three separators. The fixed positions used below are
        // valid only once this holds.
        QCOMPARE(widgets.size(), 6);
        QStringList versions;
        for (int index = 0; index < widgets.size(); ++index) {
            // Rows sit at even positions and separators at odd ones, so the release at index 1 is
            // the widget at index 2.
            if (index % 2 == 1) {
                QCOMPARE(widgets.at(index)->objectName(), QStringLiteral("separator"));
                continue;
            }
            const auto* row = qobject_cast<ReleaseRow*>(widgets.at(index));
            QVERIFY(row);
            versions.append(child<QLabel>(*row, "version")->text());
        }
        // Sorting by version would put 1.1.0 second, so this order can come only from the input.
        QCOMPARE(versions,
                 QStringList({QStringLiteral("1.2.0"), QStringLiteral("1.0.0"), QStringLiteral("1.1.0")}));
        const auto* first = qobject_cast<ReleaseRow*>(widgets.first());
        QCOMPARE(child<QLabel>(*first, "month")->text(), QStringLiteral("Mar 2025"));
        QCOMPARE(first->findChildren<ChangeRow*>().size(), 2);
        const auto* second = qobject_cast<ReleaseRow*>(widgets.at(2));
        QCOMPARE(child<QLabel>(*second, "month")->text(), QStringLiteral("spring"));
    }

    void emptyList_titleEmptyAreaAndDone()
    {
        Sheet sheet({});
        QCOMPARE(sheet.view->list()->builtRows(), 0);
        QVERIFY(listed(*sheet.view->list()).isEmpty());
        QVERIFY(child(*sheet.view, "title")->isVisible());
        QVERIFY(child(*sheet.view, "done")->isVisible());
        // The sheet keeps its fixed size even with nothing to list.
        QCOMPARE(sheet.view->size(), WhatsNewView::sheetSize);
    }

    void done_isTheDefaultAndCloses_data()
    {
        QTest::addColumn<bool>("key");
        QTest::newRow("Return") << true;
        QTest::newRow("click") << false;
    }

    void done_isTheDefaultAndCloses()
    {
        QFETCH(bool, key);
        Sheet sheet(notes());
        // Connected before the input, or the signal would be missed.
        QSignalSpy finished(sheet.view, &QDialog::finished);
        // Return goes to whichever widget has the focus, not to the button itself, so the sheet
        // closes only if the key finds its way to Done.
        if (key)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        else
            QTest::mouseClick(child<QPushButton>(*sheet.view, "done"), Qt::LeftButton);
        QCOMPARE(finished.size(), 1);
        QVERIFY(!sheet.view->isVisible());
    }

    void rows_builtAsTheyComeIntoView()
    {
        QList<Changelog::Release> many;
        for (int index = 0; index < 200; ++index)
            many.append(release(QStringLiteral("1.%1.0").arg(index), QStringLiteral("2024-01-01"),
                                {change(Kind::Fix, QStringLiteral("Change %1").arg(index))}));
        Sheet sheet(many);
        ReleaseList* list = sheet.view->list();
        const int first = list->builtRows();
        QVERIFY(first > 0);
        // Far below the 200 releases given, so a list that built everything on opening would fail
        // here.
        QVERIFY2(first < 40, qPrintable(QString::number(first)));
        // Scrolling down builds the rest, a screenful at a time.
        for (int turn = 0; turn < 500 && list->builtRows() < 200; ++turn) {
            // Newly built rows lengthen the list and raise the maximum, so each turn jumps to the
            // new end and then lets pending events run. If building stalls, the limit of 500 turns
            // ends the loop and the count below fails.
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
            QCoreApplication::processEvents();
        }
        QCOMPARE(list->builtRows(), 200);
        // One row and one separator for each of the 200 releases.
        QCOMPARE(listed(*list).size(), 400);
    }

    void model_underTheTester()
    {
        ReleaseNotesModel model;
        // Attached while the model is still empty, so that it watches both the filling and the
        // emptying; in this mode a broken model rule is reported as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setReleases(notes());
        QCOMPARE(model.rowCount(), 3);
        // With no role given, data() uses the display role, which holds the version.
        QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("1.0.0"));
        QCOMPARE(model.data(model.index(1, 0), ReleaseNotesModel::MonthRole).toString(),
                 QStringLiteral("spring"));
        QCOMPARE(model.data(model.index(0, 0), ReleaseNotesModel::ChangeCountRole).toInt(), 2);
        model.setReleases({});
        QCOMPARE(model.rowCount(), 0);
    }

    void looks()
    {
        // Pinned so that the month in the first row reads the same on any machine.
        const LocaleFixture fixture(QLocale(QLocale::English, QLocale::UnitedStates));
        Sheet sheet(notes());
        const QString failure = lookFailure(*sheet.view, QStringLiteral("whats-new"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestWhatsNew)
#include "tst_whatsnew.moc"
