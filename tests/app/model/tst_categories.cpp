/*
 * Runs the category operations of an AppModel on a small prepared world and compares both the
 * model's lists and the categories' file with what is expected. A test fills the world with
 * populate(), adjusts it if needed, and only then starts the model, which works from what the
 * world held at that point. Many tests delete the file after the start, so that its mere existence
 * afterwards shows that the operation wrote it. Rows describe selections and target lists as short
 * texts, which selectionFor(), keys() and targetsOf() translate to and from the model's types.
 */
#include "support/Changes.h"
#include "support/ModelWorld.h"

#include "AppCopy.h"

#include <QSignalSpy>
#include <QTest>
#include <QUuid>

// Category editing: renames, typed targets, new, duplicated, deleted and built-in categories, moves, removal
// of one target, completions and matches in other categories, each with what it writes.
class TestCategories : public QObject
{
    Q_OBJECT

    // By name: Docs, Images, Links, Web; then the catch-alls Other and Other links. Web holds htm only.
    static void populate(ModelWorld& world)
    {
        world.type(QStringLiteral("image/png"), {QStringLiteral("png")});
        // Two extensions of one type are companions. Only jpg is in a category, so jpeg is the
        // companion that the move and suggestion rows rely on.
        world.type(QStringLiteral("image/jpeg"), {QStringLiteral("jpg"), QStringLiteral("jpeg")});
        world.type(QStringLiteral("text/plain"), {QStringLiteral("txt")});
        // html and htm share a type while Web holds only htm, which lets the addTargets rows show
        // one bringing the other.
        world.type(QStringLiteral("public.html"), {QStringLiteral("html"), QStringLiteral("htm")});
        // Extensions first, then schemes. Those that no category lists are what the catch-alls
        // show: jpeg, gif, html, tif, tiff, pages and pam for Other, magnet and mailbox for Other
        // links.
        world.discovery->found = {
            {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
             QStringLiteral("txt"), QStringLiteral("pdf"), QStringLiteral("html"), QStringLiteral("htm"),
             QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("pages"), QStringLiteral("pam")},
            {QStringLiteral("mailto"), QStringLiteral("magnet"), QStringLiteral("mailbox")}};
        // The file's order differs from the order by name on purpose of the neighbour checks:
        // Images is stored before Docs, yet comes after it by name. The two catch-alls are stored
        // with no targets, since what they show is worked out from the other categories.
        world.writeGroups({
            category(QStringLiteral("images"), QStringLiteral("Images"),
                     {ext(QStringLiteral("png")), ext(QStringLiteral("jpg"))}),
            category(QStringLiteral("docs"), QStringLiteral("Docs"),
                     {ext(QStringLiteral("txt")), ext(QStringLiteral("pdf"))}),
            category(QStringLiteral("web"), QStringLiteral("Web"), {ext(QStringLiteral("htm"))}),
            category(QStringLiteral("other"), QStringLiteral("Other"), {}),
            category(QStringLiteral("links"), QStringLiteral("Links"), {scheme(QStringLiteral("mailto"))},
                     Target::Kind::UrlScheme),
            category(QStringLiteral("other-handlers"), QStringLiteral("Other links"), {},
                     Target::Kind::UrlScheme),
        });
    }

    static QString groupsFile(const ModelWorld& world)
    {
        return Locations(world.local, world.portable).groupsFile();
    }

    // The categories as their file holds them; none when there is no file.
    static QList<FileGroup> onDisk(const ModelWorld& world)
    {
        return JSONFile::load<QList<FileGroup>>(groupsFile(world)).value_or(QList<FileGroup>());
    }

    // Removes the categories' file, so a test sees whether anything writes it again.
    static void forgetFile(const ModelWorld& world) { QVERIFY(QFile::remove(groupsFile(world))); }

    // The keys in the order of the targets. An extension's key is bare, as "png", and a scheme's
    // ends in a colon, as "mailto:".
    static QStringList keys(const QList<Target>& targets)
    {
        QStringList result;
        for (const Target& target : targets)
            result.append(target.key());
        return result;
    }

    // "(gone)" cannot be mistaken for a key, so a category that does not exist differs from one
    // that is empty.
    static QStringList targetsOf(const AppModel& model, const QString& id)
    {
        const std::optional<FileGroup> group = model.group(id);
        return group ? keys(group->targets) : QStringList{QStringLiteral("(gone)")};
    }

    static SidebarSelection selectionFor(const QString& text)
    {
        if (text == u"allTypes")
            return SidebarSelection::allTypes();
        // The prefix "profile:" has 8 characters, so "profile:p" selects the profile with the id
        // "p".
        if (text.startsWith(u"profile:"))
            return SidebarSelection::profile(text.mid(8));
        // Any other text is taken as a category id, without checking that the category exists.
        return SidebarSelection::group(text);
    }

private Q_SLOTS:
    void rename_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("draft");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("written");
        // The spaces and the line break around the draft are cut off, so " Pictures \n" is stored
        // as "Pictures".
        QTest::newRow("a new name, trimmed") << "images"
                                             << " Pictures \n"
                                             << "Pictures" << true;
        // Nothing is left of this draft after trimming, so the old name stays and no file is
        // written.
        QTest::newRow("blanks only") << "images"
                                     << " \t\n"
                                     << "Images" << false;
        QTest::newRow("the same name") << "images"
                                       << "Images"
                                       << "Images" << false;
        QTest::newRow("a profile") << "profile:p"
                                   << "Trip "
                                   << "Trip" << true;
    }
    void rename()
    {
        QFETCH(QString, selected);
        QFETCH(QString, draft);
        QFETCH(QString, name);
        QFETCH(bool, written);
        ModelWorld world;
        populate(world);
        world.writeProfiles({Profile{QStringLiteral("p"), QStringLiteral("Holiday"), {}}});
        const auto model = world.start();
        model->select(selectionFor(selected));
        const bool isProfile = selected.startsWith(u"profile:");
        const QString file =
            isProfile ? Locations(world.local, world.portable).profilesFile() : groupsFile(world);
        // From here on the file exists only if the rename writes it. The removal has to succeed,
        // which also shows that the file was there.
        QVERIFY(QFile::remove(file));

        model->commitTitleEdit(); // no rename under way
        QVERIFY(!QFile::exists(file));
        model->beginTitleEdit(isProfile ? QStringLiteral("Holiday") : QStringLiteral("Images"));
        // A second call during an edit replaces the draft, so the commit below sees this text and
        // not the name from the first call.
        model->beginTitleEdit(draft);
        // The spies are created after the edit has begun, so they count only what the commit
        // emits.
        QSignalSpy rows(model.get(), &AppModel::rowsChanged);
        QSignalSpy profileRows(model.get(), &AppModel::profileRowsChanged);
        model->commitTitleEdit();

        QVERIFY(!model->titleDraft());
        QCOMPARE(QFile::exists(file), written);
        // The two kinds of rename announce themselves differently: a profile emits
        // profileRowsChanged once and leaves rowsChanged alone, while a category emits rowsChanged
        // once, and only if the name changed.
        if (isProfile) {
            QCOMPARE(model->selectedProfile()->name, name);
            QCOMPARE(JSONFile::load<QList<Profile>>(file)->first().name, name);
            QCOMPARE(rows.size(), 0);
            QCOMPARE(profileRows.size(), 1);
        } else {
            QCOMPARE(model->selectedGroup()->name, name);
            QCOMPARE(rows.size(), written ? 1 : 0);
        }
        model->beginTitleEdit(QStringLiteral("Dropped"));
        model->cancelTitleEdit();
        QVERIFY(!model->titleDraft());
    }

    // update() finds the category to replace by its id. One with an unknown id is not added to the
    // list, and the file is not touched.
    void update_withAnUnknownIdWritesNothing()
    {
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        forgetFile(world);
        const QList<FileGroup> before = model->groups();
        model->update(
            category(QStringLiteral("nowhere"), QStringLiteral("Nowhere"), {ext(QStringLiteral("png"))}));
        QCOMPARE(model->groups(), before);
        QVERIFY(!QFile::exists(groupsFile(world)));
    }

    // The targets column holds the category's full list afterwards, in order. An empty one means
    // that the text must change nothing and write nothing.
    void addTargets_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("targets");
        // Only html is typed; htm follows because both belong to the type public.html. Both go
        // after the targets already there.
        QTest::newRow("html brings htm") << "images"
                                         << "html"
                                         << "png jpg html htm";
        // The typed HTML is lowered to html. Its companion htm, which is also typed, is already
        // held and is not added a second time, so the list grows by one.
        QTest::newRow("htm held: HTML adds html only") << "web"
                                                       << "HTML htm"
                                                       << "htm html";
        // Commas, tabs and spaces separate the pieces, a leading "." or "*." is dropped, and case
        // is ignored. png is already in the category, so tif, tiff and pdf are added, in the order
        // typed.
        QTest::newRow("pieces and points") << "images"
                                           << ".Tif, tiff\tpng  *.PDF"
                                           << "png jpg tif tiff pdf";
        // A text with a colon names a scheme, which a category of extensions does not take.
        QTest::newRow("a scheme into extensions") << "images"
                                                  << "mailto:"
                                                  << "";
        // The catch-all has no list of its own to add to.
        QTest::newRow("the catch-all") << "other"
                                       << "gif"
                                       << "";
        QTest::newRow("nothing selected") << "allTypes"
                                          << "gif"
                                          << "";
        // In a scheme category a bare word becomes a scheme, so magnet is stored as "magnet:".
        // ftp: is taken although it was never discovered, and .pdf is left out because it is an
        // extension.
        QTest::newRow("schemes, bare and typed") << "links"
                                                 << "magnet ftp: .pdf"
                                                 << "mailto: magnet: ftp:";
    }
    void addTargets()
    {
        QFETCH(QString, selected);
        QFETCH(QString, text);
        QFETCH(QString, targets);
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        model->select(selectionFor(selected));
        forgetFile(world);
        const QList<FileGroup> before = model->groups();
        model->addTargets(text);
        if (targets.isEmpty()) {
            QCOMPARE(model->groups(), before);
            QVERIFY(!QFile::exists(groupsFile(world)));
            return;
        }
        QCOMPARE(targetsOf(*model, selected), words(targets.toLatin1().constData()));
        // The file has to agree with the model, keys and order alike, for the category that was
        // changed.
        for (const FileGroup& stored : onDisk(world))
            if (stored.id == selected)
                QCOMPARE(keys(stored.targets), words(targets.toLatin1().constData()));
    }

    // A new category goes to the end of the list, whatever its name, and is selected.
    void addGroup_data()
    {
        QTest::addColumn<Target::Kind>("kind");
        QTest::newRow("extensions") << Target::Kind::FileExtension;
        QTest::newRow("schemes") << Target::Kind::UrlScheme;
    }
    void addGroup()
    {
        QFETCH(Target::Kind, kind);
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        model->addGroup(kind);
        const FileGroup added = model->groups().last();
        QCOMPARE(added.kind, kind);
        QCOMPARE(added.name, kind == Target::Kind::UrlScheme ? AppCopy::Sidebar::newHandlerCategoryName()
                                                             : AppCopy::Sidebar::newCategoryName());
        QVERIFY(added.targets.isEmpty());
        // fromString() gives a null id for text that is not a UUID, so this requires a real one.
        // It cannot coincide with fixed ids such as "docs" or "other".
        QVERIFY(!QUuid::fromString(added.id).isNull());
        QCOMPARE(model->selection(), std::optional(SidebarSelection::group(added.id)));
        QCOMPARE(onDisk(world).last(), added);
        QCOMPARE(model->sidebarMode(), SidebarMode::Types);
    }

    // The copy has an id of its own, a name made from the original's, and the same targets and
    // kind. The targets then stand in both categories, since duplicating takes nothing from the
    // original.
    void duplicate()
    {
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        const FileGroup docs = *model->group(QStringLiteral("docs"));
        model->duplicate(docs);
        const FileGroup copy = model->groups().last();
        QVERIFY(copy.id != docs.id);
        QCOMPARE(copy.name, AppCopy::Sidebar::copyName(QStringLiteral("Docs")));
        QCOMPARE(copy.targets, docs.targets);
        QCOMPARE(copy.kind, docs.kind);
        QCOMPARE(model->selection(), std::optional(SidebarSelection::group(copy.id)));
        QCOMPARE(onDisk(world).last(), copy);
    }

    // Deleting the selected category selects the one after it by name, else the one before (the catch-alls
    // come last), else all types; another selection stays and its rows are rebuilt.
    void deleteGroup_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("after");
        // By name the list runs Docs, Images, Links, Web, Other, Other links, so Images follows
        // Docs although the file stores it first.
        QTest::newRow("the next by name") << "docs"
                                          << "docs"
                                          << "images";
        // Web is the last of the ordinary categories, and the next in the order is the catch-all
        // Other.
        QTest::newRow("the last but the catch-alls") << "web"
                                                     << "web"
                                                     << "other";
        QTest::newRow("not the selected one") << "images"
                                              << "docs"
                                              << "images";
        // With its only category deleted the list is empty, so the selection falls back to all
        // types.
        QTest::newRow("the only category") << "only"
                                           << "only"
                                           << "allTypes";
        QTest::newRow("one that is gone") << "images"
                                          << "gone"
                                          << "images";
    }
    void deleteGroup()
    {
        QFETCH(QString, selected);
        QFETCH(QString, deleted);
        QFETCH(QString, after);
        ModelWorld world;
        populate(world);
        // Replaces the categories from populate() before the start, so the model knows this one
        // alone.
        if (deleted == u"only")
            world.writeGroups(
                {category(QStringLiteral("only"), QStringLiteral("Only"), {ext(QStringLiteral("png"))})});
        const auto model = world.start();
        model->select(selectionFor(selected));
        QSignalSpy rows(model.get(), &AppModel::rowsChanged);
        if (deleted == u"gone") {
            // Nothing to delete: nothing is written.
            forgetFile(world);
            // The model has no category with this id, so one is made up to be passed in. The
            // selection has to survive the call as well.
            model->deleteGroup(category(deleted, QStringLiteral("Gone"), {}));
            QVERIFY(!QFile::exists(groupsFile(world)));
            QCOMPARE(model->selection(), std::optional(selectionFor(after)));
            return;
        }
        model->deleteGroup(*model->group(deleted));
        QVERIFY(!model->group(deleted));
        for (const FileGroup& group : onDisk(world))
            QVERIFY(group.id != deleted);
        QCOMPARE(model->selection(), std::optional(selectionFor(after)));
        // Rows are announced in both cases, when the selection moves on and when it stays on
        // another category. How often is left open.
        QVERIFY(!rows.isEmpty());
    }

    void restoreDefaultGroups_data()
    {
        QTest::addColumn<QString>("builtIn");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("after");
        // Docs is not among the built-in categories, so its selection would point at nothing after
        // the restore and becomes all types. Images in the next row is among them and stays
        // selected.
        QTest::newRow("a user category selected") << "file"
                                                  << "docs"
                                                  << "allTypes";
        QTest::newRow("a built-in category selected") << "file"
                                                      << "images"
                                                      << "images";
        // An empty text here leaves the world without a path to a built-in file.
        QTest::newRow("no built-in file") << ""
                                          << "docs"
                                          << "docs";
        QTest::newRow("an unreadable built-in file") << "garbage"
                                                     << "docs"
                                                     << "docs";
        // This file parses, but accepting an empty list would wipe out every category, so it has
        // to count as a failure like a missing or broken file.
        QTest::newRow("an empty built-in list") << "empty"
                                                << "docs"
                                                << "docs";
    }
    void restoreDefaultGroups()
    {
        QFETCH(QString, builtIn);
        QFETCH(QString, selected);
        QFETCH(QString, after);
        ModelWorld world;
        populate(world);
        // Images holds png alone here, against png and jpg in the populated world, so a restore is
        // visible even in a category that exists in both lists.
        const QList<FileGroup> defaults{
            category(QStringLiteral("images"), QStringLiteral("Images"), {ext(QStringLiteral("png"))}),
            category(QStringLiteral("other"), QStringLiteral("Other"), {}),
            category(QStringLiteral("other-handlers"), QStringLiteral("Other links"), {},
                     Target::Kind::UrlScheme)};
        const QString path = TestHome::makeFolder(QStringLiteral("bundle")) + QStringLiteral("/groups.json");
        if (builtIn == u"file")
            QVERIFY(JSONFile::save(defaults, path));
        else if (builtIn == u"empty")
            QVERIFY(JSONFile::save(QList<FileGroup>(), path));
        else if (builtIn == u"garbage")
            TestHome::writeFile(path, "[{\"id\": ");
        // The path has to be set before the start, as the model is built from what the world holds
        // then.
        if (!builtIn.isEmpty())
            world.builtInGroups = path;
        const auto model = world.start();
        model->select(selectionFor(selected));
        const QList<FileGroup> before = model->groups();
        forgetFile(world);

        model->restoreDefaultGroups();
        QCOMPARE(model->selection(), std::optional(selectionFor(after)));
        // A restore is all or nothing: on success the whole list is replaced and written, and on
        // failure the model's list stays, no file appears, and the message says that it failed.
        if (builtIn == u"file") {
            QCOMPARE(model->groups(), defaults);
            QCOMPARE(onDisk(world), defaults);
            QCOMPARE(model->message(), std::optional(AppCopy::Message::restoredDefaults()));
        } else {
            QCOMPARE(model->groups(), before);
            QVERIFY(!QFile::exists(groupsFile(world)));
            QCOMPARE(model->message(), std::optional(AppCopy::Message::restoreDefaultsFailed()));
        }
    }

    // Moving takes the targets out of their sources and appends what the destination lacks, by key.
    void move_data()
    {
        // targets is everything offered for the move, and ticked is the part that was picked. The
        // difference matters for a target that no source lists: it moves only if it is ticked.
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("targets");
        QTest::addColumn<QString>("ticked");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("after"); // "id:keys" of the categories that matter, ";" between
        // With no category selected, every category is a source, so txt leaves Docs and png leaves
        // Images. The destination's order need not be the order passed: "txt png" ends up as "htm
        // png txt".
        QTest::newRow("out of every category when none is selected") << "allTypes"
                                                                     << "txt png"
                                                                     << "txt png"
                                                                     << "web"
                                                                     << "images:jpg;docs:pdf;web:htm png txt";
        // jpeg is offered along with jpg but is in no category and not ticked, so only jpg arrives
        // in Docs.
        QTest::newRow("a companion no source lists stays") << "allTypes"
                                                           << "jpg jpeg"
                                                           << "jpg"
                                                           << "docs"
                                                           << "images:png;docs:txt pdf jpg";
        // gif is in no category either, but it is ticked, so it is added to Docs although there is
        // nowhere to take it from.
        QTest::newRow("a picked target no category lists") << "allTypes"
                                                           << "gif"
                                                           << "gif"
                                                           << "docs"
                                                           << "docs:txt pdf gif";
        // png is already in the destination and keeps its place instead of being taken out and
        // appended again; only txt, from Docs, is new.
        QTest::newRow("into the selected category") << "images"
                                                    << "txt png"
                                                    << "txt png"
                                                    << "images"
                                                    << "images:png jpg txt;docs:txt pdf";
        // Docs is the only source, so txt leaves it for Web. png is in Images, which is not a
        // source here, and is not ticked, so it stays where it is.
        QTest::newRow("from the selected category only") << "docs"
                                                         << "txt png"
                                                         << "txt"
                                                         << "web"
                                                         << "images:png jpg;docs:pdf;web:htm txt";
        // The source shows both gif and tif, so both move although only gif is ticked. Afterwards
        // Images lists them, and the catch-all must not show them any more.
        QTest::newRow("out of the catch-all") << "other"
                                              << "gif tif"
                                              << "gif"
                                              << "images"
                                              << "images:png jpg gif tif;other:";
        // A ticked target counts only if it is also among the targets to move, so png does not go
        // to Docs.
        QTest::newRow("nothing to move") << "allTypes"
                                         << ""
                                         << "png"
                                         << "docs"
                                         << "docs:txt pdf";
        // The targets must not leave their sources when the destination does not exist, or they
        // would be lost from every category.
        QTest::newRow("a destination that is gone") << "allTypes"
                                                    << "png"
                                                    << "png"
                                                    << "gone"
                                                    << "images:png jpg";
    }
    void move()
    {
        QFETCH(QString, selected);
        QFETCH(QString, targets);
        QFETCH(QString, ticked);
        QFETCH(QString, destination);
        QFETCH(QString, after);
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        model->select(selectionFor(selected));
        const auto parsed = [](const QString& text) {
            return Target::split(text, Target::Kind::FileExtension);
        };
        // For "gone" the model has no category, so one is made up with an id the model does not
        // know.
        model->move(parsed(targets), parsed(ticked),
                    model->group(destination).value_or(category(destination, QStringLiteral("Gone"), {})));
        // Each piece reads as id and keys: "web:htm png txt" checks that the category web holds
        // exactly those three, in that order.
        for (const QString& expected : after.split(u';', Qt::SkipEmptyParts)) {
            const QString id = expected.section(u':', 0, 0);
            const QString keysText = expected.section(u':', 1);
            if (id == u"other") {
                // The catch-all shows what no other category lists any more.
                const QStringList shown = keys(model->otherTargets().value(Target::Kind::FileExtension));
                QVERIFY2(!shown.contains(u"gif") && !shown.contains(u"tif"), qPrintable(shown.join(u' ')));
                continue;
            }
            QCOMPARE(targetsOf(*model, id), keysText.split(u' ', Qt::SkipEmptyParts));
        }
        // The file must match the stored form of the model's whole list. In rows where nothing
        // moves this still holds, as the file from populate() is not removed in this test.
        QCOMPARE(onDisk(world), AppCopy::Group::stored(model->groups()));
    }

    // Every occurrence goes, from the selected category only.
    void removeTarget_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("images");
        // Images starts as png, jpg, png, and both png entries go. The other two rows expect all
        // three to remain, which also shows that reading the file keeps duplicates.
        QTest::newRow("the selected category") << "images"
                                               << "jpg";
        // The removal does not reach into other categories: with the catch-all selected, png stays
        // in Images.
        QTest::newRow("the catch-all") << "other"
                                       << "png jpg png";
        QTest::newRow("all types") << "allTypes"
                                   << "png jpg png";
    }
    void removeTarget()
    {
        QFETCH(QString, selected);
        QFETCH(QString, images);
        ModelWorld world;
        populate(world);
        // Written over the categories from populate(), with png listed twice in Images.
        world.writeGroups(
            {category(QStringLiteral("images"), QStringLiteral("Images"),
                      {ext(QStringLiteral("png")), ext(QStringLiteral("jpg")), ext(QStringLiteral("png"))}),
             category(QStringLiteral("other"), QStringLiteral("Other"), {}),
             category(QStringLiteral("links"), QStringLiteral("Links"), {}, Target::Kind::UrlScheme)});
        const auto model = world.start();
        model->select(selectionFor(selected));
        forgetFile(world);
        model->removeTarget(ext(QStringLiteral("png")));
        QCOMPARE(targetsOf(*model, QStringLiteral("images")), images.split(u' '));
        QCOMPARE(QFile::exists(groupsFile(world)), selected == u"images");
        // The rows shown are rebuilt by the removal too, so the first one is now jpg.
        if (selected == u"images")
            QVERIFY(!model->rows().isEmpty() && model->rows().first().target == ext(QStringLiteral("jpg")));
    }

    void suggestions_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("offered");
        // A single letter is too short to offer anything, although pdf, png, pages and pam all
        // begin with it.
        QTest::newRow("one letter") << "images"
                                    << "p"
                                    << "";
        // pam has three letters and pages five, so pam comes first.
        QTest::newRow("two letters, shortest first") << "images"
                                                     << "pa"
                                                     << "pam pages";
        // jpg matches as well, but Images already holds it, which leaves jpeg.
        QTest::newRow("what the category holds is left out") << "images"
                                                             << "jp"
                                                             << "jpeg";
        // Only the text after the last separator is completed. Its point is dropped and its case
        // ignored, so ".TI" is looked up as "ti", and the finished "png" before it plays no part.
        QTest::newRow("the last piece counts") << "images"
                                               << "png, .TI"
                                               << "tif tiff";
        QTest::newRow("a scheme category") << "links"
                                           << "ma"
                                           << "magnet: mailbox:";
        // The colon may be typed already: "mag:" is looked up as "mag".
        QTest::newRow("a typed scheme loses its colon") << "links"
                                                        << "mag:"
                                                        << "magnet:";
        // tif and tiff match, but no category lists them, so the catch-all shows them already and
        // offers neither.
        QTest::newRow("the catch-all leaves out what it shows") << "other"
                                                                << "ti"
                                                                << "";
        QTest::newRow("nothing selected") << "allTypes"
                                          << "pa"
                                          << "";
        // Eleven extensions match, zz0 to zz10. The shorter ones come first, so the eight offered
        // end at zz7, and zz10 sorts behind zz9 instead of next to zz1.
        QTest::newRow("eight at most") << "docs"
                                       << "zz"
                                       << "zz0 zz1 zz2 zz3 zz4 zz5 zz6 zz7";
    }
    void suggestions()
    {
        QFETCH(QString, selected);
        QFETCH(QString, text);
        QFETCH(QString, offered);
        ModelWorld world;
        populate(world);
        // Added before the start, so that the model's first read finds them among the discovered
        // extensions.
        for (int i = 0; i <= 10; ++i)
            world.discovery->found.extensions.insert(QStringLiteral("zz%1").arg(i));
        const auto model = world.start();
        model->select(selectionFor(selected));
        QCOMPARE(keys(model->suggestions(text)), offered.split(u' ', Qt::SkipEmptyParts));
    }

    // Matches elsewhere show only while the search finds nothing in the list shown, with every chip.
    void matchesInOtherGroups_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<RowScope>("scope");
        QTest::addColumn<QString>("matches"); // "Name:keys", ";" between
        QTest::newRow("no search") << "images"
                                   << "" << RowScope::All << "";
        // Neither png nor jpg matches "tx", so the search looks further and finds txt in Docs.
        QTest::newRow("found elsewhere") << "images"
                                         << "tx" << RowScope::All << "Docs:txt";
        // png is in the list shown, so other categories are not searched.
        QTest::newRow("found here") << "images"
                                    << "pn" << RowScope::All << "";
        // The same search as in "found elsewhere", but with the scope narrowed to Files it gives
        // no matches elsewhere.
        QTest::newRow("another chip") << "images"
                                      << "tx" << RowScope::Files << "";
        // Web lists htm itself. html is in no category, so it is found under the catch-all Other,
        // which comes after Web.
        QTest::newRow("by name, catch-alls last") << "images"
                                                  << "ht" << RowScope::All << "Web:htm;Other:html";
        QTest::newRow("all types skips the extensions' catch-all")
            << "allTypes"
            << "mai" << RowScope::All << "Links:mailto:;Other links:mailbox:";
    }
    void matchesInOtherGroups()
    {
        QFETCH(QString, selected);
        QFETCH(QString, filter);
        QFETCH(RowScope, scope);
        QFETCH(QString, matches);
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        model->select(selectionFor(selected));
        model->setRowScope(scope);
        model->setExtensionFilter(filter);
        QStringList found;
        // A scheme's key brings its own colon, so the category Links with mailto reads
        // "Links:mailto:".
        for (const GroupMatch& match : model->matchesInOtherGroups())
            found.append(match.group.name + u':' + keys(match.targets).join(u' '));
        QCOMPARE(found, matches.split(u';', Qt::SkipEmptyParts));
    }
};

QUORVALEN_TEST_MAIN(TestCategories)
#include "tst_categories.moc"
