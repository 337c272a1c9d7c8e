/*
 * Keeps the model's picture of which app opens what, and answers questions from it. A full read or
 * a partial refresh runs as a coroutine tracked by m_cacheTask, and its result reaches the model
 * through install(), which replaces the cache and reloads the rows. A full read cancels the task
 * before it, while a refresh waits for that task and builds on its result. The lookups read
 * m_cache and follow a type that Quorvalen holds to a routed app, an inherited route or a chooser.
 */
#include "AppModel.h"

#include "Async.h"
#include "CacheTask.h"
#include "NextTurn.h"

#include <QSet>

void AppModel::reloadCache()
{
    QList<Target> targets;
    for (const FileGroup& group : std::as_const(m_groups))
        targets.append(group.targets);
    const QList<Runner> runners = referencedRunners();
    const QList<Route> routes = m_env.routes()->all();
    // A full read replaces whatever the running task would deliver, so that task is cancelled, not
    // waited for. The cancellation check before install() then keeps its older result from landing
    // on top of this one.
    if (m_cacheTask)
        m_cacheTask->cancel();
    m_cacheTask = std::make_shared<CacheTask>();
    runRead(this, m_cacheTask, m_env, targets, runners, routes);
}

void AppModel::refreshCache(const QList<Association>& changed, const QList<Target>& targets)
{
    std::shared_ptr<CacheTask> predecessor = m_cacheTask;
    m_cacheTask = std::make_shared<CacheTask>();
    m_cacheTask->predecessor = predecessor;
    runRefresh(this, m_cacheTask, predecessor, changed, targets);
}

QCoro::Task<> AppModel::runRead(QPointer<AppModel> model, std::shared_ptr<CacheTask> task,
                                AssocEnvironment env, QList<Target> targets, QList<Runner> runners,
                                QList<Route> routes)
{
    if (!co_await NextTurnOf(model)) {
        // Each way out finishes the task, because a refresh queued behind it waits on done.
        task->finish();
        co_return;
    }
    auto reading =
        env.readCache(std::move(targets), std::move(runners), std::move(routes), task->cancellation);
    const HandlerCache cache = co_await std::move(reading);
    // The model may have gone, or a newer reload may have cancelled this task, while the read was
    // suspended, so both are checked again.
    if (model && !task->cancellation.isCancelled())
        model->install(cache);
    task->finish();
}

QCoro::Task<> AppModel::runRefresh(QPointer<AppModel> model, std::shared_ptr<CacheTask> task,
                                   std::shared_ptr<CacheTask> predecessor, QList<Association> changed,
                                   QList<Target> targets)
{
    if (!co_await NextTurnOf(model)) {
        task->finish();
        co_return;
    }
    // Refreshes run one after another. If A and B started from the same cache, the later install
    // would drop the other's changes; as B waits for A, its base already holds A's result.
    if (predecessor) {
        auto waiting = predecessor->done.wait();
        co_await std::move(waiting);
    }
    // From here on a cancel concerns this refresh alone.
    task->predecessor.reset();
    // No suspension lies between this check and the last use of model before the next co_await, so
    // the pointer stays valid for the lines that read from it.
    if (!model || task->cancellation.isCancelled()) {
        task->finish();
        co_return;
    }
    // The picture the predecessor installed, and the routes as they are now.
    const AssocEnvironment env = model->m_env;
    const HandlerCache base = model->m_cache;
    auto refreshing = env.refreshCache(base, std::move(changed), std::move(targets),
                                       model->referencedRunners(), env.routes()->all(), task->cancellation);
    const HandlerCache cache = co_await std::move(refreshing);
    if (model && !task->cancellation.isCancelled())
        model->install(cache);
    task->finish();
}

void AppModel::install(const HandlerCache& cache)
{
    // The cache goes in first: installedRunner below looks apps up in m_cache, and reloadRows()
    // comes last so that rows see the new runner states too.
    setCache(cache);
    m_env.baselines()->record(baselines(cache));
    // These answers filled gaps in the previous cache and could contradict the new one.
    m_extraResolved.clear();
    const auto installedRunner = [&](const std::optional<Runner>& runner) -> std::optional<AppRef> {
        if (!runner)
            return std::nullopt;
        // Found only if the app is in the cache's runners; referencedRunners() passes both web
        // runners to the read for that reason. A chosen app that is absent yields no state.
        const auto app = m_cache.runners.constFind(runner->bundleID);
        return app == m_cache.runners.constEnd() ? std::nullopt : std::optional(*app);
    };
    setLinkRunnerState(installedRunner(m_webRouting.linkRunner));
    setHtmlRunnerState(installedRunner(m_webRouting.fileRunner));
    reloadRows();
}

QMap<QString, Runner> AppModel::baselines(const HandlerCache& cache) const
{
    // Only what the desktop answers. Where it answers Quorvalen (for the type itself or for the type it
    // follows), no other app opened it then: any app named for it would be a guess, later pinned at
    // uninstall.
    QMap<QString, Runner> baselines;
    for (auto it = cache.handlersByAssociation.cbegin(); it != cache.handlersByAssociation.cend(); ++it)
        if (!m_env.proxy().isSelf(it.value()))
            baselines.insert(it.key(), Runner(it.value()));
    return baselines;
}

// Looks in the cache, then among answers remembered since the last install, and only then asks the
// resolver. A success is remembered until the next install; a failure is not, so the next call
// tries again.
std::optional<ResolvedTarget> AppModel::resolvedTarget(const Target& target)
{
    const QString key = target.key();
    if (const auto resolved = m_cache.resolved.constFind(key); resolved != m_cache.resolved.constEnd())
        return *resolved;
    if (const auto remembered = m_extraResolved.constFind(key); remembered != m_extraResolved.constEnd())
        return *remembered;
    std::optional<ResolvedTarget> resolved = m_env.resolver().resolve(target);
    if (resolved)
        m_extraResolved.insert(key, *resolved);
    return resolved;
}

QList<AppRef> AppModel::candidates(const std::optional<ResolvedTarget>& resolved) const
{
    if (!resolved)
        return {};
    return ::byName(m_env.proxy().withoutSelf(m_cache.candidates.value(resolved->association().key())));
}

// Gives the recorded app only where it tells something new: if the baseline is app A and the
// opener is A too, the result is empty; with opener B, or none, it is A.
std::optional<Runner> AppModel::recordedDefault(const std::optional<ResolvedTarget>& resolved,
                                                const std::optional<AppRef>& opener) const
{
    if (!resolved)
        return std::nullopt;
    std::optional<Runner> baseline = m_env.baselines()->handler(resolved->association());
    if (!baseline || (opener && baseline->bundleID == opener->bundleID))
        return std::nullopt;
    return baseline;
}

// An app named by several entries appears several times. Only an entry's single runner counts
// here, not the apps its question offers.
QList<Runner> AppModel::referencedRunners() const
{
    QList<Runner> runners;
    for (const Profile& profile : m_profiles)
        for (const ProfileEntry& entry : profile.entries)
            if (entry.runner)
                runners.append(*entry.runner);
    if (m_webRouting.linkRunner)
        runners.append(*m_webRouting.linkRunner);
    if (m_webRouting.fileRunner)
        runners.append(*m_webRouting.fileRunner);
    return runners;
}

std::optional<AppRef> AppModel::opener(const Target& target) const
{
    const QString key = target.key();
    const auto handler = m_cache.handlers.constFind(key);
    if (handler == m_cache.handlers.constEnd())
        return std::nullopt;
    if (!m_env.proxy().isSelf(*handler))
        return *handler;
    // Being const, this reads the cached resolution alone and does not resolve anew, so a held
    // target missing there has no known opener.
    const auto resolved = m_cache.resolved.constFind(key);
    if (resolved == m_cache.resolved.constEnd())
        return std::nullopt;
    return routeTarget(*handler, *resolved);
}

std::optional<AppRef> AppModel::routeTarget(const std::optional<AppRef>& handler,
                                            const std::optional<ResolvedTarget>& resolved) const
{
    if (!handler || !resolved || !resolved->type || !m_env.proxy().isSelf(*handler))
        return std::nullopt;
    // Quorvalen holds it: its route's app opens it, else the app of the route it follows through a type it
    // inherits from, as the router forwards it.
    const QString& type = resolved->type->identifier;
    // A route that leads back to Quorvalen names no opening app, so the search goes on to the
    // inherited route.
    if (const auto routed = m_cache.routeTargets.constFind(type);
        routed != m_cache.routeTargets.constEnd() && !m_env.proxy().isSelf(*routed))
        return *routed;
    if (const auto inherited = m_cache.inheritedRouteTargets.constFind(type);
        inherited != m_cache.inheritedRouteTargets.constEnd())
        return *inherited;
    return std::nullopt;
}

QHash<QString, Target> AppModel::askingTypes()
{
    QHash<QString, Target> types;
    for (auto chooser = m_choosers.byTarget().cbegin(); chooser != m_choosers.byTarget().cend(); ++chooser) {
        const std::optional<ResolvedTarget> resolved = resolvedTarget(chooser.key());
        const std::optional<QString> type = resolved ? resolved->typeIdentifier() : std::nullopt;
        // Two chooser targets can resolve to one type; the first in the chooser set's order stands
        // for it.
        if (type && !types.contains(*type))
            types.insert(*type, chooser.key());
    }
    return types;
}

std::optional<Target> AppModel::followedChooser(const TargetRow& row,
                                                const QHash<QString, Target>& askingTypes) const
{
    // Only a held row with neither a route nor a chooser of its own can follow another's. If its
    // type A is held through B and B's chooser belongs to target T, the answer is T.
    if (!row.isHeldByProxy || row.routedTo || row.isChooser || !row.resolved)
        return std::nullopt;
    const std::optional<QString> type = row.resolved->typeIdentifier();
    if (!type)
        return std::nullopt;
    // As the router forwards it: the type that holds it asks, so its files ask as that one's do.
    const auto holding = m_cache.heldThrough.constFind(*type);
    if (holding == m_cache.heldThrough.constEnd())
        return std::nullopt;
    const auto asking = askingTypes.constFind(*holding);
    if (asking == askingTypes.constEnd())
        return std::nullopt;
    return *asking;
}
