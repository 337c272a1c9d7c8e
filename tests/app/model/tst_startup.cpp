/*
 * Drives the application model through start-up and reload against a test world whose stored
 * settings, snapshots, login item and alerts can be filled in and inspected. The usual path is to
 * fill the world, create the model with start(), then compare what the model reports with what the
 * world now holds. The order matters: values put into the world after start() reach the model
 * through a later re-read, such as reload() or showPreferences(). Qt Test runs each slot once per
 * row of the slot with the same name plus "_data". The later tests replace the fake login item
 * with a real LoginItem on disk, and one reads its entry back through GLib.
 */
#include "support/AppModelProbe.h"
#include "support/ModelWorld.h"

#include "AppCopy.h"
#include "FifoProbe.h"
#include "LinuxDesktopActions.h"
#include "LoginItem.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <glib.h>

// How the model starts, what it reads and writes then, the stored selection, reload, launch at login and the
// settings tabs.
class TestStartup : public QObject
{
    Q_OBJECT

    static HandlerSnapshot snapshot(int minutesAgo)
    {
        // The id repeats the age, so tests can check order by id alone: snapshot(3) is "s3", dated
        // 180 seconds back, and a smaller number means a newer snapshot.
        return HandlerSnapshot{QStringLiteral("s%1").arg(minutesAgo),
                               QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo),
                               QStringLiteral("Change"),
                               QStringLiteral("Viewer"),
                               {},
                               std::nullopt};
    }

    // The order is relied on: reload() drops the first group with mid(1), so "docs" has to stay in
    // front. "other" and "other-handlers" hold no targets and act as the catch-alls for extensions
    // and for URL schemes.
    static const QList<FileGroup>& groups()
    {
        // Built once on the first call, so the returned reference stays valid for the whole run.
        static const QList<FileGroup> list{
            category(QStringLiteral("docs"), QStringLiteral("Docs"), {ext(QStringLiteral("pdf"))}),
            category(QStringLiteral("other"), QStringLiteral("Other"), {}),
            category(QStringLiteral("web"), QStringLiteral("Web"), {scheme(QStringLiteral("http"))},
                     Target::Kind::UrlScheme),
            category(QStringLiteral("other-handlers"), QStringLiteral("Other links"), {},
                     Target::Kind::UrlScheme)};
        return list;
    }
    // "p1" comes first because reload() removes it with mid(1). The id ":odd" starts with a colon,
    // the same character that separates prefix and id in a stored selection, so it shows whether
    // parsing keeps the id whole.
    static const QList<Profile>& profiles()
    {
        static const QList<Profile> list{Profile{QStringLiteral("p1"), QStringLiteral("Work"), {}},
                                         Profile{QStringLiteral(":odd"), QStringLiteral("Odd"), {}}};
        return list;
    }

private Q_SLOTS:
    // Steps 3 to 13 store without telling or writing: only a restored category, all types or app writes the
    // sidebar mode, and nothing writes the selection, a message or the menu-bar key.
    void initializer_readsEverythingAndWritesOnlyTheMode()
    {
        // Everything up to start() is preparation. The sidebar mode, the selection and the
        // menu-bar key are left unset on purpose, so the absence checks at the end can tell
        // whether start-up stored a default.
        ModelWorld world;
        world.writeGroups(groups());
        world.writeProfiles(profiles());
        const WebRouting routing{Runner(TestApps::app(QStringLiteral("Browser"))), std::nullopt};
        world.writeWebRouting(routing);
        world.writeChoosers(
            {Chooser{ext(QStringLiteral("md")), {Runner(TestApps::app(QStringLiteral("Viewer")))}, {}}});
        world.defaults->setValue(QStringLiteral("routerMode"), true);
        world.loginItem->enabled = true;
        // Seven snapshots exceed the five that the model lists. "s1" is both the newest and the
        // first saved, so expecting it in front rules out a list that simply puts the last saved
        // first.
        for (int i = 1; i <= 7; ++i)
            world.snapshots->save(snapshot(i));

        const auto model = world.start();
        // The model holds the groups in their localized form, so the expected list goes through
        // the same function instead of being compared as written.
        QCOMPARE(model->groups(), AppCopy::Group::localized(groups()));
        QCOMPARE(model->profiles(), profiles());
        QCOMPARE(model->webRouting(), routing);
        QVERIFY(model->choosers().contains(ext(QStringLiteral("md"))));
        QVERIFY(model->isRouterMode());
        QVERIFY(model->launchesAtLogin());
        QCOMPARE(model->syncMode(), SyncMode::off);
        QVERIFY(model->isSyncAvailable());
        // Of "s1" to "s7" the five newest remain: "s1" leads, "s5" ends the list, and "s6" and
        // "s7" are left out.
        QCOMPARE(model->recentChanges().size(), 5);
        QCOMPARE(model->recentChanges().first().id, QStringLiteral("s1"));
        QCOMPARE(model->recentChanges().last().id, QStringLiteral("s5"));
        QCOMPARE(model->selection(), std::optional(SidebarSelection::dashboard()));
        QVERIFY(!model->message());
        // value() gives an optional, so these negations ask whether the key is absent. A stored
        // false would count as present and fail the check.
        QVERIFY(!world.defaults->value(QStringLiteral("sidebarMode")));
        QVERIFY(!world.defaults->value(SelectionStore::key));
        QVERIFY(!world.defaults->value(QStringLiteral("showsMenuBarItem")));
        QVERIFY(world.alerts->shown.isEmpty());
    }

    // Below the limit of five nothing is cut or padded: three saved snapshots give three entries.
    void fewSnapshots_allOfThem()
    {
        const ModelWorld world;
        for (int i = 1; i <= 3; ++i)
            world.snapshots->save(snapshot(i));
        QCOMPARE(world.start()->recentChanges().size(), 3);
    }

    // The two input columns are QVariant so that a row can hold a value of the wrong type, or
    // none. The expected mode travels as an int and is cast back the same way in the test.
    void storedSettings_data()
    {
        QTest::addColumn<QVariant>("mode");
        QTest::addColumn<QVariant>("shows");
        QTest::addColumn<int>("expectedMode");
        QTest::addColumn<bool>("expectedShows");
        // An invalid QVariant stands for "key not stored"; the test then skips the write instead
        // of storing an empty value.
        const QVariant missing;
        QTest::newRow("nothing stored") << missing << missing << int(SidebarMode::Types) << true;
        QTest::newRow("apps, hidden")
            << QVariant(QStringLiteral("apps")) << QVariant(false) << int(SidebarMode::Apps) << false;
        // The stored mode is matched by exact case, so "Apps" is not recognised and the mode falls
        // back to Types.
        QTest::newRow("Apps in capitals")
            << QVariant(QStringLiteral("Apps")) << QVariant(true) << int(SidebarMode::Types) << true;
        // Wrong types give the defaults and are not converted. QVariant would turn the text
        // "false" into the Boolean false, yet the expected value is true, so the type has to be
        // checked before the value is used.
        QTest::newRow("not texts or Booleans")
            << QVariant(qint64(1)) << QVariant(QStringLiteral("false")) << int(SidebarMode::Types) << true;
        // The same rule for numbers: a plain toBool() on 0 would hide the item, while the expected
        // result is the default, true.
        QTest::newRow("a number is not a Boolean")
            << QVariant(QStringLiteral("types")) << QVariant(qint64(0)) << int(SidebarMode::Types) << true;
    }

    void storedSettings()
    {
        QFETCH(QVariant, mode);
        QFETCH(QVariant, shows);
        QFETCH(int, expectedMode);
        QFETCH(bool, expectedShows);
        const ModelWorld world;
        // Leaving the key out differs from storing an invalid value: the "nothing stored" row has
        // to meet a store without the key.
        if (mode.isValid())
            world.defaults->setValue(QStringLiteral("sidebarMode"), mode);
        if (shows.isValid())
            world.defaults->setValue(QStringLiteral("showsMenuBarItem"), shows);
        const auto model = world.start();
        QCOMPARE(int(model->sidebarMode()), expectedMode);
        QCOMPARE(model->showsMenuBarItem(), expectedShows);
    }

    // The stored selection, what it restores at start-up and the mode that follows.
    void restoredSelection_data()
    {
        // "mode" is the mode after start-up, checked both in the model and in the store. Where it
        // differs from "storedMode", restoring the selection has switched the sidebar and written
        // the new mode.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("storedMode");
        QTest::addColumn<QString>("expected"); // the selection's text form
        QTest::addColumn<QString>("mode");
        QTest::newRow("nothing") << QVariant() << "apps"
                                 << "dashboard"
                                 << "apps";
        QTest::newRow("dashboard") << QVariant(QStringLiteral("dashboard")) << "apps"
                                   << "dashboard"
                                   << "apps";
        QTest::newRow("Dashboard") << QVariant(QStringLiteral("Dashboard")) << "types"
                                   << "dashboard"
                                   << "types";
        QTest::newRow("allTypes") << QVariant(QStringLiteral("allTypes")) << "apps"
                                  << "allTypes"
                                  << "types";
        // A category is shown in the types sidebar, so restoring "group:docs" turns a stored
        // "apps" into "types".
        QTest::newRow("a category") << QVariant(QStringLiteral("group:docs")) << "apps"
                                    << "group:docs"
                                    << "types";
        // No group has the id "gone". The selection falls back to the dashboard, and since the
        // dashboard asks for no particular mode, "apps" survives.
        QTest::newRow("a vanished category") << QVariant(QStringLiteral("group:gone")) << "apps"
                                             << "dashboard"
                                             << "apps";
        // The catch-all for extensions is replaced by all types, whereas the scheme catch-all in
        // the next row is restored as itself. Both rows are needed to keep the two cases apart.
        QTest::newRow("extension catch-all") << QVariant(QStringLiteral("group:other")) << "apps"
                                             << "allTypes"
                                             << "types";
        QTest::newRow("scheme catch-all") << QVariant(QStringLiteral("group:other-handlers")) << "apps"
                                          << "group:other-handlers"
                                          << "types";
        QTest::newRow("a profile keeps the mode") << QVariant(QStringLiteral("profile:p1")) << "apps"
                                                  << "profile:p1"
                                                  << "apps";
        QTest::newRow("a vanished profile") << QVariant(QStringLiteral("profile:p9")) << "types"
                                            << "dashboard"
                                            << "types";
        QTest::newRow("a prefix alone") << QVariant(QStringLiteral("profile:")) << "types"
                                        << "dashboard"
                                        << "types";
        // The prefix ends at the first colon that follows it, and the rest is the id:
        // "profile::odd" gives "profile" and ":odd". Splitting at every colon would lose the id's
        // own colon.
        QTest::newRow("an id with a colon") << QVariant(QStringLiteral("profile::odd")) << "types"
                                            << "profile::odd"
                                            << "types";
        // Leading colons are skipped before the prefix is read, so this text selects "p1" and its
        // text form comes back without them.
        QTest::newRow("colons before the prefix") << QVariant(QStringLiteral("::profile:p1")) << "types"
                                                  << "profile:p1"
                                                  << "types";
        // An app id is not looked up, unlike a profile or category id, so one that matches nothing
        // is still restored. It also moves the sidebar from "types" to "apps".
        QTest::newRow("an app, unchecked") << QVariant(QStringLiteral("app:org.example.Gone")) << "types"
                                           << "app:org.example.Gone"
                                           << "apps";
        QTest::newRow("no colon") << QVariant(QStringLiteral("profile")) << "types"
                                  << "dashboard"
                                  << "types";
        QTest::newRow("another prefix") << QVariant(QStringLiteral("folder:x")) << "types"
                                        << "dashboard"
                                        << "types";
        QTest::newRow("not text") << QVariant(true) << "types"
                                  << "dashboard"
                                  << "types";
    }

    void restoredSelection()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, storedMode);
        QFETCH(QString, expected);
        QFETCH(QString, mode);
        ModelWorld world;
        world.writeGroups(groups());
        world.writeProfiles(profiles());
        // The mode is stored in each row, so a changed value after start-up can be traced to the
        // restored selection and not to a default.
        world.defaults->setValue(QStringLiteral("sidebarMode"), storedMode);
        if (stored.isValid())
            world.defaults->setValue(SelectionStore::key, stored);
        const auto model = world.start();
        // A failing QVERIFY leaves the test at once, which keeps the dereference below from
        // reaching an empty optional.
        QVERIFY(model->selection());
        QCOMPARE(SelectionStore::string(*model->selection()), expected);
        QCOMPARE(rawValue(model->sidebarMode()), mode);
        // Model and store have to agree: a switched mode that was not written would come back
        // wrong at the next start.
        QCOMPARE(world.defaults->stringValue(QStringLiteral("sidebarMode")), std::optional(mode));
        // Start-up never writes the selection.
        QCOMPARE(world.defaults->value(SelectionStore::key),
                 stored.isValid() ? std::optional(stored) : std::nullopt);
    }

    // Every case written and read back with the same documents gives itself, except the extensions
    // catch-all (all types) and an empty id (none).
    void selectionStore_roundTrip_data()
    {
        // "text" is what save() writes and "readBack" what load() makes of it. An empty "readBack"
        // means that load() returned no selection.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("readBack");
        using K = SidebarSelection::Kind;
        QTest::newRow("profile") << int(K::Profile) << "p1"
                                 << "profile:p1"
                                 << "profile:p1";
        QTest::newRow("profile with colon") << int(K::Profile) << ":odd"
                                            << "profile::odd"
                                            << "profile::odd";
        QTest::newRow("group") << int(K::Group) << "docs"
                               << "group:docs"
                               << "group:docs";
        // The one kind of row where a selection comes back as another: the category is written
        // under its own id, and the conversion to all types happens on reading.
        QTest::newRow("extensions catch-all") << int(K::Group) << "other"
                                              << "group:other"
                                              << "allTypes";
        QTest::newRow("app") << int(K::App) << "org.example.Viewer"
                             << "app:org.example.Viewer"
                             << "app:org.example.Viewer";
        QTest::newRow("all types") << int(K::AllTypes) << ""
                                   << "allTypes"
                                   << "allTypes";
        QTest::newRow("dashboard") << int(K::Dashboard) << ""
                                   << "dashboard"
                                   << "dashboard";
        // Saving does not reject an empty id and writes "app:", but reading finds no id after the
        // prefix and gives nothing.
        QTest::newRow("empty id") << int(K::App) << ""
                                  << "app:"
                                  << "";
    }

    void selectionStore_roundTrip()
    {
        QFETCH(int, kind);
        QFETCH(QString, payload);
        QFETCH(QString, text);
        QFETCH(QString, readBack);
        using K = SidebarSelection::Kind;
        // Turns the row's kind back into a selection. The payload is used for profiles, groups and
        // apps; all types and the dashboard carry none, and the dashboard is the final fallback of
        // the chain.
        const SidebarSelection selection = kind == int(K::Profile)    ? SidebarSelection::profile(payload)
                                           : kind == int(K::Group)    ? SidebarSelection::group(payload)
                                           : kind == int(K::App)      ? SidebarSelection::app(payload)
                                           : kind == int(K::AllTypes) ? SidebarSelection::allTypes()
                                                                      : SidebarSelection::dashboard();
        // The store works directly on its own in-memory defaults without a model, so the fallback
        // to the dashboard that start-up adds does not hide an empty result.
        const SelectionStore store(std::make_shared<InMemoryDefaults>());
        store.save(selection);
        QCOMPARE(store.defaults()->stringValue(SelectionStore::key), std::optional(text));
        const auto loaded = store.load(groups(), profiles());
        // A missing selection becomes a null QString, which Qt compares as equal to the empty text
        // in the row.
        QCOMPARE(loaded ? SelectionStore::string(*loaded) : QString(), readBack);
    }

    // Two selections are equal when kind and payload both match, and the payload is
    // case-sensitive. The kind has to enter the hash too: a profile and a group that share the id
    // "a" must not hash alike here.
    void selection_equalityAndHash()
    {
        QCOMPARE(SidebarSelection::profile(QStringLiteral("a")),
                 SidebarSelection::profile(QStringLiteral("a")));
        QVERIFY(SidebarSelection::profile(QStringLiteral("a")) !=
                SidebarSelection::group(QStringLiteral("a")));
        QVERIFY(SidebarSelection::app(QStringLiteral("A")) != SidebarSelection::app(QStringLiteral("a")));
        QVERIFY(qHash(SidebarSelection::profile(QStringLiteral("a"))) !=
                qHash(SidebarSelection::group(QStringLiteral("a"))));
    }

    // After outside edits: a vanished profile or category falls back to the home page; an app or all
    // types stays; the mode, menu-bar preference, login state and message are left alone.
    void reload_data()
    {
        // Both columns use the stored text form, so "selected" can be put straight into the
        // defaults before the model starts.
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("expected");
        QTest::newRow("deleted profile") << "profile:p1"
                                         << "dashboard";
        QTest::newRow("deleted category") << "group:docs"
                                          << "dashboard";
        QTest::newRow("app stays") << "app:org.example.Gone"
                                   << "app:org.example.Gone";
        QTest::newRow("all types stays") << "allTypes"
                                         << "allTypes";
    }

    void reload()
    {
        QFETCH(QString, selected);
        QFETCH(QString, expected);
        ModelWorld world;
        world.writeGroups(groups());
        world.writeProfiles(profiles());
        world.defaults->setValue(SelectionStore::key, selected);
        const auto model = world.start();
        model->setMessage(QStringLiteral("Kept"));
        // Read after start() because start-up may already have switched it: "group:docs" leads to
        // the types sidebar, an app to the apps sidebar. The later check is against this value.
        const SidebarMode mode = model->sidebarMode();

        // Dropping the first entry removes "docs" and "p1", the two ids that the first rows
        // select. The remaining entries show that reload takes over the new lists.
        world.writeGroups(groups().mid(1));
        world.writeProfiles(profiles().mid(1));
        world.snapshots->save(snapshot(1));
        world.defaults->setValue(QStringLiteral("routerMode"), true);
        world.loginItem->enabled = true;
        // An unusable mode is stored behind the model's back. If reload read this key again, the
        // mode could change and the check against the earlier value would show it.
        world.defaults->setValue(QStringLiteral("sidebarMode"), QStringLiteral("something"));
        QList<bool> routerCalls;
        // Registered after start() and after the key was changed, so the single true recorded
        // below comes from reload noticing the new router mode.
        model->setOnRouterModeChange([&](bool on) { routerCalls.append(on); });
        QSignalSpy groupsSpy(model.get(), &AppModel::groupsChanged);

        model->reload();
        // The results are examined after this wait, since the install that follows a reload need
        // not be finished when reload() returns.
        ModelWorld::waitForInstall(*model);
        QCOMPARE(SelectionStore::string(*model->selection()), expected);
        QCOMPARE(groupsSpy.size(), 1);
        QCOMPARE(model->profiles(), profiles().mid(1));
        QCOMPARE(model->recentChanges().size(), 1);
        QCOMPARE(routerCalls, QList<bool>{true});
        QCOMPARE(model->sidebarMode(), mode);
        // The login item was enabled from outside, yet the model keeps its old answer: reload does
        // not re-read it. showPreferences() does.
        QVERIFY(!model->launchesAtLogin());
        QCOMPARE(model->message(), std::optional(QStringLiteral("Kept")));
        // The stored selection is not written by reload.
        QCOMPARE(world.defaults->stringValue(SelectionStore::key), std::optional(selected));
    }

    // The model compares the request with the state it read at start. Asking for true while it is
    // already true makes no call to the login item; asking for false makes exactly one.
    void launchAtLogin_equalAsksNothing()
    {
        const ModelWorld world;
        world.loginItem->enabled = true;
        const auto model = world.start();
        model->setLaunchesAtLogin(true);
        QVERIFY(world.loginItem->calls.isEmpty());
        model->setLaunchesAtLogin(false);
        QCOMPARE(world.loginItem->calls, QList<bool>{false});
        QVERIFY(!model->launchesAtLogin());
    }

    // A failed change is reported once, and the switch shows what the desktop now reports.
    void launchAtLogin_failureReportsAndRereads()
    {
        const ModelWorld world;
        // The fake is told to refuse the change and to report false afterwards, which separates
        // the failure itself from the state the model reads next.
        world.loginItem->failure = QStringLiteral("The file could not be written.");
        world.loginItem->stateAfterFailure = false;
        const auto model = world.start();
        QSignalSpy messages(model.get(), &AppModel::messageChanged);
        QSignalSpy state(model.get(), &AppModel::launchesAtLoginChanged);
        model->setLaunchesAtLogin(true);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(model->message(), std::optional(AppCopy::Preferences::loginItemFailed(
                                       QStringLiteral("The file could not be written."))));
        QVERIFY(!model->launchesAtLogin());
        // The state was false before the attempt and is false after it, so no change is announced;
        // the message alone tells of the failure.
        QCOMPARE(state.size(), 0);
    }

    // The real autostart entry, written where it cannot be: under a regular file.
    void launchAtLogin_failingWriteOfTheAutostartEntry()
    {
        ModelWorld world;
        // A regular file cannot have children, so creating "autostart" below it fails whatever the
        // permissions are, even for the root user.
        const QString blocker = TestHome::makeFolder(QStringLiteral("blocked")) + QStringLiteral("/file");
        TestHome::writeFile(blocker, "not a folder");
        const auto item = std::make_shared<LoginItem>(blocker + QStringLiteral("/autostart"),
                                                      QStringLiteral("/usr/bin/quorvalen"));
        // Swaps the real login item into a local set of services and builds the model by hand,
        // since start() takes no services from the test.
        AppModelServices services = world.services();
        services.loginItem = item;
        AppModel model(world.environment(), std::nullopt, {}, {}, world.selectionStore(), services);
        QSignalSpy messages(&model, &AppModel::messageChanged);
        model.setLaunchesAtLogin(true);
        QCOMPARE(messages.size(), 1);
        // The message has to name the place that could not be written, so the user can find the
        // cause.
        QVERIFY(model.message()->contains(blocker));
        QVERIFY(!model.launchesAtLogin());
    }

    // A FIFO that another program left where the autostart entry belongs hung the model's start. It reads as
    // no entry, and registering replaces it.
    void launchAtLogin_fifoInTheEntrysPlaceReadsAsUnregistered()
    {
        ModelWorld world;
        const auto item = std::make_shared<LoginItem>(TestHome::makeFolder(QStringLiteral("autostart-fifo")),
                                                      QStringLiteral("/usr/bin/quorvalen"));
        // The FIFO has to be in place before the model is built, because the constructor already
        // asks for the login state. Opening a FIFO for reading normally blocks until something
        // opens it for writing.
        const FifoProbe fifo(item->entryPath());
        AppModelServices services = world.services();
        services.loginItem = item;
        AppModel model(world.environment(), std::nullopt, {}, {}, world.selectionStore(), services);
        QVERIFY(!model.launchesAtLogin());
        // Checked before registering, so it speaks for the read at start alone: the entry was
        // judged without being opened.
        QVERIFY(!fifo.wasOpened());
        model.setLaunchesAtLogin(true);
        // The model and the item are asked separately: the model's state has changed, and a usable
        // entry now stands where the FIFO was.
        QVERIFY(model.launchesAtLogin());
        QVERIFY(item->isEnabled());
    }

    // The settings re-read the login state (changed in the desktop's own settings) before they open.
    void showPreferences_rereadsThenOpens()
    {
        const ModelWorld world;
        const auto model = world.start();
        QList<std::pair<PreferencesTab, bool>> opened;
        // Records the login state at the moment of the call. A true in the pair proves that the
        // re-read came first; reading it after showPreferences() returned could not show the
        // order.
        model->setOpenPreferences([&](PreferencesTab tab) {
            opened.append({tab, model->launchesAtLogin()});
        });
        world.loginItem->enabled = true;
        model->showPreferences(PreferencesTab::WebLinks);
        QCOMPARE(opened, (QList<std::pair<PreferencesTab, bool>>{{PreferencesTab::WebLinks, true}}));
        // The requested tab is passed to the callback, while the model's own current tab stays at
        // General.
        QCOMPARE(model->preferencesTab(), PreferencesTab::General);
    }

    // The list comparison fixes the order of the tabs as well as their number, and the label keys
    // are fixed texts that the translations are looked up by.
    void preferencesTabs()
    {
        QCOMPARE(allPreferencesTabs(),
                 (QList<PreferencesTab>{PreferencesTab::General, PreferencesTab::WebLinks}));
        QCOMPARE(labelKey(PreferencesTab::General), QStringLiteral("preferences.general"));
        QCOMPARE(labelKey(PreferencesTab::WebLinks), QStringLiteral("preferences.webLinks"));
        QCOMPARE(label(PreferencesTab::WebLinks), AppCopy::Preferences::webLinks());
    }

    // The autostart entry: registered while it exists, reads as a desktop entry and is not hidden.
    void loginItem_entryStates_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("registered");
        QTest::newRow("plain") << QByteArray("[Desktop Entry]\nType=Application\nExec=quorvalen\n") << true;
        // Keys count for the group they stand in: this Hidden=true belongs to the second group and
        // does not hide the entry. Comments and blank lines before the first group are allowed.
        QTest::newRow("comments and another group")
            << QByteArray("# mine\n\n[Desktop Entry]\nExec=q\n[Desktop Action x]\nHidden=true\n") << true;
        QTest::newRow("hidden") << QByteArray("[Desktop Entry]\nExec=q\nHidden=true\n") << false;
        // Spaces around the equals sign are ignored, and 1 counts as true just like the word.
        QTest::newRow("hidden as 1") << QByteArray("[Desktop Entry]\nHidden = 1\n") << false;
        QTest::newRow("Hidden=false") << QByteArray("[Desktop Entry]\nHidden=false\n") << true;
        QTest::newRow("key before any group") << QByteArray("Exec=q\n[Desktop Entry]\n") << false;
        // The desktop entry group has to be the first one; being present further down is not
        // enough.
        QTest::newRow("another group first") << QByteArray("[Other]\nA=b\n[Desktop Entry]\n") << false;
        QTest::newRow("a line that is no key") << QByteArray("[Desktop Entry]\nExec q\n") << false;
        // The bytes FF and FE cannot occur in UTF-8. One unreadable value makes the whole entry
        // count as unregistered, even though the group and key are well formed.
        QTest::newRow("not UTF-8") << QByteArray("[Desktop Entry]\nName=\xff\xfe\n") << false;
        // F2 starts a four-byte sequence, but the file ends right after it. The complete lines
        // before it do not save the entry.
        QTest::newRow("cut short inside a UTF-8 sequence")
            << QByteArray("[Desktop Entry]\nExec=quorvalen\n\xf2") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void loginItem_entryStates()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, registered);
        const QString folder = TestHome::makeFolder(QStringLiteral("autostart"));
        LoginItem item(folder, QStringLiteral("/usr/bin/quorvalen"));
        // With no file in the new folder the answer has to be false, so the result after the write
        // below comes from the row's contents.
        QVERIFY(!item.isEnabled());
        TestHome::writeFile(item.entryPath(), contents);
        QCOMPARE(item.isEnabled(), registered);
        // Registering replaces whatever was there; unregistering removes it.
        QVERIFY(item.set(true));
        QVERIFY(item.isEnabled());
        QVERIFY(item.set(false));
        QVERIFY(!QFile::exists(item.entryPath()));
        // Removing an entry that is already gone counts as success, so callers need not check for
        // it first.
        QVERIFY(item.set(false));
    }

    // The entry starts the executable as one argument, whatever its path holds, and opens nothing.
    void loginItem_execQuotesThePath()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("autostart"));
        // The path holds a space and the characters that need care in an Exec line: dollar,
        // percent, double quote and backslash.
        LoginItem item(folder, QStringLiteral("/opt/My $Apps/100% \"q\"\\bin"));
        QVERIFY(item.set(true));
        QFile file(item.entryPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // Two layers of escaping add up. Exec quoting puts one backslash before a dollar, quote or
        // backslash, and the key file format then doubles every backslash. A dollar thus ends up
        // behind two backslashes, and the single backslash in the path becomes four. The percent
        // sign is doubled instead, so it is not taken for a field code.
        QVERIFY2(
            text.contains(QStringLiteral("\nExec=\"/opt/My \\\\$Apps/100%% \\\\\"q\\\\\"\\\\\\\\bin\"\n")),
            qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("%U")));
        QCOMPARE(LoginItem::standardFolder(), TestHome::configHome() + QStringLiteral("/autostart"));
    }

    // What the session's autostart reader (GLib's key file, then its argument splitter) makes of the entry:
    // the one program, whatever characters its path holds, line breaks among them.
    void loginItem_startsExactlyTheProgram_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("plain") << QStringLiteral("/usr/bin/quorvalen");
        QTest::newRow("quotes, dollar, percent, backslash")
            << QStringLiteral("/opt/My $Apps/100% \"q\"\\bin `x`");
        // A raw line break would end the Exec value in the middle of the path, so it has to be
        // escaped in the file and restored by the reader.
        QTest::newRow("a line break") << QStringLiteral("/opt/two\nlines/quorvalen");
        // The break at the very end shows that trailing white space is not trimmed from the path.
        QTest::newRow("tab, carriage return, break at the end") << QStringLiteral("/opt/a\tb\rc/quorvalen\n");
    }
    void loginItem_startsExactlyTheProgram()
    {
        QFETCH(QString, program);
        const QString folder = TestHome::makeFolder(QStringLiteral("autostart"));
        LoginItem item(folder, program);
        QVERIFY(item.set(true));
        QVERIFY(item.isEnabled());

        GKeyFile* file = g_key_file_new();
        // GLib takes the file name as bytes, so the path is converted to the encoding used for
        // file names.
        const QByteArray path = QFile::encodeName(item.entryPath());
        QVERIFY(g_key_file_load_from_file(file, path.constData(), G_KEY_FILE_NONE, nullptr));
        // GLib also returns FALSE when the key is missing, so an entry without Hidden passes as
        // well.
        QVERIFY(!g_key_file_get_boolean(file, "Desktop Entry", "Hidden", nullptr));
        // This undoes the key file layer of escaping and leaves the Exec quoting in place. The
        // string is a copy owned by the caller, so it outlives the key file freed next and needs
        // its own g_free().
        gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
        g_key_file_free(file);
        QVERIFY(exec);
        // The Exec rules double a literal "%"; field codes are expanded before the line is split.
        const QByteArray line = QByteArray(exec).replace("%%", "%");
        g_free(exec);
        gint argc = 0;
        gchar** argv = nullptr;
        // Removes the remaining quoting by shell rules without running a shell, so a dollar or
        // backquote in the path is not expanded.
        QVERIFY(g_shell_parse_argv(line.constData(), &argc, &argv, nullptr));
        QStringList arguments;
        // Copies the arguments into Qt strings before g_strfreev() releases the array and its
        // texts.
        for (gint i = 0; i < argc; ++i)
            arguments.append(QString::fromUtf8(argv[i]));
        g_strfreev(argv);
        // Comparing the whole list catches both a path split into several arguments and a changed
        // character.
        QCOMPARE(arguments, QStringList{program});
    }

    // The desktop text may be a colon-separated list, as in "ubuntu:GNOME", where the known name
    // is not the first item. An unknown or empty desktop gives an empty command, meaning there is
    // nothing to start.
    void desktopSettingsCommand_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QStringList>("command");
        QTest::newRow("GNOME") << "GNOME" << words("gnome-control-center default-apps");
        QTest::newRow("Ubuntu's list") << "ubuntu:GNOME" << words("gnome-control-center default-apps");
        QTest::newRow("KDE") << "KDE" << words("systemsettings kcm_componentchooser");
        QTest::newRow("Xfce") << "XFCE" << words("xfce4-mime-settings");
        QTest::newRow("unknown") << "Sway" << QStringList();
        QTest::newRow("none") << "" << QStringList();
    }

    void desktopSettingsCommand()
    {
        QFETCH(QString, desktop);
        QFETCH(QStringList, command);
        QCOMPARE(LinuxDesktopActions::settingsCommand(desktop), command);
    }
};

// The class with Q_OBJECT is defined in this source file, so moc's output for it has to be
// included here, after the definition; without it the test's meta-object would be missing at link
// time.
QUORVALEN_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
