/*
 * Drives the model's sync switch, export and import through scripted panels and an in-memory
 * settings store, then checks the message, the stored setting, the locations and the files on
 * disk. The sync cases build a SyncWorld, script the folder panel's answer and call setSync; where
 * portable files already lie at the new place, finishSync or cancelSync has to settle the pending
 * question. A switch reports its end through the model's message, so a case waits for that message
 * before it looks at the result. The cases share the process environment, which each SyncWorld
 * sets again, and the Library folder of the home, which is removed after each case.
 */
#include "support/AppModelProbe.h"
#include "support/ModelWorld.h"
#include "support/WorldEnvironment.h"

#include "AppCopy.h"
#include "BackupService.h"
#include "ChooserStore.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

// Moving the portable files to and from a sync folder, and the backup file, over the in-memory desktop and
// real folders of the test home. The switch reads the data folders from the process environment, as the
// program does: each case names its own local folder and lets the sync setting choose the portable one.
class TestSync : public QObject
{
    Q_OBJECT

    struct SyncWorld
    {
        // Declared before setup, which is built from it; the other way round, setup would receive
        // a world that is not constructed yet.
        ModelWorld world;
        WorldEnvironment setup{world};

        // Starts as sync is when off, with the portable files in the local folder, and puts one
        // category and one profile there. Those two files are what a switch finds to carry over.
        // The category's id "here" later tells whose groups.json the model is using.
        SyncWorld()
        {
            setup.locations = Locations(world.local, world.local);
            setup.ledger = ledgerIn(world.local);
            // Environment variables outlive the world that sets them, so each new world has to
            // point this one at its own folder again. encodeName turns the path into the bytes the
            // file system uses.
            qputenv("ASSOC_LOCAL_DIR", QFile::encodeName(world.local));
            qunsetenv("ASSOC_PORTABLE_DIR");
            save(QList<FileGroup>{category(QStringLiteral("here"), QStringLiteral("Here"),
                                           {ext(QStringLiteral("md"))})},
                 QStringLiteral("groups.json"));
            save(QList<Profile>{Profile{QStringLiteral("p"), QStringLiteral("Work"), {}}},
                 QStringLiteral("profiles.json"));
        }
        // An empty folder means the world's local one. A failed QVERIFY marks the case as failed
        // but by default returns from this helper only, so the caller runs on.
        template<class T>
        void save(const T& value, const QString& name, const QString& folder = {}) const
        {
            QVERIFY(JSONFile::save(value, QDir(folder.isEmpty() ? world.local : folder).filePath(name)));
        }
        std::unique_ptr<AppModel> start() const { return setup.start(world); }
        // Lies below the home directory, so that cleanup removes it together with Library. It does
        // not exist until a case creates it.
        static QString drive()
        {
            return QDir::home().filePath(QStringLiteral("Library/Mobile Documents/com~apple~CloudDocs"));
        }
    };

    // Hidden files are listed too, so a leftover dot file would upset a comparison. The list is
    // sorted by name, and a folder that does not exist gives an empty list.
    static QStringList files(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // A file that yields nothing comes back as empty bytes, the same as an empty file.
    static QByteArray read(const QString& folder, const QString& name)
    {
        return JSONFile::read(QDir(folder).filePath(name)).value_or(QByteArray());
    }
    // A switch ends with a message whether it worked or not, so the message marks the end of the
    // work. The macro keeps the event loop running while it waits. A message already standing ends
    // the wait at once.
    static void waitForMessage(const AppModel& model)
    {
        QTRY_VERIFY_WITH_TIMEOUT(model.message().has_value(), 5000);
    }

private Q_SLOTS:
    // Qt Test calls this slot after each row, failed ones included. Without it a drive created by
    // one case would still be there for a later one that counts on iCloud being unusable.
    void cleanup() { QDir(QDir::home().filePath(QStringLiteral("Library"))).removeRecursively(); }

    // Asking for the mode already in use ends early, with no panel and no message. Custom mode
    // differs because the same call is also the way to choose another folder.
    void sameModeAgain_doesNothing_exceptCustomAsksAgain()
    {
        SyncWorld sync;
        const auto model = sync.start();
        model->setSync(SyncMode::off);
        // Lets queued work run, so that a message arriving late would still be caught by the check
        // below.
        QTest::qWait(20);
        QVERIFY(!model->message());
        QVERIFY(sync.world.panels->requests.isEmpty());

        // Stored directly and taken up by reload, which brings the model into custom mode without
        // a panel or a switch. The panel requests counted below therefore come from the two
        // setSync calls alone.
        sync.world.defaults->setValue(QStringLiteral("syncMode"), QStringLiteral("custom"));
        model->reload();
        QCOMPARE(model->syncMode(), SyncMode::custom);
        // No folder is scripted, so the panel returns none both times. The second request shows
        // that a dismissed panel does not keep the next call from asking.
        model->setSync(SyncMode::custom); // cancelled
        model->setSync(SyncMode::custom);
        QCOMPARE(sync.world.panels->requests.size(), 2);
        PanelRequest folderPanel;
        folderPanel.prompt = AppCopy::Common::select();
        folderPanel.message = AppCopy::Sync::choosePrompt();
        folderPanel.canCreateFolders = true;
        QCOMPARE(sync.world.panels->requests[0].first, ScriptedPanels::Kind::Folder);
        QCOMPARE(sync.world.panels->requests[0].second, folderPanel);
        QTest::qWait(20);
        QVERIFY(!model->message());
    }

    // An empty folder raises no question: the setup is written there and the model follows it.
    // Switching off brings the files home again, including one that appeared in the folder in the
    // meantime.
    void customFolder_andBack_movesThePortableFiles()
    {
        SyncWorld sync;
        const QString folder = TestHome::makeFolder(QStringLiteral("Backups"));
        // A chooser file that arrives with the folder is Quorvalen's from then on.
        const Chooser arrived{
            ext(QStringLiteral("md")), {Runner(sync.world.app(QStringLiteral("Viewer")))}, {}};
        const auto model = sync.start();
        // Held by value, so it still describes the environment before the switch once the model
        // has new locations.
        const AssocEnvironment before = AppModelProbe::env(*model);
        sync.world.panels->folders = {folder};

        model->setSync(SyncMode::custom);
        // Checked before the event loop runs, because setSync raises the question before it
        // returns, as filesAlreadyThere shows.
        QVERIFY(!model->pendingCloudFiles());
        waitForMessage(*model);
        // An empty place is reported as adopted too, since nothing there was replaced. The message
        // names only the last part of the path.
        QCOMPARE(*model->message(), AppCopy::Sync::adopted(QFileInfo(folder).fileName()));
        QCOMPARE(model->syncMode(), SyncMode::custom);
        QCOMPARE(model->syncFolder(), std::optional(folder));
        QVERIFY(model->isSyncAvailable());
        QCOMPARE(AppModelProbe::env(*model).locations(), Locations(sync.world.local, folder));
        // Only files the setup has are carried over; without choosers, no empty choosers.json
        // appears.
        QCOMPARE(files(folder),
                 (QStringList{QStringLiteral("groups.json"), QStringLiteral("profiles.json")}));
        QCOMPARE(model->groups().first().id, QStringLiteral("here"));
        // The local stores and the ledger stay shared with the environment before the move.
        QCOMPARE(AppModelProbe::env(*model).routes(), before.routes());

        // Written past the model and its ledger, so the switch back meets a chooser file that
        // neither has seen.
        sync.save(QList<Chooser>{arrived}, QStringLiteral("choosers.json"), folder);
        // The first switch's message still stands here. Left in place, it would end the next wait
        // at once, and the checks would run before the second switch is done.
        model->setMessage(std::nullopt);
        model->setSync(SyncMode::off);
        waitForMessage(*model);
        QCOMPARE(*model->message(), AppCopy::Sync::off());
        QCOMPARE(model->syncMode(), SyncMode::off);
        QCOMPARE(AppModelProbe::env(*model).locations(), Locations(sync.world.local, sync.world.local));
        // Compared byte for byte; the folder keeps its own copy after sync is turned off.
        QCOMPARE(read(sync.world.local, QStringLiteral("choosers.json")),
                 read(folder, QStringLiteral("choosers.json")));
        QCOMPARE(model->choosers(), ChooserSet({arrived}));
        // The switch has to record the chooser file it brought home in the ledger. Otherwise this
        // review would take it for a change made by someone else and show an alert.
        model->reviewOutsideChanges();
        QVERIFY(sync.world.alerts->shown.isEmpty());
    }

    // Portable files already at the new place: the question opens and waits; each answer moves as it says,
    // dismissing it leaves everything as it was.
    void filesAlreadyThere_data()
    {
        QTest::addColumn<QString>("answer"); // adopt, replace, cancel
        QTest::newRow("adopt") << "adopt";
        QTest::newRow("replace") << "replace";
        QTest::newRow("dismiss") << "cancel";
    }
    // Both sides have a groups.json, with the category "there" in the folder and "here" at home,
    // so the first category's id tells which file won. profiles.json exists only at home and
    // reaches the folder under either answer.
    void filesAlreadyThere()
    {
        QFETCH(QString, answer);
        SyncWorld sync;
        const QString folder = TestHome::makeFolder(QStringLiteral("Shared"));
        const QList<FileGroup> theirs{category(QStringLiteral("there"), QStringLiteral("There"), {})};
        sync.save(theirs, QStringLiteral("groups.json"), folder);
        const auto model = sync.start();
        sync.world.panels->folders = {folder};
        // Counts how often the question changes; the dismissed row needs the exact number.
        QSignalSpy pending(model.get(), &AppModel::pendingCloudFilesChanged);

        model->setSync(SyncMode::custom);
        // Names just the file found in the folder. profiles.json is not listed, as it meets
        // nothing there.
        QCOMPARE(model->pendingCloudFiles(), std::optional(QStringList{QStringLiteral("groups.json")}));
        QCOMPARE(model->pendingSync(), std::optional(AppModel::PendingSync{SyncMode::custom, folder}));
        // Even after queued work has run, an open question must leave both the mode and the stored
        // setting alone.
        QTest::qWait(20);
        QCOMPARE(model->syncMode(), SyncMode::off);
        QVERIFY(!sync.world.defaults->value(QStringLiteral("syncMode")));

        if (answer == u"cancel") {
            model->cancelSync();
            QVERIFY(!model->pendingCloudFiles());
            QVERIFY(!model->pendingSync());
            QTest::qWait(20);
            QVERIFY(!model->message());
            QVERIFY(!sync.world.defaults->value(QStringLiteral("syncMode")));
            QCOMPARE(files(folder), QStringList{QStringLiteral("groups.json")});
            // One signal for the question opening and one for its closing.
            QCOMPARE(pending.size(), 2);
            return;
        }
        const SyncStart start = answer == u"adopt" ? SyncStart::adoptCloud : SyncStart::replaceCloud;
        // The mode and folder held by the question are handed back unchanged; the start value
        // alone decides whose files win.
        model->finishSync(model->pendingSync()->mode, model->pendingSync()->folder, start);
        QVERIFY(!model->pendingCloudFiles());
        QVERIFY(!model->pendingSync());
        waitForMessage(*model);
        const QString where = QFileInfo(folder).fileName();
        QCOMPARE(*model->message(),
                 answer == u"adopt" ? AppCopy::Sync::adopted(where) : AppCopy::Sync::replaced(where));
        QCOMPARE(model->groups().first().id,
                 answer == u"adopt" ? QStringLiteral("there") : QStringLiteral("here"));
        // Adopting leaves their groups.json and adds profiles.json from home, which makes 2.
        // Replacing writes both files from home and keeps the old groups file under another name,
        // which makes 3.
        const QStringList there = files(folder);
        QCOMPARE(there.size(), answer == u"adopt" ? 2 : 3); // a replaced file is moved aside, not lost
        if (answer == u"replace")
            QVERIFY(there.filter(QStringLiteral("groups (replaced ")).size() == 1);
    }

    // In iCloud mode the data folder is a fixed one inside the drive, so no folder is scripted and
    // no panel has to answer.
    void iCloudDrive_withASetupThere_asksThenReports()
    {
        SyncWorld sync;
        const QString data = SyncWorld::drive() + QStringLiteral("/Quorvalen");
        QVERIFY(QDir().mkpath(data));
        // An empty list is still a setup. Adopting it must leave the model without profiles rather
        // than keep "Work" from the local file.
        sync.save(QList<Profile>{}, QStringLiteral("profiles.json"), data);
        const auto model = sync.start();
        model->setSync(SyncMode::iCloud);
        QCOMPARE(model->pendingCloudFiles(), std::optional(QStringList{QStringLiteral("profiles.json")}));
        // No folder accompanies this mode, since its place follows from the mode itself.
        model->finishSync(SyncMode::iCloud, std::nullopt, SyncStart::adoptCloud);
        waitForMessage(*model);
        QCOMPARE(*model->message(), AppCopy::Sync::adopted(AppCopy::Sync::locationICloud()));
        QVERIFY(model->profiles().isEmpty());
        QCOMPARE(model->syncDescription(), AppCopy::Sync::locationICloud());
    }

    // A place that cannot be used, or a setting that cannot be written, is refused with one message naming
    // the place and the reason; the setting, the setup in use and every file stay as they were.
    void switchThatCannotBeMade_data()
    {
        QTest::addColumn<QString>("modeName");
        QTest::addColumn<QString>("problem"); // under a file, read-only, not saved
        // Nothing creates the drive for this row, and that is what makes the place unusable.
        // "under a file" only keeps the shared steps below from making a folder.
        QTest::newRow("iCloud Drive, which Linux has not") << "iCloud"
                                                           << "under a file";
        QTest::newRow("a custom folder under a regular file") << "custom"
                                                              << "under a file";
        QTest::newRow("a read-only custom folder") << "custom"
                                                   << "read-only";
        // The folder itself is usable here, so the refusal comes from the settings store alone and
        // has a message of its own.
        QTest::newRow("the setting cannot be written") << "custom"
                                                       << "not saved";
    }
    void switchThatCannotBeMade()
    {
        QFETCH(QString, modeName);
        QFETCH(QString, problem);
        if (problem == u"read-only" && ::geteuid() == 0)
            QSKIP("root can write into a read-only folder");
        // The result is read without a check, so each modeName in the rows must be a raw value
        // that the function knows.
        const SyncMode mode = *Sync::syncModeFromRawValue(modeName);
        SyncWorld sync;
        const QString regular = TestHome::makeFolder(QStringLiteral("file")) + QStringLiteral("/regular");
        TestHome::writeFile(regular, "a file");
        // No directory can be created below a regular file, whatever the user's rights, so this
        // place fails without any change of permissions.
        QString folder = regular + QStringLiteral("/Setup");
        if (problem != u"under a file")
            folder = TestHome::makeFolder(QStringLiteral("Setup"));
        if (problem == u"read-only")
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        const auto model = sync.start();
        // Taken after the start, so that a difference later on can only come from the switch.
        const QStringList before = files(sync.world.local);
        sync.world.panels->folders = {folder};
        // Set once the model is running, so that the refusal meets the switch and not the start.
        sync.world.defaults->refusesWrites = problem == u"not saved";

        model->setSync(mode);
        waitForMessage(*model);
        // Write permission is given back before the first check, because a failing check leaves
        // the function, and the folder could then not be emptied.
        if (problem == u"read-only")
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString place =
            mode == SyncMode::iCloud ? AppCopy::Sync::locationICloud() : QFileInfo(folder).fileName();
        QCOMPARE(*model->message(),
                 problem == u"not saved" ? AppCopy::Sync::notSaved(place) : AppCopy::Sync::unusable(place));
        QCOMPARE(model->syncMode(), SyncMode::off);
        // Sync that is off counts as available. A refused switch must not leave the model
        // reporting a missing place.
        QVERIFY(model->isSyncAvailable());
        QVERIFY(!sync.world.defaults->value(QStringLiteral("syncMode")));
        QCOMPARE(files(sync.world.local), before);
        // Matters most for "not saved": the folder could be written to, yet no portable file may
        // remain in it when the setting is refused. For the row under a regular file, the missing
        // folder simply lists as empty.
        QCOMPARE(files(folder), QStringList());
        QCOMPARE(*JSONFile::read(regular), QByteArray("a file"));
        QCOMPARE(AppModelProbe::env(*model).locations(), Locations(sync.world.local, sync.world.local));
        QCOMPARE(model->groups().first().id, QStringLiteral("here"));
    }

    // A switch whose copy fails is undone: the setting and every file stay as they were, the model follows
    // nothing, and the message names the files instead of reporting a move.
    void failedCopy_changesNothingAndNamesTheFiles()
    {
        SyncWorld sync;
        // The drive now exists, so the place passes as usable, but a regular file takes the name
        // of the data folder and the files cannot be written below it. That leads to the copy
        // failure instead of the earlier refusal.
        TestHome::writeFile(SyncWorld::drive() + QStringLiteral("/Quorvalen"),
                            "a file where the folder belongs");
        const auto model = sync.start();
        const QStringList before = files(sync.world.local);
        const QByteArray groups = read(sync.world.local, QStringLiteral("groups.json"));

        model->setSync(SyncMode::iCloud);
        QVERIFY(!model->pendingCloudFiles());
        waitForMessage(*model);
        // Both files are named, not just the first one that failed.
        QCOMPARE(*model->message(),
                 AppCopy::Sync::failed({QStringLiteral("groups.json"), QStringLiteral("profiles.json")}));
        QCOMPARE(model->syncMode(), SyncMode::off);
        QVERIFY(!sync.world.defaults->value(QStringLiteral("syncMode")));
        QCOMPARE(AppModelProbe::env(*model).locations(), Locations(sync.world.local, sync.world.local));
        QCOMPARE(files(sync.world.local), before);
        QCOMPARE(read(sync.world.local, QStringLiteral("groups.json")), groups);
    }

    void descriptions_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("off") << "off"
                             << "" << AppCopy::Sync::locationThisMac();
        QTest::newRow("iCloud") << "iCloud"
                                << "" << AppCopy::Sync::locationICloud();
        QTest::newRow("custom: the folder's own name") << "custom"
                                                       << "/srv/Backups"
                                                       << "Backups";
        // QFileInfo gives an empty file name for "/srv/Backups/", so the trailing slash has to be
        // dealt with before the last part is taken.
        QTest::newRow("custom, trailing slash") << "custom"
                                                << "/srv/Backups/"
                                                << "Backups";
        // With no stored path there is no name to show, and the general word for a folder stands
        // in.
        QTest::newRow("custom without a folder") << "custom"
                                                 << "" << AppCopy::Sync::locationFolder();
    }
    // Works from the stored settings alone: they are in place before the start, and no folder is
    // created.
    void descriptions()
    {
        QFETCH(QString, mode);
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        ModelWorld world;
        world.defaults->setValue(QStringLiteral("syncMode"), mode);
        // An empty column leaves the key unset instead of storing an empty path.
        if (!folder.isEmpty())
            world.defaults->setValue(QStringLiteral("syncFolderPath"), folder);
        const auto model = world.start();
        QCOMPARE(model->syncDescription(), expected);
    }

    void export_writesTheSetup()
    {
        ModelWorld world;
        world.writeGroups({category(QStringLiteral("a"), QStringLiteral("A"), {ext(QStringLiteral("md"))}),
                           category(QStringLiteral("b"), QStringLiteral("B"), {})});
        world.writeProfiles({Profile{QStringLiteral("p"), QStringLiteral("Work"), {}}});
        // Saved as md, css but expected in the backup as css, md: the export's order does not
        // follow the order in the chooser file.
        const Chooser md{ext(QStringLiteral("md")), {}, {}};
        const Chooser css{ext(QStringLiteral("css")), {}, {}};
        world.writeChoosers({md, css});
        const auto model = world.start();
        const QString path =
            TestHome::makeFolder(QStringLiteral("export")) + QStringLiteral("/Mine.quorvalen");

        // No path is scripted yet, so the panel returns none and the export ends without a word.
        model->exportSettings(); // cancelled
        QVERIFY(!model->message());
        world.panels->filesToSave = {path};
        model->exportSettings();
        PanelRequest savePanel;
        savePanel.prompt = AppCopy::Panel::export_();
        savePanel.directory = QDir::homePath();
        // This is the name the panel proposes. The scripted answer picks another, and the backup
        // must go to the answer.
        savePanel.fileName = QStringLiteral("Quorvalen.quorvalen");
        QCOMPARE(world.panels->requests.last(), std::pair(ScriptedPanels::Kind::FileToSave, savePanel));
        // Counted as 2 categories, 1 profile, 2 choosers and 0 app groups.
        QCOMPARE(model->message(), std::optional(AppCopy::Message::exported(2, 1, 2, 0)));
        const auto backup = BackupService::read(path);
        QVERIFY(backup);
        QCOMPARE(backup->groups, model->groups());
        QCOMPARE(backup->profiles, model->profiles());
        QCOMPARE(backup->choosers, (QList<Chooser>{css, md}));
        QCOMPARE(backup->version, 1);
    }

    // The target's parent is a regular file, so writing must fail for any user. The wording
    // belongs to the error, so the case checks only that there is one and that it is not the
    // success report, which for this empty setup would count four zeros.
    void export_failure_isTheErrorsOwnWords()
    {
        ModelWorld world;
        const auto model = world.start();
        const QString regular = TestHome::makeFolder(QStringLiteral("export")) + QStringLiteral("/regular");
        TestHome::writeFile(regular, "x");
        world.panels->filesToSave = {regular + QStringLiteral("/Quorvalen.quorvalen")};
        model->exportSettings();
        QVERIFY(model->message());
        QVERIFY(!model->message()->isEmpty());
        QVERIFY(*model->message() != AppCopy::Message::exported(0, 0, 0, 0));
    }

    void import_replacesTheSetup_data()
    {
        QTest::addColumn<bool>("withProfiles");
        QTest::addColumn<bool>("withGroups");
        QTest::newRow("profiles: the first is selected") << true << true;
        QTest::newRow("no profiles: the first category") << false << true;
        QTest::newRow("neither: nothing selected") << false << false;
    }
    void import_replacesTheSetup()
    {
        QFETCH(bool, withProfiles);
        QFETCH(bool, withGroups);
        ModelWorld world;
        WorldEnvironment setup(world);
        // Named here because the end of the case reads the chooser file back through the same
        // ledger.
        setup.ledger = ledgerIn(world.local);
        // Must be gone afterwards in every row, as an import replaces the setup and does not merge
        // into it.
        world.writeProfiles({Profile{QStringLiteral("old"), QStringLiteral("Old"), {}}});
        const auto model = setup.start(world);
        // Neither list is in order of id or name: g2 comes before g1, and Zed before Abe. The
        // file's order has to survive, and the "first" record to select is the first in the file,
        // so profile b or, without profiles, category g2.
        const QList<FileGroup> groups =
            withGroups ? QList<FileGroup>{category(QStringLiteral("g2"), QStringLiteral("Second"), {}),
                                          category(QStringLiteral("g1"), QStringLiteral("First"), {})}
                       : QList<FileGroup>{};
        const QList<Profile> profiles =
            withProfiles ? QList<Profile>{Profile{QStringLiteral("b"), QStringLiteral("Zed"), {}},
                                          Profile{QStringLiteral("a"), QStringLiteral("Abe"), {}}}
                         : QList<Profile>{};
        const Runner viewer(world.app(QStringLiteral("Viewer")));
        // Two choosers for the same type in one backup. The later one wins, so the model keeps
        // only the one with the viewer and the message counts 1 chooser, not 2.
        const Chooser earlier{ext(QStringLiteral("md")), {}, {}};
        const Chooser later{ext(QStringLiteral("md")), {viewer}, {}};
        const QString path = TestHome::makeFolder(QStringLiteral("import")) + QStringLiteral("/backup.json");
        QVERIFY(BackupService::write(groups, profiles, {earlier, later},
                                     {AppGroup{QStringLiteral("x"), QStringLiteral("X"), {viewer}}}, path));
        world.panels->filesToOpen = {path};

        model->importSettings();
        PanelRequest openPanel;
        openPanel.prompt = AppCopy::Panel::import_();
        openPanel.directory = QDir::homePath();
        // The filter only narrows what the panel offers. The scripted file ends in .json and is
        // imported all the same, as its content decides.
        openPanel.nameFilters = {QStringLiteral("*.quorvalen")};
        QCOMPARE(world.panels->requests.last(), std::pair(ScriptedPanels::Kind::FileToOpen, openPanel));
        QCOMPARE(model->groups(), groups);
        QCOMPARE(model->profiles(), profiles);
        QCOMPARE(model->choosers(), ChooserSet({later}));
        QCOMPARE(model->appGroups().size(), 1);
        const std::optional<SidebarSelection> expected =
            withProfiles ? std::optional(SidebarSelection::profile(QStringLiteral("b")))
            : withGroups ? std::optional(SidebarSelection::group(QStringLiteral("g2")))
                         : std::nullopt;
        QCOMPARE(model->selection(), expected);
        QCOMPARE(model->message(),
                 std::optional(AppCopy::Message::imported(groups.size(), profiles.size(), 1, 1)));
        // Saved at once, the chooser file through the ledger; no handler was written.
        const Locations locations(world.local, world.portable);
        QCOMPARE(JSONFile::load<QList<Profile>>(locations.profilesFile()), std::optional(profiles));
        QCOMPARE(JSONFile::load<QList<FileGroup>>(locations.groupsFile()), std::optional(groups));
        QCOMPARE(ChooserStore(locations.choosersFile(), setup.ledger).load(), ChooserSet({later}));
        // An environment using the same ledger sees no foreign change, so the import must have
        // recorded the chooser file it wrote.
        QVERIFY(setup.environment(world).outsideChanges().isEmpty());
        QVERIFY(world.writer->writes.isEmpty());
    }

    void import_refusesWhatIsNoBackup_data()
    {
        QTest::addColumn<QByteArray>("content");
        // A valid JSON object that even carries version 1, the number a real backup has, so the
        // version alone must not pass for one.
        QTest::newRow("another program's settings") << QByteArray(R"({"theme": "dark", "version": 1})");
        QTest::newRow("not JSON") << QByteArray("groups");
        QTest::newRow("a list") << QByteArray("[]");
    }
    // Content that cannot be parsed and content of the wrong shape end in the same message. The
    // profiles are compared in the model and on disk, since a refused import must not save either.
    void import_refusesWhatIsNoBackup()
    {
        QFETCH(QByteArray, content);
        ModelWorld world;
        world.writeProfiles({Profile{QStringLiteral("old"), QStringLiteral("Old"), {}}});
        const auto model = world.start();
        const QString path = TestHome::makeFolder(QStringLiteral("import")) + QStringLiteral("/other.json");
        TestHome::writeFile(path, content);
        world.panels->filesToOpen = {path};
        const QList<Profile> before = model->profiles();
        model->importSettings();
        QCOMPARE(model->message(), std::optional(QStringLiteral("That file is not a Quorvalen backup.")));
        QCOMPARE(model->profiles(), before);
        QCOMPARE(*JSONFile::load<QList<Profile>>(Locations(world.local, world.portable).profilesFile()),
                 before);
    }

    void import_cancelled_changesNothing()
    {
        ModelWorld world;
        const auto model = world.start();
        model->importSettings();
        QVERIFY(!model->message());
        // The single request proves that the panel did open, so the missing message comes from the
        // dismissal.
        QCOMPARE(world.panels->requests.size(), 1);
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
QUORVALEN_TEST_MAIN(TestSync)
#include "tst_sync.moc"
