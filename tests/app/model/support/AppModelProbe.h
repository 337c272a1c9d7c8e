#pragma once

#include "AppModel.h"

// A test's way to the model's own members: the operations only the model calls, and the fields behind the
// setters, to set up a state or to read one.
class AppModelProbe
{
public:
    AppModelProbe() = delete;

    static const AssocEnvironment& env(const AppModel& model) { return model.m_env; }
    static void install(AppModel& model, const HandlerCache& cache) { model.install(cache); }
    static void setCache(AppModel& model, const HandlerCache& cache) { model.setCache(cache); }
    // The picture, without the setter and its effects.
    static void replaceCache(AppModel& model, const HandlerCache& cache) { model.m_cache = cache; }
    // The categories, without the setter and its effects.
    static void replaceGroups(AppModel& model, const QList<FileGroup>& groups) { model.m_groups = groups; }
    static void setGroups(AppModel& model, const QList<FileGroup>& groups) { model.setGroups(groups); }
    static void setProfiles(AppModel& model, const QList<Profile>& profiles) { model.setProfiles(profiles); }
    // The selection, without select() and its effects (a selection that names nothing, or nothing at all).
    static void setSelection(AppModel& model, const std::optional<SidebarSelection>& selection)
    {
        model.setSelection(selection);
    }
    static void setRows(AppModel& model, const QList<TargetRow>& rows) { model.setRows(rows); }
    static void setVisibleRows(AppModel& model, const QList<TargetRow>& rows) { model.setVisibleRows(rows); }
    static void setProfileRows(AppModel& model, const QList<ProfileRow>& rows) { model.setProfileRows(rows); }
    static void setVisibleProfileRows(AppModel& model, const QList<ProfileRow>& rows)
    {
        model.setVisibleProfileRows(rows);
    }
    static void reloadCache(AppModel& model) { model.reloadCache(); }
    static void refreshCache(AppModel& model, const QList<Association>& changed, const QList<Target>& targets)
    {
        model.refreshCache(changed, targets);
    }
    static void reloadRows(AppModel& model) { model.reloadRows(); }
    static void restoreSelectionIfGone(AppModel& model) { model.restoreSelectionIfGone(); }
    static std::optional<ResolvedTarget> resolvedTarget(AppModel& model, const Target& target)
    {
        return model.resolvedTarget(target);
    }
    static qsizetype extraResolvedCount(const AppModel& model) { return model.m_extraResolved.size(); }
    static std::optional<Runner> recordedDefault(const AppModel& model,
                                                 const std::optional<ResolvedTarget>& resolved,
                                                 const std::optional<AppRef>& opener)
    {
        return model.recordedDefault(resolved, opener);
    }
    static QList<Runner> referencedRunners(const AppModel& model) { return model.referencedRunners(); }
    static std::optional<AppRef> opener(const AppModel& model, const Target& target)
    {
        return model.opener(target);
    }
    static std::optional<AppRef> routeTarget(const AppModel& model, const std::optional<AppRef>& handler,
                                             const std::optional<ResolvedTarget>& resolved)
    {
        return model.routeTarget(handler, resolved);
    }
    static QList<AppRef> candidates(AppModel& model, const QList<Target>& targets)
    {
        return model.candidates(targets);
    }
    static std::optional<AppRef> likeliestRunner(const AppModel& model) { return model.likeliestRunner(); }

    // ---- Settings and the progress of long operations, set as their operations would (views' tests).
    static void setSyncState(AppModel& model, SyncMode mode, const std::optional<QString>& folder,
                             bool available)
    {
        model.setSyncMode(mode);
        model.setSyncFolder(folder);
        model.setIsSyncAvailable(available);
    }
    static void setHandBack(AppModel& model, bool running, const std::optional<QString>& report)
    {
        model.setIsHandingBackTypes(running);
        model.setHandBackReport(report);
    }
    static void setUninstall(AppModel& model, bool running, const std::optional<QString>& step)
    {
        model.setIsUninstalling(running);
        model.setUninstallStep(step);
    }
    // A handler change running, as the model marks one (views' tests).
    static void setIsApplying(AppModel& model, bool applying) { model.setIsApplying(applying); }
    // A sync switch waiting for "adopt or replace", as setSync leaves one.
    static void setPendingSync(AppModel& model, const std::optional<QStringList>& files,
                               const std::optional<AppModel::PendingSync>& pending)
    {
        model.setPendingSync(pending);
        model.setPendingCloudFiles(files);
    }
    static void setResetPromptCount(AppModel& model, const std::optional<int>& count)
    {
        model.setResetPromptCount(count);
    }
};
