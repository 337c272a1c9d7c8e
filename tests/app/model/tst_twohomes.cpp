/*
 * Runs two models on one portable folder and checks how edits made on both are merged. A row gives
 * each side's steps as text; the second computer's steps run first, then those of the first, whose
 * model was started before those edits and is not reloaded, so its save has to merge. The saved
 * file, the model that edited last and, after a reload, the other model are turned into sorted
 * lines and compared with the row's expectation. Both models must be running before the first
 * edit, or there would be nothing to merge.
 */
#include "support/ModelWorld.h"
#include "support/WorldEnvironment.h"

#include "AppCopy.h"

#include <QTest>

#include <algorithm>

// Two homes on one sync folder, both running, as a person with two computers has them: the second computer
// edits first, then the first computer edits. What each saved of the categories, profiles and app groups
// survives the other's save; a record both changed keeps the later edit, and the computer that made it says
// which. Each side's steps are words: "add Name", "rename id Name", "delete id", and per document "type id
// ext" (a category), "app id ext App" (a profile's entry), "apps Name App…" (an app group's apps).
class TestTwoHomes : public QObject
{
    Q_OBJECT

    struct TwoHomes
    {
        ModelWorld first;
        ModelWorld second;
        // Declared after the worlds, so the models are destroyed first and their worlds outlive
        // them.
        std::unique_ptr<AppModel> here;
        std::unique_ptr<AppModel> there;

        TwoHomes()
        {
            // Both desktops get the same four apps, so an app that one side saves is also
            // installed on the other. The steps use these names only.
            for (const ModelWorld* world : {&first, &second})
                for (const char* name : {"Editor", "Viewer", "Player", "Browser"})
                    world->app(QString::fromLatin1(name));
            const Runner editor(first.app(QStringLiteral("Editor")));
            first.writeGroups(
                {category(QStringLiteral("plain"), QStringLiteral("Plain Text"),
                          {ext(QStringLiteral("txt"))}),
                 category(QStringLiteral("images"), QStringLiteral("Images"), {ext(QStringLiteral("png"))}),
                 category(QStringLiteral("docs"), QStringLiteral("Docs"), {ext(QStringLiteral("pdf"))})});
            first.writeProfiles({Profile{QStringLiteral("work"),
                                         QStringLiteral("Work"),
                                         {ProfileEntry(ext(QStringLiteral("txt")), editor),
                                          ProfileEntry(ext(QStringLiteral("md")), editor)}},
                                 Profile{QStringLiteral("home"), QStringLiteral("Home"), {}}});
            QVERIFY(JSONFile::save(
                QList<AppGroup>{AppGroup{QStringLiteral("editors"), QStringLiteral("Editors"), {editor}}},
                portable(QStringLiteral("appgroups.json"))));
            // The three documents are complete before either model starts, so both sides set out
            // from the same state.
            here = first.start();
            WorldEnvironment secondSetup(second);
            // Only the portable folder is shared; the second computer keeps a local folder of its
            // own.
            secondSetup.locations = Locations(second.local, first.portable);
            there = secondSetup.start(second);
        }

        QString portable(const QString& name) const { return QDir(first.portable).filePath(name); }
        // A file that cannot be loaded gives an empty list, the same as a document without
        // records.
        template<class T>
        QList<T> onDisk(const QString& name) const
        {
            return JSONFile::load<QList<T>>(portable(name)).value_or(QList<T>());
        }
    };

    static Runner runner(const QString& name) { return Runner(TestApps::app(name)); }

    // Gives one line for a category, such as "Plain Text: .txt .qqa". The lines are sorted, so the
    // order of the categories is not compared, while the order of types within one is. An empty
    // category keeps the space after its colon, as in "Music: ".
    static QStringList describe(const QList<FileGroup>& groups)
    {
        QStringList lines;
        for (const FileGroup& group : groups) {
            QStringList targets;
            for (const Target& target : group.targets)
                targets.append(target.display());
            lines.append(group.name + QStringLiteral(": ") + targets.join(u' '));
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    // An entry without an app reads ".txt=", which tells it apart from an entry that is missing.
    static QStringList describe(const QList<Profile>& profiles)
    {
        QStringList lines;
        for (const Profile& profile : profiles) {
            QStringList entries;
            for (const ProfileEntry& entry : profile.entries)
                entries.append(entry.target.display() + u'=' +
                               (entry.runner ? entry.runner->name : QString()));
            lines.append(profile.name + QStringLiteral(": ") + entries.join(u' '));
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    // Apps are listed by name in their stored order, so "Player Browser" and "Browser Player"
    // count as different.
    static QStringList describe(const QList<AppGroup>& groups)
    {
        QStringList lines;
        for (const AppGroup& group : groups) {
            QStringList apps;
            for (const Runner& app : group.apps)
                apps.append(app.name);
            lines.append(group.name + QStringLiteral(": ") + apps.join(u' '));
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    // Works on the record the model has selected, so callers select it first. After an add no
    // selection is needed, because the new record is already the selected one.
    static void rename(AppModel& model, const QString& name)
    {
        model.beginTitleEdit(name);
        model.commitTitleEdit();
    }

    // The second word is a name for "add" and an id for the other steps. Steps are split at
    // spaces, so a new name has to be a single word. A step with an unknown first word does
    // nothing.
    static void editCategories(AppModel& model, const QStringList& steps)
    {
        for (const QString& step : steps) {
            const QStringList word = step.split(u' ');
            if (word[0] == u"add") {
                model.addGroup(Target::Kind::FileExtension);
                rename(model, word[1]);
            } else if (word[0] == u"rename") {
                model.select(SidebarSelection::group(word[1]));
                rename(model, word[2]);
            } else if (word[0] == u"delete") {
                // The category is looked up in this side's own model, so the id must still be
                // known here even if the other side has deleted it.
                model.deleteGroup(*model.group(word[1]));
            } else if (word[0] == u"type") {
                model.select(SidebarSelection::group(word[1]));
                model.addTargets(word[2]);
            }
        }
    }

    static void editProfiles(AppModel& model, const QStringList& steps)
    {
        // Returns a copy, so the profile handed to the model does not refer into the list that the
        // call is about to change. The id has to be in the list, as the search result is used
        // without a check.
        const auto profile = [&](const QString& id) {
            const auto found = std::find_if(model.profiles().cbegin(), model.profiles().cend(),
                                            [&](const Profile& p) { return p.id == id; });
            return *found;
        };
        for (const QString& step : steps) {
            const QStringList word = step.split(u' ');
            if (word[0] == u"add") {
                model.addProfile();
                rename(model, word[1]);
            } else if (word[0] == u"rename") {
                model.select(SidebarSelection::profile(word[1]));
                rename(model, word[2]);
            } else if (word[0] == u"delete") {
                model.deleteProfile(profile(word[1]));
            } else if (word[0] == u"app") {
                model.setEntryRunner(TestApps::app(word[3]), ext(word[2]), profile(word[1]));
            }
        }
    }

    // App groups are addressed by name, not id. Saving under a name already in use changes that
    // group, so one step serves both to add and to change.
    static void editAppGroups(AppModel& model, const QStringList& steps)
    {
        for (const QString& step : steps) {
            const QStringList word = step.split(u' ');
            if (word[0] == u"apps") {
                QList<Runner> apps;
                // In "apps Players Player Browser" the group's name is the second word, and the
                // apps start at index 2.
                for (const QString& name : word.mid(2))
                    apps.append(runner(name));
                model.saveAppGroup(word[1], apps);
            } else if (word[0] == u"delete") {
                const auto found = std::find_if(model.appGroups().cbegin(), model.appGroups().cend(),
                                                [&](const AppGroup& g) { return g.name == word[1]; });
                model.deleteAppGroup(*found);
            }
        }
    }

    // The later edit's computer names each record both changed, and says nothing when none was.
    static void verifyTold(const AppModel& model, const QStringList& told)
    {
        QCOMPARE(model.message(), told.isEmpty() ? std::optional<QString>()
                                                 : std::optional(AppCopy::Message::changedElsewhere(told)));
    }

    // Runs the row's steps on each side, then compares the file and what each side shows, and what the side
    // that edited last said.
    template<class T>
    static void verifyBothSides(void (*edit)(AppModel&, const QStringList&), const QString& file,
                                const QList<T>& (AppModel::*shown)() const)
    {
        QFETCH(QStringList, thereSteps);
        QFETCH(QStringList, hereSteps);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, told);
        TwoHomes homes;
        edit(*homes.there, thereSteps);
        edit(*homes.here, hereSteps);
        QCOMPARE(describe(homes.onDisk<T>(file)), expected);
        // The side that saved last must show the merged state without a reload.
        QCOMPARE(describe((*homes.here.*shown)()), expected);
        verifyTold(*homes.here, told);
        // The other side saved first and met no foreign change, so it has nothing to tell. Its
        // message is read before the reload, so it reflects its own edit alone.
        QCOMPARE(homes.there->message(), std::optional<QString>());
        homes.there->reload();
        QCOMPARE(describe((*homes.there.*shown)()), expected);
    }

    static void addColumns()
    {
        QTest::addColumn<QStringList>("thereSteps");
        QTest::addColumn<QStringList>("hereSteps");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("told");
    }
    // Splitting an empty text would give a list with one empty string, so it is turned into an
    // empty list here. The separator is a comma with a space: "Music: , Videos: " becomes "Music:
    // " and "Videos: ", with their trailing spaces kept.
    static QStringList steps(const char* text)
    {
        return text[0] ? QString::fromUtf8(text).split(QStringLiteral(", ")) : QStringList();
    }
    // Leaving out told means that no message is expected. The lines in expected have to be written
    // in sorted order, as describe returns them.
    static void row(const char* name, const char* there, const char* here, const char* expected,
                    const char* told = "")
    {
        QTest::newRow(name) << steps(there) << steps(here) << steps(expected) << steps(told);
    }

private Q_SLOTS:
    void categories_data()
    {
        addColumns();
        // The type saved first comes first: .qqa is already in the file when .qqb is merged in.
        row("a type added to one category on each side", "type plain qqa", "type plain qqb",
            "Docs: .pdf, Images: .png, Plain Text: .txt .qqa .qqb");
        row("a category added on each side", "add Music", "add Videos",
            "Docs: .pdf, Images: .png, Music: , Plain Text: .txt, Videos: ");
        row("renamed there, another renamed here", "rename images Pictures", "rename docs Papers",
            "Papers: .pdf, Pictures: .png, Plain Text: .txt");
        // Name and types of one category are merged separately, so both edits survive and there is
        // no conflict to tell.
        row("renamed there, a type added to it here", "rename plain Text", "type plain qqb",
            "Docs: .pdf, Images: .png, Text: .txt .qqb");
        row("deleted there, another changed here", "delete images", "type docs odt",
            "Docs: .pdf .odt, Plain Text: .txt");
        row("deleted here, another added there", "add Music", "delete images",
            "Docs: .pdf, Music: , Plain Text: .txt");
        // Both sides changed the same name, so the later edit wins, and the message uses the name
        // that was kept.
        row("renamed on both sides", "rename images Pictures", "rename images Photos",
            "Docs: .pdf, Photos: .png, Plain Text: .txt", "Photos");
        // The later deletion stands although the other side had renamed the category. The message
        // says "Images", the name this side knew, and not "Pictures".
        row("renamed there, deleted here", "rename images Pictures", "delete images",
            "Docs: .pdf, Plain Text: .txt", "Images");
        // The later edit outweighs the earlier deletion: the category comes back whole, with its
        // .png type.
        row("deleted there, renamed here", "delete images", "rename images Photos",
            "Docs: .pdf, Photos: .png, Plain Text: .txt", "Photos");
    }
    void categories()
    {
        verifyBothSides<FileGroup>(editCategories, QStringLiteral("groups.json"), &AppModel::groups);
    }

    void profiles_data()
    {
        addColumns();
        row("a profile added on each side", "add Games", "add Travel",
            "Games: , Home: , Travel: , Work: .txt=Editor .md=Editor");
        row("renamed there, another renamed here", "rename home House", "rename work Office",
            "House: , Office: .txt=Editor .md=Editor");
        // Entries are merged by type, so .txt takes the other side's app and .md takes this side's
        // within one profile.
        row("an entry changed on each side", "app work txt Viewer", "app work md Player",
            "Home: , Work: .txt=Viewer .md=Player");
        row("deleted there, another added here", "delete home", "add Travel",
            "Travel: , Work: .txt=Editor .md=Editor");
        row("deleted here, another renamed there", "rename work Office", "delete home",
            "Office: .txt=Editor .md=Editor");
        row("renamed on both sides", "rename work Office", "rename work Job",
            "Home: , Job: .txt=Editor .md=Editor", "Job");
        // Here both sides changed the same entry, so the later app wins. The message names the
        // profile, not the type.
        row("one entry changed on both sides", "app work txt Viewer", "app work txt Player",
            "Home: , Work: .txt=Player .md=Editor", "Work");
        row("changed there, deleted here", "rename work Office", "delete work", "Home: ", "Work");
        // The profile returns with its untouched .txt entry as well as the .md entry changed here.
        row("deleted there, changed here", "delete work", "app work md Player",
            "Home: , Work: .txt=Editor .md=Player", "Work");
    }
    void profiles()
    {
        verifyBothSides<Profile>(editProfiles, QStringLiteral("profiles.json"), &AppModel::profiles);
    }

    void appGroups_data()
    {
        addColumns();
        row("a group added on each side", "apps Viewers Viewer", "apps Players Player Browser",
            "Editors: Editor, Players: Player Browser, Viewers: Viewer");
        row("changed there, another added here", "apps Editors Editor Viewer", "apps Players Player",
            "Editors: Editor Viewer, Players: Player");
        row("deleted there, another added here", "delete Editors", "apps Players Player", "Players: Player");
        row("deleted here, another added there", "apps Viewers Viewer", "delete Editors", "Viewers: Viewer");
        // The list of apps is merged as one value: "Editor Viewer" against "Player" leaves just
        // Player, not all three.
        row("changed on both sides", "apps Editors Editor Viewer", "apps Editors Player", "Editors: Player",
            "Editors");
        // Nothing is left, and the empty expected text becomes an empty list, matching what
        // describe gives for no groups.
        row("changed there, deleted here", "apps Editors Viewer", "delete Editors", "", "Editors");
    }
    void appGroups()
    {
        verifyBothSides<AppGroup>(editAppGroups, QStringLiteral("appgroups.json"), &AppModel::appGroups);
    }

    // A category or profile shown here that the other computer deleted, and this one left alone, goes with
    // the next save here; the page shown goes home.
    void shownHere_deletedThere_goesHome_data()
    {
        QTest::addColumn<bool>("profile");
        QTest::newRow("a category") << false;
        QTest::newRow("a profile") << true;
    }
    void shownHere_deletedThere_goesHome()
    {
        QFETCH(bool, profile);
        TwoHomes homes;
        if (profile) {
            homes.here->select(SidebarSelection::profile(QStringLiteral("home")));
            editProfiles(*homes.there, {QStringLiteral("delete home")});
            // Deletes a different profile from the one shown, so "home" can disappear only through
            // the merge. With "work" deleted here and "home" there, none remain.
            editProfiles(*homes.here, {QStringLiteral("delete work")});
            QVERIFY(homes.here->profiles().isEmpty());
        } else {
            homes.here->select(SidebarSelection::group(QStringLiteral("images")));
            editCategories(*homes.there, {QStringLiteral("delete images")});
            // Deleting docs here makes the save that takes in the other side's deletion of images,
            // which leaves one category of three.
            editCategories(*homes.here, {QStringLiteral("delete docs")});
            QCOMPARE(describe(homes.here->groups()), QStringList{QStringLiteral("Plain Text: .txt")});
        }
        QCOMPARE(homes.here->selection(), std::optional(SidebarSelection::dashboard()));
        // No record was changed on both sides, so the shown page closes without a message.
        QCOMPARE(homes.here->message(), std::optional<QString>());
    }
};

QUORVALEN_TEST_MAIN(TestTwoHomes)
#include "tst_twohomes.moc"
