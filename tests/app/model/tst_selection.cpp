/*
 * Drives AppModel the way the sidebar and the quick jump do, against a desktop faked by
 * ModelWorld. Apps, handlers, routes, categories and profiles go into a fresh world first; start()
 * then hands out a model that has read them, and the checks compare selection, mode, filter, rows
 * and stored text with literal values. populate() sets up the desktop that several tests share,
 * while the sorting and cut-off tests build their own data. Expected ids, counts and orders are
 * traced to that shared desktop, so a change to populate() shifts results in more than one test.
 */
#include "support/AppModelProbe.h"
#include "support/ModelWorld.h"

#include <QSignalSpy>
#include <QTest>

// Selecting, the name orders of categories and profiles, the apps in use and the quick jump.
class TestSelection : public QObject
{
    Q_OBJECT

    // A desktop with a few apps in use: Editor opens txt and xyz, Viewer pdf, Mailer mailto links; Quorvalen
    // holds md with a route to Writer and png without a route.
    static void populate(ModelWorld& world)
    {
        // A type ties an extension to the handlers set further down: txt reaches Editor through
        // text/plain.
        world.type(QStringLiteral("text/plain"), {QStringLiteral("txt")});
        world.type(QStringLiteral("application/pdf"), {QStringLiteral("pdf")});
        world.type(QStringLiteral("text/markdown"), {QStringLiteral("md")});
        world.type(QStringLiteral("image/png"), {QStringLiteral("png")});
        world.type(QStringLiteral("application/x-xyz"), {QStringLiteral("xyz")});
        const AppRef editor = world.app(QStringLiteral("Editor"));
        const AppRef viewer = world.app(QStringLiteral("Viewer"));
        const AppRef mailer = world.app(QStringLiteral("Mailer"));
        const AppRef writer = world.app(QStringLiteral("Writer"));
        const AppRef self = world.app(QStringLiteral("Quorvalen"));
        using A = Association;
        world.handlers(A::contentType(QStringLiteral("text/plain")), {editor}, editor);
        world.handlers(A::contentType(QStringLiteral("application/x-xyz")), {editor}, editor);
        world.handlers(A::contentType(QStringLiteral("application/pdf")), {viewer}, viewer);
        // Writer and Viewer stay in these lists as candidates while Quorvalen is the default. That
        // lets a test tell an app that could open a type from one that does: Viewer is counted for
        // pdf but not for png.
        world.handlers(A::contentType(QStringLiteral("text/markdown")), {writer, self}, self);
        world.handlers(A::contentType(QStringLiteral("image/png")), {viewer, self}, self);
        world.handlers(A::urlScheme(QStringLiteral("mailto")), {mailer}, mailer);
        world.routes->set(writer, QStringLiteral("text/markdown"));
        // The first list holds extensions, the second schemes. xyz is reported here but sits in no
        // category below, so it reaches appsInUse() as a type without a category.
        world.discovery->found = {{QStringLiteral("txt"), QStringLiteral("pdf"), QStringLiteral("md"),
                                   QStringLiteral("png"), QStringLiteral("xyz")},
                                  {QStringLiteral("mailto")}};
        // txt sits in Notes and in Docs, so a test can see which of two categories an app is
        // listed under. The catch-alls, with the ids other and other-handlers, are written without
        // targets.
        world.writeGroups({
            category(QStringLiteral("notes"), QStringLiteral("Notes"),
                     {ext(QStringLiteral("txt")), ext(QStringLiteral("md"))}),
            category(QStringLiteral("docs"), QStringLiteral("Docs"),
                     {ext(QStringLiteral("pdf")), ext(QStringLiteral("txt"))}),
            category(QStringLiteral("images"), QStringLiteral("Images"), {ext(QStringLiteral("png"))}),
            category(QStringLiteral("other"), QStringLiteral("Other"), {}),
            category(QStringLiteral("mail"), QStringLiteral("Mail"), {scheme(QStringLiteral("mailto"))},
                     Target::Kind::UrlScheme),
            category(QStringLiteral("other-handlers"), QStringLiteral("Other links"), {},
                     Target::Kind::UrlScheme),
        });
    }

    // Reduces jump items to ids such as type:pdf or app:org.example.Viewer, so that one list
    // comparison checks kind, target and order together.
    static QStringList ids(const QList<JumpItem>& items)
    {
        QStringList result;
        for (const JumpItem& item : items)
            result.append(item.id());
        return result;
    }

    // Takes a list of any type with a name member that fits a QStringList. Order and duplicates
    // are kept, so a comparison notices both.
    template<class T>
    static QStringList names(const QList<T>& items)
    {
        QStringList result;
        for (const T& item : items)
            result.append(item.name);
        return result;
    }

private Q_SLOTS:
    // A category or All Types moves the sidebar to types and an app moves it to apps, while a
    // profile and the home page leave the mode alone. The last three rows start from the opposite
    // mode, so a select() that did not touch the mode would fail them.
    void select_modeFollows_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("profile keeps apps") << "profile:p1"
                                            << "apps"
                                            << "apps";
        QTest::newRow("home page keeps apps") << "dashboard"
                                              << "apps"
                                              << "apps";
        QTest::newRow("all types") << "allTypes"
                                   << "apps"
                                   << "types";
        QTest::newRow("category") << "group:docs"
                                  << "apps"
                                  << "types";
        QTest::newRow("app") << "app:org.example.Viewer"
                             << "types"
                             << "apps";
    }

    // Goes from text to selection and back: SelectionStore reads the row's text, select() applies
    // the result, and the store must then hold the same text again. That checks the mode rule and
    // the saved format in one pass.
    void select_modeFollows()
    {
        QFETCH(QString, selected);
        QFETCH(QString, before);
        QFETCH(QString, after);
        ModelWorld world;
        populate(world);
        // Profile p1 has to be written before start(), because load() is handed model->profiles()
        // to read profile:p1 against.
        world.writeProfiles({Profile{QStringLiteral("p1"), QStringLiteral("Work"), {}}});
        const auto model = world.start();
        // The optional is dereferenced directly, so the before column must hold a known raw mode
        // text, as apps and types are.
        model->setSidebarMode(*sidebarModeFromRawValue(before));
        // The selection as its stored text reads back.
        world.defaults->setValue(SelectionStore::key, selected);
        const auto restored = SelectionStore(world.defaults).load(model->groups(), model->profiles());
        // Ends the row here if the text does not read back, before the optional is dereferenced
        // below.
        QVERIFY(restored);
        // With the key gone, the last comparison can pass only if select() writes the text itself.
        world.defaults->remove(SelectionStore::key);
        model->select(*restored);
        QCOMPARE(rawValue(model->sidebarMode()), after);
        QCOMPARE(world.defaults->stringValue(SelectionStore::key), std::optional(selected));
    }

    // Selecting the current category again clears what the user set on the list and rebuilds it.
    void selectSameCategoryTwice_clearsAndRebuilds()
    {
        // Docs holds pdf and txt, which gives the two rows expected at the end. A filter, a scope,
        // a chosen app and an enabled row are put in place so that each of the four resets has
        // something to clear.
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        model->select(SidebarSelection::group(QStringLiteral("docs")));
        model->setExtensionFilter(QStringLiteral("pdf"));
        model->setRowScope(RowScope::Changed);
        model->setChosenRunner(TestApps::app(QStringLiteral("Viewer")));
        model->setEnabled(true, ext(QStringLiteral("pdf")));
        // The spy is created after the setup calls, so that signals from the first select() and
        // from the filters are not counted.
        QSignalSpy rows(model.get(), &AppModel::rowsChanged);
        model->select(SidebarSelection::group(QStringLiteral("docs")));
        QCOMPARE(model->extensionFilter(), QString());
        QCOMPARE(model->rowScope(), RowScope::All);
        QVERIFY(!model->chosenRunner());
        QVERIFY(!model->hasSelection());
        QCOMPARE(rows.size(), 2); // emptied, then rebuilt
        QCOMPARE(model->rows().size(), 2);
    }

    // Calls the static sort directly, without a world. Names compare without regard to case and
    // with digits as numbers, so work 9 comes before Work 10, where plain text order would turn
    // them round. The two catch-alls go last whatever they are called, although A catch-all and
    // AAA would otherwise lead.
    void byName_orders()
    {
        const QList<FileGroup> groups{
            category(QStringLiteral("1"), QStringLiteral("Work 10"), {}),
            category(QStringLiteral("other"), QStringLiteral("A catch-all"), {}),
            category(QStringLiteral("2"), QStringLiteral("work 9"), {}),
            category(QStringLiteral("3"), QStringLiteral("Same"), {}),
            category(QStringLiteral("4"), QStringLiteral("Same"), {}),
            category(QStringLiteral("other-handlers"), QStringLiteral("AAA"), {}, Target::Kind::UrlScheme),
        };
        // Ids are collected instead of names, because two entries are called Same and just their
        // ids show that 3 still precedes 4.
        QStringList ordered;
        for (const FileGroup& group : AppModel::byName(groups))
            ordered.append(group.id);
        QCOMPARE(ordered, (QStringList{QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("2"),
                                       QStringLiteral("1"), QStringLiteral("other"),
                                       QStringLiteral("other-handlers")}));
    }

    // Checks the sorted lists the model offers, then the lookups by id. The name decides the
    // order, not the id or the order of writing: Home 9 is p3 and still leads Home 10, which is
    // p1.
    void groupListsAndProfiles_byName()
    {
        ModelWorld world;
        // The id a is given twice: both categories must show up in the sorted list, while a lookup
        // by id can return just one of them.
        world.writeGroups({
            category(QStringLiteral("b"), QStringLiteral("Beta"), {}),
            category(QStringLiteral("other"), QStringLiteral("Other"), {}),
            category(QStringLiteral("a"), QStringLiteral("Alpha"), {}),
            category(QStringLiteral("a"), QStringLiteral("Alpha twin"), {}),
            category(QStringLiteral("other-handlers"), QStringLiteral("AAA links"), {},
                     Target::Kind::UrlScheme),
            category(QStringLiteral("web"), QStringLiteral("Web"), {}, Target::Kind::UrlScheme),
        });
        world.writeProfiles({Profile{QStringLiteral("p2"), QStringLiteral("Work"), {}},
                             Profile{QStringLiteral("p1"), QStringLiteral("Home 10"), {}},
                             Profile{QStringLiteral("p3"), QStringLiteral("Home 9"), {}},
                             Profile{QStringLiteral("p4"), QStringLiteral("Work"), {}}});
        const auto model = world.start();
        // The file list is expected without Other, whereas the scheme list below keeps its
        // catch-all AAA links, placed behind Web.
        QCOMPARE(
            names(model->fileGroupsByName()),
            (QStringList{QStringLiteral("Alpha"), QStringLiteral("Alpha twin"), QStringLiteral("Beta")}));
        QCOMPARE(names(model->schemeGroupsByName()),
                 (QStringList{QStringLiteral("Web"), QStringLiteral("AAA links")}));
        QStringList profileIDs;
        for (const Profile& profile : model->profilesByName())
            profileIDs.append(profile.id);
        // The two profiles named Work keep their written order, p2 before p4.
        QCOMPARE(profileIDs, (QStringList{QStringLiteral("p3"), QStringLiteral("p1"), QStringLiteral("p2"),
                                          QStringLiteral("p4")}));
        // A shared id finds the first category.
        QCOMPARE(model->group(QStringLiteral("a"))->name, QStringLiteral("Alpha"));
        // Category and profile exclude each other: after either select(), the getter for the other
        // kind has to come back empty.
        model->select(SidebarSelection::group(QStringLiteral("a")));
        QCOMPARE(model->selectedGroup()->name, QStringLiteral("Alpha"));
        QVERIFY(!model->selectedProfile());
        model->select(SidebarSelection::profile(QStringLiteral("p4")));
        QCOMPARE(model->selectedProfile()->id, QStringLiteral("p4"));
        QVERIFY(!model->selectedGroup());
    }

    // Higher counts come first and equal counts are ordered by name, hence Editor with 2 and then
    // Mailer, Viewer and Writer with 1.
    void appsInUse()
    {
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        const QList<AppUse> uses = model->appsInUse();
        QStringList lines;
        // Flattens an entry to one line, so that a failed comparison shows it whole. The last two
        // texts go in through one arg() call, which replaces %3 and %4 in a single pass, so a
        // percent sign in a category name is not taken for a placeholder.
        for (const AppUse& use : uses)
            lines.append(
                QStringLiteral("%1 %2 [%3]%4")
                    .arg(use.app.name)
                    .arg(use.count)
                    .arg(use.categories.join(u','), use.opensLinks ? QStringLiteral(" links") : QString()));
        // Editor: txt (Docs before Notes by name) and the uncategorised xyz; Writer through the route; the
        // png that Quorvalen holds without a route counts for nobody; Quorvalen itself never appears.
        QCOMPARE(lines, (QStringList{QStringLiteral("Editor 2 [Docs]"), QStringLiteral("Mailer 1 [] links"),
                                     QStringLiteral("Viewer 1 [Docs]"), QStringLiteral("Writer 1 [Notes]")}));

        // The selection carries a bundle id, and selectedApp() has to find the app for it. Gone
        // belongs to no app of this desktop, so selecting it must yield an empty optional and not
        // the Writer selected before.
        model->select(SidebarSelection::app(QStringLiteral("org.example.Writer")));
        QCOMPARE(model->selectedApp(), std::optional(TestApps::app(QStringLiteral("Writer"))));
        model->select(SidebarSelection::app(QStringLiteral("org.example.Gone")));
        QVERIFY(!model->selectedApp());
    }

    // Equal names of different categories count once; counts come before names.
    void appsInUse_namesOnceAndCountsFirst()
    {
        // Zeta holds two types and Alpha one. Sorting by name would put Alpha first, so Zeta at
        // the front shows that the count of 2 outweighs the name.
        ModelWorld world;
        world.type(QStringLiteral("a/1"), {QStringLiteral("aa")});
        world.type(QStringLiteral("a/2"), {QStringLiteral("bb")});
        world.type(QStringLiteral("a/3"), {QStringLiteral("cc")});
        const AppRef zeta = world.app(QStringLiteral("Zeta"));
        const AppRef alpha = world.app(QStringLiteral("Alpha"));
        world.handlers(Association::contentType(QStringLiteral("a/1")), {zeta}, zeta);
        world.handlers(Association::contentType(QStringLiteral("a/2")), {zeta}, zeta);
        world.handlers(Association::contentType(QStringLiteral("a/3")), {alpha}, alpha);
        world.writeGroups(
            {category(QStringLiteral("x"), QStringLiteral("Same"), {ext(QStringLiteral("aa"))}),
             category(QStringLiteral("y"), QStringLiteral("Same"), {ext(QStringLiteral("bb"))}),
             category(QStringLiteral("z"), QStringLiteral("Third"), {ext(QStringLiteral("cc"))})});
        const auto model = world.start();
        const QList<AppUse> uses = model->appsInUse();
        QCOMPARE(uses.size(), 2);
        QCOMPARE(uses.first().app, zeta);
        QCOMPARE(uses.first().categories, QStringList{QStringLiteral("Same")});
    }

    // Results come by kind: profiles, then apps, then types. Profiles and apps match anywhere in
    // the name, extensions from their first letter: p finds pdf and png, and also the profile
    // Workshop, whose name ends in p. Quorvalen has an e as well, yet it is missing from the
    // results for e, as it is from appsInUse().
    void jumpItems_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("spaces and tabs") << " \t " << QStringList();
        QTest::newRow("profiles anywhere, no case") << "ORK" << words("profile:p1 profile:p3");
        QTest::newRow("apps by name") << "e"
                                      << words("profile:p2 app:org.example.Editor app:org.example.Mailer "
                                               "app:org.example.Viewer app:org.example.Writer");
        QTest::newRow("extensions at their start") << "p" << words("profile:p3 type:pdf type:png");
        // The leading dot limits the search to extensions, so Workshop from the row above drops
        // out.
        QTest::newRow("with the dot") << ".p" << words("type:pdf type:png");
        // md has two letters and leads; the four extensions with three letters follow in
        // alphabetical order.
        QTest::newRow("a lone dot: every extension, shortest first")
            << "." << words("type:md type:pdf type:png type:txt type:xyz");
        // Nothing on this desktop matches once the colon is added, neither the scheme mailto nor
        // the extension md, which both start with m.
        QTest::newRow("a scheme marker finds no types") << "m:" << QStringList();
        QTest::newRow("not inside a key") << "df" << QStringList();
    }

    // The whole list of ids is compared, so an extra hit, a missing one or a wrong order fails the
    // row. The three profiles serve the queries: ork is in Work and Workshop, e in Home, p in
    // Workshop.
    void jumpItems()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        ModelWorld world;
        populate(world);
        world.writeProfiles({Profile{QStringLiteral("p1"), QStringLiteral("Work"), {}},
                             Profile{QStringLiteral("p2"), QStringLiteral("Home"), {}},
                             Profile{QStringLiteral("p3"), QStringLiteral("Workshop"), {}}});
        const auto model = world.start();
        QCOMPARE(ids(model->jumpItems(query)), expected);
    }

    // The query plan fits ten profiles, five apps and five extensions, twenty in all. With the cut
    // at twelve, the profiles fill places 0 to 9, Planner A and Planner B take 10 and 11, and no
    // type gets in.
    void jumpItems_cutAtTwelve()
    {
        ModelWorld world;
        QList<Profile> profiles;
        // Counting up to ten checks the number order too: p10 is expected at index 9, whereas
        // plain text order would place Plan 10 right after Plan 1.
        for (int i = 1; i <= 10; ++i)
            profiles.append(Profile{QStringLiteral("p%1").arg(i), QStringLiteral("Plan %1").arg(i), {}});
        world.writeProfiles(profiles);
        QList<Target> targets;
        // A letter makes a chain of its own: extension plana, type x/a and Planner A as its
        // handler. Being the handler is what puts the app in use, so that the jump can find it.
        for (const QString& letter : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                      QStringLiteral("d"), QStringLiteral("e")}) {
            world.type(QStringLiteral("x/") + letter, {QStringLiteral("plan") + letter});
            const AppRef app = world.app(QStringLiteral("Planner ") + letter.toUpper());
            world.handlers(Association::contentType(QStringLiteral("x/") + letter), {app}, app);
            targets.append(ext(QStringLiteral("plan") + letter));
        }
        world.writeGroups({category(QStringLiteral("plans"), QStringLiteral("Plans"), targets)});
        const auto model = world.start();
        const QStringList found = ids(model->jumpItems(QStringLiteral("plan")));
        QCOMPARE(found.size(), 12);
        QCOMPARE(found.at(9), QStringLiteral("profile:p10"));
        QCOMPARE(found.at(11), QStringLiteral("app:org.example.Planner B"));
        // Type entries carry the app that opens them.
        const QList<JumpItem> types = model->jumpItems(QStringLiteral(".plana"));
        QCOMPARE(types.size(), 1);
        // std::get throws if the entry is of another kind. The opener is dereferenced directly; it
        // is set here because Planner A is the handler of x/a.
        QCOMPARE(std::get<JumpItem::Type>(types.first().entry).opener->name, QStringLiteral("Planner A"));
    }

    // Makes three jumps on one model, so the second and third start from the state the one before
    // left behind.
    void jump()
    {
        ModelWorld world;
        populate(world);
        world.writeProfiles({Profile{QStringLiteral("p1"), QStringLiteral("Work"), {}}});
        const auto model = world.start();
        // The open jump and the scope Links are set first because the jump to a type has to undo
        // both. It lands on All Types with the filter .pdf, which leaves one visible row.
        model->setIsShowingJump(true);
        model->setRowScope(RowScope::Links);
        model->jump(JumpItem::type(ext(QStringLiteral("pdf")), std::nullopt));
        QVERIFY(!model->isShowingJump());
        QCOMPARE(model->selection(), std::optional(SidebarSelection::allTypes()));
        QCOMPARE(model->extensionFilter(), QStringLiteral(".pdf"));
        QCOMPARE(model->rowScope(), RowScope::All);
        QCOMPARE(model->visibleRows().size(), 1);

        // The app jump switches the sidebar to apps, and the profile jump after it leaves that
        // mode alone, by the same rule as in select_modeFollows().
        model->jump(JumpItem::app(TestApps::app(QStringLiteral("Viewer"))));
        QCOMPARE(model->selection(),
                 std::optional(SidebarSelection::app(QStringLiteral("org.example.Viewer"))));
        QCOMPARE(model->sidebarMode(), SidebarMode::Apps);
        model->jump(JumpItem::profile(model->profiles().first()));
        QCOMPARE(model->selection(), std::optional(SidebarSelection::profile(QStringLiteral("p1"))));
        QCOMPARE(model->sidebarMode(), SidebarMode::Apps);
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in a source file and not
// in a header; without it the meta-object code is missing at link time.
QUORVALEN_TEST_MAIN(TestSelection)
#include "tst_selection.moc"
