#include "AssociationEngine.h"

#include "Signposts.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <algorithm>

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
    , m_routeSaver(m_routes)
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
    Plan plan;
    // The undo record as it was saved before the first write.
    QList<HandlerSnapshotEntry> recorded;
    // The same, as each step found it.
    QList<HandlerSnapshotEntry> entries;
    QList<ApplyResult> results;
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
            entry.previousLines = first->previousLines;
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
    // Either way may be tried: the app itself, or Quorvalen with a route to it.
    self->m_changesTo = [ids = QStringList{app.bundleID, m_proxy.bundleID}](const ResolvedTarget&) {
        return ids;
    };
    Plan plan = [engine = self.get(), app](const ResolvedTarget& resolved, bool wasProxied) {
        return engine->routeForBinding(resolved, app, wasProxied);
    };
    Act act = [engine = self.get(), app = std::move(app)](ResolvedTarget resolved, bool wasProxied) {
        return engine->bind(std::move(resolved), app, wasProxied);
    };
    auto running = self->change(std::move(targets), std::move(label), std::move(name), std::move(progress),
                                std::move(act), std::move(plan));
    return holding(std::move(self), std::move(running));
}

QCoro::Task<QList<ApplyResult>> AssociationEngine::clear(QList<ResolvedTarget> targets, QString label,
                                                         Progress progress, QList<Target> beginAsking)
{
    return clearing(std::move(targets), std::move(label), HandlerSnapshot::clearedName(), std::move(progress),
                    std::move(beginAsking));
}

QCoro::Task<QList<ApplyResult>> AssociationEngine::ask(QList<ResolvedTarget> targets, QString label,
                                                       Progress progress, QList<Target> beginAsking)
{
    return clearing(std::move(targets), std::move(label), HandlerSnapshot::askingName(), std::move(progress),
                    std::move(beginAsking));
}

QCoro::Task<QList<ApplyResult>> AssociationEngine::clearing(QList<ResolvedTarget> targets, QString label,
                                                            QString recordedName, Progress progress,
                                                            QList<Target> beginAsking)
{
    auto self = std::make_shared<AssociationEngine>(*this);
    Plan plan = [engine = self.get()](const ResolvedTarget& resolved, bool) {
        return engine->routeForClearing(resolved);
    };
    self->m_beganAsking = std::move(beginAsking);
    self->m_changesTo = [ids = QStringList{m_proxy.bundleID}](const ResolvedTarget&) { return ids; };
    Act act = [engine = self.get()](ResolvedTarget resolved, bool) {
        return engine->unbind(std::move(resolved));
    };
    auto running = self->change(std::move(targets), std::move(label), std::move(recordedName),
                                std::move(progress), std::move(act), std::move(plan));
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
            if (const auto route = m_routeSaver.routeBefore(*type))
                entry.previousRouteBundleID = route->targetBundleID;
        }
    }
    entry.beganAsking = m_beganAsking.contains(resolved.target);
    if (m_changesTo)
        entry.changedTo = m_changesTo(resolved);
    return previous;
}

QCoro::Task<QList<ApplyResult>> AssociationEngine::change(QList<ResolvedTarget> targets, QString label,
                                                          QString targetName, Progress progress, Act act,
                                                          Plan plan)
{
    const Signposts::IntervalState interval = Signposts::beginInterval("Apply");
    ChangeRun run{std::move(targets), std::move(progress), std::move(act), std::move(plan), {}, {}, {}};
    m_changedSettings = false;
    const QHash<QString, std::optional<Route>> routesBefore = routesOf(run.targets);

    // The undo record exists before the first handler is written: a change that stops midway (the process
    // killed, the machine off) can still be undone. Without it the change does not begin.
    auto record = ChangeRecord::save(m_snapshots, snapshotBefore(run.targets, label, targetName));
    if (!record) {
        const QString sentence = notRecordedSentence(record.error());
        for (const ResolvedTarget& resolved : std::as_const(run.targets)) {
            const auto holder = m_registry->defaultApplication(resolved.association());
            run.results.append(ApplyResult{resolved.target, resolved.association(),
                                           ApplyStatus::failed(sentence),
                                           holder ? std::optional(holder->name) : std::nullopt});
        }
        Signposts::endInterval(interval);
        co_return run.results;
    }

    run.recorded = record->snapshot().entries;

    ChangeRun* const running = &run;
    auto steps = [this, running] { return changeSteps(running); };
    auto batch = m_routes->batch(std::move(steps));
    co_await std::move(batch);

    // A type the change set to ask every time asks now, and only its undo ends that.
    const bool beganAsking = std::any_of(run.recorded.cbegin(), run.recorded.cend(),
                                         [](const HandlerSnapshotEntry& entry) { return entry.beganAsking; });
    const bool changed = m_changedSettings || beganAsking || routesOf(run.targets) != routesBefore;
    // Once more with the entries as the steps found them, when something outside Quorvalen changed a handler
    // meanwhile. The record saved first stands when this save fails.
    if (changed && run.entries != run.recorded)
        record->update(run.entries);
    record->end(changed);

    Signposts::endInterval(interval);
    co_return run.results;
}

HandlerSnapshot AssociationEngine::snapshotBefore(const QList<ResolvedTarget>& targets, const QString& label,
                                                  const QString& targetName) const
{
    EntryRecorder recorder;
    HandlerSnapshot snapshot;
    for (const ResolvedTarget& resolved : targets) {
        Previous previous = readPrevious(resolved);
        previous.entry.previousLines = m_registry->userLines(previous.entry.association);
        snapshot.entries.append(recorder.entry(previous));
    }
    snapshot.id = m_newID();
    snapshot.date = m_now();
    snapshot.label = label;
    snapshot.targetAppName = targetName;
    return snapshot;
}

QString AssociationEngine::notRecordedSentence(const SaveError& error)
{
    return QStringLiteral("The undo record %1 could not be saved (%2), so nothing was changed.")
        .arg(error.path, error.reason);
}

std::expected<ChangeRecord, QString> AssociationEngine::record(const QList<ResolvedTarget>& targets,
                                                               const QString& label,
                                                               const QString& targetName,
                                                               const QList<AppRef>& apps) const
{
    AssociationEngine recorder = *this;
    QHash<QString, QStringList> changesTo;
    for (qsizetype i = 0; i < targets.size() && !apps.isEmpty(); ++i)
        changesTo[targets.at(i).target.key()].append(apps.at(apps.size() == 1 ? 0 : i).bundleID);
    recorder.m_changesTo = [changesTo](const ResolvedTarget& resolved) {
        return changesTo.value(resolved.target.key());
    };
    auto recorded = ChangeRecord::save(m_snapshots, recorder.snapshotBefore(targets, label, targetName));
    if (!recorded)
        return std::unexpected(notRecordedSentence(recorded.error()));
    return std::move(*recorded);
}

QHash<QString, std::optional<Route>> AssociationEngine::routesOf(const QList<ResolvedTarget>& targets) const
{
    QHash<QString, std::optional<Route>> routes;
    for (const ResolvedTarget& resolved : targets)
        if (const auto type = resolved.typeIdentifier())
            routes.insert(*type, m_routes->route(*type));
    return routes;
}

QCoro::Task<> AssociationEngine::changeSteps(ChangeRun* run)
{
    run->entries.reserve(run->targets.size());
    run->results.reserve(run->targets.size());
    m_routeSaver = RouteSaver(m_routes);
    QList<RouteSaver::Change> ahead;
    for (qsizetype i = 0; i < run->targets.size(); ++i)
        if (auto route = run->plan(run->targets.at(i), run->recorded.at(i).wasProxied))
            ahead.append(std::move(*route));
    auto savingAhead = m_routeSaver.saveAhead(std::move(ahead));
    co_await std::move(savingAhead);

    EntryRecorder recorder;
    // The content types this change's steps have written so far.
    QSet<QString> written;
    for (const ResolvedTarget& resolved : std::as_const(run->targets)) {
        if (run->progress)
            run->progress(resolved.target);
        const HandlerSnapshotEntry& recorded = run->recorded.at(run->entries.size());
        const Previous previous = readPrevious(resolved);
        Previous found = previous;
        // What the change itself did is no change of another program's: the record keeps what was there
        // before its first write.
        if (answersThroughEarlierStep(resolved, found.entry, recorded, written)) {
            found.entry.previousBundleID = recorded.previousBundleID;
            found.entry.previousPath = recorded.previousPath;
            found.entry.wasProxied = recorded.wasProxied;
            found.entry.previousRouteBundleID = recorded.previousRouteBundleID;
        }
        run->entries.append(recorder.entry(found));
        // The lists as they were before the change's first write, whatever its own steps wrote since.
        run->entries.last().previousLines = recorded.previousLines;

        m_wroteLaunchServices = false;
        m_stepChangedSettings = false;
        m_partlyWritten = false;
        m_writeFailure.reset();
        m_routeFailure.reset();
        // The step decides on what it finds now, not on the recorded state.
        auto acting = run->act(resolved, previous.entry.wasProxied);
        const ApplyStatus status = co_await std::move(acting);
        // From now on the type's steps find what this one left.
        if (const auto type = resolved.typeIdentifier()) {
            m_routeSaver.stepped(*type);
            if (m_stepChangedSettings)
                written.insert(*type);
        }

        std::optional<QString> previousHandler;
        if (previous.holder)
            previousHandler = previous.holder->name;
        run->results.append(
            ApplyResult{resolved.target, previous.entry.association, status, previousHandler});
    }
    m_routeSaver.putBackFailures(run->results);
}

bool AssociationEngine::answersThroughEarlierStep(const ResolvedTarget& resolved,
                                                  const HandlerSnapshotEntry& found,
                                                  const HandlerSnapshotEntry& recorded,
                                                  const QSet<QString>& written) const
{
    const auto differs = [&] {
        return found.previousBundleID != recorded.previousBundleID ||
               found.previousPath != recorded.previousPath || found.wasProxied != recorded.wasProxied ||
               found.previousRouteBundleID != recorded.previousRouteBundleID;
    };
    if (!resolved.type || written.isEmpty() || !differs())
        return false;
    // A type with a line of its own answers by that line: when another program wrote it, the answer is
    // theirs.
    const auto lines = m_registry->userLines(resolved.association());
    if (lines.has_value() != recorded.previousLines.has_value() ||
        (lines && !lines->sameLinesAs(*recorded.previousLines)))
        return false;
    return std::ranges::any_of(resolved.type->supertypes,
                               [&](const QString& supertype) { return written.contains(supertype); });
}

std::optional<RouteSaver::Change> AssociationEngine::routeForBinding(const ResolvedTarget& resolved,
                                                                     const AppRef& app, bool wasProxied) const
{
    const auto type = resolved.typeIdentifier();
    if (!type || isUnchanged(resolved, app, wasProxied))
        return std::nullopt;
    // Through Quorvalen: first in router mode, and whenever the app cannot take the type itself.
    if (routesFirst(resolved) || !m_registry->canHandle(app, resolved.association()))
        return RouteSaver::Change{*type, app};
    return std::nullopt;
}

std::optional<RouteSaver::Change> AssociationEngine::routeForClearing(const ResolvedTarget& resolved) const
{
    // A route that goes must go for good before Quorvalen holds the type: kept in the file, it would send the
    // type's files on after a restart.
    const auto type = resolved.typeIdentifier();
    if (!type || !m_routes->route(*type))
        return std::nullopt;
    return RouteSaver::Change{*type, std::nullopt};
}

QString AssociationEngine::cannotBePutBack(const HandlerSnapshotEntry& entry)
{
    if (!entry.previousBundleID)
        return QStringLiteral(
            "no previous handler recorded, so there is nothing to put back: Undo leaves this "
            "type out from now on.");
    return QStringLiteral(
               "%1, which opened it before, is no longer installed, so it cannot be put back: Undo "
               "leaves this type out from now on.")
        .arg(*entry.previousBundleID);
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

QCoro::Task<AssociationEngine::PutBack> AssociationEngine::putBackHandler(HandlerSnapshotEntry entry,
                                                                          std::optional<AppRef> app,
                                                                          QList<ListLines> undoneLater)
{
    std::optional<QString> refusedLines;
    // The lists as the change found them, except where other programs wrote since: nothing pinned in them
    // that was not there, and no trace of Quorvalen where the change put it.
    if (entry.previousLines) {
        auto restoring = m_writer->restoreUserLines(*entry.previousLines, entry.association, entry.changedTo,
                                                    PreviousDefault::WhereItStands, std::move(undoneLater));
        const RestoreResult restored = co_await std::move(restoring);
        const std::optional<QString> writtenBack = app ? std::optional(app->name) : std::nullopt;
        if (restored && restored->how == RestoredLines::LaterDefaultKept) {
            QString sentence = laterDefaultSentence(entry.association);
            if (!restored->notBack.isEmpty())
                sentence += u' ' + restored->notBack;
            co_return PutBack{true, false, ApplyStatus::nativeInstead(sentence), std::nullopt, true};
        }
        // Lines that can never go back (their list leads to another's file now) are told, and the undo is
        // done with the rest: nothing is pinned over what the lists say now.
        if (restored && !restored->notBack.isEmpty())
            co_return PutBack{true, false, ApplyStatus::nativeInstead(restored->notBack), std::nullopt, true};
        // What this session answers is no judge of lists it does not read as the change's session did.
        if (restored && restored->how == RestoredLines::AsRecordedForAnotherDesktop)
            co_return PutBack{true, false, ApplyStatus::native(), writtenBack, true};
        if (restored)
            co_return PutBack{true, bool(app), ApplyStatus::native(), writtenBack, true};
        // Lines that cannot go back now keep their entry, to be tried again: nothing is pinned in their
        // place.
        const QString sentence = restored.error().description();
        if (!restored.error().isForGood())
            co_return PutBack{false, false, ApplyStatus::failed(sentence)};
        if (!app)
            co_return PutBack{false, false,
                              ApplyStatus::failedForGood(
                                  sentence + QStringLiteral(" Undo leaves this type out from now on."))};
        // Lines that can never be put back leave the recorded app, written as the default, as in a record
        // that kept none.
        refusedLines = sentence;
    }
    auto writing = m_writer->setDefaultApplication(*app, entry.association);
    const HandlerResult written = co_await std::move(writing);
    if (!written)
        co_return PutBack{false, false, ApplyStatus::failed(written.error().description())};
    if (refusedLines)
        co_return PutBack{true, false,
                          ApplyStatus::nativeInstead(*refusedLines + u' ' + app->name +
                                                     QStringLiteral(" was made its default instead.")),
                          app->name};
    co_return PutBack{true, false, ApplyStatus::native(), app->name};
}

QString AssociationEngine::laterDefaultSentence(const Association& association) const
{
    const auto holder = m_registry->defaultApplication(association);
    if (holder && !m_proxy.isSelf(*holder))
        return QStringLiteral(
                   "After this change another program made %1 the default for %2, so it stays: Undo "
                   "took back only what this change did.")
            .arg(holder->name, association.key());
    return QStringLiteral(
               "After this change another program changed the default for %1, so that choice stays: "
               "Undo took back only what this change did.")
        .arg(association.key());
}

QString AssociationEngine::setDirectlySentence(const AppRef& app) const
{
    return QStringLiteral("%1 could not be saved (%2), so this type was set to %3 directly: %3 opens it, but "
                          "not through Quorvalen's routes.")
        .arg(m_routeSaver.failure()->path, m_routeSaver.failure()->reason, app.name);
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
    const auto route = m_routeSaver.routeBefore(*type);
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
        // A write that changed some lists and failed at another is not written over by another way: what it
        // changed stays for the change's undo to take back.
        if (m_partlyWritten)
            co_return failed(explainFailure(resolved, app));
        auto binding = bindNatively(resolved, app);
        if (const auto status = co_await std::move(binding)) {
            // Router mode asked for a route: the user must know the router no longer decides this type.
            if (m_routeFailure)
                co_return ApplyStatus::nativeInstead(setDirectlySentence(app));
            co_return *status;
        }
        co_return failed(explainFailure(resolved, app));
    }

    auto binding = bindNatively(resolved, app);
    if (const auto status = co_await std::move(binding))
        co_return *status;
    if (!resolved.typeIdentifier())
        co_return failed(explainSchemeFailure(resolved, app));
    // A typed target the app cannot take natively, or that the desktop took from it again, can still reach it
    // through the router, even outside router mode. A write that failed is no reason: Quorvalen's would fail
    // the same way, or write over what the failed one changed.
    if (m_writeFailure)
        co_return failed(explainFailure(resolved, app));
    auto routing = routeThroughProxy(resolved, app);
    if (const auto status = co_await std::move(routing))
        co_return *status;
    co_return failed(explainFailure(resolved, app));
}

void AssociationEngine::noteWrite(const HandlerResult& written)
{
    if (wasWritten(written)) {
        m_changedSettings = true;
        m_stepChangedSettings = true;
    }
    // Only a write that took and was then undone is explained by the desktop's state; any other failure is
    // the writer's own sentence, which names the file and the reason.
    if (!written && !written.error().isNotVerified())
        m_writeFailure = written.error().description();
    if (!written && written.error().isPartlyWritten())
        m_partlyWritten = true;
}

ApplyStatus AssociationEngine::failed(const QString& explained) const
{
    // A type whose lists were partly changed was not left as it was, whatever else went wrong.
    if (m_partlyWritten && m_writeFailure)
        return ApplyStatus::failed(*m_writeFailure);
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
    if (!m_routeSaver.isSaved(*type, app)) {
        auto saving = m_routeSaver.saveNow({*type, app});
        if (auto refused = co_await std::move(saving)) {
            m_routeFailure = std::move(refused);
            co_return std::nullopt;
        }
    }
    if (!proxyHolds(association)) {
        m_wroteLaunchServices = true;
        auto writing = m_writer->setDefaultApplication(m_proxy.ref(), association);
        const HandlerResult written = co_await std::move(writing);
        noteWrite(written);
        // Some list may name Quorvalen now: the route stays with it, whatever becomes of the step.
        if (m_partlyWritten)
            m_routeSaver.keep(*type);
        if (!written)
            co_return std::nullopt;
    }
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
    noteWrite(written);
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
    // Normally gone already, saved before the change's first write.
    if (const auto route = routeForClearing(resolved)) {
        auto saving = m_routeSaver.saveNow(*route);
        if (auto refused = co_await std::move(saving))
            co_return ApplyStatus::failed(*refused);
    }
    const Association association = resolved.association();
    if (proxyHolds(association))
        co_return ApplyStatus::unhandled();
    m_wroteLaunchServices = true;
    auto writing = m_writer->setDefaultApplication(m_proxy.ref(), association);
    const HandlerResult written = co_await std::move(writing);
    noteWrite(written);
    if (written)
        co_return ApplyStatus::unhandled();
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
    m_routeSaver = RouteSaver(m_routes);
    // Quorvalen comes back as a handler only with the route it forwarded with.
    QList<std::optional<AppRef>> routeApps;
    QList<RouteSaver::Change> ahead;
    for (const HandlerSnapshotEntry& entry : std::as_const(run->entries)) {
        routeApps.append(routeAppOf(entry));
        if (routeApps.last() && recordedApp(entry))
            ahead.append(RouteSaver::Change{entry.association.text(), routeApps.last()});
    }
    auto savingAhead = m_routeSaver.saveAhead(std::move(ahead));
    co_await std::move(savingAhead);

    // Every entry's lines go back before any answer is judged: a type that follows another's default (a raw
    // photo format that opens as TIFF, say) answers for that type until its entry is put back too.
    QList<qsizetype> toConfirm;
    // Until an entry's lines go back, what the change wrote for its association stands in the lists around
    // the lines of the others, which go back in their places all the same.
    QList<bool> linesBack(run->entries.size(), false);
    const auto undoneLater = [&](qsizetype i) {
        QList<ListLines> later;
        for (qsizetype j = 0; j < run->entries.size(); ++j) {
            const HandlerSnapshotEntry& other = run->entries.at(j);
            if (!linesBack.at(j) && other.previousLines &&
                other.association.key() != run->entries.at(i).association.key())
                later.append(*other.previousLines);
        }
        return later;
    };
    for (qsizetype i = 0; i < run->entries.size(); ++i) {
        const HandlerSnapshotEntry& entry = run->entries.at(i);
        if (run->progress)
            run->progress(entry.target);
        m_wroteLaunchServices = false;
        std::optional<QString> type;
        if (!entry.association.isScheme())
            type = entry.association.text();

        const std::optional<AppRef> app = recordedApp(entry);
        if (!app && !entry.previousLines) {
            if (type)
                m_routes->remove(*type);
            run->results.append(ApplyResult{entry.target, entry.association,
                                            ApplyStatus::failedForGood(cannotBePutBack(entry))});
            continue;
        }

        const std::optional<AppRef>& routeApp = routeApps.at(i);
        if (routeApp && !m_routeSaver.isSaved(*type, *routeApp)) {
            auto saving = m_routeSaver.saveNow({*type, routeApp});
            if (auto refused = co_await std::move(saving)) {
                run->results.append(
                    ApplyResult{entry.target, entry.association, ApplyStatus::failed(*refused)});
                continue;
            }
        }

        m_wroteLaunchServices = true;
        auto putting = putBackHandler(entry, app, undoneLater(i));
        const PutBack putBack = co_await std::move(putting);
        linesBack[i] = putBack.linesBack;
        if (putBack.written && type && !routeApp)
            m_routes->remove(*type);
        if (putBack.confirm)
            toConfirm.append(i);
        run->results.append(
            ApplyResult{entry.target, entry.association, putBack.status, putBack.writtenBack});
    }

    for (const qsizetype i : std::as_const(toConfirm)) {
        const HandlerSnapshotEntry& entry = run->entries.at(i);
        const AppRef app = *recordedApp(entry);
        auto confirming = m_writer->confirmRestored(*entry.previousLines, entry.association, app);
        if (const HandlerResult confirmed = co_await std::move(confirming); confirmed)
            continue;
        // Another app opens the association with the lists put back (the recorded one moved, say): the
        // recorded app is written as its default after all.
        auto writing = m_writer->setDefaultApplication(app, entry.association);
        const HandlerResult written = co_await std::move(writing);
        if (!written)
            run->results[i] = ApplyResult{entry.target, entry.association,
                                          ApplyStatus::failed(written.error().description())};
    }
    m_routeSaver.putBackFailures(run->results);
}

std::optional<AppRef> AssociationEngine::routeAppOf(const HandlerSnapshotEntry& entry) const
{
    if (entry.association.isScheme() || !entry.wasProxied || !entry.previousRouteBundleID)
        return std::nullopt;
    return m_registry->application(*entry.previousRouteBundleID);
}

HandlerSnapshot AssociationEngine::stillToRevert(const HandlerSnapshot& snapshot,
                                                 const QList<ApplyResult>& results) const
{
    HandlerSnapshot rest = snapshot;
    rest.entries.clear();
    for (qsizetype i = 0; i < snapshot.entries.size(); ++i) {
        const HandlerSnapshotEntry& entry = snapshot.entries.at(i);
        const bool putBack = i < results.size() && !results.at(i).status.isFailed();
        const bool never = i < results.size() && results.at(i).status.isFailedForGood();
        if (!putBack && !never && (recordedApp(entry) || entry.previousLines))
            rest.entries.append(entry);
    }
    return rest;
}

namespace {

// The results that carry a sentence, grouped by it, sentences in order of first appearance.
QList<AssociationEngine::FailureGroup> groupedBy(const QList<ApplyResult>& results,
                                                 std::optional<QString> (ApplyStatus::*sentenceOf)() const)
{
    QList<AssociationEngine::FailureGroup> groups;
    QHash<QString, qsizetype> indexOf;
    for (const ApplyResult& result : results) {
        const auto reason = (result.status.*sentenceOf)();
        if (!reason)
            continue;
        auto it = indexOf.constFind(*reason);
        if (it == indexOf.constEnd()) {
            it = indexOf.insert(*reason, groups.size());
            groups.append(AssociationEngine::FailureGroup{*reason, {}});
        }
        groups[*it].targets.append(result.target);
    }
    return groups;
}

} // namespace

QList<AssociationEngine::FailureGroup> AssociationEngine::failuresByReason(const QList<ApplyResult>& results)
{
    return groupedBy(results, &ApplyStatus::failureSentence);
}

QList<AssociationEngine::FailureGroup> AssociationEngine::noticesByReason(const QList<ApplyResult>& results)
{
    return groupedBy(results, &ApplyStatus::notice);
}
