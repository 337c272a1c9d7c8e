/*
 * Tests of the app picker button, its popover list, the runner picker built on it and the app
 * label, run as Qt Test slots. Most tests fill an options struct with callbacks that log or count,
 * put the picker in an ActiveWindow and drive it with real clicks and keys. They then compare the
 * log, the popover's state and child widgets found by object name. Pickers handed to the window
 * belong to it, so the logs and counters their callbacks capture by reference are declared first
 * and outlive them. Focus must reach the filter field before keys are typed, hence the waits after
 * each opening.
 */
#include "support/ActiveWindow.h"
#include "support/ListFixtures.h"

#include "AppCopy.h"
#include "AppLabel.h"
#include "AppPicker.h"
#include "AppPickerList.h"
#include "AppPickerModel.h"
#include "Appearance.h"
#include "GrabCheck.h"
#include "OneLineLabel.h"
#include "PickerItem.h"
#include "Popover.h"
#include "RunnerPicker.h"
#include "TestApps.h"
#include "WidgetTestMain.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>

namespace {

using ListFixtures::apps;

// The tests depend on these names: "web" matches only Web Browser, "zz" matches none, and the
// unfiltered list has 6 rows. Check those uses before changing a name.
const QStringList sixApps{QStringLiteral("Text Editor"),     QStringLiteral("Image Viewer"),
                          QStringLiteral("Document Viewer"), QStringLiteral("Web Browser"),
                          QStringLiteral("Archive Manager"), QStringLiteral("Videos")};

// A picker of six apps that counts its picks.
AppPicker* countingPicker(int& selected)
{
    // The callback keeps a reference to the caller's counter, so the counter must live at least as
    // long as the picker.
    AppPickerOptions options;
    options.choices = apps(sixApps);
    options.onSelect = [&selected](const AppRef&) { ++selected; };
    return new AppPicker(options, new QLabel(QStringLiteral("Pick")));
}

} // namespace

// The picker button and its popover, the runner picker's label and entries, and the app label.
class TestAppPicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A click opens the popover; a second click leaves it open; picking closes it, then selects once.
    void pickingClosesThenSelects()
    {
        // Both the selection callback and the showingChanged signal write to this one log, which
        // is what makes their relative order testable.
        QStringList log;
        AppPickerOptions options;
        options.choices = apps(sixApps);
        options.onSelect = [&log](const AppRef& app) { log.append(QStringLiteral("select ") + app.name); };
        auto* picker = new AppPicker(options, new QLabel(QStringLiteral("Pick")));
        // The window's layout takes the picker as a child, so the picker is deleted with the
        // window at the end of the test and needs no delete here.
        ActiveWindow window(picker);
        connect(picker, &AppPicker::showingChanged, this, [&log](bool showing) {
            log.append(showing ? QStringLiteral("open") : QStringLiteral("closed"));
        });
        QVERIFY(!picker->isShowing());
        QTest::mouseClick(picker, Qt::LeftButton);
        QVERIFY(picker->isShowing());
        // Keeping the pointer lets the second click be told apart from a close and reopen: the
        // popover must be the very same object and still visible.
        const Popover* first = picker->popover();
        picker->click();
        QCOMPARE(picker->popover(), first);
        QVERIFY(first->isVisible());

        AppPickerList* list = picker->list();
        QVERIFY(list);
        // Focus arrives through the event loop, so it is waited for; keys sent earlier would not
        // test the path a user takes.
        QTRY_COMPARE(QApplication::focusWidget(), list->filterField());
        QTest::keyClicks(list->filterField(), QStringLiteral("web"));
        // After typing "web" the first row is Web Browser. The click goes to the viewport because
        // visualRect gives viewport coordinates and the viewport receives the view's mouse events.
        const QRect row = list->listView()->visualRect(list->model()->index(0));
        QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, {}, row.center());
        // The exact comparison checks the order, closed before select, and also that the second
        // click added no other "open" and the choice was reported once.
        QCOMPARE(log, (QStringList{QStringLiteral("open"), QStringLiteral("closed"),
                                   QStringLiteral("select Web Browser")}));
        QVERIFY(!picker->isShowing());
    }

    // Escape closes the popover without a choice; the next showing starts unfiltered, typing into the field.
    void escapeThenReopen()
    {
        int selected = 0;
        auto* picker = countingPicker(selected);
        ActiveWindow window(picker);
        picker->click();
        QTRY_COMPARE(QApplication::focusWidget(), picker->list()->filterField());
        // No app matches "zz", so a filter that survived the closing would show as an empty list
        // at the next opening.
        QTest::keyClicks(picker->list()->filterField(), QStringLiteral("zz"));
        QTest::keyClick(picker->list()->filterField(), Qt::Key_Escape);
        QTRY_VERIFY(!picker->isShowing());
        QCOMPARE(selected, 0);

        picker->click();
        QVERIFY(picker->isShowing());
        QCOMPARE(picker->list()->filterField()->text(), QString());
        QCOMPARE(picker->list()->model()->rowCount(), 6);
        QTRY_COMPARE(QApplication::focusWidget(), picker->list()->filterField());
        // Return picks the first match, after the popover closed.
        QTest::keyClick(picker->list()->filterField(), Qt::Key_Return);
        // The Escape before added nothing, so the count is exactly 1. It is read without waiting:
        // the pick must be reported before keyClick returns.
        QCOMPARE(selected, 1);
        QVERIFY(!picker->isShowing());
    }

    // The popover follows its list: a filter that shortens the list shortens the popover, and the filter
    // capsule and the action entries keep their heights; clearing the filter gives the rows back.
    void filtering_popoverFollowsTheListsHeight()
    {
        AppPickerOptions options;
        options.choices = apps(sixApps);
        options.onSelect = [](const AppRef&) {};
        // These callbacks only need to exist: they put entries in the actions area, whose height
        // is measured below.
        options.onChoose = [] {};
        options.onClear = [] {};
        auto* picker = new AppPicker(options, new QLabel(QStringLiteral("Pick")));
        ActiveWindow window(picker);
        QTest::mouseClick(picker, Qt::LeftButton);
        const Popover* popover = picker->popover();
        AppPickerList* list = picker->list();
        QTRY_COMPARE(QApplication::focusWidget(), list->filterField());
        // The heights are read anew at each call, so the same lambda serves before, during and
        // after filtering.
        const auto heights = [list] {
            return QList<int>{list->findChild<QWidget*>(QStringLiteral("filterCapsule"))->height(),
                              list->findChild<QWidget*>(QStringLiteral("actions"))->height()};
        };
        // The baseline is taken once the filter field has focus, with the popover open and the
        // list still complete.
        const QList<int> unfiltered = heights();
        const int tall = popover->height();
        QCOMPARE(tall, popover->sizeHint().height());

        QTest::keyClicks(list->filterField(), QStringLiteral("web"));
        QCOMPARE(list->model()->rowCount(), 1);
        // The shrinking may take a turn of the event loop, so it is waited for. The next check is
        // stricter: the height must equal the size hint, not merely be smaller than before.
        QTRY_VERIFY(popover->height() < tall);
        QCOMPARE(popover->height(), popover->sizeHint().height());
        QCOMPARE(heights(), unfiltered);

        list->filterField()->clear();
        // Waits for exactly the first height, so a popover that only partly grows back fails.
        QTRY_COMPARE(popover->height(), tall);
        QCOMPARE(heights(), unfiltered);
    }

    // A shortcut of the window on Return or Escape never takes the filter field's keys.
    void filterFieldKeysBeforeShortcuts()
    {
        int selected = 0;
        auto* picker = countingPicker(selected);
        ActiveWindow window(picker);
        // One counter serves both shortcuts, so a single check at the end covers Return and
        // Escape.
        int shortcuts = 0;
        for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Escape)}) {
            auto* action = new QAction(&window.window());
            action->setShortcut(key);
            // Application context lets the shortcut fire whichever window of the program is
            // active, so it competes with the field even while the popover has the focus.
            action->setShortcutContext(Qt::ApplicationShortcut);
            connect(action, &QAction::triggered, this, [&shortcuts] { ++shortcuts; });
            window.window().addAction(action);
        }
        picker->click();
        QTRY_COMPARE(QApplication::focusWidget(), picker->list()->filterField());
        QTest::keyClick(picker->list()->filterField(), Qt::Key_Return);
        // Shows that Return really reached the field and picked the first app, rather than being
        // lost to both sides.
        QCOMPARE(selected, 1);
        picker->click();
        QTRY_COMPARE(QApplication::focusWidget(), picker->list()->filterField());
        QTest::keyClick(picker->list()->filterField(), Qt::Key_Escape);
        QTRY_VERIFY(!picker->isShowing());
        QCOMPARE(shortcuts, 0);
    }

    // The button passes its entries through unchanged, with no heading, no current app and no details.
    void popoverList_passesTheOptions()
    {
        // Clear and ask-every-time are given and choose is left out, so the lookups below test
        // both directions: an entry appears with its callback and is absent without it.
        AppPickerOptions options;
        options.choices = apps({QStringLiteral("Viewer")});
        options.onSelect = [](const AppRef&) {};
        options.onClear = [] {};
        options.onAskEveryTime = [] {};
        options.emptyMessage = QStringLiteral("Nothing.");
        auto* picker = new AppPicker(options, new QLabel(QStringLiteral("Pick")));
        ActiveWindow window(picker);
        picker->click();
        const AppPickerList* list = picker->list();
        QVERIFY(!list->findChild<QWidget*>(QStringLiteral("heading")));
        QVERIFY(!list->detailsToggle());
        QVERIFY(!list->model()->current());
        QVERIFY(list->findChild<PickerItem*>(QStringLiteral("askEveryTime")));
        QVERIFY(list->findChild<PickerItem*>(QStringLiteral("clear")));
        QVERIFY(!list->findChild<PickerItem*>(QStringLiteral("choose")));
        // Below the button.
        QVERIFY(picker->popover()->geometry().top() >= picker->mapToGlobal(QPoint(0, picker->height())).y());
    }

    // Qt Test runs the slot of the same name once per row. Column names and types must match its
    // QFETCH lines.
    void runnerPickerLabel_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("missing");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("secondary");
        QTest::newRow("selected") << true << false << QStringLiteral("Viewer") << false;
        // With both values set the installed app must win, so the label shows Viewer and not Gone
        // App.
        QTest::newRow("selected wins over missing") << true << true << QStringLiteral("Viewer") << false;
        QTest::newRow("missing, secondary") << false << true << QStringLiteral("Gone App") << true;
        QTest::newRow("neither: the prompt") << false << false << AppCopy::Picker::selectAnApp() << false;
    }

    // An installed app is shown by an AppLabel with an icon; a missing app's name and the prompt
    // both use a OneLineLabel, told apart by text and ink.
    void runnerPickerLabel()
    {
        QFETCH(bool, selected);
        QFETCH(bool, missing);
        QFETCH(QString, shown);
        QFETCH(bool, secondary);
        RunnerPicker::Options options;
        options.choices = apps({QStringLiteral("Viewer"), QStringLiteral("Painter")});
        if (selected)
            options.selected = TestApps::app(QStringLiteral("Viewer"));
        if (missing)
            options.missingName = QStringLiteral("Gone App");
        options.onSelect = [](const AppRef&) {};
        RunnerPicker picker(options);
        QWidget* label = picker.picker()->label();
        if (auto* appLabel = qobject_cast<AppLabel*>(label)) {
            QVERIFY(selected);
            QCOMPARE(appLabel->name()->text(), shown);
            QVERIFY(appLabel->icon());
        } else {
            auto* text = qobject_cast<OneLineLabel*>(label);
            QVERIFY(text);
            QCOMPARE(text->text(), shown);
            const QColor ink = text->palette().color(QPalette::WindowText);
            // Comparing two truths tests both ways: the missing name must have the secondary
            // colour, and the prompt must not.
            QCOMPARE(ink == Appearance::foreground(Appearance::Level::Secondary, picker.palette()),
                     secondary);
        }
        QCOMPARE(picker.picker()->maximumWidth(), RunnerPicker::maximumPickerWidth);
    }

    // As the screen shows it: the name of an app that is not installed is drawn in the secondary colour,
    // not in the button's full black as an installed app's is, on every page that shows a stored app.
    void runnerPickerLabel_missingIsDrawnSecondary_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::newRow("installed") << true;
        QTest::newRow("not installed") << false;
    }
    // Reads the drawn pixels instead of the palette, so a colour that is set but overridden while
    // painting is caught.
    void runnerPickerLabel_missingIsDrawnSecondary()
    {
        QFETCH(bool, installed);
        RunnerPicker::Options options;
        options.choices = apps({QStringLiteral("Viewer")});
        if (installed)
            options.selected = TestApps::app(QStringLiteral("Viewer"));
        else
            options.missingName = QStringLiteral("Gone App");
        options.onSelect = [](const AppRef&) {};
        auto* picker = new RunnerPicker(options);
        ActiveWindow window(picker);
        // The two cases use labels with different object names, so finding the label also confirms
        // which case was built.
        const auto* name =
            picker->findChild<QLabel*>(installed ? QStringLiteral("name") : QStringLiteral("missingName"));
        QVERIFY(name);
        const int darkest = GrabCheck::darkestGrey(window.window(), *name);
        // Lower grey is darker. The limits leave a gap on purpose of the check: a value such as 70
        // fails both rows, so the two looks must differ clearly.
        QVERIFY2(
            installed ? darkest < 60 : darkest >= 80,
            qPrintable(
                QStringLiteral("%1 is drawn with grey %2 at its darkest").arg(name->text()).arg(darkest)));
    }

    // Choosing another app is always offered, asking every time never.
    void runnerPickerEntries()
    {
        // Choose and restore log different words, so the final comparison also shows that clicking
        // one did not run the other.
        QStringList log;
        RunnerPicker::Options options;
        options.choices = apps({QStringLiteral("Viewer")});
        options.onSelect = [](const AppRef&) {};
        options.onChoose = [&log] { log.append(QStringLiteral("choose")); };
        options.restoreDefault =
            RestoreDefault{QStringLiteral("Viewer"), [&log] { log.append(QStringLiteral("restore")); }};
        auto* picker = new RunnerPicker(options);
        ActiveWindow window(picker);
        picker->picker()->click();
        AppPickerList* list = picker->picker()->list();
        QVERIFY(list->findChild<PickerItem*>(QStringLiteral("choose")));
        QVERIFY(list->findChild<PickerItem*>(QStringLiteral("restoreDefault")));
        QVERIFY(!list->findChild<PickerItem*>(QStringLiteral("askEveryTime")));
        QVERIFY(!list->findChild<PickerItem*>(QStringLiteral("clear")));
        list->findChild<PickerItem*>(QStringLiteral("choose"))->click();
        QCOMPARE(log, QStringList{QStringLiteral("choose")});
        QVERIFY(!picker->picker()->isShowing());
    }

    // Without an app: the fallback alone, no room kept for an icon. A long name stays on one line.
    void appLabel()
    {
        AppLabel none(std::nullopt, AppCopy::Picker::noApp());
        QVERIFY(!none.icon());
        QCOMPARE(none.name()->text(), AppCopy::Picker::noApp());
        // Equal widths mean that neither an icon nor the spacing beside it is counted.
        QCOMPARE(none.sizeHint().width(), none.name()->sizeHint().width());

        AppRef longName = TestApps::app(QStringLiteral("Viewer"));
        longName.name =
            QStringLiteral("An Application Whose Name Goes On And On Beyond Any Reasonable Width");
        AppLabel label(longName, QString());
        QVERIFY(label.icon());
        // The size is compared in device-independent pixels: on a screen with ratio 2, a 32 by 32
        // pixmap still counts as 16 by 16.
        QCOMPARE(label.icon()->pixmap().deviceIndependentSize().toSize(), QSize(16, 16));
        // 160 pixels is too narrow for the long name, which forces the label to cut it.
        label.resize(160, label.sizeHint().height());
        label.show();
        QVERIFY(!label.name()->wordWrap());
        // Less than two line heights means one line: with a font height of 17, the label must stay
        // below 34.
        QVERIFY(label.name()->height() < 2 * label.name()->fontMetrics().height());
        // Cut, with its whole name in the tooltip.
        QVERIFY(!label.name()->toolTip().isEmpty());
    }
};

// The Q_OBJECT class is defined in a .cpp, so moc's output is included after it; without that
// include its meta-object code would be missing at link time.
QUORVALEN_WIDGET_TEST_MAIN(TestAppPicker)
#include "tst_apppicker.moc"
