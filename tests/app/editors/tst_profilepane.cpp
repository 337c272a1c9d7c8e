/*
 * Drives ProfilePane against a real AppModel over test doubles, without showing a page. A test
 * fills a ModelWorld, starts the model on one of three written profiles and makes a pane from a
 * copy of that profile. Lines, pickers and menus come from the pane, while the effects of using
 * them are read back from the model or from the writes recorded by the writer double. The model is
 * the shared state: ticks set on it show in a pane that already exists, so one pane can serve a
 * whole test. Applying goes on after the call returns and has to be waited for before the writes
 * are compared.
 */
#include "support/EditorWorld.h"

#include "AppCopy.h"
#include "ProfilePane.h"
#include "WidgetTestMain.h"

#include <QTest>

using namespace EditorWorld;

// What a profile's page decides over the real model, where it differs from a category's page: lines tick
// also when unresolved, chips by the kinds of the entries and the scope, popovers and menus by kind, the
// bar's picker and its one action, and applying the whole profile.
class TestProfilePane : public QObject
{
    Q_OBJECT

    static Profile stored(const AppModel& model, const QString& id)
    {
        // Returns a copy, so a change made in the model afterwards does not reach it. The tests
        // call this again whenever they need the current entries.
        for (const Profile& profile : model.profiles())
            if (profile.id == id)
                return profile;
        // qFatal ends the program, which is why no return follows it; a mistyped id stops the run
        // here instead of testing an empty profile.
        qFatal("No profile %s", qPrintable(id));
    }

    // Turns the entries into text in their stored order, so one comparison covers targets, apps
    // and order together. An entry with an app reads "tif=Painter", one without reads "zzz=-".
    static QStringList entryKeys(const AppModel& model, const QString& id)
    {
        QStringList keys;
        for (const ProfileEntry& entry : stored(model, id).entries)
            keys.append(Changes::describe(entry));
        return keys;
    }

    // Finds the line through any of its rows: "tif" and "tiff" give the same item, since both rows
    // sit on one line. The key is the target's own, so a link needs its colon, as in "mailto:".
    // The sections are asked for on each call, so callers fetch the item again after a change.
    static ProfilePane::Item item(const ProfilePane& pane, const QString& key)
    {
        for (const auto& section : pane.sections())
            for (const ProfilePane::Item& each : section.items)
                for (const ProfileRow& row : each.rows)
                    if (row.target.key() == key)
                        return each;
        qFatal("No line holds %s", qPrintable(key));
    }

    // Adds one word for each offer that is set, without calling any of them. The order of the
    // checks fixes the order of the words, and the expected strings in lines_data() depend on it.
    static QString describe(const RowPicker& picker)
    {
        QStringList parts;
        if (picker.onSelect)
            parts.append(QStringLiteral("select"));
        if (picker.onChoose)
            parts.append(QStringLiteral("choose"));
        if (picker.onClear)
            parts.append(QStringLiteral("clear"));
        // This offer carries an app rather than a callback, so its name goes into the text; an app
        // without a name still shows up, as "restore:?".
        if (picker.restoreDefault)
            parts.append(QStringLiteral("restore:") +
                         picker.restoreDefault->name.value_or(QStringLiteral("?")));
        if (picker.onAskEveryTime)
            parts.append(QStringLiteral("ask"));
        return parts.join(u' ');
    }

    static QString describe(const TypeActionItems& menu)
    {
        QStringList parts;
        // These four offers share one part because a profile's menu is expected to have none of
        // them. If a single one is set, the text no longer matches any row of lines_data().
        if (menu.onAddToProfile || menu.onNewProfile || menu.onMove || menu.onAskWithGroup)
            parts.append(QStringLiteral("category entries"));
        if (menu.onRemove)
            parts.append(QStringLiteral("remove:") + menu.removeTitle);
        if (menu.onAskEveryTime)
            parts.append(QStringLiteral("ask"));
        return parts.join(QStringLiteral(" | "));
    }

    // The world with a profile of two rows on one line (tif and tiff, both to Painter) and an empty one.
    static std::unique_ptr<AppModel> startOn(ModelWorld& world, const QString& id)
    {
        // The profiles have to be written before world.start(), and the model has to exist before
        // one of them can be selected.
        populate(world);
        const AppRef painter = TestApps::app(QStringLiteral("Painter"));
        const AppRef viewer = TestApps::app(QStringLiteral("Viewer"));
        // The order of the entries matters: lineActions() takes the first two as the tif line, and
        // other tests compare the whole list. zzz is the entry without an app, html the one that
        // cannot be ticked, and "files" holds a single kind.
        world.writeProfiles({
            Profile{QStringLiteral("work"),
                    QStringLiteral("Work"),
                    {ProfileEntry(ext(QStringLiteral("tif")), Runner(painter)),
                     ProfileEntry(ext(QStringLiteral("tiff")), Runner(painter)),
                     ProfileEntry(scheme(QStringLiteral("mailto")),
                                  Runner(TestApps::app(QStringLiteral("Mailer")))),
                     ProfileEntry(ext(QStringLiteral("zzz"))),
                     ProfileEntry(ext(QStringLiteral("html")),
                                  Runner(TestApps::app(QStringLiteral("Browser"))))}},
            Profile{QStringLiteral("files"),
                    QStringLiteral("Files"),
                    {ProfileEntry(ext(QStringLiteral("pdf")), Runner(viewer))}},
            Profile{QStringLiteral("empty"), QStringLiteral("Empty"), {}},
        });
        auto model = world.start();
        model->select(SidebarSelection::profile(id));
        return model;
    }

private Q_SLOTS:
    // The lines of one profile, where they differ from a category's: unresolved ones tick, the browser's do
    // not; popovers and menus by kind.
    void lines_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("toggles");
        QTest::addColumn<QString>("popover");
        QTest::addColumn<QString>("menu");
        // Built from the app's own copy, so rewording the title does not break the rows.
        const QString remove = QStringLiteral("remove:") + AppCopy::Actions::removeFromProfile();
        // Viewer opened tif first; the entry names Painter.
        QTest::newRow("an extension")
            << "tif" << true << "select choose clear restore:Viewer ask" << remove + QStringLiteral(" | ask");
        // No "restore" is expected here, in contrast to tif: zzz has no earlier default to go back
        // to. It can still be ticked although it names no app.
        QTest::newRow("an unresolved extension ticks")
            << "zzz" << true << "select choose clear ask" << remove + QStringLiteral(" | ask");
        QTest::newRow("the browser's type does not")
            << "html" << false << "select choose clear ask" << remove + QStringLiteral(" | ask");
        // For a link only choosing an app is offered: no clear, no restore and no asking, and its
        // menu can do no more than remove it.
        QTest::newRow("a link") << "mailto:" << true << "select choose" << remove;
    }

    void lines()
    {
        QFETCH(QString, key);
        QFETCH(bool, toggles);
        QFETCH(QString, popover);
        QFETCH(QString, menu);
        ModelWorld world;
        const auto model = startOn(world, QStringLiteral("work"));
        const ProfilePane pane(*model, stored(*model, QStringLiteral("work")));
        // The item is fetched anew for each of the three questions, and none of them changes the
        // model, so their order does not matter.
        QCOMPARE(ProfilePane::canToggle(item(pane, key)), toggles);
        QCOMPARE(describe(pane.picker(item(pane, key))), popover);
        QCOMPARE(describe(pane.menu(item(pane, key))), menu);
    }

    // The chips show when the entries are of both kinds or when a scope other than All is set. The
    // second condition keeps them on a page of one kind, where Links hides the only row, so the
    // scope can still be set back.
    void scopeChips_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<RowScope>("scope");
        QTest::addColumn<bool>("shown");
        QTest::newRow("mixed kinds") << "work" << RowScope::All << true;
        QTest::newRow("one kind") << "files" << RowScope::All << false;
        QTest::newRow("one kind, files chosen") << "files" << RowScope::Files << true;
        QTest::newRow("one kind, links chosen hides every row") << "files" << RowScope::Links << true;
        QTest::newRow("no entries") << "empty" << RowScope::All << false;
    }

    void scopeChips()
    {
        QFETCH(QString, profile);
        QFETCH(RowScope, scope);
        QFETCH(bool, shown);
        ModelWorld world;
        const auto model = startOn(world, profile);
        // The scope belongs to the model, not to the pane, so the pane is told nothing about it.
        model->setRowScope(scope);
        const ProfilePane pane(*model, stored(*model, profile));
        QCOMPARE(pane.showsScopeChips(), shown);
        // The extra parentheses around the list are needed: QCOMPARE is a macro, and the
        // preprocessor would split its arguments at the commas inside the braces.
        if (shown)
            QCOMPARE(pane.scopeOptions(),
                     (QList<ScopeOption>{{RowScope::All, AppCopy::Sections::scopeAll()},
                                         {RowScope::Files, AppCopy::Sections::scopeFiles()},
                                         {RowScope::Links, AppCopy::Sections::scopeLinks()}}));
    }

    void subtitle_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<RowScope>("scope");
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QString>("expected");
        namespace P = AppCopy::Profile;
        // Painter twice, Mailer, Browser; zzz has no app.
        QTest::newRow("every entry") << "work" << RowScope::All << QStringList() << P::counts(5, 5, 3, 0);
        // Only mailto is a link, so 1 of 5 entries is shown. The apps stay at 3 because they are
        // counted over the whole profile, and the tick on zzz, hidden by the scope, gives the last
        // 1.
        QTest::newRow("links only, a hidden tick")
            << "work" << RowScope::Links << QStringList{QStringLiteral("zzz")} << P::counts(1, 5, 3, 1);
        QTest::newRow("no entries") << "empty" << RowScope::All << QStringList() << P::counts(0, 0, 0, 0);
    }

    void subtitle()
    {
        QFETCH(QString, profile);
        QFETCH(RowScope, scope);
        QFETCH(QStringList, ticked);
        QFETCH(QString, expected);
        ModelWorld world;
        const auto model = startOn(world, profile);
        // Ticks are set while every row is still in scope and the scope is narrowed afterwards,
        // which is how a tick comes to be hidden. The column can hold extensions only, as each key
        // goes through ext().
        for (const QString& key : ticked)
            model->setProfileEnabled(true, ext(key));
        model->setRowScope(scope);
        QCOMPARE(ProfilePane(*model, stored(*model, profile)).subtitle(), expected);
    }

    // A line of two rows acts on both entries.
    void lineActions()
    {
        ModelWorld world;
        // Answers for the app panel, used up in order: the first onChoose() gets none and counts
        // as cancelled, the second gets Writer.
        world.panels->applications = {std::nullopt,
                                      TestApps::app(QStringLiteral("Writer")).url.toLocalFile()};
        const auto model = startOn(world, QStringLiteral("work"));
        const ProfilePane pane(*model, stored(*model, QStringLiteral("work")));
        QCOMPARE(item(pane, QStringLiteral("tif")).rows.size(), 2);

        // The pane was made from the old copy, yet its callbacks must change the stored profile;
        // entryKeys() therefore reads the model and not the pane.
        pane.picker(item(pane, QStringLiteral("tif"))).onSelect(TestApps::app(QStringLiteral("Viewer")));
        QCOMPARE(entryKeys(*model, QStringLiteral("work")).first(2), words("tif=Viewer tiff=Viewer"));
        pane.picker(item(pane, QStringLiteral("tif"))).onChoose(); // cancelled
        QCOMPARE(entryKeys(*model, QStringLiteral("work")).first(2), words("tif=Viewer tiff=Viewer"));
        pane.picker(item(pane, QStringLiteral("tif"))).onChoose();
        QCOMPARE(entryKeys(*model, QStringLiteral("work")).first(2), words("tif=Writer tiff=Writer"));
        // Clearing takes the app away but keeps both entries, in contrast to onRemove() below.
        pane.picker(item(pane, QStringLiteral("tif"))).onClear();
        QCOMPARE(entryKeys(*model, QStringLiteral("work")).first(2), words("tif=- tiff=-"));

        // Ask every time within this profile, not for the chooser set.
        pane.picker(item(pane, QStringLiteral("zzz"))).onAskEveryTime();
        QCOMPARE(model->editingChooser()->target, ext(QStringLiteral("zzz")));
        QCOMPARE(model->editingChooserProfileID(), std::optional(QStringLiteral("work")));
        // Ends the editing started by onAskEveryTime(), so the removal below does not run with a
        // chooser still open.
        model->setEditingChooser(std::nullopt);

        // One removal on the tif line takes both of its entries, leaving three of the five.
        pane.menu(item(pane, QStringLiteral("tif"))).onRemove();
        QCOMPARE(entryKeys(*model, QStringLiteral("work")), words("mailto:=Mailer zzz=- html=Browser"));
    }

    // The bar: its picker sets, clears and names the ticked entries' app; its one action removes them.
    void selectionBar()
    {
        ModelWorld world;
        const auto model = startOn(world, QStringLiteral("work"));
        const ProfilePane pane(*model, stored(*model, QStringLiteral("work")));
        QVERIFY(!pane.showsSelectionBar());
        model->setIsSelecting(true);
        QVERIFY(pane.canSelectAll());
        pane.selectAll();
        // The browser's html keeps its tick off.
        QCOMPARE(EditorWorld::keys(model->selectedProfileTargets()), words("tif tiff mailto: zzz"));
        // Nothing is left to select although html is unticked, because a line that cannot be
        // ticked does not count.
        QVERIFY(!pane.canSelectAll());
        QCOMPARE(pane.selectedCount(), 4);
        pane.selectNone();
        model->setProfileEnabled(true, ext(QStringLiteral("zzz")));
        // Clear is offered even though zzz, the only ticked entry, has no app to clear.
        QVERIFY(pane.barPicker().onClear);
        QVERIFY(!pane.barPicker().restoreDefault);
        model->setProfileEnabled(true, ext(QStringLiteral("tif")));
        // One ticked entry with a default to restore is enough: tif brings Viewer although zzz has
        // none.
        QCOMPARE(pane.barPicker().restoreDefault->name, std::optional(QStringLiteral("Viewer")));

        // The bar goes by ticked entries, not by lines. tif and tiff share a line, but only tif is
        // ticked, so tiff keeps Painter here and through the clearing and removal that follow.
        pane.barPicker().onSelect(TestApps::app(QStringLiteral("Viewer")));
        QCOMPARE(entryKeys(*model, QStringLiteral("work")),
                 words("tif=Viewer tiff=Painter mailto:=Mailer zzz=Viewer html=Browser"));
        pane.barPicker().onClear();
        QCOMPARE(entryKeys(*model, QStringLiteral("work")),
                 words("tif=- tiff=Painter mailto:=Mailer zzz=- html=Browser"));

        pane.removeSelected();
        QCOMPARE(entryKeys(*model, QStringLiteral("work")),
                 words("tiff=Painter mailto:=Mailer html=Browser"));
        pane.done();
        QVERIFY(!model->isSelecting());
        QVERIFY(!pane.showsSelectionBar());
    }

    // Return applies the whole profile, also while the chips hide every row; never while a change runs or
    // without entries.
    void applying_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<RowScope>("scope");
        QTest::addColumn<bool>("applies");
        QTest::newRow("a profile") << "files" << RowScope::All << true;
        QTest::newRow("every row hidden") << "files" << RowScope::Links << true;
        QTest::newRow("no entries") << "empty" << RowScope::All << false;
    }

    void applying()
    {
        QFETCH(QString, profile);
        QFETCH(RowScope, scope);
        QFETCH(bool, applies);
        ModelWorld world;
        const auto model = startOn(world, profile);
        model->setRowScope(scope);
        const ProfilePane pane(*model, stored(*model, profile));
        QCOMPARE(pane.canApply(), applies);
        // Called even when canApply() is false, so that apply() itself is shown to refuse a
        // profile without entries.
        pane.apply();
        QCOMPARE(model->isApplying(), applies);
        if (!applies)
            return;
        QVERIFY(!pane.canApply());
        QVERIFY(pane.showsProgress());
        // A second call while the first change runs. Had it started another change, the list of
        // writes below could hold more than its one entry.
        pane.apply();
        QVERIFY(Changes::waitForChange(*model));
        QCOMPARE(world.writer->writes, QStringList{QStringLiteral("org.example.Viewer -> application/pdf")});
        QVERIFY(pane.canApply());
    }

    // Applying takes the profile as stored now, not as the page was made for it.
    void applyingTakesTheStoredProfile()
    {
        ModelWorld world;
        const auto model = startOn(world, QStringLiteral("files"));
        // Made while the profile names Painter, which opens pdf already; applied after it names Viewer.
        model->setEntryRunner(TestApps::app(QStringLiteral("Painter")), ext(QStringLiteral("pdf")),
                              stored(*model, QStringLiteral("files")));
        // The pane now holds a copy that names Painter. If apply() used that copy, Viewer would
        // never be written; the expected write can only come from the profile as the model has it
        // after the next call.
        const ProfilePane pane(*model, stored(*model, QStringLiteral("files")));
        model->setEntryRunner(TestApps::app(QStringLiteral("Viewer")), ext(QStringLiteral("pdf")),
                              stored(*model, QStringLiteral("files")));
        pane.apply();
        QVERIFY(Changes::waitForChange(*model));
        QCOMPARE(world.writer->writes, QStringList{QStringLiteral("org.example.Viewer -> application/pdf")});
    }
};

// The Q_OBJECT class is defined in this source file, so the moc output has to be included after
// it; without that its meta-object code would be missing.
QUORVALEN_WIDGET_TEST_MAIN(TestProfilePane)
#include "tst_profilepane.moc"
