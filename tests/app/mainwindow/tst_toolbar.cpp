/*
 * Drives the main toolbar with a live model and checks what it shows and what its items do. A Bar
 * starts the model over a populated world, puts the toolbar in a window and lets it follow the
 * model. Model changes reach the toolbar through one deferred update, so most tests change the
 * model, call Bar::turn() and only then look at the items. Clicks and typing go the other way and
 * change the model at once. The delete test builds its own model, because it needs alerts that it
 * can hold open and answer.
 */
#include "MainWindowTestSupport.h"

#include "AppCopy.h"
#include "MainToolbar.h"
#include "ShownText.h"
#include "WidgetTestMain.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>

namespace {

// A toolbar following a model over the populated desktop, in a window of its own.
struct Bar
{
    // Reverse destruction releases the toolbar first, then the window, the model and the world, so
    // the toolbar never outlives what it follows.
    ModelWorld world;
    std::unique_ptr<AppModel> model;
    QMainWindow window;
    std::unique_ptr<MainToolbar> toolbar;

    // The window is not shown here. Tests that depend on keyboard focus call activate() on it
    // first.
    explicit Bar(QList<Changelog::Release> changelog = {})
    {
        populateMainWindow(world);
        // Has to be in place before start() makes the model. An empty list means no release notes
        // and so no item for them.
        world.changelog = std::move(changelog);
        model = world.start();
        toolbar = std::make_unique<MainToolbar>(*model);
        // The window that the delete question needs: with none set, Delete does nothing.
        toolbar->setWindow(&window);
        window.addToolBar(toolbar->toolbar());
        window.setCentralWidget(new QWidget);
        window.resize(900, 500);
        // Fills the toolbar at once: changesInOneTurn_oneUpdate finds the home page's item without
        // a turn in between. Later changes wait for the next turn.
        toolbar->follow();
    }

    // Lets the update of the current turn run.
    static void turn() { QCoreApplication::processEvents(); }

    // Reads the names from the real actions, in toolbar order, as a check on what shown() reports.
    QStringList items() const
    {
        QStringList names;
        for (QAction* action : toolbar->toolbar()->actions())
            names.append(action->objectName());
        return names;
    }
    // Null when the item is not in the toolbar or is not a tool button. Callers use the result
    // unchecked, so the selection must want the item and the update must have run.
    QToolButton* button(const QString& identifier) const
    {
        return qobject_cast<QToolButton*>(toolbar->itemWidget(identifier));
    }
    // The titles in menu order, with a separator written as "--". The record item must be present.
    QStringList recordMenu() const
    {
        QStringList titles;
        for (QAction* action : button(MainToolbar::recordItem)->menu()->actions())
            titles.append(action->isSeparator() ? QStringLiteral("--") : action->text());
        return titles;
    }
    // Finds the action by its displayed title and stops at the first match, so the loop does not
    // go on over a menu whose action has just run. A missing title fails the test.
    void choose(const QString& title) const
    {
        for (QAction* action : button(MainToolbar::recordItem)->menu()->actions())
            if (action->text() == title) {
                action->trigger();
                return;
            }
        QFAIL("No such menu item");
    }
};

// A single release without any notes is enough to bring in the item for release notes.
const QList<Changelog::Release> oneRelease = {
    Changelog::Release{QStringLiteral("1.0"), QStringLiteral("2025-01-01"), {}}};

} // namespace

// The main toolbar over the real model: the items each selection wants, their states, the record menu and the
// filter field.
class TestToolbar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row lists the wanted names in toolbar order, without the fixed ones. An empty profile
    // has nothing to tick and lacks "select", a catch-all category takes no types by hand and
    // lacks "add", and a record that is gone leaves only the fixed items.
    void items_perSelection_data()
    {
        QTest::addColumn<bool>("releaseNotes");
        QTest::addColumn<std::optional<SidebarSelection>>("selection");
        QTest::addColumn<QStringList>("wanted");
        using S = SidebarSelection;
        QTest::newRow("home") << false << std::optional(S::dashboard()) << words("jump");
        QTest::newRow("home with release notes")
            << true << std::optional(S::dashboard()) << words("jump whatsNew");
        QTest::newRow("profile with entries") << false << std::optional(S::profile(QStringLiteral("work")))
                                              << words("apply record select search");
        QTest::newRow("profile without entries")
            << false << std::optional(S::profile(QStringLiteral("empty"))) << words("apply record search");
        QTest::newRow("a gone profile")
            << false << std::optional(S::profile(QStringLiteral("gone"))) << words("");
        QTest::newRow("category") << false << std::optional(S::group(QStringLiteral("notes")))
                                  << words("record add select search");
        QTest::newRow("scheme category")
            << false << std::optional(S::group(QStringLiteral("web"))) << words("record add select search");
        QTest::newRow("extension catch-all")
            << false << std::optional(S::group(QStringLiteral("other"))) << words("record select search");
        QTest::newRow("scheme catch-all")
            << false << std::optional(S::group(QStringLiteral("other-handlers")))
            << words("record select search");
        QTest::newRow("a gone category")
            << false << std::optional(S::group(QStringLiteral("gone"))) << words("");
        QTest::newRow("all types") << false << std::optional(S::allTypes()) << words("select search");
        QTest::newRow("an app, not looked up")
            << false << std::optional(S::app(QStringLiteral("org.example.Nowhere")))
            << words("select search");
    }
    void items_perSelection()
    {
        QFETCH(bool, releaseNotes);
        QFETCH(std::optional<SidebarSelection>, selection);
        QFETCH(QStringList, wanted);
        Bar b(releaseNotes ? oneRelease : QList<Changelog::Release>());
        // Every row sets a selection, so the optional can be read without a check.
        b.model->select(*selection);
        Bar::turn();
        QCOMPARE(b.toolbar->shown(), wanted);
        // Compares the real actions too, so that shown() cannot agree with the table while the
        // toolbar itself differs.
        QCOMPARE(b.items(), MainToolbar::fixed + wanted);
        // The record item's tooltip and label name what it acts on.
        if (wanted.contains(MainToolbar::recordItem)) {
            // Only profiles and categories want the record item, so without a selected profile
            // there is a selected category.
            const QString name = b.model->selectedProfile() ? b.model->selectedProfile()->name
                                                            : b.model->selectedGroup()->name;
            QCOMPARE(shownToolTip(b.button(MainToolbar::recordItem)->toolTip()),
                     AppCopy::Header::moreActions(name));
            QCOMPARE(b.button(MainToolbar::recordItem)->text(), AppCopy::Header::moreActions(name));
        }
        if (wanted.contains(MainToolbar::searchItem))
            QCOMPARE(b.toolbar->searchField()->width(), 220);
        if (wanted.contains(MainToolbar::jumpItem))
            QCOMPARE(b.button(MainToolbar::jumpItem)->toolTip(),
                     AppCopy::Jump::button() + QStringLiteral(" (Ctrl+P)"));
    }

    // Several changes in one turn make one update, on the next turn; none runs inside a change.
    void changesInOneTurn_oneUpdate()
    {
        Bar b;
        // Created after follow(), so the first filling of the toolbar is not counted.
        QSignalSpy updates(b.toolbar.get(), &MainToolbar::updated);
        b.model->select(SidebarSelection::group(QStringLiteral("notes")));
        b.model->setIsSelecting(true);
        // Comes after select(), because a change of page empties the search field.
        b.model->setExtensionFilter(QStringLiteral("t"));
        b.model->setIsWhatsNewHighlighted(true);
        QCOMPARE(updates.size(), 0);
        // Still the home page's item: the four changes above have only scheduled an update.
        QCOMPARE(b.toolbar->shown(), words("jump"));
        Bar::turn();
        QCOMPARE(updates.size(), 1);
        QCOMPARE(b.toolbar->shown(), words("record add select search"));
        QCOMPARE(b.toolbar->searchField()->text(), QStringLiteral("t"));
        // A further turn adds nothing, which shows that an update does not schedule another one.
        Bar::turn();
        QCOMPARE(updates.size(), 1);
    }

    // A toolbar released with its window leaves the update it had scheduled undone, and the filter hook idle.
    void released_endsTheChain()
    {
        Bar b;
        b.model->select(SidebarSelection::allTypes());
        // Released while the update for the new selection is still pending. The turn below is when
        // it would have run.
        b.toolbar.reset();
        Bar::turn();
        // The model keeps the hook after the toolbar is gone, so calling it must not reach into
        // the released toolbar.
        QVERIFY(b.model->focusFilter());
        b.model->focusFilter()();
    }

    // Switching between two ordinary categories keeps the items; the record item follows the new name.
    void categoryToCategory_keepsItems()
    {
        Bar b;
        b.model->select(SidebarSelection::group(QStringLiteral("notes")));
        Bar::turn();
        QWidget* search = b.toolbar->searchField();
        b.model->select(SidebarSelection::group(QStringLiteral("docs")));
        Bar::turn();
        // The same widget, not an equal one: a rebuilt field would lose its focus and cursor in
        // the middle of typing.
        QCOMPARE(b.toolbar->searchField(), search);
        QCOMPARE(shownToolTip(b.button(MainToolbar::recordItem)->toolTip()),
                 AppCopy::Header::moreActions(QStringLiteral("Docs")));
    }

    void apply_enabledWithEntriesAndNoChangeRunning()
    {
        Bar b;
        b.model->select(SidebarSelection::profile(QStringLiteral("empty")));
        Bar::turn();
        // The profile has no entries, so there is nothing to apply.
        QVERIFY(!b.button(MainToolbar::applyItem)->isEnabled());
        // An entry arrives: the select item comes in before the search item, and Apply is enabled.
        Profile empty = *b.model->selectedProfile();
        // Changes a copy; the model and the toolbar learn of the entry only through update().
        empty.entries.append(ProfileEntry(ext(QStringLiteral("pdf"))));
        b.model->update(empty);
        Bar::turn();
        QCOMPARE(b.toolbar->shown(), words("apply record select search"));
        QVERIFY(b.button(MainToolbar::applyItem)->isEnabled());
        // Disabled while a change runs, enabled again when it ends: every update agrees with the model.
        b.model->select(SidebarSelection::profile(QStringLiteral("work")));
        Bar::turn();
        QList<std::pair<bool, bool>> seen;
        // Notes at each update whether a change was running and whether Apply was enabled, so
        // states that come and go between the checks below are caught too.
        QObject::connect(b.toolbar.get(), &MainToolbar::updated, [&] {
            seen.append({b.model->isApplying(), b.button(MainToolbar::applyItem)->isEnabled()});
        });
        b.model->apply(*b.model->selectedProfile());
        // apply() returns while the change is still running. The end comes through the event loop,
        // so it has to be waited for.
        QVERIFY(b.model->isApplying());
        QTRY_VERIFY(!b.model->isApplying());
        Bar::turn();
        QVERIFY(!seen.isEmpty());
        // The first update must fall within the run. Otherwise the loop below could pass on the
        // final state alone, without Apply ever having been disabled.
        QVERIFY(seen.first().first);
        for (const auto& [applying, enabled] : seen)
            QCOMPARE(enabled, !applying);
        QVERIFY(b.button(MainToolbar::applyItem)->isEnabled());
    }

    void apply_clickAppliesTheSelectedProfile()
    {
        Bar b;
        b.model->select(SidebarSelection::profile(QStringLiteral("work")));
        Bar::turn();
        QSignalSpy applying(b.model.get(), &AppModel::isApplyingChanged);
        b.button(MainToolbar::applyItem)->click();
        // Two signals, one when the change starts and one when it ends, so the result can be read
        // after this.
        QTRY_COMPARE(applying.size(), 2);
        // Editor opens Text files already: the profile's one target is as asked.
        QCOMPARE(b.model->result(ext(QStringLiteral("txt"))).value().status, ApplyStatus::unchanged());
    }

    void select_togglesTickModeAndItsSymbol()
    {
        Bar b;
        b.model->select(SidebarSelection::allTypes());
        Bar::turn();
        // The icons are compared by their pixels at 16, since what matters is that the user sees a
        // different symbol.
        const QImage off = b.button(MainToolbar::selectItem)->icon().pixmap(16).toImage();
        b.button(MainToolbar::selectItem)->click();
        QVERIFY(b.model->isSelecting());
        // The click switches the model at once, but the symbol follows only with the next update.
        Bar::turn();
        QVERIFY(b.button(MainToolbar::selectItem)->icon().pixmap(16).toImage() != off);
        b.button(MainToolbar::selectItem)->click();
        QVERIFY(!b.model->isSelecting());
    }

    void whatsNew_highlightAndClick()
    {
        // Without a release there would be no item to highlight.
        Bar b(oneRelease);
        b.model->setIsWhatsNewHighlighted(true);
        Bar::turn();
        QToolButton* item = b.button(MainToolbar::whatsNewItem);
        QVERIFY(item->property("highlighted").toBool());
        const QImage highlighted = item->icon().pixmap(16).toImage();
        // Fixes the order inside the click: when the model reports that it shows the release
        // notes, the highlight must already be off. Checking after the click could not tell which
        // came first.
        QObject::connect(b.model.get(), &AppModel::isShowingWhatsNewChanged, b.model.get(),
                         [&] { QVERIFY(!b.model->isWhatsNewHighlighted()); });
        item->click();
        QVERIFY(b.model->isShowingWhatsNew());
        // The model has dropped the highlight by now; the item's property and icon wait for the
        // update. The item pointer stays usable because the selection, and with it the wanted
        // items, has not changed.
        Bar::turn();
        QVERIFY(!item->property("highlighted").toBool());
        QVERIFY(item->icon().pixmap(16).toImage() != highlighted);
    }

    void jump_opensThePalette()
    {
        Bar b;
        Bar::turn();
        b.button(MainToolbar::jumpItem)->click();
        QVERIFY(b.model->isShowingJump());
    }

    void recordMenu_renameAndDuplicate()
    {
        Bar b;
        b.model->select(SidebarSelection::group(QStringLiteral("notes")));
        Bar::turn();
        // Delete stands last, after the separator. recordMenu_deleteAsks relies on that place when
        // it triggers the last action.
        QCOMPARE(b.recordMenu(), (QStringList{AppCopy::Header::rename(), AppCopy::Header::duplicate(),
                                              QStringLiteral("--"), AppCopy::Header::delete_()}));
        b.choose(AppCopy::Header::rename());
        // Rename only opens a draft that starts from the current name; the record itself is not
        // changed yet.
        QCOMPARE(b.model->titleDraft(), QStringLiteral("Notes"));
        // Ends the draft, so that the later check on Rename sees a new one and not this one left
        // over.
        b.model->setTitleDraft(std::nullopt);
        b.choose(AppCopy::Header::duplicate());
        // The copy is selected straight away, without a turn; only the menu needs one to catch up.
        QCOMPARE(b.model->selectedGroup()->name, AppCopy::Sidebar::copyName(QStringLiteral("Notes")));
        // The menu was rebuilt for the copy: Rename starts from its name.
        Bar::turn();
        b.choose(AppCopy::Header::rename());
        QCOMPARE(b.model->titleDraft(), AppCopy::Sidebar::copyName(QStringLiteral("Notes")));
        b.model->setTitleDraft(std::nullopt);
        b.model->select(SidebarSelection::profile(QStringLiteral("work")));
        Bar::turn();
        // Counted before duplicating, so the test does not depend on how many profiles the world
        // starts with.
        const qsizetype profiles = b.model->profiles().size();
        b.choose(AppCopy::Header::duplicate());
        QCOMPARE(b.model->profiles().size(), profiles + 1);
        QCOMPARE(b.model->selectedProfile()->name, AppCopy::Sidebar::copyName(QStringLiteral("Work")));
    }

    // Delete asks first; the one selected when it asked is what goes, whichever answer, whatever is selected
    // when the user answers.
    void recordMenu_deleteAsks_data()
    {
        // The answers follow the order of the alert's buttons: the first confirms the deletion,
        // the second cancels.
        QTest::addColumn<SidebarSelection>("selected");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("profile, confirmed")
            << SidebarSelection::profile(QStringLiteral("work")) << Alerts::firstButton << true;
        QTest::newRow("profile, cancelled")
            << SidebarSelection::profile(QStringLiteral("work")) << Alerts::secondButton << false;
        QTest::newRow("category, confirmed")
            << SidebarSelection::group(QStringLiteral("docs")) << Alerts::firstButton << true;
        QTest::newRow("category, cancelled")
            << SidebarSelection::group(QStringLiteral("docs")) << Alerts::secondButton << false;
    }
    void recordMenu_deleteAsks()
    {
        QFETCH(SidebarSelection, selected);
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        ModelWorld world;
        populateMainWindow(world);
        auto held = std::make_shared<HeldAlerts>();
        AppModelServices services = world.services();
        // The alerts are swapped before the model is made, since it gets its services at
        // construction. A held alert stays up until the test answers it.
        services.alerts = held;
        AppModel model(world.environment(), std::nullopt, {}, {}, world.selectionStore(), services);
        ModelWorld::waitForInstall(model);
        QMainWindow window;
        // Declared after the model and the window, so it is destroyed before both.
        MainToolbar toolbar(model);
        toolbar.setWindow(&window);
        window.addToolBar(toolbar.toolbar());
        toolbar.follow();
        model.select(selected);
        QCoreApplication::processEvents();
        // Taken before the question comes up, because the selection changes while it is open and
        // the alert must carry this name.
        const QString name =
            model.selectedProfile() ? model.selectedProfile()->name : model.selectedGroup()->name;
        auto* record = qobject_cast<QToolButton*>(toolbar.itemWidget(MainToolbar::recordItem));
        // Queued before Delete is triggered: the trigger returns only after the answer, so the
        // check and the answer have to run from the event loop while the question is up.
        QTimer::singleShot(0, [&] {
            QVERIFY(held->isUp());
            QCOMPARE(held->shown.last(),
                     (Alert{Alert::Style::Warning,
                            AppCopy::Header::deleteTitle(name),
                            AppCopy::Header::deleteMessage(),
                            {AppCopy::Header::deleteConfirm(), AppCopy::Common::cancel()}}));
            // The user looks elsewhere before answering.
            model.select(SidebarSelection::profile(QStringLiteral("empty")));
            held->answer(answer);
        });
        // Delete is the last action. When this line is done the question has been answered, and
        // the outcome can be checked without a turn.
        record->menu()->actions().last()->trigger();
        // One question only, although the selection moved while it was open.
        QCOMPARE(held->shown.size(), 1);
        // Looks the record up by the id that was selected first, not by the present selection,
        // which is the empty profile by now.
        const bool profileGone =
            std::none_of(model.profiles().cbegin(), model.profiles().cend(),
                         [&](const Profile& profile) { return profile.id == selected.payload(); });
        const bool groupGone =
            std::none_of(model.groups().cbegin(), model.groups().cend(),
                         [&](const FileGroup& group) { return group.id == selected.payload(); });
        // Only the list that matches the kind of record counts; the id is naturally absent from
        // the other one.
        QCOMPARE(selected.isProfile() ? profileGone : groupGone, deleted);
        // The other profile, selected while the question was up, is still there.
        QVERIFY(std::any_of(model.profiles().cbegin(), model.profiles().cend(),
                            [](const Profile& profile) { return profile.id == QLatin1String("empty"); }));
    }

    void recordMenu_deleteWithoutWindow_asksNothing()
    {
        Bar b;
        // With no window to ask on, Delete must neither ask nor go ahead unasked.
        b.toolbar->setWindow(nullptr);
        b.model->select(SidebarSelection::group(QStringLiteral("docs")));
        Bar::turn();
        b.choose(AppCopy::Header::delete_());
        QVERIFY(b.world.alerts->shown.isEmpty());
        // The category is still selected, so it was not deleted.
        QVERIFY(b.model->selectedGroup());
    }

    // Names with markup and "&" show as typed, in the label and in the tooltip.
    void recordItem_namesArePlainText_data()
    {
        // Qt can read a name as markup, or take "&" in a button's label as the mark of a shortcut
        // key. The last row holds an entity that must stay as it is and not turn into "Tom &
        // Jerry".
        QTest::addColumn<QString>("name");
        QTest::newRow("markup") << QStringLiteral("<b>R&D</b>");
        QTest::newRow("an ampersand only") << QStringLiteral("R&D");
        QTest::newRow("an entity") << QStringLiteral("Tom &amp; Jerry");
    }
    void recordItem_namesArePlainText()
    {
        QFETCH(QString, name);
        Bar b;
        FileGroup notes = *b.model->group(QStringLiteral("notes"));
        notes.name = name;
        // Renamed before it is selected, so the first update for this category already uses the
        // name under test.
        b.model->update(notes);
        b.model->select(SidebarSelection::group(QStringLiteral("notes")));
        Bar::turn();
        QToolButton* record = b.button(MainToolbar::recordItem);
        QCOMPARE(record->text(), AppCopy::Header::moreActions(name));
        // Qt shows a tooltip that looks like markup as rich text, so the comparison goes through
        // shownToolTip() and not the raw string.
        QCOMPARE(shownToolTip(record->toolTip()), AppCopy::Header::moreActions(name));
    }

    // The field and the model's filter follow each other: typing sets it on every keystroke, a new page
    // clears the field on the next turn.
    void search_andFilterFollowEachOther()
    {
        Bar b;
        b.model->select(SidebarSelection::allTypes());
        Bar::turn();
        QLineEdit* field = b.toolbar->searchField();
        // Created after the selection, so only the changes made by typing are counted.
        QSignalSpy filters(b.model.get(), &AppModel::extensionFilterChanged);
        QTest::keyClicks(field, QStringLiteral("<b>"));
        // Three keys, three changes: the model's answer to a keystroke does not come back as a
        // further change.
        QCOMPARE(filters.size(), 3);
        QCOMPARE(b.model->extensionFilter(), QStringLiteral("<b>"));
        b.model->setExtensionFilter(QStringLiteral("pdf"));
        // From model to field the change takes the deferred update, while typing reaches the model
        // without one.
        Bar::turn();
        QCOMPARE(field->text(), QStringLiteral("pdf"));
        b.model->select(SidebarSelection::group(QStringLiteral("notes")));
        Bar::turn();
        QCOMPARE(b.toolbar->searchField()->text(), QString());
    }

    // Escape in the field clears it and goes no further: a window shortcut on Escape never fires from it.
    void search_escapeClearsAndStops()
    {
        Bar b;
        int escapes = 0;
        // Qt offers a key to shortcuts before the focused widget handles it, unless the widget
        // claims it. The field therefore has to claim Escape for itself, or this shortcut would
        // count it.
        auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), &b.window);
        QObject::connect(shortcut, &QShortcut::activated, [&] { ++escapes; });
        b.model->select(SidebarSelection::allTypes());
        Bar::turn();
        // The field can only take the focus in an active window.
        activate(b.window);
        QLineEdit* field = b.toolbar->searchField();
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(field, QStringLiteral("md"));
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(field->text(), QString());
        QCOMPARE(b.model->extensionFilter(), QString());
        // The field is empty now and there is nothing left to clear, yet it must still keep the
        // key from the shortcut.
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(escapes, 0);
    }

    // The model's find hook focuses the field with its text selected; without the field nothing happens.
    void focusFilter_selectsTheText()
    {
        Bar b;
        activate(b.window);
        // The home page has no search field, so this call must simply do nothing.
        b.model->focusFilter()();
        b.model->select(SidebarSelection::allTypes());
        b.model->setExtensionFilter(QStringLiteral("txt"));
        // Brings in the field with the filter's text. Before this turn the hook would have nothing
        // to focus.
        Bar::turn();
        b.model->focusFilter()();
        QLineEdit* field = b.toolbar->searchField();
        QTRY_VERIFY(field->hasFocus());
        // With the whole text selected, the next key typed replaces the old filter.
        QCOMPARE(field->selectedText(), QStringLiteral("txt"));
    }

    void add_opensThePopoverForTheCategory()
    {
        Bar b;
        activate(b.window);
        b.model->select(SidebarSelection::group(QStringLiteral("docs")));
        Bar::turn();
        b.button(MainToolbar::addItem)->click();
        // Looked up by its object name below the window, since the toolbar gives no access to it
        // here.
        auto* popover = b.window.findChild<QWidget*>(QStringLiteral("addTypesPopover"));
        QVERIFY(popover && popover->isVisible());
        auto* field = popover->findChild<QLineEdit*>();
        QVERIFY(field);
        QTest::keyClicks(field, QStringLiteral("png"));
        // Return adds the typed extension to the category.
        QTest::keyClick(field, Qt::Key_Return);
        const QList<Target> targets = b.model->selectedGroup()->targets;
        // The category starts with pdf alone, and the new type goes after it.
        QCOMPARE(targets, (QList<Target>{ext(QStringLiteral("pdf")), ext(QStringLiteral("png"))}));
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestToolbar)
#include "tst_toolbar.moc"
