/*
 * Reduces a profile to the bindings, asks and clearings that can be carried out, has the number of
 * writes confirmed, stores the choosers and hands the engine work to run() as a task. Reverting
 * skips those stages and passes the newest snapshot straight to run(). Both entry points do
 * nothing while m_isApplying is set, and both tasks capture what they need by value, so they read
 * no model members later.
 */
#include "AppModel.h"

#include "AppCopy.h"
#include "ModelTasks.h"

// Applying a profile in one step, and undoing the newest recorded change; both take the one road.

void AppModel::apply(const Profile& profile)
{
    if (m_isApplying)
        return;
    const Profile::Steps plan = profile.steps();

    // Targets the default-browser setting decides are never changed one by one.
    const auto resolvedForChange = [this](const QList<Target>& targets) {
        // Targets that do not resolve are left out silently, so the result may be shorter than the
        // input or empty.
        QList<ResolvedTarget> resolved;
        for (const Target& target : targets)
            if (const std::optional<ResolvedTarget> found = resolvedTarget(target);
                found && !found->isBrowserOwned())
                resolved.append(*found);
        return resolved;
    };

    QList<AssociationEngine::Binding> bindings;
    for (const Profile::Steps::Step& step : plan.steps) {
        std::optional<AppRef> app;
        // The cached runner wins and the registry is asked only on a miss; a step whose app
        // neither knows is skipped without stopping the others.
        if (const auto known = m_cache.runners.constFind(step.runner.bundleID);
            known != m_cache.runners.constEnd())
            app = *known;
        else
            app = m_env.registry()->application(step.runner);
        if (!app)
            continue;
        const QList<ResolvedTarget> targets = resolvedForChange(step.targets);
        if (!targets.isEmpty())
            bindings.append(AssociationEngine::Binding{targets, *app});
    }
    QList<Profile::Steps::Ask> asks;
    for (const Profile::Steps::Ask& ask : plan.asks)
        if (!ask.apps.isEmpty())
            asks.append(ask);
    const QList<ResolvedTarget> clearings = resolvedForChange(plan.unassigned);

    // Asks do not count here: a plan with neither a binding nor a clearing ends with the message
    // before any chooser is stored.
    if (bindings.isEmpty() && clearings.isEmpty()) {
        setMessage(AppCopy::Message::profileUnappliable());
        return;
    }

    const AssociationEngine engine = m_env.engine();
    if (!confirmPrompts(engine.writeCount(bindings, clearings)))
        return;
    // The confirmation runs a nested event loop; a change started meanwhile goes first and this one is
    // dropped, as any change asked for while one runs.
    if (m_isApplying)
        return;

    if (!asks.isEmpty()) {
        for (const Profile::Steps::Ask& ask : std::as_const(asks)) {
            // Each round starts from a fresh copy of m_choosers, and the store is written once,
            // after the loop.
            ChooserSet choosers = m_choosers;
            choosers.set(Chooser{ask.target, ask.apps, ask.paths});
            setChoosers(choosers);
        }
        reportSaves({m_env.chooserStore().save(m_choosers)});
    }

    // Only targets that get an app are listed, not the clearings: bindings of two and one targets
    // give three entries.
    QList<Target> bound;
    for (const AssociationEngine::Binding& binding : std::as_const(bindings))
        for (const ResolvedTarget& target : binding.targets)
            bound.append(target.target);
    run(bound,
        [engine, bindings, clearings, label = profile.name](const AssociationEngine::Progress& progress) {
            return ModelTasks::applyInTurn(engine, bindings, clearings, label, progress);
        });
}

bool AppModel::confirmPrompts(int writes)
{
    // Zero or one write goes ahead unasked, as does any number when the isNewestSystem callback is
    // unset or returns false. The callback is tested before it is called.
    if (writes <= 1 || !m_services.isNewestSystem || !m_services.isNewestSystem())
        return true;
    Alert alert;
    alert.message = AppCopy::Profile::confirmPrompts(writes);
    alert.informativeText = m_isRouterMode ? QString() : AppCopy::Profile::confirmRouterHint();
    alert.buttons = {AppCopy::Profile::confirmContinue(), AppCopy::Profile::confirmNotNow()};
    return m_services.alerts->decide(alert);
}

void AppModel::revertLast()
{
    if (m_recentChanges.isEmpty() || m_isApplying)
        return;
    // The types the change set to ask every time stop asking with it.
    QList<Target> beganAsking;
    for (const HandlerSnapshotEntry& entry : m_recentChanges.first().entries)
        if (entry.beganAsking)
            beganAsking.append(entry.target);
    // The snapshot is copied into the task, so it stays the same even if m_recentChanges changes
    // while the task runs.
    run(beganAsking, [engine = m_env.engine(), snapshot = m_recentChanges.first(),
                      snapshots = m_env.snapshots()](const AssociationEngine::Progress& progress) {
        return ModelTasks::revertKeepingTheRest(engine, snapshot, snapshots, progress);
    });
}
