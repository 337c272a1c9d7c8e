/*
 * Lets a test run an AppDelegate over doubles and read back what it asked for. The fixture puts
 * its forwarder, scheduler, app actions and defaults into the delegate's services and keeps shared
 * pointers to them, so test and delegate work on the same objects. The model comes later, through
 * a factory the delegate calls. Nothing completes by itself: a test ends a forward with finish()
 * and lets time pass with advance(), then looks at the recorded calls and fields.
 */
#pragma once

#include "AppDelegate.h"
#include "InMemoryDefaults.h"
#include "ShellModel.h"
#include "ShellPorts.h"

#include <QStringList>

#include <memory>

// A model that records what the shell asks of it, in order, and answers from plain fields.
class FakeShellModel final : public ShellModel
{
public:
    // One log across several methods, so a test can check their order. Only the filter entry
    // carries its argument; apply(), forwardEnded(), showPreferences() and the setShowing methods
    // leave no entry here and are read from their own fields.
    QStringList calls;
    // How many forwards of the process ended while the model was there.
    int forwardsEnded = 0;
    bool menuBarItem = true;
    bool routerMode = false;
    bool applying = false;
    // Independent of byName: nothing sorts one into the other, so a test that needs both fills
    // both.
    QList<Profile> modelProfiles;
    QList<Profile> byName;
    QList<Changelog::Release> releases;
    SettingsTab tab = SettingsTab::general;
    bool hidesSetupWarnings = false;
    bool showingJump = false;
    bool showingWhatsNew = false;
    bool showingRouterIntro = false;
    bool whatsNewHighlighted = false;
    QString filter;
    QList<Profile> applied;

    // Empty until the matching setter has run. A test calls these to act as the model reporting
    // back, and calling an empty one throws std::bad_function_call.
    std::function<bool(const QString&)> messageHandler;
    std::function<void(bool)> onMenuBarVisibilityChange;
    std::function<void(SettingsTab)> openPreferences;
    std::function<void(bool)> onRouterModeChange;

    void setMessageHandler(std::function<bool(const QString&)> handler) override
    {
        calls << QStringLiteral("messageHandler");
        messageHandler = std::move(handler);
    }
    void setOnMenuBarVisibilityChange(std::function<void(bool)> handler) override
    {
        calls << QStringLiteral("onMenuBarVisibilityChange");
        onMenuBarVisibilityChange = std::move(handler);
    }
    void setOpenPreferences(std::function<void(SettingsTab)> handler) override
    {
        calls << QStringLiteral("openPreferences");
        openPreferences = std::move(handler);
    }
    void setOnRouterModeChange(std::function<void(bool)> handler) override
    {
        calls << QStringLiteral("onRouterModeChange");
        onRouterModeChange = std::move(handler);
    }
    void setHidesSetupWarnings(bool hides) override
    {
        calls << QStringLiteral("hidesSetupWarnings");
        hidesSetupWarnings = hides;
    }
    void reviewOutsideChanges() override { calls << QStringLiteral("reviewOutsideChanges"); }
    void forwardEnded() override { ++forwardsEnded; }

    bool showsMenuBarItem() const override { return menuBarItem; }
    bool isRouterMode() const override { return routerMode; }
    bool isApplying() const override { return applying; }
    QList<Profile> profiles() const override { return modelProfiles; }
    QList<Profile> profilesByName() const override { return byName; }
    void apply(const Profile& profile) override { applied << profile; }

    // Drops the filter text as well, so the order matters: after setExtensionFilter("pdf") and
    // then this, filter is empty while calls still holds "filter pdf" before "selectAllTypes".
    void selectAllTypes() override
    {
        calls << QStringLiteral("selectAllTypes");
        filter.clear();
    }
    void setExtensionFilter(const QString& text) override
    {
        calls << QStringLiteral("filter ") + text;
        filter = text;
    }

    SettingsTab preferencesTab() const override { return tab; }
    void showPreferences(SettingsTab shown) override
    {
        // Set before the handler runs, so a handler that asks preferencesTab() gets the new tab.
        // With no handler, only the tab changes.
        tab = shown;
        if (openPreferences)
            openPreferences(shown);
    }

    const QList<Changelog::Release>& changelog() const override { return releases; }
    void setShowingJump(bool showing) override { showingJump = showing; }
    void setShowingWhatsNew(bool showing) override { showingWhatsNew = showing; }
    void setShowingRouterIntro(bool showing) override { showingRouterIntro = showing; }
    void setWhatsNewHighlighted(bool highlighted) override { whatsNewHighlighted = highlighted; }
};

// Forwarding that finishes only when the test says so.
class ManualForwarder final : public Forwarder
{
public:
    struct Dispatch
    {
        OpenBatch batch;
        Reveal reveal;
        Completion completion;
        Launched launched;
    };
    QList<Dispatch> dispatches;
    bool chooserShowing = false;
    // What the next dispatches answer: whether everything has somewhere to go.
    bool everythingHasSomewhereToGo = true;

    // Answers at once and keeps the callbacks uncalled; the forward stays under way until the test
    // calls finish().
    bool dispatch(const OpenBatch& batch, Reveal reveal, Completion completion, Launched launched) override
    {
        dispatches.append({batch, std::move(reveal), std::move(completion), std::move(launched)});
        return everythingHasSomewhereToGo;
    }
    bool isChooserShowing() const override { return chooserShowing; }
    // The index counts dispatches from 0 in the order they came. Entries stay in the list
    // afterwards, so later indexes do not shift; an index must be within the list.
    void finish(qsizetype index, bool handled) { dispatches[index].completion(handled); }
};

// A clock the test moves by hand.
class ManualScheduler final : public Scheduler
{
public:
    struct Job
    {
        // A point on the manual clock, not a delay: with now at 500 ms, after(200 ms) is due at
        // 700 ms.
        std::chrono::milliseconds due;
        std::function<void()> work;
    };
    std::chrono::milliseconds now{0};
    QList<Job> jobs;

    void after(std::chrono::milliseconds delay, std::function<void()> work) override
    {
        jobs.append({now + delay, std::move(work)});
    }
    // Moves the clock on and runs every job that has become due, in order.
    void advance(std::chrono::milliseconds by)
    {
        now += by;
        // Jobs run in the order they were added, not by due time: with jobs due at 300 and then
        // 100 ms, advance(500 ms) from 0 runs the 300 one first. The clock already stands at its
        // new time, so work that schedules more with no delay gets it run in this same pass.
        for (qsizetype i = 0; i < jobs.size();) {
            if (jobs[i].due <= now) {
                // Taken out of the list before it runs, because the work may call after() and
                // append to jobs, which can move the elements. The next job slides into slot i, so
                // i stays put here.
                auto work = std::move(jobs[i].work);
                jobs.removeAt(i);
                work();
            } else {
                ++i;
            }
        }
    }
};

// Logs requests without carrying them out. Termination is derived from that log, so clearing calls
// also makes isTerminating() false again.
class RecordingAppActions final : public AppActions
{
public:
    QStringList calls;
    bool statusArea = true;
    QStringList alerts;
    // Runs while an alert is up.
    std::function<void()> duringAlert;

    void terminate() override { calls << QStringLiteral("terminate"); }
    bool isTerminating() const override { return terminated(); }
    void activate() override { calls << QStringLiteral("activate"); }
    void setAccessory(bool accessory) override
    {
        calls << (accessory ? QStringLiteral("accessory") : QStringLiteral("regular"));
    }
    void hide() override { calls << QStringLiteral("hide"); }
    void deactivate() override { calls << QStringLiteral("deactivate"); }
    bool isStatusAreaAvailable() const override { return statusArea; }
    void runAlert(const QString& message, const QString& informative, const QString& button) override
    {
        // Kept apart from calls, as one string: "A", "B" and "OK" give "A|B|OK". It is recorded
        // before duringAlert, which can therefore already read it.
        alerts << message + u'|' + informative + u'|' + button;
        if (duringAlert)
            duringAlert();
    }
    bool terminated() const { return calls.contains(QStringLiteral("terminate")); }
};

// A delegate over doubles; the model is made on first use and counted.
struct DelegateFixture
{
    // Not owned: the caller of makeModel owns the model. Null until the first one is made, then
    // the newest.
    FakeShellModel* model = nullptr;
    int modelsMade = 0;
    std::shared_ptr<ManualForwarder> forwarder = std::make_shared<ManualForwarder>();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<RecordingAppActions> app = std::make_shared<RecordingAppActions>();
    std::shared_ptr<InMemoryDefaults> defaults = std::make_shared<InMemoryDefaults>();
    // Applied to the model as it is made.
    std::function<void(FakeShellModel&)> prepareModel;
    // Declared last, so it is destroyed first, while the fixture's other members still exist.
    std::unique_ptr<AppDelegate> delegate;

    // `runningDoesNotAnswer`: the process was started while another Quorvalen held the lock and took nothing.
    explicit DelegateFixture(QStringList arguments = {}, bool runningDoesNotAnswer = false)
    {
        AppDelegate::Services services;
        // Captures the fixture itself, so the fixture must stay where it was built. prepareModel
        // is read when the model is made, which lets a test set it after construction.
        services.makeModel = [this] {
            auto made = std::make_unique<FakeShellModel>();
            if (prepareModel)
                prepareModel(*made);
            // Set after prepareModel has run, so that function must use its argument, not this
            // pointer.
            model = made.get();
            ++modelsMade;
            return made;
        };
        services.forwarder = forwarder;
        services.scheduler = scheduler;
        services.app = app;
        services.defaults = defaults;
        services.arguments = std::move(arguments);
        BundleInfo bundle{QStringLiteral("org.quorvalen.Quorvalen"), {}, {}};
        services.bundle = bundle;
        services.runningDoesNotAnswer = runningDoesNotAnswer;
        delegate = std::make_unique<AppDelegate>(std::move(services));
    }

    static QUrl file(const QString& name) { return QUrl::fromLocalFile(QStringLiteral("/tmp/") + name); }
    // All names go into a single batch; separate batches take separate calls.
    void open(std::initializer_list<const char*> names)
    {
        OpenBatch batch;
        for (const char* name : names)
            batch.urls << file(QString::fromUtf8(name));
        delegate->open(batch);
    }
};
