/*
 * Runs the ask-every-time sheet as a user would, with clicks, keys and menu entries, over a model
 * in a populated world. Every test builds a Sheet, which begins an edit in the model, opens the
 * view over a main window and offers helpers to read and operate it. The sheet edits a working
 * copy in its ChooserAppsModel; the model's own rule changes only by Save or Stop asking, whereas
 * app groups are saved and deleted at once. Answers of the application panel are queued in the
 * world's panels before the button that asks for them is clicked.
 */
#include "EditorsTestSupport.h"

#include "AppCopy.h"
#include "ChooserAppsModel.h"
#include "ChooserSheet.h"
#include "MenuButton.h"
#include "WidgetTestMain.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// These must equal the bundle identifiers that TestApps gives the three apps, since lines and path
// rules are looked up by them.
const QString viewerID = QStringLiteral("org.example.Viewer");
const QString painterID = QStringLiteral("org.example.Painter");
const QString editorID = QStringLiteral("org.example.Editor");

// The path the application panel answers for an app.
QString entryPath(const QString& name)
{
    return AppRef::filePathOf(TestApps::app(name).url);
}

// The two entries differ in kind: png has no app of its own but a list to ask from, with Viewer
// alone in it, while txt opens with Editor and asks nothing. Tests use png for an existing rule in
// a profile and txt for a new one.
Profile work()
{
    const Runner viewer(TestApps::app(QStringLiteral("Viewer")));
    const Runner editor(TestApps::app(QStringLiteral("Editor")));
    return Profile{QStringLiteral("work"),
                   QStringLiteral("Work"),
                   {ProfileEntry(ext(QStringLiteral("png")), std::nullopt, QList<Runner>{viewer}, {}),
                    ProfileEntry(ext(QStringLiteral("txt")), editor)}};
}

// The sheet over a main window, as the detail root presents it: jpg asks between Viewer and Painter (Painter
// for paths with "/art/"), the profile "Work" asks for png and names Editor for txt, two app groups exist.
struct Sheet
{
    // The order of the members matters on destruction: the tester goes before the apps model it
    // watches, and the main window, which owns the view, goes before the model and the world.
    ModelWorld world;
    std::unique_ptr<AppModel> model;
    QWidget mainWindow;
    // Owned by the main window as its parent, so it is not deleted here.
    ChooserSheet* view = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;

    // The key names the extension being edited. With inProfile the edit is for the entry in "Work"
    // and otherwise for the global rule; withGroups = false leaves the model without app groups.
    explicit Sheet(const QString& key = QStringLiteral("jpg"), bool inProfile = false, bool withGroups = true)
    {
        populateDesktop(world);
        const Runner viewer(world.app(QStringLiteral("Viewer")));
        const Runner painter(world.app(QStringLiteral("Painter")));
        const Runner editor(world.app(QStringLiteral("Editor")));
        // Rules and profiles are written before the model starts, so that it finds them when it
        // does.
        world.writeChoosers(
            {Chooser{ext(QStringLiteral("jpg")), {viewer, painter}, {{painterID, QStringLiteral("/art/")}}}});
        world.writeProfiles({work()});
        model = world.start();
        model->select(SidebarSelection::group(QStringLiteral("images")));
        // Groups are saved through the running model instead. One name starts with a small letter
        // and the other contains "&", which the menu tests need for ordering and escaping.
        if (withGroups) {
            model->saveAppGroup(QStringLiteral("writing"), {editor, viewer});
            model->saveAppGroup(QStringLiteral("Art & Photos"), {painter});
        }
        // The edit has to exist before the sheet is built, because the sheet presents the edit
        // that the model has begun.
        model->beginChooser(ext(key), inProfile ? std::optional(work()) : std::nullopt);
        mainWindow.resize(900, 700);
        activate(mainWindow);
        view = new ChooserSheet(*model, &mainWindow);
        tester = std::make_unique<QAbstractItemModelTester>(
            view->appsModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // open() shows the modal sheet and returns at once; exec() would block here until the
        // sheet closed.
        view->open();
        waitUntilActive(*view);
    }

    QStringList names() const
    {
        QStringList out;
        // Reads the working copy in the sheet, which can differ from the rule in the model until
        // Save.
        for (const Runner& app : view->appsModel()->chooser().apps)
            out.append(app.name);
        return out;
    }
    QStringList positions() const
    {
        QStringList out;
        for (int row = 0; row < view->appsModel()->rowCount(); ++row)
            out.append(view->appsModel()->index(row).data(ChooserAppsModel::PositionRole).toString());
        return out;
    }
    QPushButton* button(const char* name) const { return child<QPushButton>(*view, name); }
    // The path field on the line of an app.
    QLineEdit* pathField(const QString& bundleID) const
    {
        // The missing cases abort with qFatal because QVERIFY returns without a value and so
        // cannot be used in a function that returns one. Call this only for an app that is listed.
        const std::optional<int> row = view->appsModel()->row(bundleID);
        if (!row)
            qFatal("No line for %s", qPrintable(bundleID));
        auto* field = qobject_cast<QLineEdit*>(view->appList()->indexWidget(view->appsModel()->index(*row)));
        if (!field)
            qFatal("No path field for %s", qPrintable(bundleID));
        return field;
    }
    void clickLine(const QString& bundleID) const
    {
        // The list lays its lines out on a later turn of the event loop.
        view->appList()->doItemsLayout();
        // The row is dereferenced unchecked, so the app must be in the list.
        const QModelIndex index = view->appsModel()->index(*view->appsModel()->row(bundleID));
        const QRect rect = view->appList()->visualRect(index);
        // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
        // list widget around it.
        QTest::mouseClick(view->appList()->viewport(), Qt::LeftButton, {}, rect.topLeft() + QPoint(12, 10));
    }
    // The titles of a menu's visible entries; "-" for a separator, "Title>" for a submenu.
    static QStringList entries(const QMenu* menu)
    {
        QStringList out;
        for (const QAction* action : menu->actions()) {
            // Hidden entries are left out, which is how the tests see that the menu shrinks when
            // there are no groups.
            if (!action->isVisible())
                continue;
            if (action->isSeparator())
                out.append(QStringLiteral("-"));
            else
                out.append(action->text() + (action->menu() ? QStringLiteral(">") : QString()));
        }
        return out;
    }
    QMenu* submenu(const char* name) const { return child<QMenu>(*view->appGroupMenu(), name); }
    // Finds an entry by its exact text, so a title with "&" must be given with the doubled "&&"
    // that the action holds.
    static QAction* entry(const QMenu* menu, const QString& title)
    {
        for (QAction* action : menu->actions())
            if (action->text() == title)
                return action;
        qFatal("No entry %s", qPrintable(title));
    }
};

} // namespace

// Editing an ask-every-time rule: the list and its buttons, the application panel answering an app, a
// cancel or Quorvalen, path rules as typed, app groups, and the three ways out.
class TestChooserSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opening_showsTheRuleWithItsPositionsAndRules()
    {
        Sheet sheet;
        QCOMPARE(sheet.view->windowModality(), Qt::WindowModal);
        QCOMPARE(sheet.view->width(), ChooserSheet::sheetWidth);
        QCOMPARE(sheet.view->appList()->height(), ChooserSheet::listHeight);
        QCOMPARE(sheet.names(), QStringList({QStringLiteral("Viewer"), QStringLiteral("Painter")}));
        QCOMPARE(sheet.positions(), QStringList({QStringLiteral("Ctrl+1"), QStringLiteral("Ctrl+2")}));
        QCOMPARE(sheet.pathField(painterID)->text(), QStringLiteral("/art/"));
        QCOMPARE(sheet.pathField(viewerID)->text(), QString());
        QCOMPARE(sheet.pathField(viewerID)->width(), 180);
        // The sheet opens without a selected line, so tests that need one click it first.
        QVERIFY(!sheet.view->selected());
        // Being the default button is what lets Return save from the list and from the path
        // fields.
        QVERIFY(sheet.button("save")->isDefault());
        QVERIFY(!child(*sheet.view, "empty")->isVisibleTo(sheet.view));
    }

    // The application panel's three answers, and an app already listed.
    void add_data()
    {
        // An empty optional stands for a cancelled panel, a value for the path chosen in it.
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<std::optional<QString>>("selected");
        const QStringList before{QStringLiteral("Viewer"), QStringLiteral("Painter")};
        QTest::newRow("an app is appended and selected")
            << std::optional(entryPath(QStringLiteral("Editor")))
            << before + QStringList{QStringLiteral("Editor")} << std::optional(editorID);
        QTest::newRow("a cancelled panel changes nothing")
            << std::optional<QString>() << before << std::optional(viewerID);
        QTest::newRow("Quorvalen changes nothing")
            << std::optional(AppRef::filePathOf(TestApps::proxy().url)) << before << std::optional(viewerID);
        QTest::newRow("a file that is no app changes nothing")
            << std::optional(QStringLiteral("/tmp/notes.txt")) << before << std::optional(viewerID);
        // The selection is on Viewer when Painter is picked, so a sheet that jumped to the listed
        // app would be caught.
        QTest::newRow("an app listed already changes nothing, not even the selection")
            << std::optional(entryPath(QStringLiteral("Painter"))) << before << std::optional(viewerID);
    }
    void add()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QStringList, names);
        QFETCH(std::optional<QString>, selected);
        Sheet sheet;
        // A line is selected beforehand, so that "changes nothing" can be told from "clears the
        // selection".
        sheet.clickLine(viewerID);
        QCOMPARE(sheet.view->selected(), std::optional(viewerID));
        // The answer must be queued before the click, since the panel is asked while the click is
        // handled.
        sheet.world.panels->applications.append(answer);
        QTest::mouseClick(sheet.button("add"), Qt::LeftButton);
        // Holds for every row: even when the answer changes nothing, the panel was asked exactly
        // once.
        QCOMPARE(sheet.world.panels->requests.size(), 1);
        QCOMPARE(sheet.world.panels->requests.first().second.prompt, AppCopy::Panel::select());
        QCOMPARE(sheet.names(), names);
        QCOMPARE(sheet.view->selected(), selected);
        // The last position equals the number of lines: Ctrl+3 once Editor has been added, Ctrl+2
        // in the other rows.
        QCOMPARE(sheet.positions().last(), QStringLiteral("Ctrl+%1").arg(names.size()));
        // Every line has its path field, the new one too; nothing reached the model yet.
        sheet.pathField(sheet.view->appsModel()->chooser().apps.last().bundleID);
        QCOMPARE(sheet.model->choosers().chooser(ext(QStringLiteral("jpg")))->apps.size(), 2);
        QVERIFY(sheet.view->isVisible());
    }

    // Move up, Move down and Remove follow the selection.
    void listButtons_data()
    {
        QTest::addColumn<QString>("select"); // a bundle identifier, or "" for none
        QTest::addColumn<QString>("press");  // "", "moveUp", "moveDown", "remove"
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("selected");
        // One sign for each button in the order moveUp, moveDown, remove. "-++" therefore means
        // that the selected line is the first one.
        QTest::addColumn<QString>("enabled"); // of moveUp, moveDown, remove: "+" or "-" each
        const QString v = QStringLiteral("Viewer"), p = QStringLiteral("Painter"),
                      e = QStringLiteral("Editor");
        QTest::newRow("nothing selected") << ""
                                          << "" << QStringList{v, p, e} << ""
                                          << "---";
        QTest::newRow("the first line cannot move up")
            << viewerID << "" << QStringList{v, p, e} << viewerID << "-++";
        QTest::newRow("the last line cannot move down")
            << editorID << "" << QStringList{v, p, e} << editorID << "+-+";
        QTest::newRow("a line between moves both ways")
            << painterID << "" << QStringList{v, p, e} << painterID << "+++";
        // The buttons follow the line to its new place: Painter goes from the middle to the top,
        // so "+++" becomes "-++".
        QTest::newRow("moved up, still selected")
            << painterID << "moveUp" << QStringList{p, v, e} << painterID << "-++";
        QTest::newRow("moved down, still selected")
            << painterID << "moveDown" << QStringList{v, e, p} << painterID << "+-+";
        // Removing does not pass the selection on to a neighbour, so all three buttons end up
        // disabled.
        QTest::newRow("removed, nothing selected") << painterID << "remove" << QStringList{v, e} << ""
                                                   << "---";
    }
    void listButtons()
    {
        QFETCH(QString, select);
        QFETCH(QString, press);
        QFETCH(QStringList, names);
        QFETCH(QString, selected);
        QFETCH(QString, enabled);
        Sheet sheet;
        // Editor is added through the panel to get three lines, the fewest that have one in the
        // middle.
        sheet.world.panels->applications.append(entryPath(QStringLiteral("Editor")));
        QTest::mouseClick(sheet.button("add"), Qt::LeftButton);
        // Adding an app selects it, so the selection is cleared to give each row the same start.
        sheet.view->select(std::nullopt);
        if (!select.isEmpty())
            sheet.clickLine(select);
        if (!press.isEmpty())
            QTest::mouseClick(sheet.button(press.toLatin1().constData()), Qt::LeftButton);
        QCOMPARE(sheet.names(), names);
        // No selection is compared as an empty string, matching the empty column of the table.
        QCOMPARE(sheet.view->selected().value_or(QString()), selected);
        QString state;
        for (const char* name : {"moveUp", "moveDown", "remove"})
            state += sheet.button(name)->isEnabled() ? u'+' : u'-';
        QCOMPARE(state, enabled);
        QStringList positions;
        // The expected positions always run from Ctrl+1 without a gap, after a move as well as
        // after a removal.
        for (int i = 1; i <= names.size(); ++i)
            positions.append(QStringLiteral("Ctrl+%1").arg(i));
        QCOMPARE(sheet.positions(), positions);
        // Path rules stay with their apps; a removed app takes its rule along.
        QCOMPARE(sheet.view->appsModel()->chooser().paths.contains(painterID), names.contains(u"Painter"));
        // pathField aborts the whole program for an app that is not listed, so it is asked only
        // while Painter remains.
        if (names.contains(u"Painter"))
            QCOMPARE(sheet.pathField(painterID)->text(), QStringLiteral("/art/"));
    }

    void positions_numberEveryLine_tenthAndLaterToo()
    {
        // There is no global rule for png, so this is a new one; it starts with one app, and the
        // 11 added below make 12.
        Sheet sheet(QStringLiteral("png"));
        for (int i = 0; i < 11; ++i) {
            const AppRef app = sheet.world.app(QStringLiteral("App%1").arg(i));
            // One answer is queued for each click, and every app is a new one, as an app already
            // listed would not be added.
            sheet.world.panels->applications.append(AppRef::filePathOf(app.url));
            QTest::mouseClick(sheet.button("add"), Qt::LeftButton);
        }
        QCOMPARE(sheet.positions().size(), 12);
        // Index 9 is the tenth line. Numbering goes on past the nine digits a shortcut could use.
        QCOMPARE(sheet.positions().at(9), QStringLiteral("Ctrl+10"));
        QCOMPARE(sheet.positions().last(), QStringLiteral("Ctrl+12"));
    }

    // Path fields store any text as typed; a blank one removes the rule.
    void pathFields_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<QString>>("rule");
        QTest::newRow("a fragment") << "/photos/" << std::optional(QStringLiteral("/photos/"));
        QTest::newRow("spaces around are kept") << "  raw " << std::optional(QStringLiteral("  raw "));
        // The text stays in the field as typed, but no rule is stored for it.
        QTest::newRow("spaces only remove the rule") << "   " << std::optional<QString>();
        QTest::newRow("any script") << "фото" << std::optional(QStringLiteral("фото"));
    }
    void pathFields()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<QString>, rule);
        Sheet sheet;
        QLineEdit* field = sheet.pathField(painterID);
        field->setFocus();
        field->selectAll();
        // Emptying the field deletes the rule in the working copy at once, before anything is
        // saved. This also makes sure that the checks below see the new text and not the old
        // "/art/".
        QTest::keyClick(field, Qt::Key_Backspace);
        QVERIFY(!sheet.view->appsModel()->chooser().paths.contains(painterID));
        // Inserted whole and not typed, because the test's key events cannot carry the row in
        // Cyrillic.
        field->insert(typed);
        const QMap<QString, QString>& paths = sheet.view->appsModel()->chooser().paths;
        // A missing rule becomes an empty optional, which keeps it distinct from a rule that is an
        // empty string.
        QCOMPARE(paths.contains(painterID) ? std::optional(paths.value(painterID)) : std::nullopt, rule);
        QCOMPARE(field->text(), typed);
        // Return in a path field is the sheet's Save.
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(!sheet.view->isVisible());
        // Read from the model after the sheet has closed, to show that Save stores the text with
        // its outer spaces intact.
        const std::optional<Chooser> saved = sheet.model->choosers().chooser(ext(QStringLiteral("jpg")));
        QVERIFY(saved);
        QCOMPARE(saved->paths.contains(painterID) ? std::optional(saved->paths.value(painterID))
                                                  : std::nullopt,
                 rule);
    }

    void appGroupMenu_withAndWithoutGroups()
    {
        Sheet sheet;
        QMenu* menu = sheet.view->appGroupMenu();
        const QString use = AppCopy::Chooser::useAppGroup() + u'>';
        const QString remove = AppCopy::Chooser::deleteAppGroup() + u'>';
        QCOMPARE(Sheet::entries(menu),
                 QStringList({use, AppCopy::Chooser::saveAppGroup(), QStringLiteral("-"), remove}));
        // By name, case-insensitively; "&" shows as typed.
        const QStringList groups{QStringLiteral("Art && Photos"), QStringLiteral("writing")};
        QCOMPARE(Sheet::entries(sheet.submenu("useAppGroup")), groups);
        QCOMPARE(Sheet::entries(sheet.submenu("deleteAppGroup")), groups);

        // Without groups there is nothing to use or delete, so both submenus and the separator are
        // hidden and only saving is left.
        Sheet bare(QStringLiteral("jpg"), false, false);
        QCOMPARE(Sheet::entries(bare.view->appGroupMenu()), QStringList{AppCopy::Chooser::saveAppGroup()});
    }

    void usingAGroup_replacesTheListKeepsItsRulesAndClearsTheSelection()
    {
        Sheet sheet;
        sheet.clickLine(painterID);
        // Triggering the action runs the same handler as choosing it, without opening the menu,
        // which would need an event loop of its own.
        Sheet::entry(sheet.submenu("useAppGroup"), QStringLiteral("writing"))->trigger();
        QCOMPARE(sheet.names(), QStringList({QStringLiteral("Editor"), QStringLiteral("Viewer")}));
        // The only rule belonged to Painter, and "writing" lists Editor and Viewer, so the rule
        // goes with its app.
        QVERIFY(sheet.view->appsModel()->chooser().paths.isEmpty());
        QVERIFY(!sheet.view->selected());
        QCOMPARE(sheet.pathField(editorID)->text(), QString());
        // The group itself is unchanged, and so is the model's rule.
        QCOMPARE(sheet.model->appGroups().size(), 2);
        QCOMPARE(sheet.model->choosers().chooser(ext(QStringLiteral("jpg")))->apps.size(), 2);

        // Rules of apps the group lists stay.
        Sheet second;
        // This group consists of Painter alone, whose "/art/" rule therefore survives the
        // replacement.
        Sheet::entry(second.submenu("useAppGroup"), QStringLiteral("Art && Photos"))->trigger();
        QCOMPARE(second.names(), QStringList{QStringLiteral("Painter")});
        QCOMPARE(second.view->appsModel()->chooser().paths.value(painterID), QStringLiteral("/art/"));
    }

    // Saving the list as a group: the name field, its Return saving the group and nothing else.
    void savingAGroup_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how"); // "Return" or "button"
        QTest::addColumn<QStringList>("groups");
        // The spaces around the name are dropped when the group is saved.
        QTest::newRow("Return saves the group only")
            << " Pictures "
            << "Return"
            << QStringList{QStringLiteral("Art & Photos"), QStringLiteral("Pictures"),
                           QStringLiteral("writing")};
        QTest::newRow("the button saves it")
            << "Pictures"
            << "button"
            << QStringList{QStringLiteral("Art & Photos"), QStringLiteral("Pictures"),
                           QStringLiteral("writing")};
        QTest::newRow("a blank name by Return closes the field, saves nothing")
            << "  "
            << "Return" << QStringList{QStringLiteral("Art & Photos"), QStringLiteral("writing")};
        // Names are matched without regard to case, so "WRITING" finds the group "writing", whose
        // stored spelling stays and no third group appears.
        QTest::newRow("a known name replaces that group's apps")
            << "WRITING"
            << "Return" << QStringList{QStringLiteral("Art & Photos"), QStringLiteral("writing")};
    }
    void savingAGroup()
    {
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(QStringList, groups);
        Sheet sheet;
        // The name field is hidden until this entry is chosen.
        Sheet::entry(sheet.view->appGroupMenu(), AppCopy::Chooser::saveAppGroup())->trigger();
        QWidget* field = child(*sheet.view, "groupNameField");
        QVERIFY(field->isVisibleTo(sheet.view));
        auto* name = child<QLineEdit>(*sheet.view, "groupName");
        // Focus moves into the field by itself, so the user can type the name straight away.
        QCOMPARE(QApplication::focusWidget(), name);
        QTest::keyClicks(name, typed);
        // The button follows the trimmed text: two spaces leave it disabled, although Return still
        // closes the field in that row.
        QCOMPARE(sheet.button("saveGroup")->isEnabled(), !typed.trimmed().isEmpty());
        if (how == u"Return")
            QTest::keyClick(name, Qt::Key_Return);
        else
            QTest::mouseClick(sheet.button("saveGroup"), Qt::LeftButton);
        QStringList saved;
        // Sorted by name before comparing, so the test does not depend on the order in which the
        // model keeps its groups.
        for (const AppGroup& group : byName(sheet.model->appGroups()))
            saved.append(group.name);
        QCOMPARE(saved, groups);
        QVERIFY(!field->isVisibleTo(sheet.view));
        // The sheet stays, its rule unsaved.
        QVERIFY(sheet.view->isVisible());
        // The edit is still open in the model. This matters for Return, which in the name field
        // must not reach the sheet's default Save button.
        QCOMPARE(sheet.model->editingChooser()->target, ext(QStringLiteral("jpg")));
        if (typed.trimmed() == u"WRITING")
            QCOMPARE(Sheet::entries(sheet.submenu("useAppGroup")),
                     QStringList({QStringLiteral("Art && Photos"), QStringLiteral("writing")}));
        // Listed at once in both submenus, in name order.
        QCOMPARE(Sheet::entries(sheet.submenu("deleteAppGroup")).size(), groups.size());
        // "Pictures" sorts between "Art & Photos" and "writing", which is index 1 of three.
        if (groups.size() == 3)
            QCOMPARE(Sheet::entries(sheet.submenu("useAppGroup")).at(1), QStringLiteral("Pictures"));
    }

    void groupField_cancelHidesItAndANewOpeningStartsEmpty()
    {
        Sheet sheet;
        QAction* save = Sheet::entry(sheet.view->appGroupMenu(), AppCopy::Chooser::saveAppGroup());
        save->trigger();
        auto* name = child<QLineEdit>(*sheet.view, "groupName");
        QTest::keyClicks(name, QStringLiteral("Half"));
        QTest::mouseClick(sheet.button("cancelGroup"), Qt::LeftButton);
        QVERIFY(!child(*sheet.view, "groupNameField")->isVisibleTo(sheet.view));
        QCOMPARE(sheet.model->appGroups().size(), 2);
        // The same line edit is shown again, so the "Half" typed before the cancel has to be
        // cleared by the sheet.
        save->trigger();
        QCOMPARE(name->text(), QString());
    }

    void deletingAGroup_keepsTheListAndSurvivesCancel()
    {
        Sheet sheet;
        Sheet::entry(sheet.submenu("useAppGroup"), QStringLiteral("writing"))->trigger();
        // The list was filled from this very group. It holds its own copy of the apps, so deleting
        // the group does not empty it.
        Sheet::entry(sheet.submenu("deleteAppGroup"), QStringLiteral("writing"))->trigger();
        QCOMPARE(sheet.names(), QStringList({QStringLiteral("Editor"), QStringLiteral("Viewer")}));
        QCOMPARE(Sheet::entries(sheet.submenu("useAppGroup")), QStringList{QStringLiteral("Art && Photos")});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!sheet.view->isVisible());
        // Deleting a group takes effect at once and is not undone by Escape, unlike the edit of
        // the rule.
        QCOMPARE(sheet.model->appGroups().size(), 1);
        QCOMPARE(sheet.model->choosers().chooser(ext(QStringLiteral("jpg")))->apps.size(), 2);
    }

    void emptyList_showsItsTextAndDisablesSaveAndSavingAGroup()
    {
        Sheet sheet;
        for (const QString& id : {viewerID, painterID}) {
            // Removing a line clears the selection, so each app has to be clicked before its own
            // removal.
            sheet.clickLine(id);
            QTest::mouseClick(sheet.button("remove"), Qt::LeftButton);
        }
        QVERIFY(child(*sheet.view, "empty")->isVisibleTo(sheet.view));
        QCOMPARE(child<QLabel>(*sheet.view, "empty")->text(), AppCopy::Chooser::empty());
        // A rule that asks between no apps cannot be saved, and neither can a group without apps.
        QVERIFY(!sheet.button("save")->isEnabled());
        QVERIFY(!Sheet::entry(sheet.view->appGroupMenu(), AppCopy::Chooser::saveAppGroup())->isEnabled());
        // Return with Save disabled does nothing.
        QTest::keyClick(sheet.view->appList(), Qt::Key_Return);
        QVERIFY(sheet.view->isVisible());
        QVERIFY(sheet.model->editingChooser());
    }

    // The texts and Stop asking by kind of rule: global or in a profile, existing or new.
    void texts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("inProfile");
        QTest::addColumn<bool>("stopShown");
        // Stop asking is offered only where a rule already exists, so the two rows for new rules
        // hide it.
        QTest::newRow("the global rule") << "jpg" << false << true;
        QTest::newRow("a new global rule") << "png" << false << false;
        QTest::newRow("a profile's rule") << "png" << true << true;
        // "Work" has an entry for txt, but that entry names Editor directly and does not ask, so
        // the asking rule is still a new one.
        QTest::newRow("a new rule in a profile") << "txt" << true << false;
    }
    void texts()
    {
        QFETCH(QString, key);
        QFETCH(bool, inProfile);
        QFETCH(bool, stopShown);
        Sheet sheet(key, inProfile);
        const QString display = ext(key).display();
        QCOMPARE(child<QLabel>(*sheet.view, "detail")->text(),
                 inProfile ? AppCopy::Chooser::profileSheetDetail(display)
                           : AppCopy::Chooser::sheetDetail(display));
        // Visibility is asked relative to the sheet, so the result concerns the button itself and
        // not the window around it.
        QCOMPARE(sheet.button("stop")->isVisibleTo(sheet.view), stopShown);
        QCOMPARE(sheet.button("stop")->text(),
                 inProfile ? AppCopy::Chooser::profileStop() : AppCopy::Chooser::stop());
        QCOMPARE(sheet.button("save")->text(),
                 inProfile ? AppCopy::Chooser::profileSave() : AppCopy::Chooser::save());
        // The check is for existence, not visibility: in a profile the hint label is not created
        // at all.
        QCOMPARE(sheet.view->findChild<QLabel*>(QStringLiteral("pathHint")) != nullptr, !inProfile);
        QVERIFY(child(*sheet.view, "reclaimWarning")->isVisibleTo(sheet.view));
    }

    // The ways out: what reaches the model, how the sheet ends.
    void waysOut_data()
    {
        QTest::addColumn<bool>("inProfile");
        QTest::addColumn<QString>("how");  // "Return", "Escape", "save", "cancel", "stop"
        QTest::addColumn<QString>("rule"); // the names the rule asks between afterwards; "-" for none
        QTest::addColumn<int>("result");
        QTest::newRow("Return saves the edited rule") << false << "Return"
                                                      << "Viewer Painter Editor" << int(QDialog::Accepted);
        QTest::newRow("Save saves it") << false << "save"
                                       << "Viewer Painter Editor" << int(QDialog::Accepted);
        QTest::newRow("Escape drops the edit") << false << "Escape"
                                               << "Viewer Painter" << int(QDialog::Rejected);
        QTest::newRow("Cancel drops it") << false << "cancel"
                                         << "Viewer Painter" << int(QDialog::Rejected);
        // The sheet ends as Rejected although the rule is removed from the model, so Accepted
        // means only that the edited list was saved.
        QTest::newRow("Stop asking removes the rule") << false << "stop"
                                                      << "-" << int(QDialog::Rejected);
        QTest::newRow("in a profile, Return saves the entry's") << true << "Return"
                                                                << "Viewer Editor" << int(QDialog::Accepted);
        QTest::newRow("in a profile, Escape drops it") << true << "Escape"
                                                       << "Viewer" << int(QDialog::Rejected);
        // Only the asking part is checked: afterwards the profile has no entry for png that still
        // asks.
        QTest::newRow("in a profile, Stop asking clears the entry's") << true << "stop"
                                                                      << "-" << int(QDialog::Rejected);
    }
    void waysOut()
    {
        QFETCH(bool, inProfile);
        QFETCH(QString, how);
        QFETCH(QString, rule);
        QFETCH(int, result);
        // jpg has a global rule and png is the entry in the profile that asks, so every row begins
        // with an existing rule.
        const Target target = ext(inProfile ? QStringLiteral("png") : QStringLiteral("jpg"));
        Sheet sheet(target.key(), inProfile);
        // Each row makes the same edit first. Whether Editor turns up in the stored rule then
        // tells saving from dropping: "Viewer" becomes "Viewer Editor" in the profile only when
        // saved.
        sheet.world.panels->applications.append(entryPath(QStringLiteral("Editor")));
        QTest::mouseClick(sheet.button("add"), Qt::LeftButton);
        // The focus is put on the list because Return on a focused push button of a dialog can
        // press that button and not the default Save.
        sheet.view->appList()->setFocus();
        QSignalSpy finished(sheet.view, &QDialog::finished);
        if (how == u"Return")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        else if (how == u"Escape")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(sheet.button(how.toLatin1().constData()), Qt::LeftButton);

        // The sheet must end only once, although closing it and ending the edit in the model each
        // could finish it.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), result);
        QVERIFY(!sheet.view->isVisible());
        QVERIFY(!sheet.model->editingChooser());
        QStringList asks;
        if (inProfile) {
            // The fixture writes a single profile, so the first one is "Work".
            const Profile stored = sheet.model->profiles().first();
            for (const ProfileEntry& entry : stored.entries)
                if (entry.target == target && entry.ask())
                    for (const Runner& app : *entry.ask())
                        asks.append(app.name);
        } else if (const std::optional<Chooser> chooser = sheet.model->choosers().chooser(target)) {
            for (const Runner& app : chooser->apps)
                asks.append(app.name);
        }
        QCOMPARE(asks.join(u' '), rule == u"-" ? QString() : rule);
    }

    void anotherEditEnding_closesTheSheet()
    {
        Sheet sheet;
        QSignalSpy finished(sheet.view, &QDialog::finished);
        // Beginning another edit replaces the current one in the model. The sheet on show belongs
        // to the old edit and has to close itself, without any input from the user.
        sheet.model->beginChooser(ext(QStringLiteral("png")), std::nullopt);
        QVERIFY(!sheet.view->isVisible());
        QCOMPARE(finished.size(), 1);
    }

    void looks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("the global rule, a line selected") << "chooser-sheet";
        QTest::newRow("a profile's rule, naming a group") << "chooser-sheet-profile";
    }
    void looks()
    {
        QFETCH(QString, name);
        // The name serves twice: it picks the reference files, and its ending decides whether the
        // sheet is opened for the profile's png or for the global jpg.
        const bool profile = name.endsWith(u"profile");
        Sheet sheet(profile ? QStringLiteral("png") : QStringLiteral("jpg"), profile);
        // Each look covers a different state: the profile's sheet has the group name field open,
        // the global one has Painter's line selected.
        if (profile)
            Sheet::entry(sheet.view->appGroupMenu(), AppCopy::Chooser::saveAppGroup())->trigger();
        else
            sheet.clickLine(painterID);
        const QString failure = lookFailure(*sheet.view, name);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestChooserSheet)
#include "tst_choosersheet.moc"
