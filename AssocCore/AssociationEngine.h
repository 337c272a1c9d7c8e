#pragma once

#include "AppRef.h"
#include "ApplyResult.h"
#include "ApplyStatus.h"
#include "ChangeRecord.h"
#include "HandlerRegistry.h"
#include "HandlerSnapshot.h"
#include "HandlerSnapshotEntry.h"
#include "HandlerWriter.h"
#include "ProxyApp.h"
#include "ResolvedTarget.h"
#include "Route.h"
#include "RouteSaver.h"
#include "RouteStoring.h"
#include "SnapshotStoring.h"
#include "Target.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Makes the handler changes the user asks for: applies an app to targets (natively, or through Quorvalen's
// router), clears targets, and reverts a recorded change. Every apply and clear first records the previous
// handlers in one snapshot, which it keeps only when it changed something; a revert saves none. Each target
// reports one ApplyResult; nothing here throws. A failure is explained by the writer's own sentence when a
// write did not happen (it names the file and the reason), and by what the desktop holds now when a write
// took and was undone.
//
// Used on the GUI thread. Each change runs on its own copy of the engine, which lives until the change has
// finished: a caller may start a change on an engine it does not keep, and one engine may start several.
class AssociationEngine final
{
public:
    // Called with each target as its step begins.
    using Progress = std::function<void(const Target&)>;
    using Clock = std::function<QDateTime()>;
    using IdSource = std::function<QString()>;

    // Targets that one app is to take over, as a planned change lists them.
    struct Binding
    {
        QList<ResolvedTarget> targets;
        AppRef app;
    };

    // One failure sentence of a change and the targets that failed with it, in result order.
    struct FailureGroup
    {
        QString reason;
        QList<Target> targets;
        bool operator==(const FailureGroup&) const = default;
    };

    // `prefersProxy`: router mode was on when the engine was made, so typed targets that `proxy` declares go
    // through Quorvalen first.
    AssociationEngine(std::shared_ptr<const HandlerRegistry> registry, std::shared_ptr<HandlerWriter> writer,
                      std::shared_ptr<RouteStoring> routes, std::shared_ptr<SnapshotStoring> snapshots,
                      ProxyApp proxy, bool prefersProxy, Clock now = currentDate, IdSource newID = randomID);

    QCoro::Task<QList<ApplyResult>> apply(QList<ResolvedTarget> targets, AppRef app, QString label,
                                          Progress progress = {});
    // `beginAsking`: the targets this clear sets to ask every time, which their undo stops asking.
    QCoro::Task<QList<ApplyResult>> clear(QList<ResolvedTarget> targets, QString label,
                                          Progress progress = {}, QList<Target> beginAsking = {});
    // A clear that hands the targets to Quorvalen's chooser, recorded as asking every time rather than as
    // giving them no app. `beginAsking` as for clear().
    QCoro::Task<QList<ApplyResult>> ask(QList<ResolvedTarget> targets, QString label, Progress progress = {},
                                        QList<Target> beginAsking = {});
    // Puts the snapshot's previous handlers and routes back.
    QCoro::Task<QList<ApplyResult>> revert(HandlerSnapshot snapshot, Progress progress = {});

    // The undo record of a change that writes the targets' handlers some other way (handing types back, the
    // browser slot), saved just as an apply saves its own before it writes anything; the change ends it with
    // whether it wrote anything. `apps`: the app each target is to be given, or one app for all of them. When
    // it cannot be saved, the sentence that says so, and nothing may be written.
    std::expected<ChangeRecord, QString> record(const QList<ResolvedTarget>& targets, const QString& label,
                                                const QString& targetName,
                                                const QList<AppRef>& apps = {}) const;

    // How many distinct default-handler settings the change would write; writes nothing. Only the first way a
    // bind would try counts.
    int writeCount(const QList<Binding>& binding, const QList<ResolvedTarget>& clearing) const;

    // The failed results grouped by their exact sentence, sentences in order of first appearance.
    static QList<FailureGroup> failuresByReason(const QList<ApplyResult>& results);
    // The same for the results that went ahead otherwise than asked, by their notice.
    static QList<FailureGroup> noticesByReason(const QList<ApplyResult>& results);

    // What is left to put back after a revert of the snapshot gave these results: the snapshot with only the
    // entries whose write failed. Entries put back, and entries that never can be (no app recorded, or the
    // recorded app is gone), are left out.
    HandlerSnapshot stillToRevert(const HandlerSnapshot& snapshot, const QList<ApplyResult>& results) const;

    static QDateTime currentDate();
    static QString randomID();

private:
    using Act = std::function<QCoro::Task<ApplyStatus>(ResolvedTarget, bool)>;
    // The route change a target's step will need saved before it writes to the desktop, given whether
    // Quorvalen held the target; none when the step needs none.
    using Plan = std::function<std::optional<RouteSaver::Change>(const ResolvedTarget&, bool)>;

    // The handler and route of an association as one target found them.
    struct Previous
    {
        std::optional<AppRef> holder;
        HandlerSnapshotEntry entry;
    };
    // What the steps of one change share with the change around them.
    struct ChangeRun;
    struct RevertRun;
    class EntryRecorder;

    // Clears the targets, recording `recordedName` as the app of the change.
    QCoro::Task<QList<ApplyResult>> clearing(QList<ResolvedTarget> targets, QString label,
                                             QString recordedName, Progress progress,
                                             QList<Target> beginAsking);
    QCoro::Task<QList<ApplyResult>> change(QList<ResolvedTarget> targets, QString label, QString targetName,
                                           Progress progress, Act act, Plan plan);
    QCoro::Task<> changeSteps(ChangeRun* run);
    QCoro::Task<QList<ApplyResult>> revertEntries(HandlerSnapshot snapshot, Progress progress);
    QCoro::Task<> revertSteps(RevertRun* run);
    Previous readPrevious(const ResolvedTarget& resolved) const;
    // The routes of the targets' content types as they stand now.
    QHash<QString, std::optional<Route>> routesOf(const QList<ResolvedTarget>& targets) const;
    // The targets' handlers as they stand now, one entry per target, as a change records them before it
    // writes.
    HandlerSnapshot snapshotBefore(const QList<ResolvedTarget>& targets, const QString& label,
                                   const QString& targetName) const;
    static QString notRecordedSentence(const SaveError& error);
    // The recorded handler, found by its location first, then by its bundle identifier.
    std::optional<AppRef> recordedApp(const HandlerSnapshotEntry& entry) const;
    // Why an entry can never be put back: nothing was recorded, or the recorded app is gone.
    static QString cannotBePutBack(const HandlerSnapshotEntry& entry);

    // A type that went to the app itself because its route could not be saved.
    QString setDirectlySentence(const AppRef& app) const;
    // The route a step of apply or clear will need saved before its write (the Plans of the two).
    std::optional<RouteSaver::Change> routeForBinding(const ResolvedTarget& resolved, const AppRef& app,
                                                      bool wasProxied) const;
    std::optional<RouteSaver::Change> routeForClearing(const ResolvedTarget& resolved) const;
    // Whether a target answers otherwise than recorded (`found`) only because an earlier step of the change
    // wrote a type it follows (one of `written`): its own lines are as recorded.
    bool answersThroughEarlierStep(const ResolvedTarget& resolved, const HandlerSnapshotEntry& found,
                                   const HandlerSnapshotEntry& recorded, const QSet<QString>& written) const;
    // The app whose route a reverted entry brings back with Quorvalen; none for any other entry.
    std::optional<AppRef> routeAppOf(const HandlerSnapshotEntry& entry) const;
    // How one entry's handler went back.
    struct PutBack
    {
        // Something was written.
        bool written = false;
        // Its lines went back, and the desktop has yet to be asked whether the recorded app opens it again.
        bool confirm = false;
        ApplyStatus status = ApplyStatus::native();
        // The name of the app written back.
        std::optional<QString> writtenBack = std::nullopt;
        // The lines the change found went back.
        bool linesBack = false;
    };
    // Makes the recorded handler the association's default again: the user's lists as the change found them
    // where they were recorded, else `app` written as the default. `undoneLater`: the lines the change
    // recorded for its other associations that have not gone back yet.
    QCoro::Task<PutBack> putBackHandler(HandlerSnapshotEntry entry, std::optional<AppRef> app,
                                        QList<ListLines> undoneLater);
    // Why an undo left the default another program chose after the change.
    QString laterDefaultSentence(const Association& association) const;

    QCoro::Task<ApplyStatus> bind(ResolvedTarget resolved, AppRef app, bool wasProxied);
    QCoro::Task<ApplyStatus> unbind(ResolvedTarget resolved);
    QCoro::Task<std::optional<ApplyStatus>> routeThroughProxy(ResolvedTarget resolved, AppRef app);
    QCoro::Task<std::optional<ApplyStatus>> bindNatively(ResolvedTarget resolved, AppRef app);

    bool isUnchanged(const ResolvedTarget& resolved, const AppRef& app, bool wasProxied) const;
    bool routesFirst(const ResolvedTarget& resolved) const;
    bool bindWrites(const ResolvedTarget& resolved, const AppRef& app) const;
    bool proxyHolds(const Association& association) const;

    // Notes that the change wrote, when it did; keeps the writer's sentence of a write that did not happen,
    // for the current target's failure.
    void noteWrite(const HandlerResult& written);
    // Failed with the writer's sentence when a write of this step did not happen, else with `explained`.
    ApplyStatus failed(const QString& explained) const;
    QString explainFailure(const ResolvedTarget& resolved, const AppRef& app) const;
    QString explainSchemeFailure(const ResolvedTarget& resolved, const AppRef& app) const;
    QString holderName(const Association& association, const QString& fallback) const;

    std::shared_ptr<const HandlerRegistry> m_registry;
    std::shared_ptr<HandlerWriter> m_writer;
    std::shared_ptr<RouteStoring> m_routes;
    std::shared_ptr<SnapshotStoring> m_snapshots;
    ProxyApp m_proxy;
    bool m_prefersProxy;
    Clock m_now;
    IdSource m_newID;
    // Set just before every attempt to write a default handler during the current target's step.
    bool m_wroteLaunchServices = false;
    // Set once a write of the current change has changed the desktop's settings.
    bool m_changedSettings = false;
    // The same for the current target's step.
    bool m_stepChangedSettings = false;
    // A write of the current target's step changed some of the desktop's lists and failed at another.
    bool m_partlyWritten = false;
    // The writer's own sentence for a write of the current target's step that did not happen.
    std::optional<QString> m_writeFailure;
    // Why the current target could not be routed: the routes cannot be saved.
    std::optional<QString> m_routeFailure;
    // The routes of the change that runs.
    RouteSaver m_routeSaver;
    // The targets the current change sets to ask every time.
    QList<Target> m_beganAsking;
    // The apps the current change may make a target's default, as its record keeps them.
    std::function<QStringList(const ResolvedTarget&)> m_changesTo;
};
