/*
 * Drives GroupPane directly and compares what it answers with fixed expectations, using a fresh
 * ModelWorld and a model started from it in each run. Most cases are tables: a slot ending in
 * _data fills rows, and Qt Test runs the slot of the same name once for each row. A run brings the
 * model into a state (page, search, ticks, scope), asks a pane for its texts, picker, menu or
 * sections, and often calls one of the offered callbacks. The result is then read back from the
 * model or from the recorded writes of the world. Expected counts and key lists rest on the
 * fixture categories and apps, so a change to those fixtures shifts many rows at once.
 */
#include "support/EditorWorld.h"

#include "AppCopy.h"
#include "GroupPane.h"
#include "WidgetTestMain.h"

#include <QTest>

using namespace EditorWorld;

// What the page of a category, of all types and of one application decides over the real model: texts,
// chips, popovers, menus, the selection bar, the area under an empty list and the drag payload.
class TestGroupPane : public QObject
{
    Q_OBJECT

    // "images", "allTypes", "app:Viewer" (an app by its short name) or any category id.
    static SidebarSelection selectionOf(const QString& page)
    {
        // Exact "allTypes" and the "app:" prefix are tried first, so a category id may not be
        // spelled like either. mid(4) drops the four characters of the prefix: "app:Viewer" looks
        // up the app "Viewer", and its bundle id goes into the selection.
        if (page == u"allTypes")
            return SidebarSelection::allTypes();
        if (page.startsWith(u"app:"))
            return SidebarSelection::app(TestApps::app(page.mid(4)).bundleID);
        return SidebarSelection::group(page);
    }

    // Must read a page string the same way as selectionOf: the model's selection and the pane's
    // page are set separately, and a test that passes different strings would compare a pane with
    // rows of another page. The category is looked up in the running model, so the model has to be
    // started first. The pane goes on consulting that model, which therefore has to outlive it.
    static GroupPane paneFor(AppModel& model, const QString& page)
    {
        if (page == u"allTypes")
            return GroupPane(model, std::nullopt, std::nullopt);
        if (page.startsWith(u"app:"))
            return GroupPane(model, std::nullopt, TestApps::app(page.mid(4)));
        return GroupPane(model, model.group(page), std::nullopt);
    }

    // The item of the pane's list whose rows hold the target.
    static GroupPane::Item item(const GroupPane& pane, const QString& key)
    {
        // The first line with a matching row wins, and it is returned as a copy, so it describes
        // the rows as they were at the call. Tests that change the model look the line up again
        // before the next step. Keys are written as in the tables: "tif" for an extension,
        // "mailto:" with its colon for a link.
        for (const auto& section : pane.sections())
            for (const GroupPane::Item& each : section.items)
                for (const TargetRow& row : each.rows)
                    if (row.target.key() == key)
                        return each;
        // qFatal ends the whole run instead of failing one table row, so a misspelled key stops
        // with its name. It does not return, which is why no value follows the loop.
        qFatal("No line holds %s", qPrintable(key));
    }

    // A menu as one line: "add:Files,Work+new | move:Archive,Docs | remove:<title> | ask | groups:Pair".
    static QString describe(const TypeActionItems& menu)
    {
        // An entry appears when its callback is set, not when its list has content: destinations
        // without onMove would leave no trace in the text. The order of the parts is fixed here,
        // so expected strings in the tables must keep the same order. A menu with no callbacks
        // gives an empty string.
        QStringList parts;
        if (menu.onAddToProfile)
            parts.append(QStringLiteral("add:") + Changes::names(menu.profiles).join(u',') +
                         (menu.onNewProfile ? QStringLiteral("+new") : QString()));
        if (menu.onMove)
            parts.append(QStringLiteral("move:") + Changes::names(menu.moveDestinations).join(u','));
        if (menu.onRemove)
            parts.append(QStringLiteral("remove:") + menu.removeTitle);
        if (menu.onAskEveryTime)
            parts.append(QStringLiteral("ask"));
        if (menu.onAskWithGroup)
            parts.append(QStringLiteral("groups:") + Changes::names(menu.appGroups).join(u','));
        return parts.join(QStringLiteral(" | "));
    }

    // The popover's counterpart of the menu text: one word for each choice that is offered, in a
    // fixed order and separated by spaces. A recorded default is written with the app's name, as
    // in "restore:Viewer", and with "?" when that app has no name.
    static QString describe(const RowPicker& picker)
    {
        QStringList parts;
        if (picker.onSelect)
            parts.append(QStringLiteral("select"));
        if (picker.onChoose)
            parts.append(QStringLiteral("choose"));
        if (picker.onClear)
            parts.append(QStringLiteral("clear"));
        if (picker.restoreDefault)
            parts.append(QStringLiteral("restore:") +
                         picker.restoreDefault->name.value_or(QStringLiteral("?")));
        if (picker.onAskEveryTime)
            parts.append(QStringLiteral("ask"));
        return parts.join(u' ');
    }

    // Gives a plain file path rather than a URL, the form in which the tests queue an answer for
    // the application panel.
    static QString pathOf(const QString& app) { return TestApps::app(app).url.toLocalFile(); }

private Q_SLOTS:
    void emptyTextAndHeaderByPage_data()
    {
        // Texts come from AppCopy, so a change of wording does not break the table; only a page
        // that picks the wrong text does. Both catch-alls share one empty text, and an app's page
        // shares the one of all types. An empty symbol cell stands for a page that has neither
        // symbol nor tint.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("empty");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("a category") << "archive" << AppCopy::Category::empty() << "Archive"
                                    << "archivebox";
        QTest::newRow("a link category") << "nolinks" << AppCopy::Category::emptySchemes() << "Empty links"
                                         << "link";
        QTest::newRow("the extension catch-all") << "other" << AppCopy::Category::emptyCatchAll() << "Other"
                                                 << "tray";
        QTest::newRow("the link catch-all")
            << "other-handlers" << AppCopy::Category::emptyCatchAll() << "Other links"
            << "link";
        QTest::newRow("all types") << "allTypes" << AppCopy::Category::emptyAllTypes()
                                   << AppCopy::Category::allTypes() << "square.grid.3x3";
        QTest::newRow("an app") << "app:Viewer" << AppCopy::Category::emptyAllTypes() << "Viewer"
                                << "";
    }

    void emptyTextAndHeaderByPage()
    {
        QFETCH(QString, page);
        QFETCH(QString, empty);
        QFETCH(QString, title);
        QFETCH(QString, symbol);
        // The world is declared before the model in every test, so it is destroyed after it:
        // locals go in reverse order, and the model was started from this world.
        ModelWorld world;
        const auto model = start(world, selectionOf(page));
        const GroupPane pane = paneFor(*model, page);
        QCOMPARE(pane.emptyText(), empty);
        QCOMPARE(pane.title(), title);
        // Three outcomes are told apart: an app's page has no symbol and no tint, all types has a
        // symbol but no tint, and a category has both.
        if (symbol.isEmpty()) {
            QVERIFY(!pane.symbol());
            QVERIFY(!pane.tint());
        } else {
            QVERIFY(pane.symbol());
            QVERIFY(!pane.symbol()->isEmpty());
            QCOMPARE(pane.tint().has_value(), page != u"allTypes");
        }
        // With nothing typed (or only spaces and tabs) the area under an empty list reads the empty text.
        for (const QString& typed : {QString(), QStringLiteral(" \t ")}) {
            model->setExtensionFilter(typed);
            const GroupPane::Elsewhere area = pane.elsewhere();
            QCOMPARE(area.note, empty);
            QVERIFY(area.links.isEmpty());
            QVERIFY(!area.more);
        }
    }

    void subtitleCounts_data()
    {
        // The first three numbers given to counts are rows shown, rows in total and rows selected.
        // Searching "ti" in images with bmp and tif ticked gives 2, 4, 2: tif and tiff are shown
        // out of tif, tiff, bmp and zzz, and bmp still counts as selected though it is hidden.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QString>("expected");
        namespace C = AppCopy::Category;
        // Inside this slot the name ext is a target kind and hides the ext() helper, which other
        // tests call to turn a key into a target.
        const auto ext = Target::Kind::FileExtension;
        QTest::newRow("all shown") << "images"
                                   << "" << QStringList() << C::counts(4, 4, 0, ext);
        // A ticked row hidden by the search still counts as selected.
        QTest::newRow("some shown, a hidden one ticked")
            << "images"
            << "ti" << words("bmp tif") << C::counts(2, 4, 2, ext);
        QTest::newRow("links") << "web"
                               << "" << QStringList() << C::counts(2, 2, 0, Target::Kind::UrlScheme);
        // The catch-all holds one extension, odt. Its subtitle is the ordinary count text passed
        // through a second text, so both have to agree with the pane.
        QTest::newRow("the catch-all is wrapped")
            << "other"
            << "" << QStringList() << C::catchAllCounts(C::counts(1, 1, 0, ext));
        // Eight is the sum over the extension categories: four in images, three in docs (pdf,
        // html, htm) and odt in the catch-all. Archive is empty, and the two links of web are not
        // counted on this page.
        QTest::newRow("all types count extensions") << "allTypes"
                                                    << "" << words("pdf") << C::counts(8, 8, 1, ext);
        // An app that opens only links still counts with the extension texts.
        QTest::newRow("an app of links") << "app:Mailer"
                                         << "" << QStringList() << C::counts(1, 1, 0, ext);
    }

    void subtitleCounts()
    {
        QFETCH(QString, page);
        QFETCH(QString, filter);
        QFETCH(QStringList, ticked);
        QFETCH(QString, expected);
        ModelWorld world;
        const auto model = start(world, selectionOf(page));
        // Ticks are set before the search, while the whole page is shown. The filter that follows
        // hides some of the ticked rows without taking their ticks away, which is the case the
        // second table row is about.
        for (const QString& key : ticked)
            model->setEnabled(true, ext(key));
        model->setExtensionFilter(filter);
        QCOMPARE(paneFor(*model, page).subtitle(), expected);
    }

    void scopeChips_data()
    {
        // The offered list keeps the order All, Changed, Asking. All is there in every row;
        // Changed joins when a line has a recorded default, Asking when a line asks, and the scope
        // now chosen stays even if no line fits it. For docs with Asking chosen, Changed comes
        // from the recorded default of pdf and Asking only from the choice itself.
        QTest::addColumn<QString>("page");
        QTest::addColumn<RowScope>("scope");
        QTest::addColumn<QList<RowScope>>("offered");
        using S = RowScope;
        QTest::newRow("a row asks") << "images" << S::All << QList<S>{S::All, S::Asking};
        QTest::newRow("a row has a recorded default") << "docs" << S::All << QList<S>{S::All, S::Changed};
        QTest::newRow("nothing to choose") << "archive" << S::All << QList<S>{S::All};
        QTest::newRow("the chosen scope stays offered")
            << "archive" << S::Changed << QList<S>{S::All, S::Changed};
        QTest::newRow("asking chosen, nothing asks")
            << "docs" << S::Asking << QList<S>{S::All, S::Changed, S::Asking};
        QTest::newRow("links") << "web" << S::All << QList<S>{S::All};
    }

    void scopeChips()
    {
        QFETCH(QString, page);
        QFETCH(RowScope, scope);
        QFETCH(QList<RowScope>, offered);
        ModelWorld world;
        const auto model = start(world, selectionOf(page));
        model->setRowScope(scope);
        const GroupPane pane = paneFor(*model, page);
        QList<RowScope> scopes;
        for (const ScopeOption& option : pane.scopeOptions())
            scopes.append(option.scope);
        QCOMPARE(scopes, offered);
        // A single scope leaves nothing to choose, so the chips are hidden. Archive with All
        // chosen offers one scope and shows no chips; with Changed chosen it offers two and shows
        // them.
        QCOMPARE(pane.showsScopeChips(), offered.size() > 1);
        QCOMPARE(pane.scopeOptions().first().title, AppCopy::Sections::scopeAll());
    }

    void rowPopoverOffers_data()
    {
        // The words follow the order used by describe. Restoring is offered only for pdf, the line
        // with a recorded default, and it names the recorded app: on Painter's page the entry
        // still reads Viewer. A link can only be given one of its apps, without a panel, clearing
        // or asking.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("offered");
        QTest::newRow("an extension") << "images"
                                      << "tif"
                                      << "select choose clear ask";
        QTest::newRow("a recorded default") << "docs"
                                            << "pdf"
                                            << "select choose clear restore:Viewer ask";
        QTest::newRow("a link offers only its apps") << "web"
                                                     << "mailto:"
                                                     << "select";
        QTest::newRow("an app's page") << "app:Painter"
                                       << "pdf"
                                       << "select choose clear restore:Viewer ask";
    }

    void rowPopoverOffers()
    {
        QFETCH(QString, page);
        QFETCH(QString, key);
        QFETCH(QString, offered);
        ModelWorld world;
        const auto model = start(world, selectionOf(page));
        const GroupPane pane = paneFor(*model, page);
        QCOMPARE(describe(pane.picker(item(pane, key))), offered);
    }

    // Every popover choice acts on the line's first target.
    void rowPopoverActions_data()
    {
        // In the action column the text after the first space names the app to select. The panel
        // column names the app the file panel will hand back; left empty, no answer is queued,
        // which stands for a cancelled panel. The last two rows expect that nothing is written.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QStringList>("writes");
        QTest::newRow("pick an app") << "select Painter"
                                     << "" << words("org.example.Painter_->_image/tiff");
        QTest::newRow("choose an app on disk") << "choose"
                                               << "Painter" << words("org.example.Painter_->_image/tiff");
        QTest::newRow("a cancelled panel") << "choose"
                                           << "" << QStringList();
        QTest::newRow("Quorvalen picked") << "choose"
                                          << "Quorvalen" << QStringList();
    }

    void rowPopoverActions()
    {
        QFETCH(QString, action);
        QFETCH(QString, panel);
        QFETCH(QStringList, writes);
        // The tables build lists with words(), which splits at spaces, so a write is spelled with
        // underscores and turned back here: "org.example.Painter_->_image/tiff" becomes
        // "org.example.Painter -> image/tiff". Every underscore is replaced, so an expected write
        // cannot contain a real one.
        for (QString& write : writes)
            write.replace(u'_', u' ');
        ModelWorld world;
        // The answer has to be queued before onChoose runs, because that call is what brings up
        // the panel.
        if (!panel.isEmpty())
            world.panels->applications.append(pathOf(panel));
        const auto model = start(world, SidebarSelection::group(QStringLiteral("images")));
        const GroupPane pane(*model, model->group(QStringLiteral("images")), std::nullopt);
        // This line holds both tif and tiff, yet a choice leads to one write for image/tiff and
        // not to one for each row.
        const RowPicker picker = pane.picker(item(pane, QStringLiteral("tif")));
        if (action == u"choose")
            picker.onChoose();
        else
            picker.onSelect(TestApps::app(action.section(u' ', 1)));
        // A change is still running when the callback returns, as progressOrBar shows, so the
        // writes may be read only after this wait. The rows that write nothing pass through the
        // same wait.
        QVERIFY(Changes::waitForChange(*model));
        QCOMPARE(world.writer->writes, writes);
    }

    void rowPopoverClearRestoreAndAsk()
    {
        ModelWorld world;
        const auto model = start(world, SidebarSelection::group(QStringLiteral("docs")));
        const GroupPane pane(*model, model->group(QStringLiteral("docs")), std::nullopt);

        // The three steps run on one model and build on each other. Each fetches the line and its
        // picker anew, since an earlier step may have changed what the line holds. Restoring goes
        // through the same writer as a normal choice: Viewer is written for application/pdf.
        pane.picker(item(pane, QStringLiteral("pdf"))).restoreDefault->action();
        QVERIFY(Changes::waitForRefresh(*model));
        QCOMPARE(world.writer->writes, QStringList{QStringLiteral("org.example.Viewer -> application/pdf")});

        // Asking every time does not write an app; it opens the chooser editor for pdf, and no
        // profile id goes with it. The editor is closed again by hand so that the clearing step
        // starts without it.
        pane.picker(item(pane, QStringLiteral("pdf"))).onAskEveryTime();
        QVERIFY(model->editingChooser());
        QCOMPARE(model->editingChooser()->target, ext(QStringLiteral("pdf")));
        QVERIFY(!model->editingChooserProfileID());
        model->setEditingChooser(std::nullopt);

        // The effect of clearing is read from the line itself: once the model has refreshed, the
        // row on display no longer has an app.
        pane.picker(item(pane, QStringLiteral("pdf"))).onClear();
        QVERIFY(Changes::waitForRefresh(*model));
        QVERIFY(!pane.displayRow(item(pane, QStringLiteral("pdf"))).app);
    }

    void rowMenuEntries_data()
    {
        // Move destinations are categories of the line's own kind, without the catch-alls and
        // without the category the line is already in. That last part goes by the line, not by the
        // page: pdf on the page of all types is not offered Docs, and bmp on Viewer's page is not
        // offered Images. Only category pages other than the catch-all offer removal.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("entries");
        // The two removal texts differ only in the title. The plain one is for an extension that
        // merely leaves its category; the one with the underscore is for zzz, which is undeclared
        // and is deleted.
        const QString remove = QStringLiteral("remove:") + AppCopy::Actions::removeFromCategory();
        const QString remove_ = QStringLiteral("remove:") + AppCopy::Actions::delete_();
        QTest::newRow("a category's extension")
            << "images"
            << "tif"
            << QStringLiteral("add:Files,Work+new | move:Archive,Docs | ") + remove +
                   QStringLiteral(" | ask");
        QTest::newRow("an undeclared extension is deleted")
            << "images"
            << "zzz"
            << QStringLiteral("add:Files,Work+new | move:Archive,Docs | ") + remove_ +
                   QStringLiteral(" | ask");
        // A link can move only to another link category, here "Empty links", and its menu has no
        // entry for asking every time.
        QTest::newRow("a link") << "web"
                                << "mailto:"
                                << QStringLiteral("add:Files,Work+new | move:Empty links | ") + remove;
        // odt belongs to no ordinary category, so nothing is left out and all three extension
        // categories are offered as destinations.
        QTest::newRow("the catch-all removes nothing")
            << "other"
            << "odt"
            << "add:Files,Work+new | move:Archive,Docs,Images | ask";
        QTest::newRow("all types remove nothing") << "allTypes"
                                                  << "pdf"
                                                  << "add:Files,Work+new | move:Archive,Images | ask";
        QTest::newRow("an app's page removes nothing") << "app:Viewer"
                                                       << "bmp"
                                                       << "add:Files,Work+new | move:Archive,Docs | ask";
    }

    void rowMenuEntries()
    {
        QFETCH(QString, page);
        QFETCH(QString, key);
        QFETCH(QString, entries);
        ModelWorld world;
        const auto model = start(world, selectionOf(page));
        const GroupPane pane = paneFor(*model, page);
        QCOMPARE(describe(pane.menu(item(pane, key))), entries);
    }

    // A line of two rows (tif and tiff) acts on both targets.
    void rowMenuActions()
    {
        // The steps share one model, and later expectations include the effects of earlier ones:
        // after tif and tiff have moved and bmp is removed, only zzz is left in images for the
        // last step.
        ModelWorld world;
        const auto model = start(world, SidebarSelection::group(QStringLiteral("images")));
        const GroupPane pane(*model, model->group(QStringLiteral("images")), std::nullopt);
        QCOMPARE(item(pane, QStringLiteral("tif")).rows.size(), 2);

        const Profile files = model->profilesByName().first();
        pane.menu(item(pane, QStringLiteral("tif"))).onAddToProfile(files);
        QCOMPARE(EditorWorld::keys([&] {
                     QList<Target> targets;
                     // The list is kept in a local so that it stays alive while the loop walks the
                     // entries inside its first profile.
                     const QList<Profile> profiles = model->profilesByName();
                     for (const ProfileEntry& entry : profiles.first().entries)
                         targets.append(entry.target);
                     return targets;
                 }()),
                 words("pdf tif tiff"));

        // An empty name differs from no name: the model now waits for a name with nothing typed
        // yet, while no value means that no new profile is being made. The targets of the line are
        // held as pending until then. Cancelling ends this state before the next step.
        pane.menu(item(pane, QStringLiteral("tif"))).onNewProfile();
        QCOMPARE(model->newProfileName(), std::optional(QString()));
        QCOMPARE(EditorWorld::keys(model->pendingProfileTargets().value_or(QList<Target>())),
                 words("tif tiff"));
        model->cancelNewProfile();

        // Both rows of the line leave images together, although only the line of tif was asked to
        // move.
        pane.menu(item(pane, QStringLiteral("tif"))).onMove(*model->group(QStringLiteral("archive")));
        QCOMPARE(EditorWorld::keys(model->group(QStringLiteral("archive"))->targets), words("tif tiff"));
        QCOMPARE(EditorWorld::keys(model->group(QStringLiteral("images"))->targets), words("bmp zzz"));

        pane.menu(item(pane, QStringLiteral("bmp"))).onRemove();
        QCOMPARE(EditorWorld::keys(model->group(QStringLiteral("images"))->targets), words("zzz"));

        pane.menu(item(pane, QStringLiteral("zzz"))).onAskEveryTime();
        QCOMPARE(model->editingChooser()->target, ext(QStringLiteral("zzz")));
    }

    // Companions move along: html takes htm with it.
    void rowMenuMovesCompanions()
    {
        ModelWorld world;
        const auto model = start(world, SidebarSelection::group(QStringLiteral("docs")));
        const GroupPane pane(*model, model->group(QStringLiteral("docs")), std::nullopt);
        // pdf goes first to show that it takes nothing with it: archive then holds pdf alone.
        // After html is moved, htm is there as well, and the newcomers stand behind pdf.
        pane.menu(item(pane, QStringLiteral("pdf"))).onMove(*model->group(QStringLiteral("archive")));
        QCOMPARE(EditorWorld::keys(model->group(QStringLiteral("archive"))->targets), words("pdf"));
        pane.menu(item(pane, QStringLiteral("html"))).onMove(*model->group(QStringLiteral("archive")));
        QCOMPARE(EditorWorld::keys(model->group(QStringLiteral("archive"))->targets), words("pdf htm html"));
    }

    void barMenuEntries_data()
    {
        // The bar acts on ticked rows, so its menu is tested with ticks instead of a line. It has
        // no entry for asking every time; asking appears as "groups:" and only once an app group
        // has been saved. Removal follows the row menu: offered in a category, absent in the
        // catch-all and in all types.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<bool>("appGroup");
        QTest::addColumn<QString>("entries");
        const QString remove = QStringLiteral("remove:") + AppCopy::Actions::removeFromCategory();
        QTest::newRow("a category") << "images" << words("bmp tif") << true
                                    << QStringLiteral("add:Files,Work+new | move:Archive,Docs | ") + remove +
                                           QStringLiteral(" | groups:Pair");
        QTest::newRow("no app groups")
            << "images" << words("bmp") << false
            << QStringLiteral("add:Files,Work+new | move:Archive,Docs | ") + remove;
        QTest::newRow("the catch-all")
            << "other" << words("odt") << false << "add:Files,Work+new | move:Archive,Docs,Images";
        // Unlike the row menu, the bar on the page of all types also offers the category of the
        // ticked row: bmp is in Images, and Images is still among the destinations.
        QTest::newRow("all types") << "allTypes" << words("bmp") << true
                                   << "add:Files,Work+new | move:Archive,Docs,Images | groups:Pair";
    }

    void barMenuEntries()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, ticked);
        QFETCH(bool, appGroup);
        QFETCH(QString, entries);
        ModelWorld world;
        const auto model = start(world, selectionOf(page));
        // The group is saved only for rows that expect it, so the other rows show the bar without
        // a groups entry.
        if (appGroup)
            model->saveAppGroup(QStringLiteral("Pair"), {Runner(TestApps::app(QStringLiteral("Viewer")))});
        for (const QString& key : ticked)
            model->setEnabled(true, ext(key));
        QCOMPARE(describe(paneFor(*model, page).barMenu()), entries);
    }

    void barMenuActions()
    {
        ModelWorld world;
        const auto model = start(world, SidebarSelection::group(QStringLiteral("images")));
        model->saveAppGroup(QStringLiteral("Pair"), {Runner(TestApps::app(QStringLiteral("Viewer"))),
                                                     Runner(TestApps::app(QStringLiteral("Painter")))});
        const GroupPane pane(*model, model->group(QStringLiteral("images")), std::nullopt);

        // A new profile from the bar needs a ticked row.
        pane.barMenu().onNewProfile();
        QVERIFY(!model->newProfileName());
        model->setEnabled(true, ext(QStringLiteral("bmp")));
        // pdf is planted as a leftover. The bar has to drop it, whereas the row menu fills the
        // same field with the targets of its line. Without this step a bar that left old pending
        // targets in place would go unnoticed.
        model->setPendingProfileTargets(QList<Target>{ext(QStringLiteral("pdf"))});
        pane.barMenu().onNewProfile();
        QCOMPARE(model->newProfileName(), std::optional(QString()));
        QVERIFY(!model->pendingProfileTargets());
        model->cancelNewProfile();

        // Asking with a group gives the ticked bmp a chooser and leaves its tick in place. The
        // move further down relies on that: only tif is ticked in addition, yet bmp and tif both
        // arrive in docs.
        pane.barMenu().onAskWithGroup(model->appGroups().first());
        QVERIFY(model->choosers().contains(ext(QStringLiteral("bmp"))));

        model->setEnabled(true, ext(QStringLiteral("tif")));
        pane.barMenu().onMove(*model->group(QStringLiteral("docs")));
        // tiff is not ticked: it stays, though it shares tif's type.
        QCOMPARE(EditorWorld::keys(model->group(QStringLiteral("docs"))->targets),
                 words("pdf html htm bmp tif"));
        QCOMPARE(EditorWorld::keys(model->group(QStringLiteral("images"))->targets), words("tiff zzz"));
    }

    void barMenuDeletesUndeclared()
    {
        ModelWorld world;
        const auto model = start(world, SidebarSelection::group(QStringLiteral("images")));
        // zzz is the only ticked row, and that makes the title the one for deleting. With bmp and
        // tif ticked, barMenuEntries expects the title for removing from the category.
        model->setEnabled(true, ext(QStringLiteral("zzz")));
        const GroupPane pane(*model, model->group(QStringLiteral("images")), std::nullopt);
        QCOMPARE(pane.barMenu().removeTitle, AppCopy::Actions::delete_());
        pane.barMenu().onRemove();
        QCOMPARE(EditorWorld::keys(model->group(QStringLiteral("images"))->targets), words("tif tiff bmp"));
    }

    // The bar's picker applies at once to the ticked rows; the revert entry only with a recorded default.
    void barPicker()
    {
        ModelWorld world;
        const auto model = start(world, SidebarSelection::allTypes());
        const GroupPane pane(*model, std::nullopt, std::nullopt);
        // bmp has no recorded default, so there is nothing to restore. Once pdf is ticked too, the
        // entry appears: one ticked row with a recorded default is enough, even beside another
        // without one.
        model->setEnabled(true, ext(QStringLiteral("bmp")));
        QVERIFY(!pane.barPicker().restoreDefault);
        QVERIFY(!pane.barPicker().onClear);
        QCOMPARE(Changes::names(pane.barPicker().choices), Changes::names(model->runnerChoices()));
        model->setEnabled(true, ext(QStringLiteral("pdf")));
        QVERIFY(pane.barPicker().restoreDefault);

        // Both bmp and pdf are ticked, but only image/bmp is written. pdf is the line that
        // rowPopoverOffers_data already finds on Painter's own page.
        pane.barPicker().onSelect(TestApps::app(QStringLiteral("Painter")));
        QVERIFY(Changes::waitForChange(*model));
        QCOMPARE(world.writer->writes, (QStringList{QStringLiteral("org.example.Painter -> image/bmp")}));
    }

    void elsewhere_data()
    {
        // The note separates two cases: nothing matches here but something does elsewhere, or
        // nothing matches at all, in which case there are no links. The text in the note is
        // trimmed, so " odt" is quoted as "odt". A match in the catch-all is announced under the
        // title of all types, not under the name of the catch-all.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QStringList>("links");
        namespace C = AppCopy::Category;
        QTest::newRow("found in another category")
            << "images"
            << "pdf" << C::nothingMatchesHere(QStringLiteral("pdf"))
            << QStringList{C::foundElsewhere({QStringLiteral(".pdf")}, QStringLiteral("Docs"), 4)};
        QTest::newRow("found in the catch-all reads all types")
            << "images"
            << " odt" << C::nothingMatchesHere(QStringLiteral("odt"))
            << QStringList{C::foundElsewhere({QStringLiteral(".odt")}, C::allTypes(), 4)};
        QTest::newRow("found nowhere") << "images"
                                       << "qqq" << C::nothingMatches(QStringLiteral("qqq")) << QStringList();
    }

    void elsewhere()
    {
        QFETCH(QString, page);
        QFETCH(QString, filter);
        QFETCH(QString, note);
        QFETCH(QStringList, links);
        ModelWorld world;
        const auto model = start(world, selectionOf(page));
        model->setExtensionFilter(filter);
        // The area belongs under an empty list, so a row is only valid if its search matches
        // nothing on its own page.
        QVERIFY(model->visibleRows().isEmpty());
        const GroupPane::Elsewhere area = paneFor(*model, page).elsewhere();
        QCOMPARE(area.note, note);
        QStringList titles;
        for (const GroupPane::ElsewhereLink& link : area.links)
            titles.append(link.title);
        QCOMPARE(titles, links);
        QVERIFY(!area.more);
    }

    // A match in the catch-all shows all types; the search survives the change of page.
    void elsewhereOpensAllTypesWithTheSearch()
    {
        ModelWorld world;
        const auto model = start(world, SidebarSelection::group(QStringLiteral("images")));
        model->setExtensionFilter(QStringLiteral(" odt"));
        const GroupPane pane(*model, model->group(QStringLiteral("images")), std::nullopt);
        // The link carries the catch-all category, and openMatch turns it into the selection of
        // all types. The search is kept exactly as typed, with its leading space, and still finds
        // the one row for odt on the new page.
        pane.openMatch(pane.elsewhere().links.first().group);
        QCOMPARE(model->selection(), std::optional(SidebarSelection::allTypes()));
        QCOMPARE(model->extensionFilter(), QStringLiteral(" odt"));
        QCOMPARE(model->visibleRows().size(), 1);
    }

    void elsewhereShowsEightLinks_data()
    {
        // Eight links are the limit, and the rest is given as a number: nine matching categories
        // leave 1 over, eleven leave 3. With exactly eight there is no remainder text at all.
        QTest::addColumn<int>("categories");
        QTest::addColumn<std::optional<QString>>("more");
        QTest::newRow("eight") << 8 << std::optional<QString>();
        QTest::newRow("nine") << 9 << std::optional(AppCopy::Category::moreGroups(1));
        QTest::newRow("eleven") << 11 << std::optional(AppCopy::Category::moreGroups(3));
    }

    void elsewhereShowsEightLinks()
    {
        QFETCH(int, categories);
        QFETCH(std::optional<QString>, more);
        ModelWorld world;
        // "here" stays empty, so the search for md finds nothing on the page, while every numbered
        // category holds md and yields a match.
        QList<FileGroup> groups{category(QStringLiteral("here"), QStringLiteral("Here"), {})};
        for (int n = 1; n <= categories; ++n)
            groups.append(category(QStringLiteral("c%1").arg(n), QStringLiteral("Cat %1").arg(n),
                                   {ext(QStringLiteral("md"))}));
        // The categories have to be written before the model starts, so this test starts the model
        // itself and selects the page afterwards.
        world.writeGroups(groups);
        const auto model = world.start();
        model->select(SidebarSelection::group(QStringLiteral("here")));
        model->setExtensionFilter(QStringLiteral("md"));
        const GroupPane::Elsewhere area =
            GroupPane(*model, model->group(QStringLiteral("here")), std::nullopt).elsewhere();
        QCOMPARE(area.links.size(), 8);
        QCOMPARE(area.links.first().group.name, QStringLiteral("Cat 1"));
        QCOMPARE(area.more, more);
    }

    void dragTargets_data()
    {
        // What a drag carries depends on whether the dragged line is ticked. An unticked line
        // takes its own rows and ignores ticks elsewhere; a ticked one takes all ticked targets.
        // Dragging tif with tif, tiff and bmp ticked gives each of the three once, though two of
        // them sit on the dragged line, and in the order bmp, tif, tiff whatever the order of
        // ticking.
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QStringList>("payload");
        QTest::newRow("an unticked line carries its own") << QStringList() << "tif" << words("tif tiff");
        QTest::newRow("an unticked line beside ticks") << words("bmp") << "tif" << words("tif tiff");
        QTest::newRow("a ticked line carries every tick once")
            << words("tif tiff bmp") << "tif" << words("bmp tif tiff");
        QTest::newRow("a ticked one-row line") << words("bmp tif tiff") << "bmp" << words("bmp tif tiff");
    }

    void dragTargets()
    {
        QFETCH(QStringList, ticked);
        QFETCH(QString, dragged);
        QFETCH(QStringList, payload);
        ModelWorld world;
        const auto model = start(world, SidebarSelection::group(QStringLiteral("images")));
        for (const QString& key : ticked)
            model->setEnabled(true, ext(key));
        const GroupPane pane(*model, model->group(QStringLiteral("images")), std::nullopt);
        QCOMPARE(EditorWorld::keys(pane.dragTargets(item(pane, dragged))), payload);
    }

    // Lines without a type or decided by the browser setting are never ticked; a section of only such lines
    // is never all selected and its select all does nothing.
    void sectionsOfUntickableLines()
    {
        ModelWorld world;
        const auto model = start(world, SidebarSelection::group(QStringLiteral("docs")));
        const GroupPane pane(*model, model->group(QStringLiteral("docs")), std::nullopt);
        QVERIFY(!GroupPane::canToggle(item(pane, QStringLiteral("html"))));
        QVERIFY(GroupPane::canToggle(item(pane, QStringLiteral("pdf"))));
        // Every section is asked to select all, but only its tickable lines are passed on. For a
        // section without any the list is empty and the call changes nothing, so pdf ends up as
        // the only tick.
        for (const auto& section : pane.sections()) {
            const QList<GroupPane::Item> toggleable = GroupPane::toggleable(section.items);
            pane.setSection(toggleable, true);
        }
        QCOMPARE(EditorWorld::keys(model->selectedTargets()), words("pdf"));
        // An empty list must not count as all selected, although a plain check that every line is
        // ticked would hold for it. The expected value is therefore true only for the section that
        // begins with pdf.
        for (const auto& section : pane.sections())
            QCOMPARE(GroupPane::isAllSelected(GroupPane::toggleable(section.items)),
                     section.items.first().rows.first().target.key() == u"pdf");
        // With pdf ticked nothing tickable is left, and html, which cannot be ticked, does not
        // keep the command available. Unticking pdf brings it back.
        QVERIFY(!pane.canSelectAll());
        pane.setEnabled(item(pane, QStringLiteral("pdf")), false);
        QVERIFY(pane.canSelectAll());
    }

    // Select none and done act on the shown rows: a ticked row hidden by the search stays ticked, and with it
    // the bar.
    void doneLeavesHiddenTicks()
    {
        ModelWorld world;
        const auto model = start(world, SidebarSelection::group(QStringLiteral("images")));
        const GroupPane pane(*model, model->group(QStringLiteral("images")), std::nullopt);
        QVERIFY(!pane.showsSelectionBar());
        model->setIsSelecting(true);
        QVERIFY(pane.showsSelectionBar());
        QVERIFY(pane.showsTicks());
        // Three of the four rows are taken. zzz is left out here, although
        // barMenuDeletesUndeclared can tick it directly through the model.
        pane.selectAll();
        QCOMPARE(EditorWorld::keys(model->selectedTargets()), words("bmp tif tiff"));
        QCOMPARE(pane.selectedCount(), 3);
        // Only bmp is shown from here on, so selecting none takes away that one tick and leaves
        // tif and tiff.
        model->setExtensionFilter(QStringLiteral("bmp"));
        pane.selectNone();
        QCOMPARE(EditorWorld::keys(model->selectedTargets()), words("tif tiff"));
        // Tick mode ends, but the two hidden ticks remain and keep the bar up: it shows while
        // ticking is on or while any row is ticked. Once the search is cleared, a second call
        // reaches those rows and the bar goes away.
        pane.done();
        QVERIFY(!model->isSelecting());
        QCOMPARE(EditorWorld::keys(model->selectedTargets()), words("tif tiff"));
        QVERIFY(pane.showsSelectionBar());
        model->setExtensionFilter(QString());
        pane.done();
        QVERIFY(!pane.showsSelectionBar());
    }

    // While a change runs outside tick mode the progress shows; in tick mode the bar shows it itself.
    void progressOrBar()
    {
        ModelWorld world;
        const auto model = start(world, SidebarSelection::group(QStringLiteral("images")));
        const GroupPane pane(*model, model->group(QStringLiteral("images")), std::nullopt);
        // The checks that follow must come before anything waits, because the change has only just
        // begun and counts as running until it is waited for. The wait at the end lets it finish
        // before the model and the world are destroyed.
        pane.picker(item(pane, QStringLiteral("bmp"))).onSelect(TestApps::app(QStringLiteral("Painter")));
        QVERIFY(model->isApplying());
        QVERIFY(pane.showsProgress());
        model->setIsSelecting(true);
        QVERIFY(!pane.showsProgress());
        QVERIFY(pane.showsSelectionBar());
        QVERIFY(Changes::waitForChange(*model));
    }

    // The page follows the category as the model has it now.
    void headerFollowsARename()
    {
        ModelWorld world;
        const auto model = start(world, SidebarSelection::group(QStringLiteral("images")));
        // The pane is given the category while it is still named Images. The rename happens
        // afterwards in the model, so the new title can only come from looking the category up
        // again, not from the value passed in here.
        const GroupPane pane(*model, model->group(QStringLiteral("images")), std::nullopt);
        model->beginTitleEdit(QStringLiteral("Images"));
        model->setTitleDraft(QStringLiteral("Pictures"));
        model->commitTitleEdit();
        QCOMPARE(pane.title(), QStringLiteral("Pictures"));
    }

    void openWebLinks()
    {
        ModelWorld world;
        const auto model = start(world, SidebarSelection::group(QStringLiteral("docs")));
        QList<PreferencesTab> opened;
        // The handler has to be in place before openWebLinks is called, since it is the only thing
        // that records the request. The comparison also fixes the number of requests: exactly one,
        // for the tab of web links.
        model->setOpenPreferences([&](PreferencesTab tab) { opened.append(tab); });
        GroupPane(*model, model->group(QStringLiteral("docs")), std::nullopt).openWebLinks();
        QCOMPARE(opened, QList<PreferencesTab>{PreferencesTab::WebLinks});
    }
};

// Supplies the entry point that runs the test class. The generated moc code is included after it
// because a class with Q_OBJECT defined in a .cpp file needs that code in the same file, behind
// the class definition.
QUORVALEN_WIDGET_TEST_MAIN(TestGroupPane)
#include "tst_grouppane.moc"
