/*
 * Takes a batch of files and links from routing plan to opened apps. dispatch() makes the plan and
 * returns at once; run() carries it out as a coroutine on later turns of the event loop. It starts
 * the apps that are already decided, then shows the alerts, then asks the open questions one by
 * one through ask(), and finally hands over what could not be routed. ask() takes its turn in the
 * process-wide ChooserQueue, so the panels of several batches do not overlap.
 */
#include "ProxyDispatcher.h"

#include "Alerts.h"
#include "AppCopy.h"
#include "Async.h"
#include "ChooserQueue.h"
#include "ChooserWindowController.h"
#include "ports/Workspace.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

namespace {

// Resumes on a later turn of the event loop, so a batch is never finished inside the call that started it.
QCoro::Task<> nextTurn()
{
    Async::Completion<bool> turn;
    QTimer::singleShot(0, QCoreApplication::instance(), [turn] { turn.resume(true); });
    // Named before the co_await for the reason given in ChooserQueue::waitForTurn(); the other
    // awaits in these coroutines keep to the same pattern.
    auto waiting = turn.wait();
    co_await std::move(waiting);
}

// How a file or link is named to the user: a file by its name, a link as written.
QString displayName(const QUrl& url)
{
    return url.isLocalFile() ? url.fileName() : url.toDisplayString();
}

} // namespace

ProxyDispatcher::ProxyDispatcher(AssocEnvironment env, Seams seams)
    : m_env(std::move(env))
    , m_seams(std::move(seams))
{}

// The result is known before any app has been started: it is false only when the plan has missing
// files or links without an app. Failed starts and cancelled questions show up later, through the
// callbacks.
bool ProxyDispatcher::dispatch(const QList<QUrl>& urls, Completion completion) const
{
    const Signposts::IntervalState forward = Signposts::beginInterval("Forward");
    ProxyRouter::Plan plan = Signposts::interval("Forward plan", [&] {
        const ProxyRouter router = m_env.router();
        const WebRouting routing = m_env.webRoutingStore().load();
        return router.plan(urls, routing);
    });
    // Has to be read before the plan is moved into run().
    const bool everythingHasSomewhereToGo = plan.missing.isEmpty() && plan.noApp.isEmpty();
    // The task runs on by itself and keeps its own copy of everything it needs.
    run(*this, std::move(plan), forward, std::move(completion));
    return everythingHasSomewhereToGo;
}

// Parameters are taken by value because they must survive in the coroutine's frame after
// dispatch() has returned; a reference would dangle from the first suspension on.
QCoro::Task<> ProxyDispatcher::run(ProxyDispatcher self, ProxyRouter::Plan plan,
                                   Signposts::IntervalState forward, Completion completion)
{
    auto turn = nextTurn();
    co_await std::move(turn);

    bool handled = false;
    bool allOpened = plan.missing.isEmpty() && plan.noApp.isEmpty();
    // Every app is started before the first alert: an alert waits for the user.
    QList<std::pair<const ProxyRouter::Group*, QString>> notStarted;
    // The pointers kept in notStarted point into plan.grouped, so the plan must not change until
    // their alerts have been shown.
    for (const ProxyRouter::Group& group : plan.grouped) {
        if (const std::optional<QString> reason = self.start(group.urls, group.app))
            notStarted.append({&group, *reason});
        else
            handled = true;
    }
    allOpened = allOpened && notStarted.isEmpty();
    // Reported before any alert or panel, so this flag does not cover the apps picked in the
    // questions below.
    if (self.launched)
        self.launched(allOpened);
    for (const auto& [group, reason] : std::as_const(notStarted))
        self.tellNotStarted(group->urls, group->app, reason);
    if (!plan.missing.isEmpty())
        self.tellMissing(plan.missing);
    if (!plan.noApp.isEmpty())
        self.tellNoApp(plan.noApp);
    for (const ProxyRouter::Choice& choice : plan.choices) {
        auto asking = self.ask(choice.chooser, choice.urls);
        const std::optional<AppRef> app = co_await std::move(asking);
        // A cancelled question counts neither as handled nor as a failure to open.
        if (!app)
            continue;
        if (self.open(choice.urls, *app))
            handled = true;
        else
            allOpened = false;
    }
    for (const QUrl& url : plan.unroutable) {
        auto recovering = self.recover(url);
        co_await std::move(recovering);
    }

    // The interval began in dispatch(), so it includes the time the user spent on alerts and
    // panels.
    Signposts::endInterval(forward);
    if (!allOpened && self.notOpened)
        self.notOpened();
    // A lone question that is cancelled completes with false without notOpened being called; a
    // lone group whose app fails to start also completes with false, but after notOpened.
    if (completion)
        completion(!plan.unroutable.isEmpty() || !plan.missing.isEmpty() || !plan.noApp.isEmpty() || handled);
}

// Starts and tells in one step, for an app just picked. run() calls start() directly for the
// planned groups to hold their alerts back.
bool ProxyDispatcher::open(const QList<QUrl>& urls, const AppRef& app) const
{
    const std::optional<QString> reason = start(urls, app);
    if (reason)
        tellNotStarted(urls, app, *reason);
    return !reason;
}

std::optional<QString> ProxyDispatcher::start(const QList<QUrl>& urls, const AppRef& app) const
{
    const auto opened = m_seams.workspace->open(urls, app.url);
    if (opened)
        return std::nullopt;
    return opened.error();
}

void ProxyDispatcher::tellNotStarted(const QList<QUrl>& urls, const AppRef& app, const QString& reason) const
{
    QStringList names;
    names.reserve(urls.size());
    for (const QUrl& url : urls)
        names.append(displayName(url));
    Alert alert;
    alert.message = AppCopy::Dispatcher::openFailed(app.name, names);
    alert.informativeText = reason;
    m_seams.alerts->inform(alert);
}

void ProxyDispatcher::tellMissing(const QList<QUrl>& files) const
{
    QStringList names;
    names.reserve(files.size());
    for (const QUrl& file : files)
        names.append(displayName(file));
    Alert alert;
    alert.message = AppCopy::Dispatcher::missing(names);
    m_seams.alerts->inform(alert);
}

// One alert covers all links, with one sentence per scheme in the order first met: two mailto
// links and a tel link give two sentences.
void ProxyDispatcher::tellNoApp(const QList<QUrl>& links) const
{
    QStringList schemes;
    for (const QUrl& link : links) {
        const QString scheme = link.scheme().toLower();
        if (!schemes.contains(scheme))
            schemes.append(scheme);
    }
    QStringList sentences;
    for (const QString& scheme : std::as_const(schemes))
        sentences.append(AppCopy::Dispatcher::noLinkApp(scheme));
    Alert alert;
    alert.message = sentences.join(u' ');
    m_seams.alerts->inform(alert);
}

QCoro::Task<std::optional<AppRef>> ProxyDispatcher::ask(Chooser chooser, QList<QUrl> urls) const
{
    auto turn = ChooserQueue::waitForTurn();
    co_await std::move(turn);

    Async::Completion<std::optional<AppRef>> answer;
    const std::shared_ptr<Workspace> workspace = m_seams.workspace;
    // The controller keeps itself while its panel is open and answers exactly once.
    auto* controller = new ChooserWindowController(
        chooser, urls, *m_env.registry(), m_env.proxy(), reveal,
        [answer](const std::optional<AppRef>& app) { answer.resume(app); },
        [workspace](const QList<QUrl>& files) {
            // The file manager shows what it can; there is nothing to tell beyond that.
            (void)workspace->reveal(files);
        });
    controller->show(activationToken);
    auto waiting = answer.wait();
    std::optional<AppRef> app = co_await std::move(waiting);
    // Each waitForTurn() needs exactly one endTurn(); without it the turn stays taken and every
    // later question in the process waits forever.
    ChooserQueue::endTurn();
    co_return app;
}
