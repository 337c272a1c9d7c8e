/*
 * Drives an AppDelegate, built by DelegateFixture, through launching, opening files, revealing,
 * closing windows and quitting, and reads the outcome from the fixture's doubles. A test moves the
 * scheduler's clock with advance and ends a forward by calling finish with its index, so it
 * chooses the order of events itself. The records modelsMade, alerts, calls and terminated tell a
 * process that merely forwards from one that has become a session. The model is made when a
 * session begins, so a test that needs another preference sets prepareModel before that point.
 */
#include "AppCopy.h"
#include "AppDelegate.h"
#include "MenuBarController.h"
#include "SavedFrame.h"
#include "ShellDoubles.h"
#include "ShellWindow.h"
#include "WidgetTestMain.h"

#include <QTest>

using namespace std::chrono_literals;

// A slot ending in _data fills the table for the slot of the same name, which Qt Test runs once
// per row. Delegates are built inside the slots, so nothing carries over from one row or test to
// the next.
class TestAppDelegate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What launching does with the launch information: only an explicit "not a default launch" waits.
    void launchInformation_data()
    {
        // isDefault is a QVariant column so that a row can carry a missing value or one of the
        // wrong type as well as a real Bool.
        QTest::addColumn<bool>("hasUserInfo");
        QTest::addColumn<QVariant>("isDefault");
        QTest::addColumn<bool>("waits");
        QTest::newRow("no information") << false << QVariant() << false;
        QTest::newRow("key missing") << true << QVariant() << false;
        // QVariant would convert this text to false, so a delegate that converted the value
        // instead of checking its type would wait here.
        QTest::newRow("not a Bool") << true << QVariant(QStringLiteral("false")) << false;
        // Zero also converts to false; the process must still start at once, because the value is
        // a number and not a Bool.
        QTest::newRow("number zero") << true << QVariant(0) << false;
        QTest::newRow("default launch") << true << QVariant(true) << false;
        QTest::newRow("launched to open something") << true << QVariant(false) << true;
    }
    // Builds one of three shapes of launch information: none at all, a map without the key, or a
    // map with the key set to the row's value.
    void launchInformation()
    {
        QFETCH(bool, hasUserInfo);
        QFETCH(QVariant, isDefault);
        QFETCH(bool, waits);
        DelegateFixture f;
        // An empty optional and an empty map are different cases: the first row passes no
        // information, the second passes a map that lacks the key.
        std::optional<QVariantMap> userInfo;
        if (hasUserInfo) {
            userInfo = QVariantMap();
            if (isDefault.isValid())
                userInfo->insert(AppDelegate::launchIsDefaultKey, isDefault);
        }
        f.delegate->applicationDidFinishLaunching(userInfo);
        QVERIFY(f.delegate->hasFinishedLaunching());
        // The three answers move together. A waiting process has no window, counts as forwarding
        // although no file has come yet, and is not a session; any other launch is a session with
        // its window at once.
        QCOMPARE(f.delegate->mainWindow() == nullptr, waits);
        QCOMPARE(f.delegate->isForwardingLaunch(), waits);
        QCOMPARE(f.delegate->isASession(), !waits);
    }

    // The three launch paths over time: items before launching finished, a wait that sees nothing, and a wait
    // whose items arrive one second in.
    void launchPaths_data()
    {
        // The first two columns choose the path, itemsAtMs places the late batch on the fake
        // clock, and windowShown is the outcome.
        QTest::addColumn<bool>("itemsBeforeLaunch");
        QTest::addColumn<bool>("waitForFiles");
        QTest::addColumn<int>("itemsAtMs"); // -1: no items
        QTest::addColumn<bool>("windowShown");
        QTest::newRow("forward only") << true << false << -1 << false;
        QTest::newRow("wait, nothing arrives") << false << true << -1 << true;
        // 1000 ms falls inside the two-second wait, so the batch must turn the waiting process
        // into a forwarding one.
        QTest::newRow("wait, items at 1 s") << false << true << 1000 << false;
        QTest::newRow("interactive") << false << false << -1 << true;
    }
    // Runs one launch path to its end on the fake clock, then checks either the session or the
    // forward that took its place.
    void launchPaths()
    {
        QFETCH(bool, itemsBeforeLaunch);
        QFETCH(bool, waitForFiles);
        QFETCH(int, itemsAtMs);
        QFETCH(bool, windowShown);
        DelegateFixture f;
        // This batch arrives before applicationDidFinishLaunching, so the delegate has to remember
        // it until launching has finished.
        if (itemsBeforeLaunch)
            f.open({"a.pdf"});
        std::optional<QVariantMap> userInfo;
        if (waitForFiles)
            userInfo = QVariantMap{{AppDelegate::launchIsDefaultKey, false}};
        f.delegate->applicationDidFinishLaunching(userInfo);
        if (itemsAtMs >= 0) {
            f.scheduler->advance(std::chrono::milliseconds(itemsAtMs));
            f.open({"b.pdf"});
        }
        // Goes well past the two-second wait. With items at 1 s the clock ends at 4 s, so a wait
        // that the items had failed to cancel would have shown a window by now.
        f.scheduler->advance(3s);

        QCOMPARE(f.delegate->mainWindow() != nullptr, windowShown);
        QCOMPARE(f.delegate->isASession(), windowShown);
        if (windowShown) {
            QVERIFY(f.delegate->mainWindow()->isVisible());
            QCOMPARE(f.delegate->hasMenuBar(), true);
            return;
        }
        // A forwarding process builds nothing and ends when its forward has finished.
        QCOMPARE(f.forwarder->dispatches.size(), 1);
        // No model may be made while forwarding, and the process must stay alive until the forward
        // reports its end; both are checked again after finish.
        QCOMPARE(f.modelsMade, 0);
        QVERIFY(!f.app->terminated());
        f.forwarder->finish(0, true);
        QVERIFY(f.app->terminated());
        QCOMPARE(f.modelsMade, 0);
        QVERIFY(!f.delegate->mainWindow());
    }

    // Pins the wait at two seconds: at 1999 ms there is no window, and one more millisecond brings
    // it, after which the launch no longer counts as a forwarding one.
    void waitEndsEarlyWhenTheWaitIsOver()
    {
        DelegateFixture f;
        f.delegate->applicationDidFinishLaunching(QVariantMap{{AppDelegate::launchIsDefaultKey, false}});
        f.scheduler->advance(1999ms);
        QVERIFY(!f.delegate->mainWindow());
        f.scheduler->advance(1ms);
        QVERIFY(f.delegate->mainWindow());
        QVERIFY(!f.delegate->isForwardingLaunch());
    }

    // Each call of open becomes its own dispatch, whatever the number of files in it, and the
    // process ends when the last pending one has finished.
    void twoBatches_endOnlyAfterTheLast()
    {
        DelegateFixture f;
        f.open({"a.pdf"});
        f.open({"b.txt", "c.txt"});
        f.delegate->applicationDidFinishLaunching();
        // Two calls with three files in all give two dispatches; the second keeps its two files
        // together.
        QCOMPARE(f.delegate->pendingDispatches(), 2);
        QCOMPARE(f.forwarder->dispatches[1].batch.urls.size(), 2);
        f.forwarder->finish(0, true);
        QVERIFY(!f.app->terminated());
        // The last forward reports that nothing was handled, and the process ends all the same:
        // the count of pending forwards decides, not their results.
        f.forwarder->finish(1, false);
        QVERIFY(f.app->terminated());
        QCOMPARE(f.modelsMade, 0);
    }

    // An empty batch must not count as received files. If it did, the launch that follows would
    // take the forwarding path and show no window.
    void emptyBatch_doesNothing()
    {
        DelegateFixture f;
        f.delegate->open({});
        QVERIFY(!f.delegate->hasReceivedFiles());
        QVERIFY(f.forwarder->dispatches.isEmpty());
        f.delegate->applicationDidFinishLaunching();
        QVERIFY(f.delegate->mainWindow());
    }

    // The settings button of a chooser makes a forwarding process interactive: the main window shows all
    // types filtered to the target, and the process no longer ends after its forwards.
    void reveal_makesTheProcessInteractive()
    {
        DelegateFixture f;
        f.open({"a.pdf"});
        f.delegate->applicationDidFinishLaunching();
        // The forwarder was given a reveal callback with the dispatch; calling it stands for the
        // press of the settings button while that forward is still pending.
        f.forwarder->dispatches[0].reveal(Target::ext(QStringLiteral("pdf")));
        QVERIFY(f.delegate->mainWindow());
        QVERIFY(f.delegate->isASession());
        // Cuts off the calls made while the session began and compares the whole rest, so the
        // selection must come before the filter and nothing may follow them.
        QCOMPARE(f.model->calls.mid(f.model->calls.indexOf(QStringLiteral("selectAllTypes"))),
                 (QStringList{QStringLiteral("selectAllTypes"), QStringLiteral("filter .pdf")}));
        QCOMPARE(f.model->filter, QStringLiteral(".pdf"));
        // With the window closed and the forward finished, a process still treated as forwarding
        // would end here.
        f.delegate->mainWindow()->close();
        f.forwarder->finish(0, true);
        QVERIFY(!f.app->terminated());
    }

    // The filter text depends on the kind of target: an extension gets a dot in front, a scheme a
    // colon behind, so mailto gives "mailto:". The target that is revealed sets it, not the file
    // x.html that was opened.
    void reveal_ofAScheme()
    {
        DelegateFixture f;
        f.delegate->applicationDidFinishLaunching();
        f.open({"x.html"});
        f.forwarder->dispatches[0].reveal(Target::scheme(QStringLiteral("mailto")));
        QCOMPARE(f.model->filter, QStringLiteral("mailto:"));
    }

    // Reached from the end of the wait and from a reveal, the interactive part begins once.
    void becomeASession_once()
    {
        // Three routes lead to the same place here: the wait running out at 2 s, the reveal, and a
        // direct call. Only the first may make the model and set its hooks.
        DelegateFixture f;
        f.delegate->applicationDidFinishLaunching(QVariantMap{{AppDelegate::launchIsDefaultKey, false}});
        f.scheduler->advance(2s);
        f.open({"a.pdf"});
        f.forwarder->dispatches[0].reveal(Target::ext(QStringLiteral("pdf")));
        f.delegate->becomeASession();
        QCOMPARE(f.modelsMade, 1);
        QCOMPARE(f.model->calls.count(QStringLiteral("reviewOutsideChanges")), 1);
        // The hooks in their order, once.
        const QStringList hooks = {
            QStringLiteral("messageHandler"),     QStringLiteral("onMenuBarVisibilityChange"),
            QStringLiteral("openPreferences"),    QStringLiteral("hidesSetupWarnings"),
            QStringLiteral("onRouterModeChange"), QStringLiteral("reviewOutsideChanges")};
        // Compares just the first six calls, because the reveal adds its own after them. The hooks
        // come before reviewOutsideChanges, so they are in place when the review starts.
        QCOMPARE(f.model->calls.mid(0, hooks.size()), hooks);
        // The prefix alone would not notice a hook set a second time later in the list, so each is
        // counted over all calls.
        for (const QString& hook : hooks)
            QCOMPARE(f.model->calls.count(hook), 1);
        QVERIFY(!f.delegate->updater().hasController());
    }

    // A start whose files the running Quorvalen did not take (it is stopped or hangs) forwards them, and
    // nothing a person asks of it begins the interactive part: no model, no window, no menu-bar item. Each
    // request is told, in one alert, that the running Quorvalen does not answer; the forward still ends the
    // process.
    void runningDoesNotAnswer_nothingBeginsASession_eachRequestIsTold_data()
    {
        // The column holds a name, because the action itself needs the fixture; the test looks the
        // name up in its table of lambdas.
        QTest::addColumn<QString>("request");
        for (const char* request : {"chooser's settings button", "reopen", "main window", "settings",
                                    "settings, last tab", "about", "quick jump", "check for updates"})
            QTest::newRow(request) << QString::fromLatin1(request);
    }
    void runningDoesNotAnswer_nothingBeginsASession_eachRequestIsTold()
    {
        QFETCH(QString, request);
        // The fixture's second argument puts the delegate in the state where the running Quorvalen
        // does not answer; the batch opened next makes it a forwarding process.
        DelegateFixture f({}, true);
        f.open({"a.txt"});
        f.delegate->applicationDidFinishLaunching();
        // The keys must match the row names exactly: value returns an empty function for an
        // unknown name, and calling that throws. Reopen is expected to answer true even though it
        // shows no window.
        const QHash<QString, std::function<void()>> requests{
            {QStringLiteral("chooser's settings button"),
             [&] { f.forwarder->dispatches[0].reveal(Target::ext(QStringLiteral("txt"))); }},
            {QStringLiteral("reopen"), [&] { QVERIFY(f.delegate->applicationShouldHandleReopen(false)); }},
            {QStringLiteral("main window"), [&] { f.delegate->showWindow(); }},
            {QStringLiteral("settings"),
             [&] { f.delegate->showPreferences(ShellModel::SettingsTab::general); }},
            {QStringLiteral("settings, last tab"), [&] { f.delegate->showPreferences(); }},
            {QStringLiteral("about"), [&] { f.delegate->showAbout(); }},
            {QStringLiteral("quick jump"), [&] { f.delegate->showJump(); }},
            {QStringLiteral("check for updates"), [&] { f.delegate->checkForUpdates(); }}};
        // Forwarding by itself must raise no alert, so the one found below belongs to the request.
        QVERIFY(f.app->alerts.isEmpty());
        requests.value(request)();

        // The double records an alert as title, text and button joined by bars. Comparing the
        // whole list also proves that there was exactly one.
        QCOMPARE(f.app->alerts,
                 QStringList{QStringLiteral("Quorvalen|") + AppCopy::Message::runningDoesNotAnswer() +
                             QStringLiteral("|OK")});
        QVERIFY(!f.delegate->isASession());
        QCOMPARE(f.modelsMade, 0);
        QVERIFY(!f.delegate->mainWindow());
        QVERIFY(!f.delegate->preferencesWindow());
        QVERIFY(!f.delegate->aboutWindow());
        QVERIFY(!f.delegate->hasMenuBar());
        // The refused request must neither end the process nor keep it alive for good: it ends
        // with its forward, even one that handled nothing.
        QVERIFY(!f.app->terminated());
        f.forwarder->finish(0, false);
        QVERIFY(f.app->terminated());
        QCOMPARE(f.modelsMade, 0);
    }

    // The settings button ends its question before it asks for the window: a forward that ends while the
    // alert is up leaves the process until the alert is read.
    void runningDoesNotAnswer_forwardEndsDuringTheAlert_processEndsAfterIt()
    {
        DelegateFixture f({}, true);
        f.open({"a.txt"});
        f.delegate->applicationDidFinishLaunching();
        // Starts as true so that the test fails if no alert is shown and the callback below never
        // runs.
        bool terminatedDuringTheAlert = true;
        // Runs while the alert is up, ends the process's only forward there, and records whether
        // the process ended under the alert.
        f.app->duringAlert = [&] {
            f.forwarder->finish(0, false);
            terminatedDuringTheAlert = f.app->terminated();
        };
        f.forwarder->dispatches[0].reveal(Target::ext(QStringLiteral("txt")));
        QVERIFY(!terminatedDuringTheAlert);
        // By now reveal has returned and the alert is read, so the end that was held back must
        // have happened without another call.
        QVERIFY(f.app->terminated());
        QCOMPARE(f.modelsMade, 0);
    }

    // The flag counts as a whole argument at any position; a longer, shorter or embedded form of
    // it must not hide the warnings.
    void noSetupWarnings_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("hides");
        QTest::newRow("none") << QStringList() << false;
        QTest::newRow("alone") << QStringList{QStringLiteral("--no-setup-warnings")} << true;
        QTest::newRow("after a file")
            << QStringList{QStringLiteral("/tmp/a.pdf"), QStringLiteral("--no-setup-warnings")} << true;
        QTest::newRow("longer") << QStringList{QStringLiteral("--no-setup-warnings-please")} << false;
        QTest::newRow("shorter") << QStringList{QStringLiteral("--no-setup")} << false;
        QTest::newRow("with a value") << QStringList{QStringLiteral("--no-setup-warnings=1")} << false;
        QTest::newRow("inside another") << QStringList{QStringLiteral("x--no-setup-warnings")} << false;
    }
    void noSetupWarnings()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, hides);
        DelegateFixture f(arguments);
        // Begins the session directly, without a launch, since the model is told about the flag
        // while the session begins.
        f.delegate->becomeASession();
        QCOMPARE(f.model->hidesSetupWarnings, hides);
    }

    // Closing the last window: quits exactly when the menu-bar item is off or has nowhere to show.
    void quitRules_data()
    {
        // The item keeps the process alive only when it is switched on and there is a status area
        // to show it, so one row of the four stays.
        QTest::addColumn<bool>("itemOn");
        QTest::addColumn<bool>("statusArea");
        QTest::addColumn<bool>("quits");
        QTest::newRow("item on") << true << true << false;
        QTest::newRow("item off") << false << true << true;
        QTest::newRow("item on, no status area") << true << false << true;
        QTest::newRow("item off, no status area") << false << false << true;
    }
    void quitRules()
    {
        QFETCH(bool, itemOn);
        QFETCH(bool, statusArea);
        QFETCH(bool, quits);
        DelegateFixture f;
        // The model does not exist yet, so the preference is set through prepareModel and is in
        // place when the session first needs it.
        f.prepareModel = [itemOn](FakeShellModel& model) { model.menuBarItem = itemOn; };
        f.app->statusArea = statusArea;
        f.delegate->applicationDidFinishLaunching();
        QCOMPARE(f.delegate->applicationShouldTerminateAfterLastWindowClosed(), quits);
        // Closing the window and hearing that the last window closed are two steps. The first
        // clears mainWindow and, if the process stays, switches it to accessory; the second,
        // called by hand here, decides about quitting.
        f.delegate->mainWindow()->close();
        QVERIFY(!f.delegate->mainWindow());
        QCOMPARE(f.app->calls.contains(QStringLiteral("accessory")), !quits);
        f.delegate->lastWindowClosed();
        QCOMPARE(f.app->terminated(), quits);
        // The preference itself stays as it was.
        QCOMPARE(f.model->menuBarItem, itemOn);
    }

    // A process that only forwards does only forwarding: its last window closing builds nothing and ends
    // nothing; the end of its forwards ends it.
    void forwardOnly_lastWindowClosed_buildsNothing()
    {
        // The forward is still pending when the last window closes, as happens when a chooser goes
        // away, and no model may be made just to look up the quit rule.
        DelegateFixture f;
        f.open({"a.pdf"});
        f.delegate->applicationDidFinishLaunching();
        f.delegate->lastWindowClosed();
        QCOMPARE(f.modelsMade, 0);
        QVERIFY(!f.app->terminated());
        f.forwarder->finish(0, false);
        QVERIFY(f.app->terminated());
        QCOMPARE(f.modelsMade, 0);
    }

    // An uninstall removes the settings, then terminates: closing the window afterwards writes no frame
    // that would bring the settings file back.
    void closingAfterTermination_savesNoFrame()
    {
        DelegateFixture f;
        f.delegate->applicationDidFinishLaunching();
        // Changes the frame, so that there is something a later save could write.
        f.delegate->mainWindow()->resize(900, 700);
        f.app->terminate();
        // Takes the place of the uninstall. The order matters: the key goes after termination and
        // before the window closes, so whatever is found at the end was written by the closing.
        f.defaults->remove(SavedFrame::key);
        f.delegate->mainWindow()->close();
        // Runs the real event loop for half a second, so that a save put off by a timer would also
        // be caught.
        QTest::qWait(500);
        QVERIFY(!f.defaults->value(SavedFrame::key));
    }

    // No quit rule ends a process while a forward is pending; the held-back quit happens when it ends.
    void lastWindowClosed_whileForwarding_waitsForTheForward()
    {
        DelegateFixture f;
        // With the item off, closing the last window would normally quit, so the pending forward
        // is the one thing that holds the process here.
        f.prepareModel = [](FakeShellModel& model) { model.menuBarItem = false; };
        f.delegate->applicationDidFinishLaunching();
        f.open({"a.pdf"});
        f.delegate->mainWindow()->close();
        f.delegate->lastWindowClosed();
        QVERIFY(!f.app->terminated());
        // No second lastWindowClosed is sent: finishing the forward must carry out the held-back
        // quit by itself.
        f.forwarder->finish(0, true);
        QVERIFY(f.app->terminated());
    }

    // After a forward in an interactive process with no window open.
    void forwardFinished_interactive_data()
    {
        // The calls column is the exact list expected after the forward ends. A usable menu-bar
        // item adds accessory, and a forward that handled nothing adds hide and deactivate, in
        // that order.
        QTest::addColumn<bool>("itemOn");
        QTest::addColumn<bool>("statusArea");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<bool>("chooserShowing");
        QTest::addColumn<QStringList>("calls");
        const QString accessory = QStringLiteral("accessory");
        const QString hide = QStringLiteral("hide");
        const QString deactivate = QStringLiteral("deactivate");
        QTest::newRow("handled, item on") << true << true << true << false << QStringList{accessory};
        QTest::newRow("nothing handled, item on")
            << true << true << false << false << QStringList{accessory, hide, deactivate};
        QTest::newRow("nothing handled, item off")
            << false << true << false << false << QStringList{hide, deactivate};
        // An item with nowhere to show counts as none, so accessory is missing; the forward was
        // handled, so nothing is hidden either.
        QTest::newRow("no status area") << true << false << true << false << QStringList();
        // Nothing was handled here, yet hiding would take away the chooser that is still open, so
        // the list stays empty.
        QTest::newRow("chooser showing") << true << true << false << true << QStringList();
    }
    void forwardFinished_interactive()
    {
        QFETCH(bool, itemOn);
        QFETCH(bool, statusArea);
        QFETCH(bool, handled);
        QFETCH(bool, chooserShowing);
        QFETCH(QStringList, calls);
        DelegateFixture f;
        f.prepareModel = [itemOn](FakeShellModel& model) { model.menuBarItem = itemOn; };
        f.app->statusArea = statusArea;
        // Begins a session without opening the main window, which is the situation the table
        // describes.
        f.delegate->becomeASession();
        f.open({"a.pdf"});
        f.forwarder->chooserShowing = chooserShowing;
        // Drops what was recorded while the session began and the batch was opened, leaving only
        // the calls caused by finish.
        f.app->calls.clear();
        f.forwarder->finish(0, handled);
        QCOMPARE(f.app->calls, calls);
    }

    // A forward that ends while the model is there tells it, so what the forward recorded (a type handed
    // back) shows under Recent Changes; a forward-only start builds no model for it.
    void forwardEnded_tellsTheModelWhenThereIsOne()
    {
        // Three files in two batches must count as two ended forwards, and the one whose reveal
        // was used still counts when it ends.
        DelegateFixture f;
        f.delegate->applicationDidFinishLaunching();
        f.open({"a.pdf", "b.pdf"});
        f.open({"c.pdf"});
        f.forwarder->dispatches[0].reveal(Target::ext(QStringLiteral("pdf")));
        f.forwarder->finish(0, true);
        f.forwarder->finish(1, true);
        QCOMPARE(f.model->forwardsEnded, 2);

        // A second fixture for the other half of the rule: with no model there, the end of a
        // forward must not make one.
        DelegateFixture forwardOnly;
        forwardOnly.open({"a.pdf"});
        forwardOnly.delegate->applicationDidFinishLaunching();
        forwardOnly.forwarder->finish(0, true);
        QCOMPARE(forwardOnly.modelsMade, 0);
    }

    // The same forward without the settings window would give accessory, hide and deactivate; an
    // open settings window must keep the process as it is. showPreferences begins the session by
    // itself.
    void forwardFinished_withSettingsOpen_changesNothing()
    {
        DelegateFixture f;
        f.delegate->showPreferences(ShellModel::SettingsTab::general);
        f.open({"a.pdf"});
        f.app->calls.clear();
        f.forwarder->finish(0, false);
        QVERIFY(f.app->calls.isEmpty());
    }

    // The handler's answer tells the model whether the message was dealt with: true after an
    // alert, false when the main window is there to show it.
    void statusMessage_alertOnlyWithoutTheMainWindow()
    {
        DelegateFixture f;
        f.delegate->becomeASession();
        QVERIFY(f.model->messageHandler(QStringLiteral("Something failed.")));
        QCOMPARE(f.app->alerts, QStringList{QStringLiteral("Quorvalen|Something failed.|OK")});
        f.delegate->showWindow();
        QVERIFY(!f.model->messageHandler(QStringLiteral("Shown in the window.")));
        QCOMPARE(f.app->alerts.size(), 1);
        // A handler that outlives its delegate answers false and shows nothing.
        auto handler = f.model->messageHandler;
        // Takes the delegate out of the fixture so that reset destroys it. The handler was copied
        // beforehand, so the last call reaches it without going through the model.
        auto keptModel = std::move(f.delegate);
        FakeShellModel* model = f.model;
        Q_UNUSED(model);
        keptModel.reset();
        QVERIFY(!handler(QStringLiteral("Nobody listens.")));
    }

    // Calls the model's hook by hand in both directions; the item must come back after it was
    // hidden, not merely disappear.
    void menuBarFollowsThePreference()
    {
        DelegateFixture f;
        f.delegate->becomeASession();
        QVERIFY(f.delegate->menuBar().isShown());
        f.model->onMenuBarVisibilityChange(false);
        QVERIFY(!f.delegate->menuBar().isShown());
        f.model->onMenuBarVisibilityChange(true);
        QVERIFY(f.delegate->menuBar().isShown());
    }

    // The menu-bar object is there in a session even when the preference is off; isShown is what
    // tells whether it has an item.
    void menuBarOff_noItem()
    {
        DelegateFixture f;
        f.prepareModel = [](FakeShellModel& model) { model.menuBarItem = false; };
        f.delegate->becomeASession();
        QVERIFY(!f.delegate->menuBar().isShown());
    }

    void reopen_data()
    {
        QTest::addColumn<bool>("visible");
        QTest::newRow("no visible window") << false;
        QTest::newRow("a window visible") << true;
    }
    // The answer is true either way. The flag alone decides about the window: told that one is
    // visible, the delegate makes none, although it has no main window itself.
    void reopen()
    {
        QFETCH(bool, visible);
        DelegateFixture f;
        f.delegate->becomeASession();
        QVERIFY(f.delegate->applicationShouldHandleReopen(visible));
        QCOMPARE(f.delegate->mainWindow() != nullptr, !visible);
    }

    // The flag in the model and the hook's argument agree, so the title is the same whichever of
    // them the delegate reads. The window is already open, so it must be retitled in place.
    void routerModeChange_retitlesTheWindow()
    {
        DelegateFixture f;
        f.delegate->showWindow();
        QCOMPARE(f.delegate->mainWindow()->windowTitle(), QStringLiteral("Quorvalen"));
        f.model->routerMode = true;
        f.model->onRouterModeChange(true);
        QCOMPARE(f.delegate->mainWindow()->windowTitle(), QStringLiteral("Quorvalen — Router Mode"));
    }

    // Asking for updates begins a session, as the other requests do, but no update controller
    // comes of it.
    void checkForUpdates_doesNothingOutsideABundle()
    {
        DelegateFixture f;
        f.delegate->checkForUpdates();
        QVERIFY(f.delegate->isASession());
        QVERIFY(!f.delegate->updater().hasController());
    }

    // The rows vary the location and the feed address separately; even the last, which has both
    // the bundle suffix and a feed, must give no controller.
    void updater_neverStartsOnLinux_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("hasFeed");
        QTest::newRow("desktop entry")
            << QStringLiteral("/usr/share/applications/org.quorvalen.Quorvalen.desktop") << true;
        QTest::newRow("no location") << QString() << true;
        QTest::newRow("upper-case APP") << QStringLiteral("/opt/Quorvalen.APP") << true;
        QTest::newRow("bundle without feed") << QStringLiteral("/opt/Quorvalen.app") << false;
        QTest::newRow("bundle with feed") << QStringLiteral("/opt/Quorvalen.app") << true;
    }
    void updater_neverStartsOnLinux()
    {
        QFETCH(QString, location);
        QFETCH(bool, hasFeed);
        BundleInfo bundle{QStringLiteral("org.quorvalen.Quorvalen"), location, {}};
        if (hasFeed)
            bundle.info.insert(UpdateController::feedKey, QStringLiteral("https://example.invalid/feed.xml"));
        UpdateController updater;
        // Started twice and then asked to check, to show that neither a repeated start nor a
        // request makes a controller, and that a request without one simply returns.
        updater.start(bundle);
        updater.start(bundle);
        updater.checkForUpdates();
        QVERIFY(!updater.hasController());
    }
};

// The moc output is included below because the Q_OBJECT class is declared in a source file and not
// in a header.
QUORVALEN_WIDGET_TEST_MAIN(TestAppDelegate)
#include "tst_appdelegate.moc"
