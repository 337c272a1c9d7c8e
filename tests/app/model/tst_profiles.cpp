/*
 * Checks how the app model shows, filters and edits profiles against a made-up desktop of types,
 * apps, handlers and settings files. Every test fills a fresh ModelWorld through populate, adjusts
 * it where needed, starts a model from it and then drives the model by its public calls. The data
 * functions hold tables in a compact text form, which describe and keys produce from the model's
 * own lists for comparison. Tests that must know whether an edit was saved delete the profiles
 * file after the start and look whether it came back. The tests share no state beyond static
 * helpers, so they can run in any order.
 */
#include "support/Changes.h"
#include "support/ModelWorld.h"

#include "AppCopy.h"

#include <QSignalSpy>
#include <QTest>

// Profile editing: the rows of the selected profile, their filter, ticks and bulk choices, new, duplicated
// and deleted profiles, the new-profile sheet, targets added from a page and edits of entries.
class TestProfiles : public QObject
{
    Q_OBJECT

    // Viewer opens png, Painter jpg; Quorvalen holds tif with a route to Painter and bmp without one; Editor
    // opens txt and mailto links; Browser html. png was Painter's before. jpg asks between Viewer and
    // Painter.
    static void populate(ModelWorld& world)
    {
        world.type(QStringLiteral("image/png"), {QStringLiteral("png")});
        world.type(QStringLiteral("image/jpeg"), {QStringLiteral("jpg")});
        // Two extensions on one type: this is what makes the tif row report that it shares its
        // handler with tiff. No type at all is made for zzz, which leaves that entry unresolved.
        world.type(QStringLiteral("image/tiff"), {QStringLiteral("tif"), QStringLiteral("tiff")});
        world.type(QStringLiteral("image/bmp"), {QStringLiteral("bmp")});
        world.type(QStringLiteral("text/plain"), {QStringLiteral("txt")});
        world.type(QStringLiteral("public.html"), {QStringLiteral("html")});
        const AppRef viewer = world.app(QStringLiteral("Viewer"));
        const AppRef painter = world.app(QStringLiteral("Painter"));
        const AppRef editor = world.app(QStringLiteral("Editor"));
        const AppRef browser = world.app(QStringLiteral("Browser"));
        // Quorvalen is an app of this world like the others, so it can be listed for a type and be
        // its handler at the same time.
        const AppRef self = world.app(QStringLiteral("Quorvalen"));
        using A = Association;
        // The list holds the apps offered for the type, the last argument the one that opens it
        // now. Viewer comes before Painter here, while the rows are expected to give them by name.
        world.handlers(A::contentType(QStringLiteral("image/png")), {viewer, painter}, viewer);
        world.handlers(A::contentType(QStringLiteral("image/jpeg")), {viewer, painter}, painter);
        world.handlers(A::contentType(QStringLiteral("image/tiff")), {self, viewer, painter}, self);
        world.handlers(A::contentType(QStringLiteral("image/bmp")), {self, viewer}, self);
        world.handlers(A::contentType(QStringLiteral("text/plain")), {editor, viewer}, editor);
        world.handlers(A::contentType(QStringLiteral("public.html")), {browser, viewer}, browser);
        world.handlers(A::urlScheme(QStringLiteral("mailto")), {editor}, editor);
        // Only tif gets a route. bmp is held by Quorvalen too but leads nowhere, so a profile made
        // from the page gets Painter for tif and no app for bmp.
        world.routes->set(painter, QStringLiteral("image/tiff"));
        // First seen before Quorvalen held tif.
        world.baselines->record(
            {{QStringLiteral("image/png"), Runner(painter)}, {QStringLiteral("image/tiff"), Runner(viewer)}});
        // What a scan of the desktop reports: the extensions first, then the link schemes. zzz is
        // left out, so the profile names a target that nothing else knows.
        world.discovery->found = {{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("tif"),
                                   QStringLiteral("tiff"), QStringLiteral("bmp"), QStringLiteral("txt"),
                                   QStringLiteral("html")},
                                  {QStringLiteral("mailto")}};
        // The images page shows png, jpg, tif and bmp only. Tests rely on txt, html and mailto:
        // being absent from it when they pass targets the page does not show.
        world.writeGroups({category(QStringLiteral("images"), QStringLiteral("Images"),
                                    {ext(QStringLiteral("png")), ext(QStringLiteral("jpg")),
                                     ext(QStringLiteral("tif")), ext(QStringLiteral("bmp"))}),
                           category(QStringLiteral("links"), QStringLiteral("Links"),
                                    {scheme(QStringLiteral("mailto"))}, Target::Kind::UrlScheme)});
        // One path rule goes with the two apps, so an entry copied from this chooser reads
        // "jpg=-?Viewer,Painter#1" in the tables.
        world.writeChoosers({Chooser{ext(QStringLiteral("jpg")),
                                     {Runner(viewer), Runner(painter)},
                                     {{painter.bundleID, QStringLiteral("/art/")}}}});
        // Exactly one profile is stored, and tests that count profiles or expect a list of just
        // work() depend on that.
        world.writeProfiles({work()});
    }

    // Makes an entry from its written key. The kind passed to parse is only the fallback: "png"
    // becomes an extension, while the colon in "mailto:" makes a link. The key must parse, since
    // the result is used unchecked, and an empty app name gives an entry without an app.
    static ProfileEntry entry(const QString& key, const QString& app)
    {
        const Target target = *Target::parse(key, Target::Kind::FileExtension);
        return ProfileEntry(target, app.isEmpty() ? std::nullopt : std::optional(Runner(TestApps::app(app))));
    }

    // png → Viewer, jpg → Gone (not installed), tif → Quorvalen, txt asks, html → Browser, mailto: → Editor,
    // zzz without an app.
    static Profile work()
    {
        // An asking entry has no app of its own; it carries the apps to choose from and the path
        // rules. Here that is Viewer and Editor with one rule, written "txt=-?Viewer,Editor#1".
        ProfileEntry asking(ext(QStringLiteral("txt")), std::nullopt,
                            QList<Runner>{Runner(TestApps::app(QStringLiteral("Viewer"))),
                                          Runner(TestApps::app(QStringLiteral("Editor")))},
                            {{QStringLiteral("org.example.Editor"), QStringLiteral("/w/")}});
        // The order of the entries matters: rows are expected in it, ticks keeps the first four,
        // and entryEdits replaces the one at index 1, jpg.
        return Profile{QStringLiteral("work"),
                       QStringLiteral("Work"),
                       {entry(QStringLiteral("png"), QStringLiteral("Viewer")),
                        entry(QStringLiteral("jpg"), QStringLiteral("Gone")),
                        entry(QStringLiteral("tif"), QStringLiteral("Quorvalen")), asking,
                        entry(QStringLiteral("html"), QStringLiteral("Browser")),
                        entry(QStringLiteral("mailto:"), QStringLiteral("Editor")),
                        entry(QStringLiteral("zzz"), QString())}};
    }

    // Keeps the order of the rows, so a comparison checks their order as well as their number.
    // Links come out with their colon, as "mailto:".
    static QStringList keys(const QList<ProfileRow>& rows)
    {
        QStringList result;
        for (const ProfileRow& row : rows)
            result.append(row.target.key());
        return result;
    }

    // Finds a row whether or not the filter shows it. The result refers into the model's rows, so
    // read it before a selection or an edit rebuilds them. A missing key ends the whole test
    // program through qFatal instead of failing one test.
    static const ProfileRow& row(const AppModel& model, const QString& key)
    {
        for (const ProfileRow& row : model.profileRows())
            if (row.target.key() == key)
                return row;
        qFatal("No row %s", qPrintable(key));
    }

    // Turns each entry into the short form of the tables: the key, "=", then the app or "-" for
    // none, "?" with the apps to choose from, and "#" with the number of path rules.
    // "jpg=Editor#1" is jpg with Editor and one rule.
    static QStringList describe(const QList<ProfileEntry>& entries)
    {
        QStringList lines;
        for (const ProfileEntry& e : entries)
            lines.append(Changes::describe(e));
        return lines;
    }

    // The path is worked out from the world's two folders, so the tests delete and read the same
    // file that the model is expected to write.
    static QString profilesFile(const ModelWorld& world)
    {
        return Locations(world.local, world.portable).profilesFile();
    }

    // A file that is missing or cannot be loaded reads as an empty list. Tests that must tell
    // "nothing written" from "an empty list written" therefore ask QFile::exists instead.
    static QList<Profile> onDisk(const ModelWorld& world)
    {
        return JSONFile::load<QList<Profile>>(profilesFile(world)).value_or(QList<Profile>());
    }

private Q_SLOTS:
    // Looks at one row for each state an entry can be in here: installed app, missing app, held by
    // Quorvalen, asking, browser-owned and unknown.
    void rows_fields()
    {
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        model->select(SidebarSelection::profile(QStringLiteral("work")));
        QCOMPARE(keys(model->profileRows()), words("png jpg tif txt html mailto: zzz"));
        // No filter or scope is set yet, so the visible rows must equal the full list.
        QCOMPARE(keys(model->visibleProfileRows()), keys(model->profileRows()));

        const ProfileRow& png = row(*model, QStringLiteral("png"));
        QCOMPARE(png.runner->name, QStringLiteral("Viewer"));
        QCOMPARE(png.runnerName, std::optional(QStringLiteral("Viewer")));
        // Viewer opens png directly, so Quorvalen neither holds nor routes it and there is no
        // route target to show.
        QVERIFY(!png.isHeldByProxy && !png.isRoutedNow && !png.routedTo);
        QCOMPARE(Changes::names(png.candidates), words("Painter Viewer"));
        // The recorded app comes from the baselines, where Painter was noted, and not from Viewer,
        // which opens png now.
        QCOMPARE(png.recordedDefault->name, QStringLiteral("Painter"));
        QVERIFY(!png.isUndeclared);
        QVERIFY(png.ask.isEmpty());

        // Gone is named by the entry but was never added to the world. The row has no app to use,
        // yet keeps the name from the entry so that the user can see what is missing.
        const ProfileRow& jpg = row(*model, QStringLiteral("jpg"));
        QVERIFY(!jpg.runner);
        QCOMPARE(jpg.runnerName, std::optional(QStringLiteral("Gone")));
        // Without an installed app the recorded handler itself is shown.
        QCOMPARE(jpg.recordedDefault->name, QStringLiteral("Painter"));

        // The entry names Quorvalen: the route decides where tif goes.
        const ProfileRow& tif = row(*model, QStringLiteral("tif"));
        // Held and routed are separate facts: Quorvalen is the current handler of image/tiff, and
        // the world also has a route for it.
        QVERIFY(tif.isHeldByProxy && tif.isRoutedNow);
        QCOMPARE(tif.routedTo->name, QStringLiteral("Painter"));
        QCOMPARE(tif.sharedWith, words("tif tiff"));
        QCOMPARE(tif.recordedDefault->name, QStringLiteral("Viewer"));

        // An asking entry has no app name. Its apps stay in the order of the entry, Viewer before
        // Editor, where candidates are sorted by name.
        const ProfileRow& txt = row(*model, QStringLiteral("txt"));
        QVERIFY(!txt.runnerName);
        QCOMPARE(Changes::names(txt.ask), words("Viewer Editor"));

        // Browser opens html, yet no recorded default is offered, because the type belongs to the
        // browser and is not restored on its own.
        const ProfileRow& html = row(*model, QStringLiteral("html"));
        QVERIFY(!html.recordedDefault);
        QVERIFY(html.resolved->isBrowserOwned());

        // No type declares zzz, so nothing can be derived from it: no resolved type, no
        // candidates, no recorded app. The row still exists, since the profile names it.
        const ProfileRow& zzz = row(*model, QStringLiteral("zzz"));
        QVERIFY(!zzz.resolved && zzz.candidates.isEmpty() && !zzz.recordedDefault);
        QVERIFY(zzz.isUndeclared);

        // Another selection empties them.
        model->select(SidebarSelection::allTypes());
        QVERIFY(model->profileRows().isEmpty() && model->visibleProfileRows().isEmpty());
        QVERIFY(model->profileRunnerChoices().isEmpty());
    }

    // Each case gives a scope, the filter text and the keys that stay visible, in row order.
    void filter_data()
    {
        QTest::addColumn<RowScope>("scope");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("visible");
        QTest::newRow("everything") << RowScope::All << ""
                                    << "png jpg tif txt html mailto: zzz";
        // With a leading point only extensions that begin with the text match: tif and txt stay,
        // while html and mailto: drop out although both contain a t.
        QTest::newRow("a point searches extensions") << RowScope::All << ".t"
                                                     << "tif txt";
        QTest::newRow("links only") << RowScope::Links << "t"
                                    << "mailto:";
        // Scope and filter must both hold. The point asks for an extension and the scope allows
        // only links, so nothing is left.
        QTest::newRow("links, an extension typed") << RowScope::Links << ".png"
                                                   << "";
        // Measured against the recorded app, not the current one: png counts because Painter is
        // recorded and the entry says Viewer, although Viewer already opens png. html and mailto:
        // keep their usual apps, and zzz has nothing to differ from.
        QTest::newRow("changed") << RowScope::Changed << ""
                                 << "png jpg tif txt";
        QTest::newRow("asking") << RowScope::Asking << ""
                                << "txt";
        // The text is also looked for in the content type. txt is text/plain and html is
        // public.html, so neither matches "image/".
        QTest::newRow("by content type") << RowScope::Files << "image/"
                                         << "png jpg tif";
    }
    void filter()
    {
        QFETCH(RowScope, scope);
        QFETCH(QString, filter);
        QFETCH(QString, visible);
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        model->select(SidebarSelection::profile(QStringLiteral("work")));
        model->setRowScope(scope);
        model->setExtensionFilter(filter);
        // Empty parts are skipped because splitting an empty string would otherwise give one empty
        // key, which never equals an empty list of rows.
        QCOMPARE(keys(model->visibleProfileRows()), visible.split(u' ', Qt::SkipEmptyParts));
        // Filtering only hides rows. All seven entries stay in the full list, so edits and ticks
        // can still reach them.
        QCOMPARE(model->profileRows().size(), 7);
    }

    // Ticks live in the rows and survive a rebuild; ticking all leaves hidden and browser-owned rows alone.
    void ticks()
    {
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        model->select(SidebarSelection::profile(QStringLiteral("work")));
        QVERIFY(!model->hasProfileSelection());
        QVERIFY(!model->profileKind()); // mixed

        // html is ticked before png, and a target without a row is ticked too. The selection must
        // come back in row order and leave the unknown one out.
        model->setProfileEnabled(true, ext(QStringLiteral("html")));
        model->setProfileEnabled(true, ext(QStringLiteral("png")));
        model->setProfileEnabled(true, ext(QStringLiteral("absent")));
        QCOMPARE(model->selectedProfileTargets(),
                 Target::split(QStringLiteral("png html"), Target::Kind::FileExtension));
        QVERIFY(model->hasProfileSelection());
        // Two rows are ticked but html has no recorded app, so it is passed over and Painter,
        // recorded for png, is the one common name.
        QCOMPARE(model->selectedProfileRecordedDefaultName(), std::optional(QStringLiteral("Painter")));
        QVERIFY(model->hasSelectedProfileRecordedDefault());

        // Unticking all clears png but not html, which is browser-owned and changes only when
        // ticked or unticked by itself. With html alone left there is no recorded app to restore.
        model->setAllProfileEnabled(false);
        QCOMPARE(model->selectedProfileTargets(), QList<Target>{ext(QStringLiteral("html"))});
        QVERIFY(!model->hasSelectedProfileRecordedDefault());

        // Only tif and txt are visible now, so ticking all adds just these two. png and jpg stay
        // unticked, and html keeps its earlier tick although the filter hides it.
        model->setExtensionFilter(QStringLiteral(".t"));
        model->setAllProfileEnabled(true);
        QCOMPARE(model->selectedProfileTargets(),
                 Target::split(QStringLiteral("tif txt html"), Target::Kind::FileExtension));
        // Two different recorded apps (Viewer for tif, Editor for txt).
        QVERIFY(!model->selectedProfileRecordedDefaultName());

        // Keeps png, jpg, tif and txt. The rows are rebuilt: html takes its tick with it, while
        // tif and txt are matched by target and stay ticked.
        model->update(Profile{QStringLiteral("work"), QStringLiteral("Work"), work().entries.mid(0, 4)});
        QCOMPARE(model->selectedProfileTargets(),
                 Target::split(QStringLiteral("tif txt"), Target::Kind::FileExtension));
        // With the mailto: entry gone only extensions remain, so the profile has a single kind
        // again.
        QCOMPARE(model->profileKind(), std::optional(Target::Kind::FileExtension));
    }

    // The apps offered for the ticked rows: every app any of them lists; the ticked entries' one app
    // preselected, or its name when it is not installed.
    void bulkChoices_data()
    {
        // Choices are names parted by blanks. An empty "selected" beside a filled "name" means
        // that the entries agree on an app which is not installed.
        QTest::addColumn<QString>("ticked");
        QTest::addColumn<QString>("choices");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("name");
        // Without ticks the choices come from all rows. Quorvalen is listed for tif but is not
        // offered, and the entries name different apps, so none is preselected.
        QTest::newRow("nothing ticked: every row's apps") << ""
                                                          << "Browser Editor Painter Viewer"
                                                          << ""
                                                          << "";
        QTest::newRow("an app that is not installed") << "jpg"
                                                      << "Painter Viewer"
                                                      << ""
                                                      << "Gone";
        QTest::newRow("one installed app") << "png"
                                           << "Painter Viewer"
                                           << "Viewer"
                                           << "Viewer";
        // png says Viewer and jpg says Gone. Since they disagree, neither an app nor a name is
        // given, even though one of the two is installed.
        QTest::newRow("two apps") << "png jpg"
                                  << "Painter Viewer"
                                  << ""
                                  << "";
        QTest::newRow("no app") << "txt"
                                << "Editor Painter Viewer"
                                << ""
                                << "";
        // The test empties the list of apps for mailto:. Editor must be offered all the same, or
        // the preselected app would not be among the choices.
        QTest::newRow("an app the candidates lack") << "mailto:"
                                                    << "Editor"
                                                    << "Editor"
                                                    << "Editor";
    }
    void bulkChoices()
    {
        QFETCH(QString, ticked);
        QFETCH(QString, choices);
        QFETCH(QString, selected);
        QFETCH(QString, name);
        ModelWorld world;
        populate(world);
        // Editor takes mailto links but is not listed for them.
        world.handlers(Association::urlScheme(QStringLiteral("mailto")), {},
                       world.app(QStringLiteral("Editor")));
        // The handlers are changed before the start, so the model's first rows are already built
        // from the emptied list.
        const auto model = world.start();
        model->select(SidebarSelection::profile(QStringLiteral("work")));
        // An empty "ticked" splits into no targets, so the loop does nothing and the case runs
        // with no row ticked.
        for (const Target& target : Target::split(ticked, Target::Kind::FileExtension))
            model->setProfileEnabled(true, target);
        QCOMPARE(Changes::names(model->profileRunnerChoices()), choices.split(u' ', Qt::SkipEmptyParts));
        // A missing app is compared as an empty string, which is how the table writes it.
        QCOMPARE(model->selectedProfileRunner() ? model->selectedProfileRunner()->name : QString(), selected);
        QCOMPARE(model->selectedProfileRunnerName().value_or(QString()), name);
    }

    // Both calls append a profile, select it and save at once, without a separate step to store
    // it.
    void addAndDuplicate()
    {
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        model->addProfile();
        const Profile added = model->profiles().last();
        QCOMPARE(added.name, AppCopy::Sidebar::newProfileName());
        QVERIFY(added.entries.isEmpty());
        QCOMPARE(model->selection(), std::optional(SidebarSelection::profile(added.id)));
        QCOMPARE(onDisk(world).last(), added);

        model->duplicate(work());
        const Profile copy = model->profiles().last();
        // The copy needs an id of its own: selecting, editing and deleting all find a profile by
        // id, so a shared one would hit both.
        QVERIFY(copy.id != QStringLiteral("work") && copy.id != added.id);
        QCOMPARE(copy.name, AppCopy::Sidebar::copyName(QStringLiteral("Work")));
        // Entries are copied whole, including the choice of apps and the path rule of txt.
        QCOMPARE(copy.entries, work().entries);
        QCOMPARE(model->selection(), std::optional(SidebarSelection::profile(copy.id)));
        QCOMPARE(onDisk(world), model->profiles());
    }

    // Deleting the selected profile selects the next by name, else the one before, else all types.
    void deleteProfile_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("after");
        // By name the order is Alpha, Beta, Gamma, but the file holds c, a, b. After deleting b
        // the next by name is c; going by the stored order, b would be the last and have no next.
        QTest::newRow("the next by name") << "b"
                                          << "b"
                                          << "profile:c";
        // Gamma is last by name, so the selection steps back to Beta, although c stands first in
        // the file.
        QTest::newRow("the last by name") << "c"
                                          << "c"
                                          << "profile:b";
        QTest::newRow("not the selected one") << "a"
                                              << "c"
                                              << "profile:a";
        QTest::newRow("the only profile") << "only"
                                          << "only"
                                          << "allTypes";
        // An unknown id removes nothing and leaves the selection alone. The list is still saved,
        // as the test finds all three profiles in the file again.
        QTest::newRow("one already gone") << "a"
                                          << "gone"
                                          << "profile:a";
    }
    void deleteProfile()
    {
        QFETCH(QString, selected);
        QFETCH(QString, deleted);
        QFETCH(QString, after);
        ModelWorld world;
        populate(world);
        // Stored out of name order.
        if (selected == u"only")
            world.writeProfiles({Profile{QStringLiteral("only"), QStringLiteral("Only"), {}}});
        else
            world.writeProfiles({Profile{QStringLiteral("c"), QStringLiteral("Gamma"), {}},
                                 Profile{QStringLiteral("a"), QStringLiteral("Alpha"), {}},
                                 Profile{QStringLiteral("b"), QStringLiteral("Beta"), {}}});
        const auto model = world.start();
        model->select(SidebarSelection::profile(selected));
        // The start has already read the file. Removing it now means that any profiles found there
        // later were written by the deletion.
        QVERIFY(QFile::remove(profilesFile(world)));
        // Made after the selection, so it counts only the row changes that the deletion causes.
        QSignalSpy rows(model.get(), &AppModel::profileRowsChanged);
        // Only the id is filled in, which shows that the name and the entries passed play no part
        // in finding the profile.
        model->deleteProfile(Profile{deleted, QString(), {}});
        for (const Profile& profile : model->profiles())
            QVERIFY(profile.id != deleted);
        QCOMPARE(onDisk(world), model->profiles());
        // Eight is the length of "profile:", so "profile:c" leaves the id c.
        QCOMPARE(model->selection(),
                 std::optional(after == u"allTypes" ? SidebarSelection::allTypes()
                                                    : SidebarSelection::profile(after.mid(8))));
        QVERIFY(!rows.isEmpty());
    }

    // The sheet's profile takes the shown type rows it names: their chooser, else the app that opens them,
    // Quorvalen without a route counting as none.
    void newProfileSheet_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pending"); // "-" for none: the ticked rows
        QTest::addColumn<QString>("entries"); // empty when no profile is made
        // Blanks and the line break around the name are trimmed to "Trip". Quorvalen holds tif, so
        // the entry takes the app at the end of the route, Painter.
        QTest::newRow("the targets of one row") << "  Trip \n"
                                                << "tif"
                                                << "tif=Painter";
        // Entries follow the rows of the page, here by extension and not in the order of the
        // group. bmp has no route and so no app, jpg takes over the chooser with its rule, and png
        // takes its current app.
        QTest::newRow("the ticked rows") << "Trip"
                                         << "-"
                                         << "bmp=- jpg=-?Viewer,Painter#1 png=Viewer tif=Painter";
        QTest::newRow("a blank name") << " \n"
                                      << "-"
                                      << "";
        // Both targets exist, but the images page has no rows for them, so there is nothing to
        // fill the profile with and none is made.
        QTest::newRow("targets no row shows") << "Trip"
                                              << "txt mailto:"
                                              << "";
    }
    void newProfileSheet()
    {
        QFETCH(QString, name);
        QFETCH(QString, pending);
        QFETCH(QString, entries);
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        model->select(SidebarSelection::group(QStringLiteral("images")));
        // Ticks all type rows of the page. The cases with pending targets must use those and
        // ignore these ticks.
        model->setAllEnabled(true);
        const qsizetype before = model->profiles().size();

        // An empty name is still a name, so the sheet counts as open; only no value at all means
        // that it is closed.
        model->setNewProfileName(QString());
        // No value means "use the ticked rows". A given list, even one that matches no row, takes
        // their place.
        model->setPendingProfileTargets(
            pending == u"-" ? std::nullopt
                            : std::optional(Target::split(pending, Target::Kind::FileExtension)));
        model->setNewProfileName(name);
        model->confirmNewProfile();
        // Confirming closes the sheet and drops the pending targets whether or not a profile was
        // made, so they cannot leak into the next one.
        QVERIFY(!model->newProfileName());
        QVERIFY(!model->pendingProfileTargets());
        if (entries.isEmpty()) {
            QCOMPARE(model->profiles().size(), before);
            // When no profile is made the user stays on the page they were on, and no message is
            // shown.
            QCOMPARE(model->selection(), std::optional(SidebarSelection::group(QStringLiteral("images"))));
            QVERIFY(!model->message());
            return;
        }
        const Profile made = model->profiles().last();
        QCOMPARE(made.name, QStringLiteral("Trip"));
        QCOMPARE(describe(made.entries), entries.split(u' '));
        QCOMPARE(model->selection(), std::optional(SidebarSelection::profile(made.id)));
        QCOMPARE(onDisk(world).last(), made);
        QVERIFY(!model->message());
    }

    void newProfileSheet_cancel()
    {
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        QSignalSpy told(model.get(), &AppModel::newProfileNameChanged);
        model->cancelNewProfile();
        // Cancelling a sheet that is not open must not send a change signal.
        QCOMPARE(told.size(), 0);
        model->setNewProfileName(QStringLiteral("Trip"));
        model->setPendingProfileTargets(QList<Target>{ext(QStringLiteral("png"))});
        model->cancelNewProfile();
        QVERIFY(!model->newProfileName() && !model->pendingProfileTargets());
        // One signal for setting the name and one for clearing it; the pending targets do not add
        // to this count.
        QCOMPARE(told.size(), 2);
        QCOMPARE(model->profiles().size(), 1);
    }

    // Targets of the page join a profile, replacing the entries they already have there.
    void addTargetsToProfile_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("targets");
        QTest::addColumn<QString>("entries");
        QTest::addColumn<int>("counted");
        // png and jpg keep their places and get what the page shows, so jpg changes from Gone to
        // the chooser. bmp is new and goes to the end, although it was named first. The count of 3
        // covers replaced and appended entries alike.
        QTest::newRow("replaced and appended")
            << "work"
            << "bmp png jpg"
            << "png=Viewer jpg=-?Viewer,Painter#1 tif=Quorvalen txt=-?Viewer,Editor#1 "
               "html=Browser mailto:=Editor zzz=- bmp=-"
            << 3;
        // The profile has entries for both, but the images page shows neither, so they stay as
        // they are and nothing is saved.
        QTest::newRow("targets the page does not show") << "work"
                                                        << "txt html"
                                                        << "" << 0;
        QTest::newRow("a profile that is gone") << "gone"
                                                << "png"
                                                << "" << 0;
    }
    void addTargetsToProfile()
    {
        QFETCH(QString, profile);
        QFETCH(QString, targets);
        QFETCH(QString, entries);
        QFETCH(int, counted);
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        model->select(SidebarSelection::group(QStringLiteral("images")));
        // Lets the cases without an effect prove that no save took place: the file must still be
        // missing afterwards.
        QVERIFY(QFile::remove(profilesFile(world)));
        model->addTargets(Target::split(targets, Target::Kind::FileExtension),
                          Profile{profile, QString(), {}});
        if (entries.isEmpty()) {
            QCOMPARE(model->profiles(), QList<Profile>{work()});
            QVERIFY(!QFile::exists(profilesFile(world)));
            QVERIFY(!model->message());
            return;
        }
        QCOMPARE(describe(model->profiles().first().entries), entries.split(u' '));
        QCOMPARE(onDisk(world), model->profiles());
        // The profile was passed with an empty name, so "Work" in the message must come from the
        // stored one.
        QCOMPARE(model->message(),
                 std::optional(AppCopy::Message::addedToProfile(counted, QStringLiteral("Work"))));
    }

    // Each edit changes the stored profile with the id given; an entry's path rules are never lost. png and
    // jpg are ticked.
    void entryEdits_data()
    {
        // The first word names the call to make, an optional second word a variant: another
        // target, a profile that is gone, or no ticks.
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("entries"); // "unchanged": nothing written
        // The five entries that no case touches, in their order, so each expected text spells out
        // only png and jpg.
        const QString rest =
            QStringLiteral("tif=Quorvalen txt=-?Viewer,Editor#1 html=Browser mailto:=Editor zzz=-");
        // Setting an app ends the asking, so "?Viewer,Painter" goes away, but the path rule stays
        // as "#1".
        QTest::newRow("setEntryRunner")
            << "setEntryRunner" << QStringLiteral("png=Viewer jpg=Editor#1 ") + rest;
        QTest::newRow("setEntryRunner, no such entry") << "setEntryRunner bmp"
                                                       << "unchanged";
        // jpg loses its list of apps as well: cleared means neither an app nor a question, with
        // only the rule kept.
        QTest::newRow("clearEntryRunner") << "clearEntryRunner" << QStringLiteral("png=- jpg=-#1 ") + rest;
        QTest::newRow("removeEntry") << "removeEntry" << QStringLiteral("png=Viewer ") + rest;
        // The entries stay the same, but unlike the "unchanged" cases the profile is written
        // again.
        QTest::newRow("removeEntry, no such entry")
            << "removeEntry bmp" << QStringLiteral("png=Viewer jpg=-?Viewer,Painter#1 ") + rest;
        QTest::newRow("setRunnerForSelectedEntries")
            << "setRunnerForSelectedEntries" << QStringLiteral("png=Editor jpg=Editor#1 ") + rest;
        QTest::newRow("clearRunnerForSelectedEntries")
            << "clearRunnerForSelectedEntries" << QStringLiteral("png=- jpg=-#1 ") + rest;
        QTest::newRow("removeSelectedEntries") << "removeSelectedEntries" << rest;
        // Only the named entry is restored. jpg is ticked too but keeps its chooser.
        QTest::newRow("restoreRecordedDefaultEntry")
            << "restoreRecordedDefaultEntry" << QStringLiteral("png=Painter jpg=-?Viewer,Painter#1 ") + rest;
        // html is browser-owned and has no recorded app, so the call leaves the entry alone and
        // writes nothing.
        QTest::newRow("restoreRecordedDefaultEntry, none recorded") << "restoreRecordedDefaultEntry html"
                                                                    << "unchanged";
        // Both ticked entries go back to Painter, their recorded app. For jpg that replaces the
        // question while its rule is kept.
        QTest::newRow("restoreRecordedDefaultForSelectedEntries")
            << "restoreRecordedDefaultForSelectedEntries"
            << QStringLiteral("png=Painter jpg=Painter#1 ") + rest;
        QTest::newRow("nothing ticked") << "setRunnerForSelectedEntries untick"
                                        << "unchanged";
        QTest::newRow("a profile that is gone") << "setEntryRunner gone"
                                                << "unchanged";
    }
    void entryEdits()
    {
        QFETCH(QString, edit);
        QFETCH(QString, entries);
        ModelWorld world;
        populate(world);
        Profile edited = work();
        // jpg asks with a path rule.
        edited.entries[1] = ProfileEntry(ext(QStringLiteral("jpg")), std::nullopt,
                                         QList<Runner>{Runner(TestApps::app(QStringLiteral("Viewer"))),
                                                       Runner(TestApps::app(QStringLiteral("Painter")))},
                                         {{QStringLiteral("org.example.Painter"), QStringLiteral("/art/")}});
        // Takes the place of the profile list from populate, and must come before the start, which
        // reads the file.
        world.writeProfiles({edited});
        world.baselines->record(
            {{QStringLiteral("image/jpeg"), Runner(TestApps::app(QStringLiteral("Painter")))}});
        const auto model = world.start();
        model->select(SidebarSelection::profile(QStringLiteral("work")));
        // "setEntryRunner bmp" gives the call "setEntryRunner" and the variant "bmp"; without a
        // second word the variant is empty.
        const QString operation = edit.section(u' ', 0, 0);
        const QString variant = edit.section(u' ', 1);
        if (variant != u"untick") {
            model->setProfileEnabled(true, ext(QStringLiteral("png")));
            model->setProfileEnabled(true, ext(QStringLiteral("jpg")));
        }
        // Carries an id and no entries, so an edit that took this profile at its word would wipe
        // the stored entries.
        const Profile target{
            variant == u"gone" ? QStringLiteral("gone") : QStringLiteral("work"), QString(), {}};
        // A variant that names an extension wins. Otherwise calls that restore get png and
        // setEntryRunner gets jpg, whose chooser and rule show what an edit keeps.
        const Target one =
            ext(variant == u"bmp" || variant == u"html"                           ? variant
                : operation == u"removeEntry" || operation.startsWith(u"restore") ? QStringLiteral("png")
                                                                                  : QStringLiteral("jpg"));
        const AppRef editor = world.app(QStringLiteral("Editor"));
        QVERIFY(QFile::remove(profilesFile(world)));
        // Clears two entries in turn. The second call gets the same outdated profile value, so it
        // must build on the stored result of the first or png would get its app back.
        if (operation == u"clearEntryRunner") {
            model->clearEntryRunner(ext(QStringLiteral("png")), target);
            model->clearEntryRunner(ext(QStringLiteral("jpg")), target);
        } else if (operation == u"removeEntry") {
            model->removeEntry(variant == u"bmp" ? one : ext(QStringLiteral("jpg")), target);
        } else if (operation == u"setEntryRunner") {
            model->setEntryRunner(editor, one, target);
        } else if (operation == u"setRunnerForSelectedEntries") {
            model->setRunnerForSelectedEntries(editor, target);
        } else if (operation == u"clearRunnerForSelectedEntries") {
            model->clearRunnerForSelectedEntries(target);
        } else if (operation == u"removeSelectedEntries") {
            model->removeSelectedEntries(target);
        } else if (operation == u"restoreRecordedDefaultEntry") {
            model->restoreRecordedDefaultEntry(one, target);
        } else if (operation == u"restoreRecordedDefaultForSelectedEntries") {
            model->restoreRecordedDefaultForSelectedEntries(target);
        }

        // Unchanged means both that the model's list is equal and that no file was written.
        if (entries == u"unchanged") {
            QCOMPARE(model->profiles(), QList<Profile>{edited});
            QVERIFY(!QFile::exists(profilesFile(world)));
            return;
        }
        QCOMPARE(describe(model->profiles().first().entries), entries.split(u' '));
        QCOMPARE(onDisk(world), model->profiles());
        // The rows follow the stored profile, ticks kept.
        QCOMPARE(model->profileRows().size(), model->profiles().first().entries.size());
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc output
// has to be included below, after the full class.
QUORVALEN_TEST_MAIN(TestProfiles)
#include "tst_profiles.moc"
