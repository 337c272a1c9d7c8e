#include "AssociationEngine.h"

#include "Signposts.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QUuid>

namespace {

const QString noHolderBrowser = QStringLiteral("the default browser");

// Keeps the engine copy that runs a change alive until the change has finished, so a caller may start a
// change on an engine it does not keep (such as one the environment just handed out).
QCoro::Task<QList<ApplyResult>> holding(std::shared_ptr<AssociationEngine> engine,
                                        QCoro::Task<QList<ApplyResult>> change)
{
    auto results = co_await std::move(change);
    engine.reset();
    co_return results;
}

} // namespace

AssociationEngine::AssociationEngine(std::shared_ptr<const HandlerRegistry> registry,
                                     std::shared_ptr<HandlerWriter> writer,
                                     std::shared_ptr<RouteStoring> routes,
                                     std::shared_ptr<SnapshotStoring> snapshots, ProxyApp proxy,
                                     bool prefersProxy, Clock now, IdSource newID)
    : m_registry(std::move(registry))
    , m_writer(std::move(writer))
    , m_routes(std::move(routes))
    , m_snapshots(std::move(snapshots))
    , m_proxy(std::move(proxy))
    , m_prefersProxy(prefersProxy)
    , m_now(std::move(now))
    , m_newID(std::move(newID))
{}

QDateTime AssociationEngine::currentDate()
{
    return QDateTime::currentDateTimeUtc();
}

QString AssociationEngine::randomID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The public operations are plain functions that hand their arguments to coroutines: GCC 12 mishandles
// lambdas that capture a coroutine's parameters, and temporaries that live across a suspension. Inside the
// coroutines every awaited task is named first.

struct AssociationEngine::ChangeRun
{
    QList<ResolvedTarget> targets;
    Progress progress;
    Act act;
    // The undo record as it was saved before the first write.
    QList<HandlerSnapshotEntry> recorded;
    // The same, as each step found it.
    QList<HandlerSnapshotEntry> entries;
    QList<ApplyResult> results;
    QList<RouteDependence> dependences;
};

// Targets that share an association (two extensions of one content type) must all record the state before
// the change: a later target only sees what an earlier one already wrote, and a revert would restore that.
class AssociationEngine::EntryRecorder
{
public:
    HandlerSnapshotEntry entry(const Previous& previous)
    {
        HandlerSnapshotEntry entry = previous.entry;
        const QString key = entry.association.key();
        if (const auto first = m_firstSeen.constFind(key); first != m_firstSeen.constEnd()) {
            entry.previousBundleID = first->previousBundleID;
            entry.previousPath = first->previousPath;
            entry.wasProxied = first->wasProxied;
            entry.previousRouteBundleID = first->previousRouteBundleID;
        } else {
            m_firstSeen.insert(key, entry);
        }
        return entry;
    }

private:
    QHash<QString, HandlerSnapshotEntry> m_firstSeen;
};

struct AssociationEngine::RevertRun
{
    QList<HandlerSnapshotEntry> entries;
    Progress progress;
    QList<ApplyResult> results;
};

QCoro::Task<QList<ApplyResult>> AssociationEngine::apply(QList<ResolvedTarget> targets, AppRef app,
                                                         QString label, Progress progress)
{
    auto self = std::make_shared<AssociationEngine>(*this);
    QString name = app.name;
    Act act = [engine = self.get(), app = std::move(app)](ResolvedTarget resolved, bool wasProxied) {
        return engine->bind(std::move(resolved), app, wasProxied);
    };
    auto running = self->change(std::move(targets), std::move(label), std::move(name), std::move(progress),
                                std::move(act));
    return holding(std::move(self), std::move(running));
}

QCoro::Task<QList<ApplyResult>> AssociationEngine::clear(QList<ResolvedTarget> targets, QString label,
                                                         Progress progress)
{
    auto self = std::make_shared<AssociationEngine>(*this);
    Act act = [engine = self.get()](ResolvedTarget resolved, bool) {
        return engine->unbind(std::move(resolved));
    };
    auto running = self->change(std::move(targets), std::move(label), QStringLiteral("None"),
                                std::move(progress), std::move(act));
    return holding(std::move(self), std::move(running));
}

QCoro::Task<QList<ApplyResult>> AssociationEngine::revert(HandlerSnapshot snapshot, Progress progress)
{
    auto self = std::make_shared<AssociationEngine>(*this);
    auto running = self->revertEntries(std::move(snapshot), std::move(progress));
    return holding(std::move(self), std::move(running));
}

AssociationEngine::Previous AssociationEngine::readPrevious(const ResolvedTarget& resolved) const
{
    const Association association = resolved.association();
    Previous previous{m_registry->defaultApplication(association), {resolved.target, association}};
    HandlerSnapshotEntry& entry = previous.entry;
    if (previous.holder) {
        entry.previousBundleID = previous.holder->bundleID;
        entry.previousPath = AppRef::filePathOf(previous.holder->url);
        entry.wasProxied = m_proxy.isSelf(*previous.holder);
    }
    if (entry.wasProxied) {
        if (const auto type = resolved.typeIdentifier()) {
            if (const auto route = m_routes->route(*type))
                entry.previousRouteBundleID = route->targetBundleID;
        }
    }
    return previous;
}

QCoro::Task<QList<ApplyResult>> AssociationEngine::change(QList<ResolvedTarget> targets, QString label,
                                                          QString targetName, Progress progress, Act act)
{
    const Signposts::IntervalState interval = Signposts::beginInterval("Apply");
    ChangeRun run{std::move(targets), std::move(progress), std::move(act), {}, {}, {}, {}};

    // The undo record exists before the first handler is written: a change that stops midway (the process
    // killed, the machine off) can still be undone. Without it the change does not begin.
    EntryRecorder recorder;
    for (const ResolvedTarget& resolved : std::as_const(run.targets))
        run.recorded.append(recorder.entry(readPrevious(resolved)));
    HandlerSnapshot snapshot;
    snapshot.id = m_newID();
    snapshot.date = m_now();
    snapshot.label = label;
    snapshot.targetAppName = targetName;
    snapshot.entries = run.recorded;
    if (const SaveResult recorded = m_snapshots->save(snapshot); !recorded) {
        const QString sentence =
            QStringLiteral("The undo record %1 could not be saved (%2), so nothing was changed.")
                .arg(recorded.error().path, recorded.error().reason);
        for (const ResolvedTarget& resolved : std::as_const(run.targets)) {
            const auto holder = m_registry->defaultApplication(resolved.association());
            run.results.append(ApplyResult{resolved.target, resolved.association(),
                                           ApplyStatus::failed(sentence),
                                           holder ? std::optional(holder->name) : std::nullopt});
        }
        Signposts::endInterval(interval);
        co_return run.results;
    }

    ChangeRun* const running = &run;
    auto steps = [this, running] { return changeSteps(running); };
    auto batch = m_routes->batch(std::move(steps));
    co_await std::move(batch);

    // Once more with the entries as the steps found them, when something outside Quorvalen changed a handler
    // meanwhile. The record saved first stands when this save fails.
    if (run.entries != run.recorded) {
        snapshot.entries = run.entries;
        (void)m_snapshots->save(snapshot);
    }

    Signposts::endInterval(interval);
    co_return run.results;
}

QCoro::Task<> AssociationEngine::changeSteps(ChangeRun* run)
{
    run->entries.reserve(run->targets.size());
    run->results.reserve(run->targets.size());
    m_routeCheck.reset();
    EntryRecorder recorder;

    for (const ResolvedTarget& resolved : std::as_const(run->targets)) {
        if (run->progress)
            run->progress(resolved.target);
        const Previous previous = readPrevious(resolved);
        run->entries.append(recorder.entry(previous));

        m_wroteLaunchServices = false;
        m_writeFailure.reset();
        m_routeFailure.reset();
        m_dependence = RouteDependence::None;
        // The step decides on what it finds now, not on the recorded state.
        auto acting = run->act(resolved, previous.entry.wasProxied);
        const ApplyStatus status = co_await std::move(acting);

        std::optional<QString> previousHandler;
        if (previous.holder)
            previousHandler = previous.holder->name;
        run->results.append(
            ApplyResult{resolved.target, previous.entry.association, status, previousHandler});
        run->dependences.append(status.isFailed() ? RouteDependence::None : m_dependence);
    }

    // The routes of the whole change are written once. When that fails, every type whose outcome rests on a
    // route that is not saved is put back: after a restart Quorvalen would hold it without knowing where its
    // files go.
    auto saving = m_routes->commit();
    const SaveResult saved = co_await std::move(saving);
    if (saved)
        co_return;
    for (qsizetype i = 0; i < run->results.size(); ++i) {
        if (run->dependences.at(i) == RouteDependence::None)
            continue;
        auto puttingBack = putBack(run->recorded.at(i), run->dependences.at(i));
        const std::optional<QString> notPutBack = co_await std::move(puttingBack);
        run->results[i].status = ApplyStatus::failed(notSavedSentence(saved.error(), notPutBack));
    }
}

QCoro::Task<std::optional<QString>> AssociationEngine::putBack(HandlerSnapshotEntry entry,
                                                               RouteDependence dependence)
{
    if (!entry.association.isScheme())
        m_routes->revertUnsaved({entry.association.text()});
    if (dependence == RouteDependence::Route)
        co_return std::nullopt;
    // Quorvalen was written as the handler in this change: the app that held the type before comes back.
    const std::optional<AppRef> previous = recordedApp(entry);
    if (!previous)
        co_return QStringLiteral("no app held it before.");
    auto writing = m_writer->setDefaultApplication(*previous, entry.association);
    const HandlerResult written = co_await std::move(writing);
    if (!written)
        co_return written.error().description();
    co_return std::nullopt;
}

QString AssociationEngine::notSavedSentence(const SaveError& error, const std::optional<QString>& notPutBack)
{
    if (notPutBack)
        return QStringLiteral("%1 could not be saved (%2), and the change could not be put back: %3")
            .arg(error.path, error.reason, *notPutBack);
    return QStringLiteral("%1 could not be saved (%2), so this change was put back: Quorvalen could not have "
                          "remembered where to send these files.")
        .arg(error.path, error.reason);
}

std::optional<AppRef> AssociationEngine::recordedApp(const HandlerSnapshotEntry& entry) const
{
    // The recorded location first, so the very copy that held the association comes back.
    std::optional<AppRef> app;
    if (entry.previousBundleID) {
        if (entry.previousPath)
            app = m_registry->applicationAt(QUrl::fromLocalFile(*entry.previousPath));
        if (!app)
            app = m_registry->application(*entry.previousBundleID);
    }
    return app;
}

QCoro::Task<std::optional<QString>> AssociationEngine::routeCannotBeSaved()
{
    if (!m_routeCheck) {
        auto checking = m_routes->checkSave();
        m_routeCheck = co_await std::move(checking);
    }
    if (*m_routeCheck)
        co_return std::nullopt;
    co_return QStringLiteral(
        "%1 could not be saved (%2), so this type was left as it was: Quorvalen could not "
        "have remembered where to send its files.")
        .arg(m_routeCheck->error().path, m_routeCheck->error().reason);
}

bool AssociationEngine::proxyHolds(const Association& association) const
{
    return m_registry->isHandler(m_proxy.ref(), association);
}

bool AssociationEngine::isUnchanged(const ResolvedTarget& resolved, const AppRef& app, bool wasProxied) const
{
    if (!wasProxied)
        return m_registry->isHandler(app, resolved.association());
    // Quorvalen holds the association, so only the route says where files go.
    const auto type = resolved.typeIdentifier();
    if (!type)
        return false;
    const auto route = m_routes->route(*type);
    return route && route->targetBundleID == app.bundleID;
}

bool AssociationEngine::routesFirst(const ResolvedTarget& resolved) const
{
    // Quorvalen's own declarations say what it can take: its desktop entry declares nothing, so the desktop
    // lists it only for types it already held once.
    const auto type = resolved.typeIdentifier();
    return m_prefersProxy && type && m_proxy.declares(*type);
}

QCoro::Task<ApplyStatus> AssociationEngine::bind(ResolvedTarget resolved, AppRef app, bool wasProxied)
{
    if (isUnchanged(resolved, app, wasProxied))
        co_return ApplyStatus::unchanged();

    if (routesFirst(resolved)) {
        auto routing = routeThroughProxy(resolved, app);
        if (const auto status = co_await std::move(routing))
            co_return *status;
        auto binding = bindNatively(resolved, app);
        if (const auto status = co_await std::move(binding))
            co_return *status;
        co_return failed(explainFailure(resolved, app));
    }

    auto binding = bindNatively(resolved, app);
    if (const auto status = co_await std::move(binding))
        co_return *status;
    if (!resolved.typeIdentifier())
        co_return failed(explainSchemeFailure(resolved, app));
    // A typed target the app cannot take natively can still reach it through the router, even outside router
    // mode.
    auto routing = routeThroughProxy(resolved, app);
    if (const auto status = co_await std::move(routing))
        co_return *status;
    co_return failed(explainFailure(resolved, app));
}

void AssociationEngine::noteFailedWrite(const HandlerResult& written)
{
    // Only a write that took and was then undone is explained by the desktop's state; any other failure is
    // the writer's own sentence, which names the file and the reason.
    if (!written && !written.error().isNotVerified())
        m_writeFailure = written.error().description();
}

ApplyStatus AssociationEngine::failed(const QString& explained) const
{
    if (m_routeFailure)
        return ApplyStatus::failed(*m_routeFailure);
    return ApplyStatus::failed(m_writeFailure.value_or(explained));
}

QCoro::Task<std::optional<ApplyStatus>> AssociationEngine::routeThroughProxy(ResolvedTarget resolved,
                                                                             AppRef app)
{
    const auto type = resolved.typeIdentifier();
    if (!type)
        co_return std::nullopt;
    const Association association = resolved.association();
    // Quorvalen forwards the type only as long as it remembers the route: with routes that cannot be saved,
    // this way is not taken.
    auto checking = routeCannotBeSaved();
    if (auto refused = co_await std::move(checking)) {
        m_routeFailure = std::move(refused);
        co_return std::nullopt;
    }
    const bool held = proxyHolds(association);
    if (!held) {
        m_wroteLaunchServices = true;
        auto writing = m_writer->setDefaultApplication(m_proxy.ref(), association);
        const HandlerResult written = co_await std::move(writing);
        noteFailedWrite(written);
        if (!written)
            co_return std::nullopt;
    }
    m_routes->set(app, *type);
    m_dependence = held ? RouteDependence::Route : RouteDependence::Holder;
    co_return ApplyStatus::proxied();
}

QCoro::Task<std::optional<ApplyStatus>> AssociationEngine::bindNatively(ResolvedTarget resolved, AppRef app)
{
    const Association association = resolved.association();
    if (!m_registry->canHandle(app, association))
        co_return std::nullopt;
    m_wroteLaunchServices = true;
    auto writing = m_writer->setDefaultApplication(app, association);
    const HandlerResult written = co_await std::move(writing);
    noteFailedWrite(written);
    if (!written)
        co_return std::nullopt;
    // The desktop now opens the type in the app itself; the router must not forward it any more.
    if (const auto type = resolved.typeIdentifier())
        m_routes->remove(*type);
    co_return ApplyStatus::native();
}

QCoro::Task<ApplyStatus> AssociationEngine::unbind(ResolvedTarget resolved)
{
    const auto type = resolved.typeIdentifier();
    if (!type) {
        co_return ApplyStatus::failed(
            resolved.target.display() +
            QStringLiteral(" cannot be left unset: the desktop always sends a link somewhere, and Quorvalen "
                           "cannot hold a URL scheme on another app's behalf. Pick the app it should open in "
                           "instead."));
    }
    // A route that goes must go for good: kept in the file, it would send the type's files on after a
    // restart.
    const bool routed = m_routes->route(*type).has_value();
    if (routed) {
        auto checking = routeCannotBeSaved();
        if (auto refused = co_await std::move(checking))
            co_return ApplyStatus::failed(*refused);
    }
    m_routes->remove(*type);
    const Association association = resolved.association();
    if (proxyHolds(association)) {
        m_dependence = routed ? RouteDependence::Route : RouteDependence::None;
        co_return ApplyStatus::unhandled();
    }
    m_wroteLaunchServices = true;
    auto writing = m_writer->setDefaultApplication(m_proxy.ref(), association);
    const HandlerResult written = co_await std::move(writing);
    if (written) {
        m_dependence = routed ? RouteDependence::Holder : RouteDependence::None;
        co_return ApplyStatus::unhandled();
    }
    noteFailedWrite(written);
    co_return failed(association.key() + QStringLiteral(" could not be unset: the desktop kept ") +
                     holderName(association, QStringLiteral("its current handler")) +
                     QStringLiteral(". Quit that app and try again — an app that is running can "
                                    "re-claim its own file types."));
}

QString AssociationEngine::holderName(const Association& association, const QString& fallback) const
{
    const auto holder = m_registry->defaultApplication(association);
    return holder ? holder->name : fallback;
}

QString AssociationEngine::explainFailure(const ResolvedTarget& resolved, const AppRef& app) const
{
    const Association association = resolved.association();
    const QString key = association.key();
    if (resolved.isBrowserOwned()) {
        return app.name + QStringLiteral(" could not take these over. The desktop ties ") + key +
               QStringLiteral(" to the default web browser — the browser setting writes http, https and HTML "
                              "together — and ") +
               holderName(association, noHolderBrowser) +
               QStringLiteral(
                   " holds it. Open Web Links in the settings menu to let Quorvalen hold the browser "
                   "slot, which is what lets links and .html files go to different apps. Otherwise "
                   "change the default browser in your desktop's default applications settings.");
    }
    // Compared by name: another copy of the same app reads as the change having been taken.
    const auto holder = m_registry->defaultApplication(association);
    if (holder && holder->name != app.name) {
        return app.name + QStringLiteral(" could not take these over: the desktop put ") + key +
               QStringLiteral(" back to ") + holder->name + QStringLiteral(". Quit ") + holder->name +
               QStringLiteral(" and apply again — an app that is running can re-claim its own file types.");
    }
    return app.name +
           QStringLiteral(" could not take these over. The desktop accepted the change and then reported a "
                          "different handler for ") +
           key + u'.';
}

QString AssociationEngine::explainSchemeFailure(const ResolvedTarget& resolved, const AppRef& app) const
{
    const Association association = resolved.association();
    const QString display = resolved.target.display();
    if (resolved.isBrowserOwned()) {
        return display +
               QStringLiteral(
                   " belongs to the default web browser — the desktop writes http, https and HTML as "
                   "one setting, and ") +
               holderName(association, noHolderBrowser) +
               QStringLiteral(
                   " holds it. Open Web Links in the settings menu to let Quorvalen hold it instead.");
    }
    QStringList declaring;
    for (const AppRef& candidate : m_registry->applications(association)) {
        if (declaring.size() == 4)
            break;
        if (!m_proxy.isSelf(candidate))
            declaring.append(candidate.name);
    }
    if (!declaring.isEmpty()) {
        return app.name + QStringLiteral(" does not declare ") + display +
               QStringLiteral(
                   ", so the desktop will not hand it over. Only an app that declares a URL scheme can "
                   "open it — here that is ") +
               declaring.join(QStringLiteral(", ")) + u'.';
    }
    return app.name + QStringLiteral(" cannot open ") + display +
           QStringLiteral(
               ", and no app on this computer declares it. Only an app that declares a URL scheme can "
               "be made its handler.");
}

int AssociationEngine::writeCount(const QList<Binding>& binding, const QList<ResolvedTarget>& clearing) const
{
    QSet<QString> written;
    for (const Binding& step : binding) {
        for (const ResolvedTarget& resolved : step.targets) {
            if (bindWrites(resolved, step.app))
                written.insert(resolved.association().key());
        }
    }
    for (const ResolvedTarget& resolved : clearing) {
        if (resolved.typeIdentifier() && !proxyHolds(resolved.association()))
            written.insert(resolved.association().key());
    }
    return int(written.size());
}

bool AssociationEngine::bindWrites(const ResolvedTarget& resolved, const AppRef& app) const
{
    const Association association = resolved.association();
    const auto previous = m_registry->defaultApplication(association);
    const bool wasProxied = previous && m_proxy.isSelf(*previous);
    if (isUnchanged(resolved, app, wasProxied))
        return false;
    const bool held = proxyHolds(association);
    if (routesFirst(resolved))
        return !held;
    if (m_registry->canHandle(app, association))
        return true;
    return resolved.typeIdentifier() && !held;
}

QCoro::Task<QList<ApplyResult>> AssociationEngine::revertEntries(HandlerSnapshot snapshot, Progress progress)
{
    const Signposts::IntervalState interval = Signposts::beginInterval("Revert");
    RevertRun run{snapshot.entries, std::move(progress), {}};
    RevertRun* const running = &run;
    auto steps = [this, running] { return revertSteps(running); };
    auto batch = m_routes->batch(std::move(steps));
    co_await std::move(batch);
    Signposts::endInterval(interval);
    co_return run.results;
}

QCoro::Task<> AssociationEngine::revertSteps(RevertRun* run)
{
    run->results.reserve(run->entries.size());
    m_routeCheck.reset();
    // Entries whose outcome rests on a route this revert stores, with what held the type before.
    QList<std::pair<qsizetype, HandlerSnapshotEntry>> dependent;
    for (const HandlerSnapshotEntry& entry : std::as_const(run->entries)) {
        if (run->progress)
            run->progress(entry.target);
        m_wroteLaunchServices = false;
        std::optional<QString> type;
        if (!entry.association.isScheme())
            type = entry.association.text();

        const std::optional<AppRef> app = recordedApp(entry);
        if (!app) {
            if (type)
                m_routes->remove(*type);
            run->results.append(
                ApplyResult{entry.target, entry.association,
                            ApplyStatus::failed(QStringLiteral("no previous handler recorded"))});
            continue;
        }

        std::optional<AppRef> routeApp;
        if (type && entry.wasProxied && entry.previousRouteBundleID)
            routeApp = m_registry->application(*entry.previousRouteBundleID);
        // Quorvalen comes back as the handler only when the route it forwarded with can be saved again.
        if (routeApp) {
            auto checking = routeCannotBeSaved();
            if (auto refused = co_await std::move(checking)) {
                run->results.append(
                    ApplyResult{entry.target, entry.association, ApplyStatus::failed(*refused)});
                continue;
            }
        }
        HandlerSnapshotEntry before{entry.target, entry.association};
        if (const auto holder = m_registry->defaultApplication(entry.association)) {
            before.previousBundleID = holder->bundleID;
            before.previousPath = AppRef::filePathOf(holder->url);
            before.wasProxied = m_proxy.isSelf(*holder);
        }

        m_wroteLaunchServices = true;
        auto writing = m_writer->setDefaultApplication(*app, entry.association);
        const HandlerResult written = co_await std::move(writing);
        if (written) {
            if (routeApp) {
                m_routes->set(*routeApp, *type);
                dependent.append({run->results.size(), before});
            } else if (type) {
                m_routes->remove(*type);
            }
            run->results.append(
                ApplyResult{entry.target, entry.association, ApplyStatus::native(), app->name});
        } else {
            run->results.append(ApplyResult{entry.target, entry.association,
                                            ApplyStatus::failed(written.error().description())});
        }
    }

    auto saving = m_routes->commit();
    const SaveResult saved = co_await std::move(saving);
    if (saved)
        co_return;
    for (const auto& [index, before] : std::as_const(dependent)) {
        auto puttingBack =
            putBack(before, before.wasProxied ? RouteDependence::Route : RouteDependence::Holder);
        const std::optional<QString> notPutBack = co_await std::move(puttingBack);
        run->results[index].status = ApplyStatus::failed(notSavedSentence(saved.error(), notPutBack));
    }
}

QList<AssociationEngine::FailureGroup> AssociationEngine::failuresByReason(const QList<ApplyResult>& results)
{
    QList<FailureGroup> groups;
    QHash<QString, qsizetype> indexOf;
    for (const ApplyResult& result : results) {
        const auto reason = result.status.failureSentence();
        if (!reason)
            continue;
        auto it = indexOf.constFind(*reason);
        if (it == indexOf.constEnd()) {
            it = indexOf.insert(*reason, groups.size());
            groups.append(FailureGroup{*reason, {}});
        }
        groups[*it].targets.append(result.target);
    }
    return groups;
}
