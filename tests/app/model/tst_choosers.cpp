/*
 * Checks how the application model opens, saves, removes and applies choosers and app groups
 * against a scripted world, without touching the desktop's real handlers. Each test fills a fresh
 * ModelWorld through populate() and only then starts the model, so the groups, choosers and
 * profiles are on disk before the model exists. Edits to the chooser set, profiles and app groups
 * are checked right after the call, in memory and often in the JSON file as well. Handler writes
 * come later, so tests wait for a change or refresh before reading the writer's log, and pause
 * briefly where no write may appear. The fixed apps, types and the "work" profile are shared by
 * the data rows, so changing one of them shifts expectations in many tests.
 */
#include "support/Changes.h"
#include "support/ModelWorld.h"

#include "AppCopy.h"

#include <QSignalSpy>
#include <QTest>
#include <QUuid>

// Choosers and app groups: the chooser editor, a chooser saved or removed in a profile or in the chooser set
// (and Quorvalen taking the type), app groups, and ticked types asking between a group's apps.
class TestChoosers : public QObject
{
    Q_OBJECT

    // Viewer opens png, Painter jpg, Editor txt and mailto links; Quorvalen holds tif (routed to Painter) and
    // bmp (no route). zzz has no content type. jpg asks between Viewer and Painter, with a rule for Painter.
    static void populate(ModelWorld& world)
    {
        // The expected handler writes name these content types, not the extensions: a chooser for
        // png shows up in the log as a write for image/png.
        world.type(QStringLiteral("image/png"), {QStringLiteral("png")});
        world.type(QStringLiteral("image/jpeg"), {QStringLiteral("jpg")});
        world.type(QStringLiteral("image/tiff"), {QStringLiteral("tif")});
        world.type(QStringLiteral("image/bmp"), {QStringLiteral("bmp")});
        world.type(QStringLiteral("image/gif"), {QStringLiteral("gif")});
        world.type(QStringLiteral("text/plain"), {QStringLiteral("txt")});
        const AppRef viewer = world.app(QStringLiteral("Viewer"));
        const AppRef painter = world.app(QStringLiteral("Painter"));
        const AppRef editor = world.app(QStringLiteral("Editor"));
        const AppRef self = world.app(QStringLiteral("Quorvalen"));
        using A = Association;
        // The list holds the apps that can open the type and the last argument is the current
        // default. Viewer and Painter can both open png and jpg, yet the defaults differ, so a
        // test can tell the default apart from a mere candidate.
        world.handlers(A::contentType(QStringLiteral("image/png")), {viewer, painter}, viewer);
        world.handlers(A::contentType(QStringLiteral("image/jpeg")), {viewer, painter}, painter);
        world.handlers(A::contentType(QStringLiteral("image/tiff")), {self, viewer, painter}, self);
        world.handlers(A::contentType(QStringLiteral("image/bmp")), {self, viewer}, self);
        world.handlers(A::contentType(QStringLiteral("text/plain")), {editor, viewer}, editor);
        world.handlers(A::urlScheme(QStringLiteral("mailto")), {editor}, editor);
        // With Quorvalen as the default of tif, the route is what still names a real app for it.
        // bmp gets none on purpose, which gives beginChooser() a case with nothing to suggest.
        world.routes->set(painter, QStringLiteral("image/tiff"));
        // gif has a content type but is in no group, and zzz is in a group but has no content
        // type. The two gaps are separate cases: one lacks a row, the other cannot be taken over.
        world.writeGroups(
            {category(QStringLiteral("images"), QStringLiteral("Images"),
                      {ext(QStringLiteral("png")), ext(QStringLiteral("jpg")), ext(QStringLiteral("tif")),
                       ext(QStringLiteral("bmp")), ext(QStringLiteral("zzz"))}),
             category(QStringLiteral("texts"), QStringLiteral("Texts"), {ext(QStringLiteral("txt"))}),
             category(QStringLiteral("links"), QStringLiteral("Links"), {scheme(QStringLiteral("mailto"))},
                      Target::Kind::UrlScheme)});
        world.writeChoosers({jpgChooser()});
        world.writeProfiles({work()});
    }

    // Also the baseline for "the chooser set is untouched": tests compare the whole set with this
    // one value, so a changed app list or rule for jpg is caught as well as an added or lost key.
    static Chooser jpgChooser()
    {
        return Chooser{ext(QStringLiteral("jpg")),
                       {Runner(TestApps::app(QStringLiteral("Viewer"))),
                        Runner(TestApps::app(QStringLiteral("Painter")))},
                       {{QStringLiteral("org.example.Painter"), QStringLiteral("/art/")}}};
    }

    // png → Viewer; txt asks between Viewer and Editor with a rule; bmp asks between nobody; tif → Painter
    // and also asks between Viewer.
    static Profile work()
    {
        // Returns a new, equal value on each call, so tests can pass it to the model as well as
        // write it to disk. The model refers to it by its id, "work".
        const Runner viewer(TestApps::app(QStringLiteral("Viewer")));
        const Runner editor(TestApps::app(QStringLiteral("Editor")));
        const Runner painter(TestApps::app(QStringLiteral("Painter")));
        // The third argument of an entry is optional: left out for png, present but empty for bmp.
        // isChooser() must answer false for both, and only txt and tif have anyone to ask. There
        // is deliberately no jpg entry, although jpg is in the chooser set.
        return Profile{QStringLiteral("work"),
                       QStringLiteral("Work"),
                       {ProfileEntry(ext(QStringLiteral("png")), viewer),
                        ProfileEntry(ext(QStringLiteral("txt")), std::nullopt, QList<Runner>{viewer, editor},
                                     {{editor.bundleID, QStringLiteral("/w/")}}),
                        ProfileEntry(ext(QStringLiteral("bmp")), std::nullopt, QList<Runner>{}),
                        ProfileEntry(ext(QStringLiteral("tif")), painter, QList<Runner>{viewer})}};
    }

    // Finds the first entry for the key in any profile and renders it as text. In
    // "png=-?Viewer,Painter#1" the dash means no app is named, the names after the question mark
    // are those asked, and the number counts the path rules.
    static QString entryOf(const AppModel& model, const QString& key)
    {
        for (const Profile& profile : model.profiles())
            for (const ProfileEntry& e : profile.entries)
                if (e.target.key() == key)
                    return Changes::describe(e);
        return QStringLiteral("(none)");
    }

    // Text of one logged write that makes Quorvalen the handler, for example
    // "org.quorvalen.Quorvalen -> image/png". It has to match the format of the scripted writer's
    // log exactly.
    static QString quorvalenWrite(const QString& type)
    {
        return QStringLiteral("org.quorvalen.Quorvalen -> ") + type;
    }

private Q_SLOTS:
    void beginChooser_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("inProfile");
        QTest::addColumn<QString>("apps");
        QTest::addColumn<int>("rules");
        // The saved chooser wins over the current default: Painter alone opens jpg, yet both apps
        // and the rule come back.
        QTest::newRow("a chooser there is, unchanged") << "jpg" << false << "Viewer Painter" << 1;
        QTest::newRow("a routed type: the route's app") << "tif" << false << "Painter" << 0;
        // Quorvalen is the default here but is not offered as a choice, since it would be asking
        // itself. With no route to fall back on, the list starts empty.
        QTest::newRow("held by Quorvalen without a route") << "bmp" << false << "" << 0;
        QTest::newRow("the app that opens it") << "png" << false << "Viewer" << 0;
        // gif is outside the selected group, so the editor still opens for it but with no app
        // filled in.
        QTest::newRow("a type no row shows") << "gif" << false << "" << 0;
        QTest::newRow("an entry with its app") << "png" << true << "Viewer" << 0;
        QTest::newRow("an entry that asks") << "txt" << true << "Viewer Editor" << 1;
        QTest::newRow("an entry that asks nobody") << "bmp" << true << "" << 0;
        // The ask list is taken and the entry's own app, Painter, is not added to it.
        QTest::newRow("an entry with an app and an ask list") << "tif" << true << "Viewer" << 0;
        // jpg has a chooser with two apps in the chooser set, but an edit inside a profile must
        // not borrow from it, so the editor opens empty.
        QTest::newRow("a target not in the profile") << "jpg" << true << "" << 0;
    }
    void beginChooser()
    {
        QFETCH(QString, target);
        QFETCH(bool, inProfile);
        QFETCH(QString, apps);
        QFETCH(int, rules);
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        // Selecting the group gives its types their rows; png and the other members can then be
        // looked up there, while gif cannot.
        model->select(SidebarSelection::group(QStringLiteral("images")));
        model->beginChooser(ext(target), inProfile ? std::optional(work()) : std::nullopt);
        QVERIFY(model->editingChooser());
        QCOMPARE(model->editingChooser()->target, ext(target));
        // Without SkipEmptyParts an empty column would split into one empty name and never equal
        // an empty app list.
        QCOMPARE(Changes::names(model->editingChooser()->apps), apps.split(u' ', Qt::SkipEmptyParts));
        QCOMPARE(model->editingChooser()->paths.size(), rules);
        QCOMPARE(model->editingChooserProfileID(),
                 inProfile ? std::optional(QStringLiteral("work")) : std::nullopt);
        QVERIFY(!model->message());
    }

    // A scheme cannot ask: the editor stays closed and keeps the profile it was last opened with.
    void beginChooser_refusesASchemeTarget()
    {
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        // Opening and cancelling first leaves "work" as the remembered profile. The refused call
        // passes no profile, so if it had changed the editing state before refusing, the id would
        // be gone at the end.
        model->beginChooser(ext(QStringLiteral("png")), work());
        model->setEditingChooser(std::nullopt); // the sheet's cancel
        model->beginChooser(scheme(QStringLiteral("mailto")), std::nullopt);
        QCOMPARE(model->message(), std::optional(AppCopy::Chooser::schemeRefused(QStringLiteral("mailto:"))));
        QVERIFY(!model->editingChooser());
        QCOMPARE(model->editingChooserProfileID(), std::optional(QStringLiteral("work")));
    }

    void isChooser_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("asks");
        QTest::newRow("in the chooser set") << "jpg"
                                            << "" << true;
        QTest::newRow("not in the chooser set") << "png"
                                                << "" << false;
        QTest::newRow("an entry that asks") << "txt"
                                            << "work" << true;
        QTest::newRow("an entry with an app") << "png"
                                              << "work" << false;
        // An ask list that exists but is empty does not count as asking.
        QTest::newRow("an entry that asks nobody") << "bmp"
                                                   << "work" << false;
        // jpg asks in the chooser set, but with a profile given only that profile's entries count.
        QTest::newRow("no entry") << "jpg"
                                  << "work" << false;
        // An unknown profile id answers false and does not fall back to the chooser set.
        QTest::newRow("no such profile") << "txt"
                                         << "gone" << false;
    }
    void isChooser()
    {
        QFETCH(QString, target);
        QFETCH(QString, profile);
        QFETCH(bool, asks);
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        // The empty profile column stands for the chooser set, which the model expects as nullopt,
        // not as an empty id.
        QCOMPARE(model->isChooser(ext(target), profile.isEmpty() ? std::nullopt : std::optional(profile)),
                 asks);
    }

    // Saved in the chooser set without Quorvalen and without rules for apps no longer offered; then
    // Quorvalen takes the type, as one change that can be reverted.
    void saveChooser_inTheChooserSetTakesTheType()
    {
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        model->select(SidebarSelection::group(QStringLiteral("images")));
        model->beginChooser(ext(QStringLiteral("png")), std::nullopt);
        const Runner self(TestApps::app(QStringLiteral("Quorvalen")));
        const Runner viewer(TestApps::app(QStringLiteral("Viewer")));
        const Runner painter(TestApps::app(QStringLiteral("Painter")));
        // Of three apps and three rules, Quorvalen is dropped together with its rule, and the rule
        // for org.example.Gone goes because that app is not in the list. Two apps and the one rule
        // for Viewer remain.
        model->saveChooser(Chooser{ext(QStringLiteral("png")),
                                   {self, viewer, painter},
                                   {{self.bundleID, QStringLiteral("/q/")},
                                    {viewer.bundleID, QStringLiteral("/v/")},
                                    {QStringLiteral("org.example.Gone"), QStringLiteral("/g/")}}});
        const Chooser saved{
            ext(QStringLiteral("png")), {viewer, painter}, {{viewer.bundleID, QStringLiteral("/v/")}}};
        // From here to the isApplying() check nothing waits: the editor is closed and the chooser
        // is in memory, on disk and in the row while the handler change is still running. Moving
        // the wait up would no longer prove that order.
        QVERIFY(!model->editingChooser() && !model->editingChooserProfileID());
        QCOMPARE(model->choosers().chooser(saved.target), std::optional(saved));
        QCOMPARE(Changes::chooserKeysOnDisk(world.portable), words("jpg png"));
        for (const TargetRow& row : model->rows())
            if (row.target == saved.target)
                QVERIFY(row.isChooser);
        QVERIFY(model->isApplying());

        QVERIFY(Changes::waitForRefresh(*model));
        // The comparison is with the whole log, so a second write, or one for another type, would
        // fail it too.
        QCOMPARE(world.writer->writes, QStringList{quorvalenWrite(QStringLiteral("image/png"))});
        QCOMPARE(model->result(saved.target)->status, ApplyStatus::unhandled());
        // A single chooser's change is labelled with its extension. The app name recorded for it
        // is the wording for asking, not Quorvalen's name.
        QCOMPARE(model->recentChanges().first().label, QStringLiteral(".png"));
        QCOMPARE(model->recentChanges().first().targetAppName, HandlerSnapshot::askingName());
        // The chooser stays after its own change.
        QCOMPARE(model->choosers().chooser(saved.target), std::optional(saved));
        QVERIFY(!model->message());
    }

    // What cannot be taken now stays saved all the same.
    void saveChooser_withoutTakingTheType_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("whileApplying");
        QTest::newRow("a change is running") << "png" << true;
        QTest::newRow("no content type") << "zzz" << false;
    }
    void saveChooser_withoutTakingTheType()
    {
        QFETCH(QString, target);
        QFETCH(bool, whileApplying);
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        // Nothing waits between this call and the save, so the jpg change is still running when
        // the png chooser arrives.
        if (whileApplying)
            model->setHandler(world.app(QStringLiteral("Viewer")), ext(QStringLiteral("jpg")));
        const Chooser chooser{ext(target), {Runner(world.app(QStringLiteral("Editor")))}, {}};
        model->saveChooser(chooser);
        QCOMPARE(model->choosers().chooser(chooser.target), std::optional(chooser));
        QVERIFY(Changes::waitForChange(*model));
        // Proving that a write does not happen needs some time for a late one to arrive; the event
        // loop runs during this wait.
        QTest::qWait(20);
        // The jpg change to Viewer may be in the log, so only writes that mention Quorvalen are
        // counted.
        QVERIFY(world.writer->writes.filter(QStringLiteral("Quorvalen")).isEmpty());
    }

    // A chooser left with Quorvalen alone is removed instead.
    void saveChooser_withOnlyQuorvalenRemoves()
    {
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        model->beginChooser(ext(QStringLiteral("jpg")), std::nullopt);
        model->saveChooser(
            Chooser{ext(QStringLiteral("jpg")), {Runner(TestApps::app(QStringLiteral("Quorvalen")))}, {}});
        // Dropping Quorvalen leaves no app, and saving then acts as a removal: the existing jpg
        // chooser disappears from memory and disk, with the same message as an explicit stop. No
        // handler change is started.
        QVERIFY(model->choosers().isEmpty());
        QVERIFY(Changes::chooserKeysOnDisk(world.portable).isEmpty());
        QCOMPARE(model->message(), std::optional(AppCopy::Chooser::stopped(QStringLiteral(".jpg"))));
        QVERIFY(!model->isApplying());
    }

    // In a profile the entry asks instead of naming one app; the handlers wait for the profile to be
    // applied. A profile without an entry for the target keeps nothing.
    void saveChooser_inAProfile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("entry");
        // The entry named Viewer before the save. Afterwards it names no app, asks both, and
        // carries the one rule for Painter.
        QTest::newRow("an entry with an app") << "png"
                                              << "png=-?Viewer,Painter#1";
        // jpg is the telling key here: it is in the chooser set, so a save that strayed there
        // would replace its rule and fail the comparison with jpgChooser().
        QTest::newRow("no entry for the target") << "jpg"
                                                 << "(none)";
    }
    void saveChooser_inAProfile()
    {
        QFETCH(QString, target);
        QFETCH(QString, entry);
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        model->beginChooser(ext(target), work());
        const Runner viewer(TestApps::app(QStringLiteral("Viewer")));
        const Runner painter(TestApps::app(QStringLiteral("Painter")));
        model->saveChooser(
            Chooser{ext(target), {viewer, painter}, {{painter.bundleID, QStringLiteral("/p/")}}});
        QVERIFY(!model->editingChooser() && !model->editingChooserProfileID());
        QCOMPARE(entryOf(*model, target), entry);
        QCOMPARE(model->choosers(), ChooserSet({jpgChooser()}));
        QVERIFY(!model->isApplying());
        QVERIFY(!model->message());
        // The file is read back and compared with the model, which catches a save that changed
        // only the memory.
        QCOMPARE(
            JSONFile::load<QList<Profile>>(Locations(world.local, world.portable).profilesFile()).value(),
            model->profiles());
    }

    // Stopping in a profile takes the ask list alone; in the chooser set it removes the chooser and says so.
    // No handler is written.
    void removeChooser_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("choosers");
        QTest::addColumn<bool>("stopped");
        // Only the ask list goes. The path rule stays in the entry, hence the "#1" at the end, and
        // the entry still names no app.
        QTest::newRow("an entry that asks") << "txt"
                                            << "work"
                                            << "txt=-#1"
                                            << "jpg" << false;
        QTest::newRow("an entry with an app") << "tif"
                                              << "work"
                                              << "tif=Painter"
                                              << "jpg" << false;
        QTest::newRow("no entry for the target") << "jpg"
                                                 << "work"
                                                 << "(none)"
                                                 << "jpg" << false;
        // "work" has no jpg entry, so entryOf() gives "(none)" before and after. What changes is
        // the chooser set, which ends up empty.
        QTest::newRow("the chooser set") << "jpg"
                                         << ""
                                         << "(none)"
                                         << "" << true;
        // Nothing was there to stop, so no message is shown, and neither the png entry in the
        // profile nor the jpg chooser changes.
        QTest::newRow("no chooser in the set") << "png"
                                               << ""
                                               << "png=Viewer"
                                               << "jpg" << false;
    }
    void removeChooser()
    {
        QFETCH(QString, target);
        QFETCH(QString, profile);
        QFETCH(QString, entry);
        QFETCH(QString, choosers);
        QFETCH(bool, stopped);
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        // The editor is opened first so that the check below shows removal closing it.
        // beginChooser() takes the whole profile, removeChooser() only its id.
        model->beginChooser(ext(target), profile.isEmpty() ? std::nullopt : std::optional(work()));
        model->removeChooser(ext(target), profile.isEmpty() ? std::nullopt : std::optional(profile));
        QVERIFY(!model->editingChooser() && !model->editingChooserProfileID());
        QCOMPARE(entryOf(*model, target), entry);
        QCOMPARE(Changes::chooserKeysOnDisk(world.portable), choosers.split(u' ', Qt::SkipEmptyParts));
        QCOMPARE(model->choosers().isEmpty(), choosers.isEmpty());
        // The extension can be fixed in the expected message because the only row with stopped set
        // is the one for jpg.
        QCOMPARE(model->message(),
                 stopped ? std::optional(AppCopy::Chooser::stopped(QStringLiteral(".jpg"))) : std::nullopt);
        QVERIFY(!model->isApplying());
        QTest::qWait(20);
        QVERIFY(world.writer->writes.isEmpty());
    }

    // A profile deleted while its entry's chooser was open takes the edit with it: nothing reaches the
    // chooser set or the handlers.
    void editOfAVanishedProfile_isDropped_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("save") << true;
        QTest::newRow("stop") << false;
    }
    void editOfAVanishedProfile_isDropped()
    {
        QFETCH(bool, save);
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        // jpg has no entry in "work" but does have a chooser in the set. An edit that fell back to
        // the set once the profile was gone would overwrite or remove that chooser, so the mistake
        // would show.
        model->beginChooser(ext(QStringLiteral("jpg")), work());
        model->deleteProfile(work());
        // The bytes and the signal spy are taken after the deletion, so whatever they record comes
        // from the save or stop alone.
        const auto file = Changes::bytesOf(Locations(world.local, world.portable).choosersFile());
        QSignalSpy choosersTold(model.get(), &AppModel::choosersChanged);

        if (save)
            model->saveChooser(
                Chooser{ext(QStringLiteral("jpg")), {Runner(world.app(QStringLiteral("Editor")))}, {}});
        else
            model->removeChooser(ext(QStringLiteral("jpg")), QStringLiteral("work"));
        QVERIFY(!model->editingChooser() && !model->editingChooserProfileID());
        QCOMPARE(model->choosers(), ChooserSet({jpgChooser()}));
        QCOMPARE(choosersTold.size(), 0);
        QCOMPARE(Changes::bytesOf(Locations(world.local, world.portable).choosersFile()), file);
        QVERIFY(!model->isApplying());
        QVERIFY(!model->message());
        QTest::qWait(20);
        QVERIFY(world.writer->writes.isEmpty());
    }

    void saveAppGroup_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("apps");
        QTest::addColumn<QString>("groups"); // "Name:apps", ";" between; "" when nothing is kept
        QTest::newRow("a new group, name trimmed, Quorvalen dropped") << " Photo apps \n"
                                                                      << "Quorvalen Viewer Painter"
                                                                      << "Photo apps:Viewer Painter";
        // Names match regardless of case. The group is updated in place: it keeps its old spelling
        // and id, and Editor replaces Viewer.
        QTest::newRow("the same name in another case") << "PHOTO APPS"
                                                       << "Editor"
                                                       << "Photo apps:Editor";
        QTest::newRow("another name") << "Writers"
                                      << "Editor"
                                      << "Photo apps:Viewer;Writers:Editor";
        // Once Quorvalen is dropped no app is left, and a group without apps is not saved.
        QTest::newRow("only Quorvalen") << "Quorvalen only"
                                        << "Quorvalen"
                                        << "";
        QTest::newRow("a blank name") << " \t"
                                      << "Editor"
                                      << "";
    }
    void saveAppGroup()
    {
        QFETCH(QString, name);
        QFETCH(QString, apps);
        QFETCH(QString, groups);
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        QList<Runner> runners;
        for (const QString& app : apps.split(u' '))
            runners.append(Runner(TestApps::app(app)));
        const QString file = Locations(world.local, world.portable).appGroupsFile();
        // Only the first row starts with no groups; the others start with one holding Viewer. Its
        // file is then deleted, so any later file must come from the save under test, and a
        // rejected save must leave none.
        if (name != u" Photo apps \n") {
            model->saveAppGroup(QStringLiteral("Photo apps"),
                                {Runner(TestApps::app(QStringLiteral("Viewer")))});
            QVERIFY(QFile::remove(file));
        }
        const QList<AppGroup> before = model->appGroups();

        model->saveAppGroup(name, runners);
        if (groups.isEmpty()) {
            QCOMPARE(model->appGroups(), before);
            QVERIFY(!QFile::exists(file));
            return;
        }
        QStringList found;
        for (const AppGroup& group : model->appGroups()) {
            found.append(group.name + u':' + Changes::names(group.apps).join(u' '));
            // The model gives a new group its id; fromString() yields a null id for text that is
            // not a UUID.
            QVERIFY(!QUuid::fromString(group.id).isNull());
        }
        QCOMPARE(found, groups.split(u';'));
        // The group that existed before must stay first and keep its id, whether it was updated or
        // another was added after it.
        if (!before.isEmpty())
            QCOMPARE(model->appGroups().first().id, before.first().id);
        QCOMPARE(JSONFile::load<QList<AppGroup>>(file).value(), model->appGroups());
        QVERIFY(!model->message());
    }

    void deleteAppGroup()
    {
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        model->saveAppGroup(QStringLiteral("One"), {Runner(TestApps::app(QStringLiteral("Viewer")))});
        model->saveAppGroup(QStringLiteral("Two"), {Runner(TestApps::app(QStringLiteral("Editor")))});
        const AppGroup one = model->appGroups().first();
        // No type has been ticked since the start, so the group has nothing to apply to and the
        // chooser set must equal the baseline.
        model->askEveryTime(one); // nothing ticked: nothing happens
        QCOMPARE(model->choosers(), ChooserSet({jpgChooser()}));
        model->deleteAppGroup(one);
        QCOMPARE(Changes::names(model->appGroups()), QStringList{QStringLiteral("Two")});
        QCOMPARE(
            JSONFile::load<QList<AppGroup>>(Locations(world.local, world.portable).appGroupsFile()).value(),
            model->appGroups());
        QVERIFY(!model->message());
    }

    // Every ticked extension asks between the group's apps, as they are, with no rules; those that resolve
    // are taken by Quorvalen in one change named after the group. Schemes are left out.
    void askEveryTime()
    {
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        model->select(SidebarSelection::group(QStringLiteral("images")));
        // tif and bmp are in the same group but stay unticked; the key list and the writes below
        // show that they are left alone.
        for (const char* key : {"png", "jpg", "zzz"})
            model->setEnabled(true, ext(QString::fromLatin1(key)));
        // Quorvalen stays in these choosers, unlike in saveChooser(), which filters it out. The
        // comparison below depends on that difference.
        const QList<Runner> apps{Runner(TestApps::app(QStringLiteral("Editor"))),
                                 Runner(TestApps::app(QStringLiteral("Quorvalen")))};
        QSignalSpy told(model.get(), &AppModel::choosersChanged);
        model->askEveryTime(AppGroup{QStringLiteral("g"), QStringLiteral("Writers"), apps});
        // One signal per ticked extension, including jpg, whose chooser is replaced and loses its
        // rule for Painter.
        QCOMPARE(told.size(), 3);
        for (const char* key : {"png", "jpg", "zzz"})
            QCOMPARE(model->choosers().chooser(ext(QString::fromLatin1(key))),
                     std::optional(Chooser{ext(QString::fromLatin1(key)), apps, {}}));
        QCOMPARE(Changes::chooserKeysOnDisk(world.portable), words("jpg png zzz"));
        QVERIFY(Changes::waitForRefresh(*model));
        // Three choosers but two writes, since zzz has no content type to take. jpg comes before
        // png although png was ticked first, so the order is not that of ticking.
        QCOMPARE(world.writer->writes, QStringList({quorvalenWrite(QStringLiteral("image/jpeg")),
                                                    quorvalenWrite(QStringLiteral("image/png"))}));
        QCOMPARE(model->resultsByTarget().size(), 2);
        QCOMPARE(model->recentChanges().first().label, QStringLiteral("Writers"));
    }

    // On an app's page with an extension and a scheme ticked, only the extension asks; with only schemes
    // ticked nothing happens.
    void askEveryTime_leavesSchemesOut()
    {
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        // Editor is the default for both txt and mailto, so its page brings an extension and a
        // scheme together, which the images group cannot do.
        model->select(SidebarSelection::app(QStringLiteral("org.example.Editor")));
        const AppGroup group{
            QStringLiteral("g"), QStringLiteral("Group"), {Runner(TestApps::app(QStringLiteral("Viewer")))}};
        model->setEnabled(true, scheme(QStringLiteral("mailto")));
        model->askEveryTime(group);
        QCOMPARE(model->choosers(), ChooserSet({jpgChooser()}));
        QVERIFY(!model->isApplying());

        // mailto is still ticked from before, so this call sees a mixed selection and must pick
        // out txt.
        model->setEnabled(true, ext(QStringLiteral("txt")));
        model->askEveryTime(group);
        QVERIFY(model->choosers().contains(ext(QStringLiteral("txt"))));
        QVERIFY(!model->choosers().contains(scheme(QStringLiteral("mailto"))));
        QVERIFY(Changes::waitForChange(*model));
        QCOMPARE(world.writer->writes, QStringList{quorvalenWrite(QStringLiteral("text/plain"))});

        // A group without apps does nothing.
        model->askEveryTime(AppGroup{QStringLiteral("e"), QStringLiteral("Empty"), {}});
        QVERIFY(!model->isApplying());
    }
};

// Q_OBJECT is used in a source file here, so the meta-object code generated by moc has to be
// included at the end, after the class is defined.
QUORVALEN_TEST_MAIN(TestChoosers)
#include "tst_choosers.moc"
