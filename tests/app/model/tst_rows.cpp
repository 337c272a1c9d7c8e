/*
 * Checks the rows AppModel builds for the page selected in the sidebar. Nearly all tests share one
 * world, filled by populate before the model starts; selecting a page then rebuilds the rows from
 * the picture the model read. Scope and search narrow those rows to the visible ones, ticks are
 * set on rows and feed the removal and the list of enabled targets, and the offered apps are
 * derived from the rows as well. The expected lists lean on the exact handlers, routes, baselines
 * and category order in populate, so a change there has to be followed through all the tables.
 */
#include "support/AppModelProbe.h"
#include "support/ModelWorld.h"

#include "RecordingSignpostSink.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

// The type rows of a category, of all types and of an app: their fields, ticks, scopes, search, removal and
// the apps offered for ticked rows.
class TestRows : public QObject
{
    Q_OBJECT

    // Viewer opens bmp and http links; Quorvalen holds tif (and its twin tiff) with a route to Painter, and
    // pdf without one; Browser opens html. zzz has no content type. bmp asks every time. Viewer opened tif
    // and pdf when an earlier start first saw them.
    static void populate(ModelWorld& world)
    {
        // Two extensions on one type make tif and tiff twins: whatever is bound or routed for
        // image/tiff shows in both rows.
        world.type(QStringLiteral("image/tiff"), {QStringLiteral("tif"), QStringLiteral("tiff")});
        world.type(QStringLiteral("image/bmp"), {QStringLiteral("bmp")});
        world.type(QStringLiteral("application/pdf"), {QStringLiteral("pdf")});
        world.type(QStringLiteral("public.html"), {QStringLiteral("html"), QStringLiteral("htm")});
        const AppRef viewer = world.app(QStringLiteral("Viewer"));
        const AppRef painter = world.app(QStringLiteral("Painter"));
        const AppRef browser = world.app(QStringLiteral("Browser"));
        const AppRef self = world.app(QStringLiteral("Quorvalen"));
        using A = Association;
        // Quorvalen is in the handler list here, yet the rows are expected to offer only Painter
        // and Viewer, which shows that it is left out of the candidates.
        world.handlers(A::contentType(QStringLiteral("image/tiff")), {self, viewer, painter}, self);
        world.handlers(A::contentType(QStringLiteral("image/bmp")), {viewer, painter}, viewer);
        world.handlers(A::contentType(QStringLiteral("application/pdf")), {self, viewer}, self);
        world.handlers(A::contentType(QStringLiteral("public.html")), {browser}, browser);
        world.handlers(A::urlScheme(QStringLiteral("http")), {browser, viewer}, viewer);
        // The route leads to Painter while the baseline below names Viewer. This difference is
        // what makes tif and tiff count as changed.
        world.routes->set(painter, QStringLiteral("image/tiff"));
        world.baselines->record({{QStringLiteral("image/tiff"), Runner(viewer)},
                                 {QStringLiteral("application/pdf"), Runner(viewer)}});
        // The extension zzz is missing here and known only from the Images category, so a page of
        // all types has seven rows: these six and zzz.
        world.discovery->found = {{QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("bmp"),
                                   QStringLiteral("pdf"), QStringLiteral("html"), QStringLiteral("htm")},
                                  {QStringLiteral("http")}};
        world.writeChoosers({Chooser{ext(QStringLiteral("bmp")), {Runner(viewer), Runner(painter)}, {}}});
        // The order matters: Docs is the second category, which removeSelected looks up by index 1
        // in the saved file, and Images precedes Docs, so sorted names differ from stored order.
        world.writeGroups({
            category(QStringLiteral("images"), QStringLiteral("Images"),
                     {ext(QStringLiteral("tif")), ext(QStringLiteral("bmp")), ext(QStringLiteral("zzz"))}),
            category(QStringLiteral("docs"), QStringLiteral("Docs"),
                     {ext(QStringLiteral("pdf")), ext(QStringLiteral("html")), ext(QStringLiteral("tif"))}),
            category(QStringLiteral("archive"), QStringLiteral("Archive"), {}),
            category(QStringLiteral("other"), QStringLiteral("Other"), {}),
            category(QStringLiteral("web"), QStringLiteral("Web"), {scheme(QStringLiteral("http"))},
                     Target::Kind::UrlScheme),
            category(QStringLiteral("other-handlers"), QStringLiteral("Other links"), {},
                     Target::Kind::UrlScheme),
        });
    }

    // Keys keep the order of the rows, so comparing them also checks the sorting. A scheme's key
    // ends in a colon, as in "http:".
    static QStringList keys(const QList<TargetRow>& rows)
    {
        QStringList result;
        for (const TargetRow& row : rows)
            result.append(row.target.key());
        return result;
    }

    template<class T>
    static QStringList names(const QList<T>& items)
    {
        QStringList result;
        for (const T& item : items)
            result.append(item.name);
        return result;
    }

    // The result refers to the model's own row, so it must not be used after another select or
    // rebuild. A missing key ends the whole run through qFatal, which is why nothing is returned
    // after the loop.
    static const TargetRow& row(const AppModel& model, const QString& key)
    {
        for (const TargetRow& row : model.rows())
            if (row.target.key() == key)
                return row;
        qFatal("No row %s", qPrintable(key));
    }

private Q_SLOTS:
    void categoryRows_fields()
    {
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        model->select(SidebarSelection::group(QStringLiteral("images")));
        // Key order, not the category's order.
        QCOMPARE(keys(model->rows()), words("bmp tif zzz"));

        const TargetRow& bmp = row(*model, QStringLiteral("bmp"));
        QCOMPARE(bmp.handler->name, QStringLiteral("Viewer"));
        QVERIFY(!bmp.isHeldByProxy);
        QVERIFY(!bmp.routedTo);
        // Sorted by name; the handler list has Viewer first.
        QCOMPARE(names(bmp.candidates), words("Painter Viewer"));
        // Left out are Images, where bmp already is, the catch-all Other and the two link
        // categories.
        QCOMPARE(names(bmp.moveDestinations), words("Archive Docs"));
        QVERIFY(bmp.sharedWith.isEmpty());
        QVERIFY(!bmp.recordedDefault); // its first app still opens it
        QVERIFY(bmp.isChooser);
        QVERIFY(!bmp.isUndeclared);
        // The categories are filled in on the page of all types, not on the page of one category.
        QVERIFY(bmp.categories.isEmpty());

        const TargetRow& tif = row(*model, QStringLiteral("tif"));
        QVERIFY(tif.isHeldByProxy);
        QCOMPARE(tif.routedTo->name, QStringLiteral("Painter"));
        QCOMPARE(names(tif.candidates), words("Painter Viewer"));
        // Docs lists tif as well, so of the destinations bmp has, only Archive remains.
        QCOMPARE(names(tif.moveDestinations), words("Archive"));
        // The list includes the row's own extension. A type with a single extension, like that of
        // bmp, gives an empty list instead of a list of one.
        QCOMPARE(tif.sharedWith, words("tif tiff"));
        // First seen in Viewer, which the route does not lead to.
        QCOMPARE(tif.recordedDefault->name, QStringLiteral("Viewer"));
        QVERIFY(!tif.isChooser);

        const TargetRow& zzz = row(*model, QStringLiteral("zzz"));
        // Without a content type there is nothing to look up handlers, twins or a first-seen app
        // for, so the fields below are all empty.
        QVERIFY(!zzz.resolved);
        QVERIFY(zzz.candidates.isEmpty());
        QVERIFY(zzz.sharedWith.isEmpty());
        QVERIFY(!zzz.recordedDefault);
        QVERIFY(zzz.isUndeclared);

        // The bulk list leaves out only the category being shown. Docs is offered although tif is
        // already there, unlike in the row's own list.
        QCOMPARE(names(model->bulkMoveDestinations()), words("Archive Docs"));
    }

    // All types: extensions only, each with the categories that list it; an app's page: what it opens,
    // extensions and schemes by key, a routed type counting for the route's app.
    void pagesOfAllTypesAndApps_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("all types") << "allTypes" << words("bmp htm html pdf tif tiff zzz");
        // Viewer is also a candidate for tif and pdf, but only what it opens now counts: bmp and
        // http links.
        QTest::newRow("an app with a link") << "org.example.Viewer" << words("bmp http:");
        QTest::newRow("an app behind a route") << "org.example.Painter" << words("tif tiff");
        // Quorvalen holds pdf without a route and tif with one; neither is listed as something it
        // opens.
        QTest::newRow("Quorvalen without routes opens nothing") << "org.quorvalen.Quorvalen" << QStringList();
    }

    void pagesOfAllTypesAndApps()
    {
        QFETCH(QString, selected);
        QFETCH(QStringList, keys);
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        model->select(selected == u"allTypes" ? SidebarSelection::allTypes()
                                              : SidebarSelection::app(selected));
        // The class name is needed because the fetched list called keys hides the helper of the
        // same name.
        QCOMPARE(TestRows::keys(model->rows()), keys);
        if (keys.contains(QStringLiteral("tif")))
            QCOMPARE(row(*model, QStringLiteral("tif")).categories, words("Docs Images"));
        // No category is being shown, so Images is offered too.
        QCOMPARE(names(model->bulkMoveDestinations()), words("Archive Docs Images"));
    }

    void otherSelections_emptyRows_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::newRow("profile") << "profile:p1";
        QTest::newRow("home page") << "dashboard";
        QTest::newRow("vanished category") << "group:gone";
    }

    void otherSelections_emptyRows()
    {
        QFETCH(QString, selected);
        ModelWorld world;
        populate(world);
        world.writeProfiles({Profile{QStringLiteral("p1"), QStringLiteral("Work"), {}}});
        const auto model = world.start();
        // Starting from a page with rows makes the checks below meaningful: the second selection
        // has to clear rows, choices and destinations that were there before.
        model->select(SidebarSelection::group(QStringLiteral("images")));
        QVERIFY(!model->rows().isEmpty());
        // The group "gone" is in no category file, so selecting it has to end in an empty page
        // rather than in the rows of the page before.
        model->select(selected == u"dashboard"          ? SidebarSelection::dashboard()
                      : selected.startsWith(u"profile") ? SidebarSelection::profile(QStringLiteral("p1"))
                                                        : SidebarSelection::group(QStringLiteral("gone")));
        QVERIFY(model->rows().isEmpty());
        QVERIFY(model->visibleRows().isEmpty());
        QVERIFY(model->runnerChoices().isEmpty());
        QVERIFY(!model->selectedRunner());
        QVERIFY(model->bulkMoveDestinations().isEmpty());
    }

    // Ticks follow their targets across a rebuild; a row that no longer resolves comes back unticked.
    void ticks_surviveRebuilds()
    {
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        model->select(SidebarSelection::group(QStringLiteral("images")));
        model->setEnabled(true, ext(QStringLiteral("bmp")));
        model->setEnabled(true, ext(QStringLiteral("zzz")));
        // A row that does not resolve can still be ticked by hand; it is the rebuild below that
        // drops its tick.
        QCOMPARE(model->selectedTargets(),
                 (QList<Target>{ext(QStringLiteral("bmp")), ext(QStringLiteral("zzz"))}));

        // Refreshing a single association is enough to install a new picture and rebuild the rows,
        // with the page still selected.
        AppModelProbe::refreshCache(*model, {Association::contentType(QStringLiteral("image/bmp"))}, {});
        ModelWorld::waitForInstall(*model);
        QCOMPARE(model->selectedTargets(), QList<Target>{ext(QStringLiteral("bmp"))});

        QSignalSpy visible(model.get(), &AppModel::visibleRowsChanged);
        model->setEnabled(true, ext(QStringLiteral("nothere")));
        // A target without a row changes nothing, so no signal may go out for it.
        QCOMPARE(visible.size(), 0);
    }

    void scopesAndSearch_data()
    {
        QTest::addColumn<int>("scope");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("visible");
        const int all = int(RowScope::All);
        QTest::newRow("all") << all << "" << words("bmp htm html pdf tif tiff zzz");
        // These three were first seen in Viewer. Now pdf is held by Quorvalen and the twins lead
        // to Painter, while bmp, still opened by Viewer, has not changed.
        QTest::newRow("changed") << int(RowScope::Changed) << "" << words("pdf tif tiff");
        QTest::newRow("asking") << int(RowScope::Asking) << "" << words("bmp");
        QTest::newRow("files") << int(RowScope::Files) << "" << words("bmp htm html pdf tif tiff zzz");
        // The page of all types holds extensions only, so this scope has nothing to show there.
        QTest::newRow("links") << int(RowScope::Links) << "" << QStringList();
        QTest::newRow("a lone dot hides nothing") << all << "." << words("bmp htm html pdf tif tiff zzz");
        // The blanks around the colon are ignored, otherwise the text would match no key and hide
        // everything.
        QTest::newRow("a lone colon hides nothing") << all << " : " << words("bmp htm html pdf tif tiff zzz");
        QTest::newRow("inside keys") << all << "df" << words("pdf");
        // No key contains this word; the rows are found through image/bmp and image/tiff.
        QTest::newRow("the content type too") << all << "image" << words("bmp tif tiff");
        // The dot ties the search to the start of the extension. A plain "t" also occurs inside
        // htm and html, which are not expected here.
        QTest::newRow("extensions from their start") << all << ".t" << words("tif tiff");
        // The colon limits the search to schemes, so htm and html stay hidden although they start
        // with h.
        QTest::newRow("schemes only") << all << "h:" << QStringList();
        QTest::newRow("scope and search") << int(RowScope::Changed) << "tif" << words("tif tiff");
    }

    void scopesAndSearch()
    {
        QFETCH(int, scope);
        QFETCH(QString, filter);
        QFETCH(QStringList, visible);
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        model->select(SidebarSelection::allTypes());
        model->setRowScope(RowScope(scope));
        model->setExtensionFilter(filter);
        QCOMPARE(keys(model->visibleRows()), visible);
        // Scope and search only affect the visible rows; the full list keeps its seven rows in
        // every case.
        QCOMPARE(model->rows().size(), 7);
    }

    // Ticking all ticks the resolved rows shown; hidden rows keep their tick.
    void setAllEnabled_onlyVisibleResolvedRows()
    {
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        model->select(SidebarSelection::allTypes());
        model->setEnabled(true, ext(QStringLiteral("bmp")));
        model->setExtensionFilter(QStringLiteral(".t"));
        QCOMPARE(keys(model->visibleRows()), words("tif tiff"));
        model->setAllEnabled(true);
        // The tick on bmp was set before the search hid it and is still reported. The result is in
        // key order, not in the order of ticking.
        QCOMPARE(model->selectedTargets(),
                 (QList<Target>{ext(QStringLiteral("bmp")), ext(QStringLiteral("tif")),
                                ext(QStringLiteral("tiff"))}));
        // The search has to be cleared first, since unticking all reaches only the rows shown and
        // bmp would keep its tick.
        model->setExtensionFilter(QString());
        model->setAllEnabled(false);
        QVERIFY(!model->hasSelection());
        model->setEnabled(true, ext(QStringLiteral("bmp")));
        model->setExtensionFilter(QStringLiteral("zz"));
        model->setAllEnabled(true); // zzz is shown but unresolved
        model->setAllEnabled(false);
        // With "zz" typed, bmp is hidden, so neither of the two calls above touches it.
        QCOMPARE(model->selectedTargets(), QList<Target>{ext(QStringLiteral("bmp"))});
    }

    void tickedQueries()
    {
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        model->select(SidebarSelection::allTypes());
        // With nothing ticked the answer is no, rather than yes for an empty set.
        QVERIFY(!model->selectedAreAllUndeclared());
        model->setEnabled(true, ext(QStringLiteral("zzz")));
        QVERIFY(model->selectedAreAllUndeclared());
        model->setEnabled(true, ext(QStringLiteral("html")));
        model->setEnabled(true, ext(QStringLiteral("bmp")));
        QVERIFY(!model->selectedAreAllUndeclared());
        // html belongs to the browser setting, zzz does not resolve.
        QCOMPARE(model->selectedTargets(),
                 (QList<Target>{ext(QStringLiteral("bmp")), ext(QStringLiteral("html")),
                                ext(QStringLiteral("zzz"))}));
        // Three rows are ticked but only one can be changed from here: less html and zzz, bmp is
        // left.
        const QList<ResolvedTarget> enabled = model->enabledTargets();
        QCOMPARE(enabled.size(), 1);
        QCOMPARE(enabled.first().target, ext(QStringLiteral("bmp")));
    }

    void removeSelected_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("a companion goes too") << "docs" << words("html") << words("pdf tif");
        // The expected targets are in the category's stored order, pdf html tif, whereas rows are
        // sorted by key.
        QTest::newRow("nothing ticked") << "docs" << QStringList() << words("pdf html tif");
        // The row htm shows up in Other although no target is stored for that category, so
        // removing it leaves an empty list and, as checked below, writes no file.
        QTest::newRow("the catch-all") << "other" << words("htm") << QStringList();
    }

    void removeSelected()
    {
        QFETCH(QString, category);
        QFETCH(QStringList, ticked);
        QFETCH(QStringList, left);
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        const QString file = Locations(world.local, world.portable).groupsFile();
        // The model has already loaded the categories, so deleting the file turns its reappearance
        // into proof that something was saved.
        QFile::remove(file);
        model->select(SidebarSelection::group(category));
        for (const QString& key : ticked)
            model->setEnabled(true, ext(key));
        model->removeSelected();
        QStringList targets;
        const FileGroup after = *model->group(category);
        for (const Target& target : after.targets)
            targets.append(target.key());
        QCOMPARE(targets, left);
        const bool changed = category == u"docs" && !ticked.isEmpty();
        QCOMPARE(QFile::exists(file), changed);
        if (changed) {
            GroupStore store{file, std::nullopt};
            // Docs began with pdf, html and tif, so removing html leaves 2.
            QCOMPARE(store.load().at(1).targets.size(), 2);
            QCOMPARE(keys(model->rows()), words("pdf tif"));
        }
    }

    // The apps offered are every app any row lists, and those routes lead to; an app picked on disk is
    // offered last and preselected; otherwise the app that opens most rows.
    void runnerChoices()
    {
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        model->select(SidebarSelection::group(QStringLiteral("images")));
        QCOMPARE(names(model->runnerChoices()), words("Painter Viewer"));
        // Each app opens one row, Viewer bmp and, through the route, Painter tif. Viewer is picked
        // although Painter comes first by name; its row stands before the other in key order.
        QCOMPARE(model->selectedRunner()->name, QStringLiteral("Viewer"));

        const AppRef editor = world.app(QStringLiteral("Editor"));
        model->setChosenRunner(editor);
        model->reloadRunnerChoices();
        // Editor is expected at the end although it would sort first by name, so the picked app is
        // appended after sorting.
        QCOMPARE(names(model->runnerChoices()), words("Painter Viewer Editor"));
        QCOMPARE(model->selectedRunner(), std::optional(editor));

        // Links only: the apps routes lead to are not offered.
        model->select(SidebarSelection::group(QStringLiteral("web")));
        // Selecting another page also drops the picked Editor, which is offered no more.
        QCOMPARE(names(model->runnerChoices()), words("Browser Viewer"));
        QCOMPARE(names(AppModelProbe::candidates(*model, {scheme(QStringLiteral("http"))})),
                 words("Browser Viewer"));
        // No app is listed for zzz itself; Painter is there only because a route leads to it.
        QCOMPARE(names(AppModelProbe::candidates(*model, {ext(QStringLiteral("zzz"))})), words("Painter"));
        QVERIFY(AppModelProbe::candidates(*model, {}).isEmpty());
    }

    // The likeliest app counts routed types for the route's app and never Quorvalen.
    void likeliestRunner()
    {
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        model->select(SidebarSelection::allTypes());
        // bmp: Viewer; tif, tiff: Painter (routed); html, htm: Browser; pdf: Quorvalen without a route.
        const std::optional<AppRef> likeliest = AppModelProbe::likeliestRunner(*model);
        // Browser and Painter both have two rows. Browser is expected, its row htm standing before
        // tif in key order.
        QCOMPARE(likeliest->name, QStringLiteral("Browser"));
        model->select(SidebarSelection::group(QStringLiteral("archive")));
        // Archive has no rows, so there is nothing to count and no app to preselect.
        QVERIFY(!AppModelProbe::likeliestRunner(*model));
        QVERIFY(!model->selectedRunner());
    }

    void rebuild_isOneRowsInterval()
    {
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        // Created after the start, so the rows built while starting are not recorded. One
        // selection may produce one begin and one end; a second rebuild within it would add
        // another pair.
        const ScopedSignpostRecording recording;
        model->select(SidebarSelection::group(QStringLiteral("images")));
        QCOMPARE(recording.events(), words("begin:Rows end:Rows"));
    }
};

QUORVALEN_TEST_MAIN(TestRows)
#include "tst_rows.moc"
