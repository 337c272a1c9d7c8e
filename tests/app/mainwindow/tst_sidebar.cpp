/*
 * Drives the sidebar by clicks, keys, menu actions and drops, and checks what the app model, the
 * lines and the scripted doubles hold afterwards. The Sidebar fixture fills a world, starts the
 * model on it and puts the view in a window; it is built anew inside the tests that use it, so
 * they share no state. Control is checked both ways: input must reach the model, and changes made
 * on the model must show in the lines, the highlight and the mode picker. Answers to questions
 * have to be scripted before the action that asks, and tests that simulate clicks or keys activate
 * the window first.
 */
#include "../model/support/AppModelProbe.h"
#include "../model/support/ModelWorld.h"

#include "AppCopy.h"
#include "ExtensionDrag.h"
#include "FloatingControl.h"
#include "MenuButton.h"
#include "SegmentedControl.h"
#include "ShownText.h"
#include "SidebarModel.h"
#include "SidebarView.h"
#include "WidgetTestMain.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLayout>
#include <QMenu>
#include <QMimeData>
#include <QTreeView>

namespace {

// These are ids, used to select and look up; the titles that the lines show, such as Documents for
// docs, are written out separately.
const QString docs = QStringLiteral("docs");
const QString images = QStringLiteral("images");
const QString mail = QStringLiteral("mail");
const QString work = QStringLiteral("work");
const QString play = QStringLiteral("play");

// Two extension categories and their catch-all, a scheme category and its catch-all; two profiles; two apps
// in use (Viewer opens pdf, Editor opens txt and md).
void populate(ModelWorld& world, bool withProfiles = true)
{
    world.type(QStringLiteral("com.adobe.pdf"), {QStringLiteral("pdf")});
    world.type(QStringLiteral("public.plain-text"), {QStringLiteral("txt")});
    world.type(QStringLiteral("net.daringfireball.markdown"), {QStringLiteral("md")});
    const AppRef viewer = world.app(QStringLiteral("Viewer"));
    const AppRef editor = world.app(QStringLiteral("Editor"));
    world.handlers(Association::contentType(QStringLiteral("com.adobe.pdf")), {viewer}, viewer);
    world.handlers(Association::contentType(QStringLiteral("public.plain-text")), {editor}, editor);
    world.handlers(Association::contentType(QStringLiteral("net.daringfireball.markdown")), {editor}, editor);
    // The order written here is not the order shown. Images stands before Documents but is listed
    // after it, and Another, which would lead by name, has to follow Mail because it is the scheme
    // catch-all. A sidebar that kept the written order, or sorted purely by name, would fail
    // sectionsByMode.
    world.writeGroups(
        {category(FileGroup::catchAllID, QStringLiteral("Other"), {}),
         category(images, QStringLiteral("Images"), {}),
         category(docs, QStringLiteral("Documents"),
                  {ext(QStringLiteral("pdf")), ext(QStringLiteral("txt"))}),
         category(QStringLiteral("other-handlers"), QStringLiteral("Another"), {}, Target::Kind::UrlScheme),
         category(mail, QStringLiteral("Mail"), {scheme(QStringLiteral("mailto"))},
                  Target::Kind::UrlScheme)});
    // When this is left out the model starts without profiles, and the Profiles section shows its
    // one placeholder line, which noProfilesLine looks at.
    if (withProfiles)
        world.writeProfiles(
            {Profile{work, QStringLiteral("Work"), {}}, Profile{play, QStringLiteral("Play"), {}}});
}

// The lines as "title [kind]", lines under a heading indented.
QStringList listing(const SidebarModel& lines)
{
    // The number under LineKindRole is used as the position in this list, so the names must keep
    // the order of the model's line kinds. A kind added in the middle there has to be added at the
    // same place here, or later lines get the wrong word.
    static const QStringList kinds{
        QStringLiteral("home"), QStringLiteral("heading"),  QStringLiteral("none"), QStringLiteral("profile"),
        QStringLiteral("all"),  QStringLiteral("category"), QStringLiteral("app")};
    QStringList shown;
    const auto line = [&](const QModelIndex& index, const QString& indent) {
        shown.append(indent + index.data().toString() + QStringLiteral(" [") +
                     kinds.at(index.data(SidebarModel::LineKindRole).toInt()) + QStringLiteral("]"));
    };
    // Two levels are enough: the top rows are home and the headings, and the lines proper are
    // children of a heading. Home has no children, so the inner loop adds nothing for it.
    for (int section = 0; section < lines.rowCount(); ++section) {
        const QModelIndex head = lines.index(section, 0);
        line(head, {});
        for (int row = 0; row < lines.rowCount(head); ++row)
            line(lines.index(row, 0, head), QStringLiteral("  "));
    }
    return shown;
}

// Builds the text that listing() makes for one line, so the two formats must change together.
// entry("Play", "profile") gives "  Play [profile]"; with indented false the two leading spaces
// are left out, as for home and the headings.
QString entry(const QString& title, const char* kind, bool indented = true)
{
    return (indented ? QStringLiteral("  ") : QString()) + title + QStringLiteral(" [") +
           QString::fromLatin1(kind) + QStringLiteral("]");
}

// A sidebar over a model on doubles, in a window of its own.
struct Sidebar
{
    // The order of these members matters when the fixture goes: the window is destroyed first and
    // takes its child view along, then the model that the view refers to, then the world beneath
    // the model. The view is a plain pointer because the window owns it.
    ModelWorld world;
    std::unique_ptr<AppModel> model;
    QWidget window;
    SidebarView* view = nullptr;

    explicit Sidebar(bool withProfiles = true, const std::function<void(ModelWorld&)>& setUp = {})
    {
        // What setUp writes comes after the standard content and before the model starts, so a
        // test can replace profiles or set other files that the model reads on its first load.
        // Done after start, such a change would wait for a reload.
        populate(world, withProfiles);
        if (setUp)
            setUp(world);
        model = world.start();
        view = new SidebarView(*model, &window);
        window.resize(260, 600);
        view->resize(window.size());
    }

    SidebarModel& lines() const { return *view->lines(); }
    // Gives an invalid index when the selection has no line, which the delete test uses to see
    // that a line is gone.
    QModelIndex line(const SidebarSelection& selection) const { return lines().indexOf(selection); }
    // The selection the list highlights; none when no line is.
    std::optional<SidebarSelection> highlighted() const
    {
        // Read from the list's own selection and not from the model's, because the two can differ:
        // in Apps mode the model may still hold a category while no line is highlighted.
        const QModelIndexList rows = view->list()->selectionModel()->selectedRows();
        return rows.isEmpty() ? std::nullopt : lines().selection(rows.first());
    }
    void activate()
    {
        // Simulated keys and shortcuts need an active window to arrive. Failure ends the whole run
        // with qFatal, because a failed check inside a helper would only leave the helper and let
        // the test go on.
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qFatal("The sidebar's window did not become active");
    }
    void click(const QModelIndex& index) const
    {
        QTreeView* list = view->list();
        // Scrolled to first, since the rectangle of a line outside the viewport would give a point
        // where the click misses it.
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }
    QAction* menuAction(QMenu* menu, const QString& text) const
    {
        // The text must match exactly. A missing item ends the run, so callers can trigger the
        // result without testing it for null.
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
        qFatal("No menu item %s", qPrintable(text));
    }
};

// The caller owns the data and must keep it alive as long as the drag events made from it, since
// an event holds only a pointer.
std::unique_ptr<QMimeData> payload(const QStringList& keys)
{
    return ExtensionDrag{keys}.mimeData();
}

QStringList entryKeys(const AppModel& model, const QString& profileID)
{
    // Keys come in stored order, "txt" for an extension and "mailto:" for a scheme. An unknown
    // profile and one without entries both give an empty list.
    QStringList keys;
    for (const Profile& profile : model.profiles())
        if (profile.id == profileID)
            for (const ProfileEntry& entry : profile.entries)
                keys.append(entry.target.key());
    return keys;
}

} // namespace

// The sidebar: its lines by mode, selecting, the menus, the drops and the questions it asks.
class TestSidebar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sectionsByMode()
    {
        Sidebar sidebar;
        // Stays attached until the test ends and checks the model's structure and signals at each
        // change, so an insertion or removal announced wrongly fails the test even if the final
        // lines are right.
        QAbstractItemModelTester tester(&sidebar.lines(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Shared by the two listings below, because the mode changes what follows the profiles and
        // must leave home and the profiles alone.
        const QStringList top{entry(AppCopy::Sidebar::home(), "home", false),
                              entry(AppCopy::Sidebar::profiles(), "heading", false),
                              entry(QStringLiteral("Play"), "profile"),
                              entry(QStringLiteral("Work"), "profile")};
        // The extension catch-all has no line (All types stands for it); the scheme catch-all ends Links.
        QCOMPARE(listing(sidebar.lines()),
                 (top + QStringList{entry(AppCopy::Sidebar::categories(), "heading", false),
                                    entry(AppCopy::Sidebar::allTypes(), "all"),
                                    entry(QStringLiteral("Documents"), "category"),
                                    entry(QStringLiteral("Images"), "category"),
                                    entry(AppCopy::Sidebar::links(), "heading", false),
                                    entry(QStringLiteral("Mail"), "category"),
                                    entry(QStringLiteral("Another"), "category")}));

        // A category is selected before the switch, since categories have no line in Apps mode;
        // that is the case where selection and highlight part.
        sidebar.model->select(SidebarSelection::group(docs));
        sidebar.model->setSidebarMode(SidebarMode::Apps);
        QCOMPARE(listing(sidebar.lines()),
                 (top + QStringList{entry(AppCopy::Sidebar::apps(), "heading", false),
                                    entry(QStringLiteral("Editor"), "app"),
                                    entry(QStringLiteral("Viewer"), "app")}));
        // Switching the mode keeps the selection, with no line highlighted; switching back shows it again.
        QCOMPARE(sidebar.model->selection(), std::optional(SidebarSelection::group(docs)));
        QVERIFY(!sidebar.highlighted());
        sidebar.model->setSidebarMode(SidebarMode::Types);
        QCOMPARE(sidebar.highlighted(), std::optional(SidebarSelection::group(docs)));
    }

    void noProfilesLine()
    {
        Sidebar sidebar(false);
        // Row 0 is home and row 1 the Profiles heading. Other tests also take row 1 whenever they
        // need a heading, so a new top line above it would break them too.
        const QModelIndex profiles = sidebar.lines().index(1, 0);
        QCOMPARE(sidebar.lines().rowCount(profiles), 1);
        const QModelIndex none = sidebar.lines().index(0, 0, profiles);
        QCOMPARE(none.data().toString(), AppCopy::Sidebar::noProfiles());
        // The placeholder is text and not a choice: it cannot be selected and stands for no
        // selection, so a click or the arrow keys have nothing to pass to the model.
        QVERIFY(!(sidebar.lines().flags(none) & Qt::ItemIsSelectable));
        QVERIFY(!(sidebar.lines().flags(profiles) & Qt::ItemIsSelectable));
        QVERIFY(!sidebar.lines().selection(none));

        // Adding a profile replaces the line; the model stays sound while it does.
        QAbstractItemModelTester tester(&sidebar.lines(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The count stays at 1 because the placeholder leaves as the new profile arrives, so the
        // kind is checked as well. The indexes are fetched again each time, since a plain model
        // index must not be kept across a change of the lines.
        sidebar.model->addProfile();
        QCOMPARE(sidebar.lines().rowCount(sidebar.lines().index(1, 0)), 1);
        QCOMPARE(sidebar.lines().kind(sidebar.lines().index(0, 0, sidebar.lines().index(1, 0))),
                 SidebarModel::LineKind::Profile);
    }

    void selectingByClickAndKeys()
    {
        Sidebar sidebar;
        sidebar.activate();
        // Nothing has been selected yet, so this is the selection that the model starts with.
        QCOMPARE(sidebar.highlighted(), std::optional(SidebarSelection::dashboard()));

        sidebar.click(sidebar.line(SidebarSelection::group(images)));
        QCOMPARE(sidebar.model->selection(), std::optional(SidebarSelection::group(images)));
        // A heading takes no click, nor does empty space below the lines.
        sidebar.click(sidebar.lines().index(1, 0));
        QCOMPARE(sidebar.model->selection(), std::optional(SidebarSelection::group(images)));
        QTreeView* list = sidebar.view->list();
        // The point lies five pixels above the bottom edge and counts on the lines ending higher
        // up. If populate gains many lines, or the window gets lower, the click could land on one.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, list->viewport()->height() - 5));
        QCOMPARE(sidebar.model->selection(), std::optional(SidebarSelection::group(images)));
        QCOMPARE(sidebar.highlighted(), std::optional(SidebarSelection::group(images)));

        // The keys pass over headings: from home, Down reaches the first profile.
        sidebar.click(sidebar.line(SidebarSelection::dashboard()));
        QCOMPARE(sidebar.model->selection(), std::optional(SidebarSelection::dashboard()));
        list->setFocus();
        // The order is home, Profiles heading, Play, Work, Categories heading, All types. The
        // first Down skips a heading and lands on Play, the second on Work, and the third skips
        // the next heading to All types.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(sidebar.model->selection(), std::optional(SidebarSelection::profile(play)));
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(sidebar.model->selection(), std::optional(SidebarSelection::allTypes()));

        // A selection made elsewhere is highlighted.
        sidebar.model->select(SidebarSelection::group(mail));
        QCOMPARE(sidebar.highlighted(), std::optional(SidebarSelection::group(mail)));
    }

    void modePickerChangesOnlyTheMode()
    {
        Sidebar sidebar;
        sidebar.activate();
        sidebar.model->select(SidebarSelection::group(docs));
        SegmentedControl* picker = sidebar.view->modePicker();
        QCOMPARE(picker->accessibleName(), AppCopy::Sidebar::modeTitle());
        QCOMPARE(picker->currentIndex(), 0);
        // Segment 0 is types and segment 1 is apps. The click goes to the middle of the drawn
        // segment, so the picker's own hit testing is covered and not just its setter.
        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(1).center());
        QCOMPARE(sidebar.model->sidebarMode(), SidebarMode::Apps);
        // The choice is also written to the stored defaults, as the word "apps" and not as a
        // number; a different word would no longer match what earlier runs stored.
        QCOMPARE(sidebar.world.defaults->value(QStringLiteral("sidebarMode")),
                 std::optional(QVariant(QStringLiteral("apps"))));
        QCOMPARE(sidebar.model->selection(), std::optional(SidebarSelection::group(docs)));
        // Selecting an app elsewhere moves the picker with the mode.
        sidebar.model->setSidebarMode(SidebarMode::Types);
        QCOMPARE(picker->currentIndex(), 0);
        // An app has no line in Types mode, so selecting one has to bring the mode along, unlike a
        // mode switch, which leaves the selection alone.
        sidebar.model->select(SidebarSelection::app(QStringLiteral("org.example.Viewer")));
        QCOMPARE(picker->currentIndex(), 1);
    }

    void footerMenus()
    {
        Sidebar sidebar;
        MenuButton* add = sidebar.view->addMenuButton();
        MenuButton* settings = sidebar.view->settingsMenuButton();
        QCOMPARE(add->accessibleName(), QStringLiteral("Add"));
        QCOMPARE(settings->accessibleName(), QStringLiteral("Settings"));
        // With no text on the button, its accessible name is what tells a screen reader what the
        // button is for.
        QCOMPARE(add->toolButtonStyle(), Qt::ToolButtonIconOnly);

        QStringList addItems;
        for (const QAction* action : add->menu()->actions())
            addItems.append(action->text());
        QCOMPARE(addItems, (QStringList{AppCopy::Sidebar::addProfile(), AppCopy::Sidebar::addCategory(),
                                        AppCopy::Sidebar::addHandlerCategory()}));
        QStringList settingsItems;
        // Separators carry no text of their own, so they are written as a dash; that way the
        // comparison covers the grouping of the items as well as their order.
        for (const QAction* action : settings->menu()->actions())
            settingsItems.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(settingsItems,
                 (QStringList{AppCopy::Sidebar::reload(), QStringLiteral("-"), AppCopy::Preferences::open(),
                              QStringLiteral("-"), AppCopy::Sidebar::exportSettings(),
                              AppCopy::Sidebar::importSettings(), QStringLiteral("-"),
                              AppCopy::Sidebar::restoreDefaults()}));

        // Each Add item makes its thing and selects it.
        const qsizetype groups = sidebar.model->groups().size();
        // Positions follow the list compared above: 2 is the handler category and 0 the profile.
        // The new category must be of the scheme kind, which tells it from the one that item 1
        // makes.
        add->menu()->actions().at(2)->trigger();
        QCOMPARE(sidebar.model->groups().size(), groups + 1);
        QCOMPARE(sidebar.model->selectedGroup()->kind, Target::Kind::UrlScheme);
        add->menu()->actions().at(0)->trigger();
        // Three are the two from populate and the new one.
        QCOMPARE(sidebar.model->profiles().size(), 3);
        QVERIFY(sidebar.model->selectedProfile());

        // The callback notes the tab in a local variable instead of opening a window, so it may
        // run only while this test does. The variable starts empty, which tells a callback that
        // never ran from one that was given a tab.
        std::optional<PreferencesTab> opened;
        sidebar.model->setOpenPreferences([&](PreferencesTab tab) { opened = tab; });
        sidebar.menuAction(settings->menu(), AppCopy::Preferences::open())->trigger();
        QCOMPARE(opened, std::optional(PreferencesTab::General));
    }

    // Backups are the user's files: the export and import panels start in the home folder, wherever
    // Quorvalen was started from.
    void exportAndImport_startInTheHomeFolder()
    {
        Sidebar sidebar;
        QMenu* settings = sidebar.view->settingsMenuButton()->menu();
        sidebar.menuAction(settings, AppCopy::Sidebar::exportSettings())->trigger();
        sidebar.menuAction(settings, AppCopy::Sidebar::importSettings())->trigger();
        // Requests are kept in the order they were made, as pairs of the panel's kind and its
        // details, so the export comes first and the import second.
        const auto& requests = sidebar.world.panels->requests;
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].first, ScriptedPanels::Kind::FileToSave);
        QCOMPARE(requests[0].second.directory, QDir::homePath());
        QCOMPARE(requests[1].first, ScriptedPanels::Kind::FileToOpen);
        QCOMPARE(requests[1].second.directory, QDir::homePath());
    }

    // A line's tooltip is its name as typed: markup is not read, an ampersand is not an entity.
    void lineToolTips_showNamesAsTyped()
    {
        // Each name breaks in its own way if it is read as markup: a bare ampersand, a tag that
        // would vanish and enlarge the text, and an entity that would shrink to a single
        // ampersand.
        const QStringList names{QStringLiteral("R&D"), QStringLiteral("<font size=7 color=red>Big</font>"),
                                QStringLiteral("Tom &amp; Jerry")};
        Sidebar sidebar(true, [&names](ModelWorld& world) {
            world.writeProfiles({Profile{QStringLiteral("a"), names[0], {}},
                                 Profile{QStringLiteral("b"), names[1], {}},
                                 Profile{QStringLiteral("c"), names[2], {}}});
        });
        for (const QString& id : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
            const QModelIndex line = sidebar.line(SidebarSelection::profile(id));
            // The tooltip is turned into the text a person would read and then compared with the
            // line's own text, so the check does not depend on how the tooltip is escaped. The
            // check after it makes sure that the line's text is itself unaltered; otherwise both
            // could be wrong in the same way and still agree.
            QCOMPARE(shownToolTip(line.data(Qt::ToolTipRole).toString()), line.data().toString());
            QVERIFY(names.contains(line.data().toString()));
        }
    }

    void floatingControlByVersion()
    {
        QWidget bar;
        auto* older = new QWidget(&bar);
        // With false the control comes back as it is. With true it comes back inside a new
        // capsule, which becomes its parent; callers must therefore place the returned widget and
        // not the one they passed in.
        QCOMPARE(floatingControl(older, false), older);
        auto* newer = new QWidget;
        QWidget* capsule = floatingControl(newer, true);
        // The capsule was made without a parent, so it is given to the bar, which then deletes it
        // together with the control inside.
        capsule->setParent(&bar);
        QVERIFY(capsule != newer);
        QCOMPARE(newer->parentWidget(), capsule);
        QCOMPARE(capsule->height(), 30);
        QCOMPARE(capsule->layout()->contentsMargins(), QMargins(10, 0, 10, 0));
    }

    void reloadNotWhileApplying_data()
    {
        // The rows cross the two ways to reload with the applying flag off and on, because the
        // menu and the shortcut reach the action by different paths.
        QTest::addColumn<bool>("applying");
        QTest::addColumn<bool>("byShortcut");
        QTest::newRow("menu item") << false << false;
        QTest::newRow("Ctrl+R") << false << true;
        QTest::newRow("menu item while applying") << true << false;
        QTest::newRow("Ctrl+R while applying") << true << true;
    }
    void reloadNotWhileApplying()
    {
        QFETCH(bool, applying);
        QFETCH(bool, byShortcut);
        Sidebar sidebar;
        sidebar.activate();
        // A profile written behind the model's back shows after a reload only.
        sidebar.world.writeProfiles({Profile{work, QStringLiteral("Work"), {}}});
        // Set after the view exists, so the action has to follow the flag as it changes and not
        // just read it when it is built.
        AppModelProbe::setIsApplying(*sidebar.model, applying);
        QCOMPARE(sidebar.view->reloadAction()->isEnabled(), !applying);
        QCOMPARE(sidebar.view->reloadAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
        if (byShortcut) {
            sidebar.view->list()->setFocus();
            QTest::keyClick(sidebar.view->list(), Qt::Key_R, Qt::ControlModifier);
        } else {
            sidebar.view->reloadAction()->trigger();
        }
        // The model started with two profiles and the file now holds one. A reload that ran gives
        // 1; a refused one leaves 2.
        QCOMPARE(sidebar.model->profiles().size(), applying ? 2 : 1);
        // The end of applying must enable the action again without another event, or reloading
        // would stay blocked for the rest of the session.
        AppModelProbe::setIsApplying(*sidebar.model, false);
        QVERIFY(sidebar.view->reloadAction()->isEnabled());
    }

    void drops_data()
    {
        // "on" names a line in the table that drops() builds, "taken" is what dropMimeData must
        // return, and "entries" is what Work must hold afterwards. "shown" picks the list selected
        // before the drop: "mail" for that category, any other text for All types.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("on");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("shown");

        const QString ours = ExtensionDrag::mimeType();
        const QString all = QStringLiteral("all types");
        QTest::newRow("two extensions on a profile")
            << ours << QStringList{QStringLiteral("pdf"), QStringLiteral("txt")} << QStringLiteral("profile")
            << true << QStringList{QStringLiteral("pdf"), QStringLiteral("txt")} << all;
        QTest::newRow("a scheme on a profile")
            << ours << QStringList{QStringLiteral("mailto:")} << QStringLiteral("profile") << true
            << QStringList{QStringLiteral("mailto:")} << QStringLiteral("mail");
        // A blank and a lone colon name no type and are passed over, while ".txt" loses its dot
        // and becomes "txt". One usable key is enough for the drop to be taken.
        QTest::newRow("unparsable keys skipped")
            << ours << QStringList{QStringLiteral(" "), QStringLiteral(".txt"), QStringLiteral(":")}
            << QStringLiteral("profile") << true << QStringList{QStringLiteral("txt")} << all;
        QTest::newRow("nothing left: refused")
            << ours << QStringList{QString(), QStringLiteral("."), QStringLiteral(":"), QStringLiteral("*")}
            << QStringLiteral("profile") << false << QStringList() << all;
        // The bytes are encoded just as in the other rows and only the format name differs, so the
        // refusal must come from the name.
        QTest::newRow("another format: refused")
            << QStringLiteral("text/plain") << QStringList{QStringLiteral("pdf")} << QStringLiteral("profile")
            << false << QStringList() << all;
        QTest::newRow("on a category: refused")
            << ours << QStringList{QStringLiteral("pdf")} << QStringLiteral("category") << false
            << QStringList() << all;
        QTest::newRow("on all types: refused") << ours << QStringList{QStringLiteral("pdf")}
                                               << QStringLiteral("all") << false << QStringList() << all;
        QTest::newRow("on home: refused") << ours << QStringList{QStringLiteral("pdf")}
                                          << QStringLiteral("home") << false << QStringList() << all;
        QTest::newRow("on a heading: refused") << ours << QStringList{QStringLiteral("pdf")}
                                               << QStringLiteral("heading") << false << QStringList() << all;
    }
    void drops()
    {
        QFETCH(QString, format);
        QFETCH(QStringList, keys);
        QFETCH(QString, on);
        QFETCH(bool, taken);
        QFETCH(QStringList, entries);
        QFETCH(QString, shown);
        Sidebar sidebar;
        QAbstractItemModelTester tester(&sidebar.lines(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Types are dragged out of a list the model shows.
        sidebar.model->select(shown == u"mail" ? SidebarSelection::group(mail)
                                               : SidebarSelection::allTypes());

        QMimeData data;
        // Set by hand under the row's format, because ExtensionDrag's own mimeData() would leave
        // no way to present the same bytes as another type.
        data.setData(format, ExtensionDrag{keys}.encoded());
        const QHash<QString, QModelIndex> lines{
            {QStringLiteral("profile"), sidebar.line(SidebarSelection::profile(work))},
            {QStringLiteral("category"), sidebar.line(SidebarSelection::group(docs))},
            {QStringLiteral("all"), sidebar.line(SidebarSelection::allTypes())},
            {QStringLiteral("home"), sidebar.line(SidebarSelection::dashboard())},
            {QStringLiteral("heading"), sidebar.lines().index(1, 0)}};
        // A misspelt name in a row gives an invalid index here and fails at once, instead of
        // passing as a refused drop.
        const QModelIndex target = lines.value(on);
        QVERIFY(target.isValid());
        // Row and column -1 with a valid parent mean a drop right on that line. This early answer
        // looks at the format and the line but not at the keys: for the row where nothing is left
        // it is true, and the drop itself then returns false.
        QCOMPARE(sidebar.lines().canDropMimeData(&data, Qt::CopyAction, -1, -1, target),
                 on == u"profile" && format == ExtensionDrag::mimeType());
        QCOMPARE(sidebar.lines().dropMimeData(&data, Qt::CopyAction, -1, -1, target), taken);
        // Checked for refused rows as well, where Work must still be empty, so a drop cannot
        // report failure after having added something.
        QCOMPARE(entryKeys(*sidebar.model, work), entries);
        // Between two lines is never a drop on one.
        QVERIFY(!sidebar.lines().canDropMimeData(&data, Qt::CopyAction, 0, 0, sidebar.lines().index(1, 0)));
        if (taken)
            QVERIFY(sidebar.model->message().has_value());
    }

    void dragHighlightFollowsThePointer()
    {
        Sidebar sidebar;
        sidebar.model->select(SidebarSelection::allTypes());
        sidebar.activate();
        QTreeView* list = sidebar.view->list();
        // Kept in a local for the whole test, because the events and the final drop below all
        // refer to this one object.
        const auto data = payload({QStringLiteral("txt")});
        const auto at = [&](const QModelIndex& index) { return QPointF(list->visualRect(index).center()); };
        // Asks both profiles for the drop mark instead of just the expected one, so a mark left
        // behind on the line that the pointer came from is noticed.
        const auto highlighted = [&] {
            QStringList ids;
            for (const QString& id : {work, play})
                if (sidebar.line(SidebarSelection::profile(id)).data(SidebarModel::DropTargetRole).toBool())
                    ids.append(id);
            return ids;
        };

        // A drag must enter the viewport and be accepted before its moves count, so this comes
        // ahead of them. sendEvent delivers at once, which allows the checks to follow directly
        // without waiting.
        QDragEnterEvent enter(at(sidebar.line(SidebarSelection::profile(work))).toPoint(), Qt::CopyAction,
                              data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(list->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent overWork(at(sidebar.line(SidebarSelection::profile(work))).toPoint(), Qt::CopyAction,
                                data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(list->viewport(), &overWork);
        QVERIFY(overWork.isAccepted());
        QCOMPARE(highlighted(), QStringList{work});
        QDragMoveEvent overPlay(at(sidebar.line(SidebarSelection::profile(play))).toPoint(), Qt::CopyAction,
                                data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(list->viewport(), &overPlay);
        QCOMPARE(highlighted(), QStringList{play});
        // Moving from Play to a line that takes no drop must both refuse the event and clear
        // Play's mark; otherwise the sidebar would still promise a drop there.
        QDragMoveEvent overCategory(at(sidebar.line(SidebarSelection::group(docs))).toPoint(), Qt::CopyAction,
                                    data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(list->viewport(), &overCategory);
        QVERIFY(!overCategory.isAccepted());
        QCOMPARE(highlighted(), QStringList());
        QDragLeaveEvent leave;
        // Play is marked once more first, because the category just cleared the mark and the leave
        // event would otherwise have nothing to remove.
        QApplication::sendEvent(list->viewport(), &overPlay);
        QApplication::sendEvent(list->viewport(), &leave);
        QCOMPARE(highlighted(), QStringList());

        // The drop itself (the offscreen platform delivers no drop events).
        sidebar.view->list()->setFocus();
        QVERIFY(
            !sidebar.view->list()->drop(*data, at(sidebar.line(SidebarSelection::group(docs))).toPoint()));
        // The refused drop on a category comes first and this one second, so Play holding just
        // "txt" shows that only the second added anything. The mark must be gone afterwards too,
        // since no leave event follows a drop.
        QVERIFY(
            sidebar.view->list()->drop(*data, at(sidebar.line(SidebarSelection::profile(play))).toPoint()));
        QCOMPARE(entryKeys(*sidebar.model, play), QStringList{QStringLiteral("txt")});
        QCOMPARE(highlighted(), QStringList());
    }

    // Delete in a line's menu asks first, once, with the toolbar's question; only the first answer deletes.
    void deleteFromTheLineMenuAsksFirst_data()
    {
        QTest::addColumn<bool>("profile");
        QTest::addColumn<int>("answer");
        QTest::newRow("profile, confirmed") << true << Alerts::firstButton;
        QTest::newRow("profile, cancelled") << true << Alerts::secondButton;
        QTest::newRow("category, confirmed") << false << Alerts::firstButton;
        QTest::newRow("category, cancelled") << false << Alerts::secondButton;
    }
    void deleteFromTheLineMenuAsksFirst()
    {
        QFETCH(bool, profile);
        QFETCH(int, answer);
        Sidebar sidebar;
        const SidebarSelection selection =
            profile ? SidebarSelection::profile(work) : SidebarSelection::group(images);
        const QString name = profile ? QStringLiteral("Work") : QStringLiteral("Images");
        // The caller owns the returned menu, hence the unique_ptr. Duplicate is at 0 and Delete at
        // 1; the texts are compared before the action is triggered by position.
        std::unique_ptr<QMenu> menu(sidebar.view->contextMenu(sidebar.line(selection)));
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 2);
        QCOMPARE(menu->actions().at(0)->text(), AppCopy::Sidebar::duplicate());
        QCOMPARE(menu->actions().at(1)->text(), AppCopy::Sidebar::delete_());

        // The answer has to be waiting, because the question is asked and answered while trigger()
        // runs, and the outcome is checked right after it.
        sidebar.world.alerts->answers = {answer};
        menu->actions().at(1)->trigger();
        // Comparing the whole list shows that exactly one question was asked. The order of the
        // buttons matters: the confirming one is first, so firstButton deletes and secondButton
        // cancels.
        QCOMPARE(sidebar.world.alerts->shown,
                 (QList<Alert>{Alert{Alert::Style::Warning,
                                     AppCopy::Header::deleteTitle(name),
                                     AppCopy::Header::deleteMessage(),
                                     {AppCopy::Header::deleteConfirm(), AppCopy::Common::cancel()}}}));
        const bool deleted = answer == Alerts::firstButton;
        // The line must go exactly when the answer was the first button. The checks below look at
        // the model as well, so a line that merely disappeared from the sidebar would not be
        // enough.
        QCOMPARE(!sidebar.line(selection).isValid(), deleted);
        if (profile)
            QCOMPARE(sidebar.model->profiles().size(), deleted ? 1 : 2);
        else
            QCOMPARE(sidebar.model->group(images).has_value(), !deleted);
    }

    // The line's menu opens for the current line from the keyboard, and its Delete asks there too.
    void lineMenuByKeys()
    {
        Sidebar sidebar;
        sidebar.activate();
        sidebar.model->select(SidebarSelection::profile(play));
        QTreeView* list = sidebar.view->list();
        list->setFocus();
        // Sent as if by the menu key, so the point given is not what chooses the line: the menu
        // must belong to the current line, Play, whatever lies at (5, 5). The name in the question
        // below confirms it.
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5), list->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(list, &menuKey);
        // Here the view makes and keeps the menu, so it is found by its object name; in the test
        // above, contextMenu() handed it over directly.
        QMenu* menu = sidebar.view->findChild<QMenu*>(QStringLiteral("lineMenu"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        sidebar.world.alerts->answers = {Alerts::firstButton};
        menu->actions().at(1)->trigger();
        // Triggering the action from code does not close the menu. It has to be closed and gone
        // before the heading is tried, or the search by name would find this old menu and take it
        // for the heading's.
        menu->close();
        QCOMPARE(sidebar.world.alerts->shown.size(), 1);
        QCOMPARE(sidebar.world.alerts->shown.first().message,
                 AppCopy::Header::deleteTitle(QStringLiteral("Play")));
        QCOMPARE(sidebar.model->profiles().size(), 1);
        QCOMPARE(sidebar.model->profiles().first().id, work);
        // A heading has no menu.
        QTRY_VERIFY(!sidebar.view->findChild<QMenu*>(QStringLiteral("lineMenu")));
        // The line's rectangle is in the viewport's coordinates but the event goes to the list, so
        // the point is mapped first; without that it could fall on a neighbouring line.
        const QPoint heading =
            list->viewport()->mapTo(list, list->visualRect(sidebar.lines().index(1, 0)).center());
        // With the mouse as its reason, the event means the line under the point and not the
        // current one, so the heading is what gets asked for a menu.
        QContextMenuEvent onHeading(QContextMenuEvent::Mouse, heading, list->mapToGlobal(heading));
        QApplication::sendEvent(list, &onHeading);
        QVERIFY(!sidebar.view->findChild<QMenu*>(QStringLiteral("lineMenu")));
    }

    void duplicateAndLinesWithoutMenus()
    {
        Sidebar sidebar;
        std::unique_ptr<QMenu> menu(sidebar.view->contextMenu(sidebar.line(SidebarSelection::group(mail))));
        // Duplicating removes nothing, so no question may appear. The three scheme groups are
        // Mail, Another and the copy.
        menu->actions().at(0)->trigger();
        QVERIFY(sidebar.world.alerts->shown.isEmpty());
        QCOMPARE(sidebar.model->schemeGroupsByName().size(), 3);
        // Home, All types and a heading stand for nothing that can be copied or deleted, so no
        // menu is made for them. The unique_ptr frees one if it is returned after all, in the case
        // where the check fails.
        for (const QModelIndex& line :
             {sidebar.line(SidebarSelection::dashboard()), sidebar.line(SidebarSelection::allTypes()),
              sidebar.lines().index(1, 0)})
            QVERIFY(!std::unique_ptr<QMenu>(sidebar.view->contextMenu(line)));
    }

    void restoreDefaultsAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("restore") << Alerts::firstButton;
        QTest::newRow("cancel") << Alerts::secondButton;
    }
    void restoreDefaultsAsks()
    {
        QFETCH(int, answer);
        // Prepared before the model starts. The file holds a single group with an id that populate
        // does not use, so the restored list cannot be mistaken for the five groups that were
        // there before.
        Sidebar sidebar(true, [](ModelWorld& world) {
            const QString file =
                QDir(TestHome::makeFolder(QStringLiteral("bundle"))).filePath(QStringLiteral("groups.json"));
            QVERIFY(JSONFile::save(
                QList<FileGroup>{category(QStringLiteral("builtin"), QStringLiteral("Built in"), {})}, file));
            world.builtInGroups = file;
        });
        // A copy taken before the question, so that after Cancel the groups can be compared in
        // full and not just counted.
        const QList<FileGroup> before = sidebar.model->groups();
        sidebar.world.alerts->answers = {answer};
        sidebar.menuAction(sidebar.view->settingsMenuButton()->menu(), AppCopy::Sidebar::restoreDefaults())
            ->trigger();
        QCOMPARE(
            sidebar.world.alerts->shown,
            (QList<Alert>{Alert{Alert::Style::Warning,
                                AppCopy::Sidebar::restoreDefaultsTitle(),
                                AppCopy::Sidebar::restoreDefaultsMessage(),
                                {AppCopy::Sidebar::restoreDefaultsConfirm(), AppCopy::Common::cancel()}}}));
        // The mark that a question is open must be lowered after either answer.
        QVERIFY(!sidebar.view->isConfirmingRestoreDefaults());
        QStringList ids;
        // Ids are enough to show that restoring replaces the list instead of adding to it: after
        // the first button just "builtin" is left, and the user's own categories are gone.
        for (const FileGroup& group : sidebar.model->groups())
            ids.append(group.id);
        if (answer == Alerts::firstButton)
            QCOMPARE(ids, QStringList{QStringLiteral("builtin")});
        else
            QCOMPARE(sidebar.model->groups(), before);
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestSidebar)
#include "tst_sidebar.moc"
