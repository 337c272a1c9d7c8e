/*
 * Builds the picker popover with different options and checks which parts it shows, how typed text
 * changes the rows and the height, and what Return and clicks call. Calls supplies the options:
 * its callbacks append words to one log, so comparing the log proves both which callbacks ran and
 * in which order. The callbacks keep a pointer to their Calls, so a test declares it before the
 * list that uses them. Data slots feed the test of the same name, and tests of focus or input put
 * the list into an ActiveWindow first.
 */
#include "support/ActiveWindow.h"

#include "AppCopy.h"
#include "AppPickerList.h"
#include "AppPickerModel.h"
#include "GrabCheck.h"
#include "OneLineLabel.h"
#include "PickerItem.h"
#include "TestApps.h"
#include "WidgetTestMain.h"
#include "WidgetTree.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QToolButton>

// Lets addColumn and QFETCH carry an optional string. The macro specialises a Qt template, so it
// has to stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Makes the first count apps of a fixed sequence, so tests can rely on positions: row 1 is Image
// Viewer, row 2 Document Viewer, row 3 Web Browser. Past the eight names it goes on with "App 8",
// "App 9"; a count of 0 gives an empty list.
QList<AppRef> apps(int count)
{
    static const QStringList names{QStringLiteral("Text Editor"),     QStringLiteral("Image Viewer"),
                                   QStringLiteral("Document Viewer"), QStringLiteral("Web Browser"),
                                   QStringLiteral("Archive Manager"), QStringLiteral("Videos"),
                                   QStringLiteral("Music"),           QStringLiteral("Painter")};
    QList<AppRef> made;
    for (int i = 0; i < count; ++i)
        made.append(TestApps::app(i < names.size() ? names[i] : QStringLiteral("App %1").arg(i)));
    return made;
}

// What the list called, in order: "dismiss", "select <name>", or an action's name.
struct Calls
{
    // One log shared by all callbacks; separate counters could not show that dismiss came before
    // the action.
    QStringList log;

    // Sets only the choices and onSelect. The callbacks left unset are what keeps the action
    // entries out of the list, so a test adds just those it wants to see.
    AppPickerOptions options(int count)
    {
        AppPickerOptions options;
        options.choices = apps(count);
        options.onSelect = [this](const AppRef& app) { log.append(QStringLiteral("select ") + app.name); };
        return options;
    }
    // Every entry under the apps, the default app named.
    AppPickerOptions withEveryAction(int count, const QString& defaultApp)
    {
        // The new variable already hides the method of the same name in its own initialiser, hence
        // this->.
        AppPickerOptions options = this->options(count);
        options.onChoose = record(QStringLiteral("choose"));
        options.restoreDefault = RestoreDefault{defaultApp, record(QStringLiteral("restore"))};
        options.onAskEveryTime = record(QStringLiteral("ask"));
        options.onClear = record(QStringLiteral("clear"));
        return options;
    }
    // The closure holds its own copy of the name but only a pointer to this object, so the Calls
    // must neither move nor go away while a list can still call it.
    std::function<void()> record(const QString& name)
    {
        return [this, name] { log.append(name); };
    }
    std::function<void()> dismiss() { return record(QStringLiteral("dismiss")); }
};

// The names come in the order of the object tree, so comparing the whole list checks the order of
// the entries as well as their presence.
QStringList actionNames(const AppPickerList& list)
{
    QStringList names;
    for (const PickerItem* item : list.findChildren<PickerItem*>())
        names.append(item->objectName());
    return names;
}

// A missing entry gives a null string instead of a null pointer access, so the caller's comparison
// reports it.
QString actionText(const AppPickerList& list, const QString& name)
{
    const auto* item = list.findChild<PickerItem*>(name);
    return item ? item->findChild<OneLineLabel*>()->text() : QString();
}

} // namespace

// The popover list in which an app is picked: which parts it shows for what it is given, what typing,
// Return and clicks do, and in which order the callbacks come.
class TestAppPickerList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows pin two rules. The filter field appears from six choices on: five have none, six
    // have one. The block of actions and the details each bring one divider: neither gives 0, one
    // of them 1, both 2.
    void parts_data()
    {
        QTest::addColumn<int>("choices");
        QTest::addColumn<bool>("titled");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<bool>("withDetails");
        QTest::addColumn<bool>("filter");
        QTest::addColumn<int>("dividers");
        QTest::newRow("five apps, nothing else") << 5 << false << QStringList() << false << false << 0;
        QTest::newRow("six apps: the filter field") << 6 << false << QStringList() << false << true << 0;
        QTest::newRow("only none") << 2 << false << QStringList{QStringLiteral("clear")} << false << false
                                   << 1;
        QTest::newRow("every action, in order")
            << 8 << true
            << QStringList{QStringLiteral("choose"), QStringLiteral("restoreDefault"),
                           QStringLiteral("askEveryTime"), QStringLiteral("clear")}
            << true << true << 2;
        // With no apps at all the details still get their divider, so it does not depend on there
        // being rows above.
        QTest::newRow("details without actions") << 0 << true << QStringList() << true << false << 1;
    }

    void parts()
    {
        QFETCH(int, choices);
        QFETCH(bool, titled);
        QFETCH(QStringList, actions);
        QFETCH(bool, withDetails);
        Calls calls;
        AppPickerOptions options = calls.options(choices);
        // Whether an entry appears depends on its callback or value being set, so the expected
        // names also decide what is filled in here.
        if (actions.contains(u"choose"))
            options.onChoose = calls.record(QStringLiteral("choose"));
        if (actions.contains(u"restoreDefault"))
            options.restoreDefault = RestoreDefault{std::nullopt, calls.record(QStringLiteral("restore"))};
        if (actions.contains(u"askEveryTime"))
            options.onAskEveryTime = calls.record(QStringLiteral("ask"));
        if (actions.contains(u"clear"))
            options.onClear = calls.record(QStringLiteral("clear"));
        // Left as it is, the heading has neither title nor subtitle, and no heading widget is
        // expected.
        AppPickerList::Heading heading;
        if (titled)
            heading = {QStringLiteral(".pdf"), QStringLiteral("application/pdf")};
        AppPickerList list(options, calls.dismiss(), heading, std::nullopt,
                           withDetails ? new QLabel(QStringLiteral("More")) : nullptr);

        // Turning the pointer into a bool lets one comparison cover both presence and absence.
        QCOMPARE(bool(list.findChild<QWidget*>(QStringLiteral("heading"))), titled);
        QFETCH(bool, filter);
        QCOMPARE(bool(list.filterField()), filter);
        QFETCH(int, dividers);
        QCOMPARE(list.findChildren<QWidget*>(QStringLiteral("divider")).size(), dividers);
        QCOMPARE(actionNames(list), actions);
        QCOMPARE(bool(list.detailsToggle()), withDetails);
        if (withDetails) {
            // Collapsed at first.
            QVERIFY(!list.detailsToggle()->isChecked());
            // isHidden reads the widget's own flag. The list is never shown in this test, so
            // isVisible would be false before and after the click.
            QVERIFY(list.details()->isHidden());
            list.detailsToggle()->click();
            QVERIFY(!list.details()->isHidden());
        }
        QCOMPARE(list.width(), AppPickerList::fixedWidth);
        // Neither building the list nor opening the details may call back.
        QVERIFY(calls.log.isEmpty());
    }

    // Without a title the field has 8 px above it; under a title none.
    void filterField_spaceAbove()
    {
        Calls calls;
        // Six choices are enough for the filter field, and so for the widget whose margin is read
        // here. The margin comes from the layout, so nothing has to be shown.
        AppPickerList untitled(calls.options(6), calls.dismiss());
        QCOMPARE(untitled.findChild<QWidget*>(QStringLiteral("filter"))->layout()->contentsMargins().top(),
                 8);
        AppPickerList titled(calls.options(6), calls.dismiss(), {QStringLiteral("Title"), std::nullopt});
        QCOMPARE(titled.findChild<QWidget*>(QStringLiteral("filter"))->layout()->contentsMargins().top(), 0);
        QVERIFY(!titled.findChild<QWidget*>(QStringLiteral("subtitle")));
        // A subtitle without a title is not shown.
        AppPickerList subtitleOnly(calls.options(2), calls.dismiss(), {std::nullopt, QStringLiteral("Sub")});
        QVERIFY(!subtitleOnly.findChild<QWidget*>(QStringLiteral("heading")));
    }

    // The entry uses the general wording when the default app has no name and puts the name into
    // the text when it has one.
    void restoreDefault_words()
    {
        Calls calls;
        AppPickerOptions options = calls.options(1);
        options.restoreDefault = RestoreDefault{std::nullopt, calls.record(QStringLiteral("restore"))};
        AppPickerList unnamed(options, calls.dismiss());
        QCOMPARE(actionText(unnamed, QStringLiteral("restoreDefault")), AppCopy::Picker::revertToDefault());
        options.restoreDefault->name =
            QStringLiteral("Very Long Application Name That Does Not Fit In The Popover");
        AppPickerList named(options, calls.dismiss());
        // Showing the list runs its layout; the label's width below means nothing before that.
        named.show();
        auto* label =
            named.findChild<PickerItem*>(QStringLiteral("restoreDefault"))->findChild<OneLineLabel*>();
        QCOMPARE(label->text(), AppCopy::Picker::revertToDefault(*options.restoreDefault->name));
        // One line, cut to the popover's width.
        QVERIFY(!label->wordWrap());
        QVERIFY(named.width() == AppPickerList::fixedWidth);
        // A label narrower than its size hint shows that the long name gave way, not the popover.
        QVERIFY(label->width() < label->sizeHint().width());
    }

    void emptyText_data()
    {
        QTest::addColumn<int>("choices");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<QString>>("emptyMessage");
        QTest::addColumn<QString>("text");
        QTest::newRow("no apps, the caller's words")
            << 0 << QString() << std::optional<QString>(QStringLiteral("None at all."))
            << QStringLiteral("None at all.");
        QTest::newRow("no apps") << 0 << QString() << std::optional<QString>() << AppCopy::Picker::noApps();
        // Needs enough choices for the filter field to exist. The spaces around "zz" stay in the
        // message, although they are ignored when matching.
        QTest::newRow("nothing matches, the filter as typed")
            << 8 << QStringLiteral(" zz ") << std::optional<QString>()
            << AppCopy::Picker::noMatch(QStringLiteral(" zz "));
    }

    void emptyText()
    {
        QFETCH(int, choices);
        QFETCH(QString, typed);
        QFETCH(std::optional<QString>, emptyMessage);
        QFETCH(QString, text);
        Calls calls;
        AppPickerOptions options = calls.options(choices);
        options.emptyMessage = emptyMessage;
        AppPickerList list(options, calls.dismiss());
        // The visibility checks below need a shown list, since children of a hidden window are not
        // visible either.
        list.show();
        if (list.filterField())
            list.filterField()->setText(typed);
        QCOMPARE(list.emptyLabel()->text(), text);
        QVERIFY(list.emptyLabel()->isVisible());
        QVERIFY(!list.listView()->isVisible());
        // The message takes the height of a single row: 26 + 4 = 30.
        QCOMPARE(list.findChild<QStackedWidget*>(QStringLiteral("listArea"))->height(), 30);
    }

    // Each row takes 26 px and the area adds 4: eight apps give 212, and the two viewers left by
    // the filter give 56.
    void listHeight_followsTheMatches()
    {
        Calls calls;
        AppPickerList list(calls.options(8), calls.dismiss());
        list.show();
        auto* area = list.findChild<QStackedWidget*>(QStringLiteral("listArea"));
        QCOMPARE(area->height(), 8 * 26 + 4);
        list.filterField()->setText(QStringLiteral("viewer"));
        QCOMPARE(area->height(), 2 * 26 + 4);
        // Ties the 26 of the sums above to the height the view really gives a row.
        QCOMPARE(list.listView()->visualRect(list.model()->index(1)).height(), 26);
    }

    // Return with matches: dismiss, then the first match in the choices' order; with none, nothing.
    void returnInTheFilterField()
    {
        Calls calls;
        auto* list = new AppPickerList(calls.options(8), calls.dismiss());
        ActiveWindow window(list);
        // The field has the focus without the test asking for it, so a user can type at once.
        QCOMPARE(QApplication::focusWidget(), list->filterField());
        // Nothing matches "zz", so Return must not even dismiss the popover.
        QTest::keyClicks(list->filterField(), QStringLiteral("zz"));
        QTest::keyClick(list->filterField(), Qt::Key_Return);
        QVERIFY(calls.log.isEmpty());
        list->filterField()->clear();
        // The leading space and the capitals do not matter: Image Viewer and Document Viewer
        // match, and Return takes Image Viewer because it comes first among the choices.
        QTest::keyClicks(list->filterField(), QStringLiteral(" VIEW"));
        QCOMPARE(list->model()->rowCount(), 2);
        QTest::keyClick(list->filterField(), Qt::Key_Return);
        QCOMPARE(calls.log, (QStringList{QStringLiteral("dismiss"), QStringLiteral("select Image Viewer")}));
    }

    // Without the field there is nothing to submit.
    void returnWithoutTheField()
    {
        Calls calls;
        // Five apps are one short of getting a filter field.
        auto* list = new AppPickerList(calls.options(5), calls.dismiss());
        ActiveWindow window(list);
        list->setFocus();
        // Both keys are tried because Qt reports Return and the keypad's Enter as different keys.
        QTest::keyClick(&window.window(), Qt::Key_Return);
        QTest::keyClick(&window.window(), Qt::Key_Enter);
        QVERIFY(calls.log.isEmpty());
    }

    // A target is either "row N", a row of the model, or the object name of an entry. The logged
    // word can be shorter than that name: restoreDefault logs "restore".
    void clicks_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("an app") << QStringLiteral("row 2")
                                << QStringList{QStringLiteral("dismiss"),
                                               QStringLiteral("select Document Viewer")};
        QTest::newRow("choose") << QStringLiteral("choose")
                                << QStringList{QStringLiteral("dismiss"), QStringLiteral("choose")};
        QTest::newRow("restore") << QStringLiteral("restoreDefault")
                                 << QStringList{QStringLiteral("dismiss"), QStringLiteral("restore")};
        QTest::newRow("ask") << QStringLiteral("askEveryTime")
                             << QStringList{QStringLiteral("dismiss"), QStringLiteral("ask")};
        QTest::newRow("none") << QStringLiteral("clear")
                              << QStringList{QStringLiteral("dismiss"), QStringLiteral("clear")};
    }

    void clicks()
    {
        QFETCH(QString, target);
        Calls calls;
        // Four choices keep the filter field away and still give the row 2 that is clicked.
        const AppPickerOptions options = calls.withEveryAction(4, QStringLiteral("Viewer"));
        auto* list = new AppPickerList(options, calls.dismiss());
        ActiveWindow window(list);
        if (target.startsWith(u"row ")) {
            // Dropping the four characters of "row " leaves the number: "row 2" gives 2.
            const QModelIndex index = list->model()->index(target.mid(4).toInt());
            // visualRect is in viewport coordinates, so the click has to go to the viewport rather
            // than the view.
            const QRect rect = list->listView()->visualRect(index);
            // The whole line takes the click, also its far right.
            QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, {},
                              QPoint(rect.right() - 2, rect.center().y()));
        } else {
            auto* item = list->findChild<PickerItem*>(target);
            // Clicks 6 px from the right edge, so the entry has to react beyond its text too.
            QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(item->width() - 6, item->height() / 2));
        }
        QFETCH(QStringList, log);
        QCOMPARE(calls.log, log);
    }

    // The current app is ticked by bundle identifier, even when its name and place differ.
    void currentApp()
    {
        Calls calls;
        // Name and place are overwritten below, which leaves the identifier from TestApps as the
        // only thing in common with the choice in row 3.
        AppRef current = TestApps::app(QStringLiteral("Web Browser"));
        current.name = QStringLiteral("Browser (old)");
        current.url = QUrl::fromLocalFile(QStringLiteral("/opt/browser.desktop"));
        AppPickerList list(calls.options(5), calls.dismiss(), {}, current);
        QVERIFY(list.model()->index(3).data(AppPickerModel::IsCurrentRole).toBool());
        QVERIFY(!list.model()->index(2).data(AppPickerModel::IsCurrentRole).toBool());
    }

    // A titled list of eight apps with the current one ticked, a filter field and every action.
    void grab()
    {
        Calls calls;
        const AppPickerOptions options = calls.withEveryAction(8, QStringLiteral("Document Viewer"));
        AppPickerList list(options, calls.dismiss(),
                           {QStringLiteral(".pdf"), QStringLiteral("application/pdf")},
                           TestApps::app(QStringLiteral("Document Viewer")),
                           new QLabel(QStringLiteral("Filed under Documents")));
        list.setObjectName(QStringLiteral("pickerList"));
        list.setAutoFillBackground(true);
        list.show();
        // The picture and the widget tree are taken from a window that is really on screen, after
        // its layout.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // No blinking caret in the picture.
        list.filterField()->clearFocus();
        QUORVALEN_VERIFY_GRAB(&list, "picker-list");
        QUORVALEN_COMPARE_TREE(list, "picker-list");
    }
};

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// after it.
QUORVALEN_WIDGET_TEST_MAIN(TestAppPickerList)
#include "tst_apppickerlist.moc"
