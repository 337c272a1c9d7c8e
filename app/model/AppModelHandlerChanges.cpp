/*
 * Carries changes of default handlers from the pages to the engine and brings the outcome back
 * into the model. An operation checks its preconditions, packs the engine call into a closure and
 * passes it to run(), which withdraws the choosers of the affected targets and starts the closure
 * from the event loop. When the work ends, a callback gives choosers back where nothing succeeded,
 * stores the results by key for result(), and reports failures. m_isApplying is the shared gate:
 * the operations test it before they call run(), which does not test it itself.
 */
#include "AppModel.h"

#include "AppCopy.h"
#include "ModelHelpers.h"
#include "ModelTasks.h"
#include "NextTurn.h"

#include <QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QSet>

// Handler changes: the one road every change of default handlers takes, and the operations of the type
// pages that enter it. likeliestRunner() lives with the rows, which use it for the preselected app.

namespace {

using Work = std::function<QCoro::Task<QList<ApplyResult>>(const AssociationEngine::Progress&)>;

// The road's task: from the event loop, the engine work and nothing else; the model takes the results.
QCoro::Task<QList<ApplyResult>> runWork(Work work, AssociationEngine::Progress progress)
{
    auto turn = nextTurn();
    co_await std::move(turn);
    // `work` is a by-value parameter, so the closure and the engine it captured live in this
    // coroutine's frame for as long as the returned task is awaited. Held by reference, they could
    // be gone once run() has returned.
    auto working = work(progress);
    QList<ApplyResult> results = co_await std::move(working);
    co_return results;
}

// Where the application panel starts: the first "applications" folder of the desktop's data folders that
// exists (the XDG default when none are set); the panel's own choice when there is none.
QString applicationsFolder()
{
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    // An unset and an empty variable both arrive as an empty string, so both get the default.
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share/:/usr/share/");
    for (const QString& dir : dirs.split(u':', Qt::SkipEmptyParts)) {
        // Relative entries are not valid data folders.
        if (!QDir::isAbsolutePath(dir))
            continue;
        // Joining "/usr/share/" and "/applications" gives a doubled slash; cleanPath() turns it
        // into "/usr/share/applications".
        const QString folder = QDir::cleanPath(dir + QStringLiteral("/applications"));
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return {};
}

// What a change made on a page is called in its snapshot: the selected category's name, else `fallback`.
QString changeLabel(const std::optional<FileGroup>& selected, const QString& fallback)
{
    return selected ? selected->name : fallback;
}

} // namespace

// Callers must have checked m_isApplying: a second run would wipe the results, and the first
// callback would end the applying state while the other still works. `targets` decides whose
// choosers are withdrawn, while `work` alone decides what the engine writes, so the two have to
// name the same targets.
void AppModel::run(const QList<Target>& targets, Work work)
{
    // The choosers this change takes away, to give back to targets whose change fails.
    QList<Chooser> removed;
    // Collected before stopAsking(), which takes these choosers out of m_choosers. A target listed
    // twice adds its chooser once.
    for (const Target& target : targets)
        if (const std::optional<Chooser> chooser = m_choosers.chooser(target);
            chooser && !removed.contains(*chooser))
            removed.append(*chooser);

    const SaveResult stopped = stopAsking(targets);
    setIsApplying(true);
    // With the old results gone, result() finds nothing until this change has ended.
    setResultsByTarget({});

    // The engine work can outlast the model, and it holds the progress closure. The guarded
    // pointer turns null when the model is destroyed, so a late progress call does nothing.
    const QPointer<AppModel> model(this);
    AssociationEngine::Progress progress = [model](const Target& target) {
        if (model)
            model->setCurrentTarget(target);
    };
    auto running = runWork(std::move(work), std::move(progress));
    // Called only while the model exists; the engine work itself always runs to its end.
    QCoro::connect(std::move(running), this, [this, removed, stopped](const QList<ApplyResult>& results) {
        // A target none of whose results succeeded keeps asking: nothing else opens it now. A chooser saved
        // for it meanwhile stays.
        QSet<Target> changed;
        // One success is enough: a target with one failed and one successful result counts as
        // changed and does not get its chooser back. A target without any result is not in the
        // set, so it does.
        for (const ApplyResult& result : results)
            if (!result.status.isFailed())
                changed.insert(result.target);
        bool asksAgain = false;
        SaveResult askedAgain;
        for (const Chooser& chooser : removed) {
            if (changed.contains(chooser.target) || m_choosers.contains(chooser.target))
                continue;
            // Starts from the current m_choosers in each round, so choosers given back in earlier
            // rounds stay in the set.
            ChooserSet choosers = m_choosers;
            choosers.set(chooser);
            setChoosers(choosers);
            asksAgain = true;
        }
        // However many choosers came back, the file is written once and the rows are reloaded
        // once.
        if (asksAgain) {
            askedAgain = m_env.chooserStore().save(m_choosers);
            reloadRows();
        }

        // Of several results with the same key the last one stays in the map, while the two lists
        // keep an item for each result, so the cache refresh covers them all.
        QHash<QString, ApplyResult> byTarget;
        QList<Association> associations;
        QList<Target> resultTargets;
        for (const ApplyResult& result : results) {
            byTarget.insert(result.key(), result);
            associations.append(result.association);
            resultTargets.append(result.target);
        }
        setResultsByTarget(byTarget);
        setCurrentTarget(std::nullopt);
        setIsApplying(false);
        setRecentChanges(newestSnapshots());
        refreshCache(associations, resultTargets);
        // The outcome of the save made before the engine started is held until here, so that it is
        // told in one message together with the engine's failures.
        reportFailures(results, notSaved({stopped, askedAgain}));
    });
}

// Withdraws the choosers of those targets that have one, then saves the set once and reloads the
// rows. When none has one, neither file nor rows are touched. A failed save is not rolled back:
// the choosers stay withdrawn in memory and the caller gets the error to report.
SaveResult AppModel::stopAsking(const QList<Target>& targets)
{
    QList<Target> asking;
    for (const Target& target : targets)
        if (m_choosers.contains(target) && !asking.contains(target))
            asking.append(target);
    if (asking.isEmpty())
        return {};
    for (const Target& target : std::as_const(asking)) {
        ChooserSet choosers = m_choosers;
        choosers.remove(target);
        setChoosers(choosers);
    }
    const SaveResult saved = m_env.chooserStore().save(m_choosers);
    reloadRows();
    return saved;
}

// Gives one paragraph for each failed save, in the order passed. An empty list means there is no
// failure to tell, which both forms of reportSaves() rely on.
QStringList AppModel::notSaved(std::initializer_list<SaveResult> saves)
{
    QStringList paragraphs;
    for (const SaveResult& saved : saves)
        if (!saved)
            paragraphs.append(AppCopy::Message::notSaved(saved.error().path, saved.error().reason));
    return paragraphs;
}

// Sets no message when there is no failure, unlike the form with a success text, which sets one in
// either case.
void AppModel::reportSaves(std::initializer_list<SaveResult> saves)
{
    if (const QStringList paragraphs = notSaved(saves); !paragraphs.isEmpty())
        setMessage(paragraphs.join(QStringLiteral("\n\n")));
}

void AppModel::reportSaves(std::initializer_list<SaveResult> saves, const QString& success)
{
    const QStringList paragraphs = notSaved(saves);
    setMessage(paragraphs.isEmpty() ? success : paragraphs.join(QStringLiteral("\n\n")));
}

// Builds one message out of failures, notices and unsaved files, in that order, with targets that
// share a reason named together. If two targets fail for one reason and a third for another, that
// makes two paragraphs. With nothing to tell, setMessage() is not called.
void AppModel::reportFailures(const QList<ApplyResult>& results, const QStringList& notSavedParagraphs)
{
    const auto names = [](const AssociationEngine::FailureGroup& group) {
        QStringList displays;
        for (const Target& target : group.targets)
            displays.append(target.display());
        return displays.join(QStringLiteral(", "));
    };
    QStringList paragraphs;
    for (const AssociationEngine::FailureGroup& group : AssociationEngine::failuresByReason(results))
        paragraphs.append(AppCopy::Message::failure(names(group), group.reason));
    // What went ahead otherwise than asked is told as well: it went, but not the way the user chose.
    for (const AssociationEngine::FailureGroup& group : AssociationEngine::noticesByReason(results))
        paragraphs.append(AppCopy::Message::note(names(group), group.reason));
    paragraphs += notSavedParagraphs;
    if (!paragraphs.isEmpty())
        setMessage(paragraphs.join(QStringLiteral("\n\n")));
}

void AppModel::setHandler(const AppRef& app, const Target& target)
{
    const std::optional<ResolvedTarget> resolved = resolvedTarget(target);
    if (!resolved || m_isApplying)
        return;
    // The label is settled now, because the work starts later, when another category may be
    // selected.
    const QString label = changeLabel(selectedGroup(), target.display());
    // The closure captures copies and not `this`, so the work can finish even when the model no
    // longer exists.
    run({target}, [engine = m_env.engine(), resolved = *resolved, app,
                   label](const AssociationEngine::Progress& progress) mutable {
        return engine.apply({resolved}, app, label, progress);
    });
}

// Takes the same road as setHandler(), so a chooser for the target is withdrawn here too: a
// cleared target also stops asking.
void AppModel::clearHandler(const Target& target)
{
    const std::optional<ResolvedTarget> resolved = resolvedTarget(target);
    if (!resolved || m_isApplying)
        return;
    const QString label = changeLabel(selectedGroup(), target.display());
    run({target}, [engine = m_env.engine(), resolved = *resolved,
                   label](const AssociationEngine::Progress& progress) mutable {
        return engine.clear({resolved}, label, progress);
    });
}

void AppModel::restoreRecordedDefault(const Target& target)
{
    const std::optional<ResolvedTarget> resolved = resolvedTarget(target);
    if (!resolved || m_isApplying)
        return;
    // The record is kept by association, not by target, so the target has to be resolved first.
    // Without a record nothing happens and nothing is said.
    const std::optional<Runner> recorded = m_env.baselines()->handler(resolved->association());
    if (!recorded)
        return;
    // The record is a Runner, which carries a name even when the app cannot be found; the engine
    // needs an AppRef. That name is what the message below shows.
    const std::optional<AppRef> app = m_env.registry()->application(*recorded);
    if (!app) {
        setMessage(AppCopy::Message::defaultAppMissing(recorded->name, target.display()));
        return;
    }
    setHandler(*app, target);
}

// Groups the ticked rows by their recorded app and changes them all in one run under one label. If
// two types were recorded with app A and one with app B, there are two bindings, with two targets
// and one. Rows whose app cannot be found are left out, and those apps are named when no binding
// remains.
void AppModel::restoreRecordedDefaultForSelectedTypes()
{
    if (m_isApplying)
        return;
    QList<AssociationEngine::Binding> bindings;
    // Maps an app's bundleID to its position in `bindings`. A position stays valid when the list
    // grows, where a pointer to an element might not.
    QHash<QString, qsizetype> bindingOf;
    QSet<QString> missing;
    QList<Target> targets;
    for (const TargetRow& row : std::as_const(m_rows)) {
        if (!row.enabled || !row.resolved || !row.recordedDefault)
            continue;
        const std::optional<AppRef> app = m_env.registry()->application(*row.recordedDefault);
        if (!app) {
            missing.insert(row.recordedDefault->name);
            continue;
        }
        auto binding = bindingOf.constFind(app->bundleID);
        if (binding == bindingOf.constEnd()) {
            // The size is read before the append and is therefore the index the new binding will
            // get: 0 for the first app, 1 for the second. In the reverse order it would point past
            // the end.
            binding = bindingOf.insert(app->bundleID, bindings.size());
            bindings.append(AssociationEngine::Binding{{}, *app});
        }
        bindings[*binding].targets.append(*row.resolved);
        // Filled together with the bindings, so run() withdraws choosers just for rows that are
        // really written; skipped rows go on asking.
        targets.append(row.target);
    }
    if (bindings.isEmpty()) {
        if (missing.isEmpty()) {
            setMessage(AppCopy::Message::nothingToRevert());
            return;
        }
        QStringList names = missing.values();
        // A QSet has no fixed order; sorting keeps the message the same from one attempt to the
        // next.
        std::sort(names.begin(), names.end());
        setMessage(AppCopy::Message::nothingToRevertMissing(names.join(QStringLiteral(", "))));
        return;
    }
    const QString label = changeLabel(selectedGroup(), AppCopy::Category::allTypes());
    run(targets, [engine = m_env.engine(), bindings, label](const AssociationEngine::Progress& progress) {
        return ModelTasks::applyInTurn(engine, bindings, {}, label, progress);
    });
}

std::optional<QString> AppModel::selectedRecordedDefaultName() const
{
    QStringList names;
    for (const TargetRow& row : m_rows)
        if (row.enabled && row.recordedDefault)
            names.append(row.recordedDefault->name);
    return ModelHelpers::soleName(names);
}

// Looks at ticks and records alone, not at whether the row resolves or the app can be found.
// Restoring can therefore still end with the message that there is nothing to revert, even after a
// true answer.
bool AppModel::hasSelectedRecordedDefault() const
{
    return std::any_of(m_rows.cbegin(), m_rows.cend(),
                       [](const TargetRow& row) { return row.enabled && row.recordedDefault; });
}

void AppModel::applySelectedTypes()
{
    if (!m_selectedRunner || m_isApplying)
        return;
    const QList<ResolvedTarget> resolved = enabledTargets();
    if (resolved.isEmpty())
        return;
    QList<Target> targets;
    for (const ResolvedTarget& target : resolved)
        targets.append(target.target);
    const QString label = changeLabel(selectedGroup(), AppCopy::Category::allTypes());
    // The selected app is copied into the closure, so choosing another one while the change runs
    // does not affect it.
    run(targets, [engine = m_env.engine(), resolved, app = *m_selectedRunner,
                  label](const AssociationEngine::Progress& progress) mutable {
        return engine.apply(resolved, app, label, progress);
    });
}

std::optional<QString> AppModel::chooseApplication()
{
    PanelRequest request;
    request.prompt = AppCopy::Panel::select();
    request.directory = applicationsFolder();
    request.nameFilters = {QStringLiteral("*.desktop")};
    return m_services.panels->chooseApplication(request);
}

// An empty answer covers a closed panel, a file that gives no application, and the proxy itself,
// which is turned down as an opener.
std::optional<AppRef> AppModel::chooseApp()
{
    const std::optional<QString> path = chooseApplication();
    if (!path || path->isEmpty())
        return std::nullopt;
    const std::optional<AppRef> app = m_env.registry()->applicationAt(QUrl::fromLocalFile(*path));
    if (!app || m_env.proxy().isSelf(*app))
        return std::nullopt;
    return app;
}

void AppModel::chooseRunnerForSelectedTypes()
{
    const std::optional<AppRef> app = chooseApp();
    if (!app)
        return;
    // applySelectedTypes() reads its app from m_selectedRunner and takes no argument, so the
    // choice has to be stored and the choices reloaded before it is called.
    setChosenRunner(app);
    reloadRunnerChoices();
    applySelectedTypes();
}

// Answers from the last finished change, by the same key run() stored the results under.
std::optional<ApplyResult> AppModel::result(const Target& target) const
{
    const auto found = m_resultsByTarget.constFind(target.key());
    if (found == m_resultsByTarget.constEnd())
        return std::nullopt;
    return *found;
}
