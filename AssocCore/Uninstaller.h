#pragma once

#include "BaselineStoring.h"
#include "HandlerRegistry.h"
#include "HandlerWriter.h"
#include "KeepReport.h"
#include "Locations.h"
#include "ProxyApp.h"
#include "Route.h"
#include "SnapshotStoring.h"
#include "UninstallReport.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

// Hands every association back to the first handler Quorvalen saw for it, and removes Quorvalen's own files.
class Uninstaller
{
public:
    // Called with each association key before it is handled.
    using Progress = std::function<void(const QString&)>;

    // `snapshots`: the undo records, which keep how the user's lists named each type before a change.
    Uninstaller(std::shared_ptr<HandlerRegistry> registry, std::shared_ptr<HandlerWriter> writer,
                std::shared_ptr<const BaselineStoring> baselines, Locations locations,
                std::shared_ptr<SnapshotStoring> snapshots = {});

    const std::shared_ptr<HandlerRegistry>& registry() const { return m_registry; }
    const std::shared_ptr<HandlerWriter>& writer() const { return m_writer; }
    const std::shared_ptr<const BaselineStoring>& baselines() const { return m_baselines; }
    const Locations& locations() const { return m_locations; }

    // How many types a restore gives back: those whose recorded app is installed and is not the handler now,
    // counting only the types Quorvalen's records changed or that have a default of their own in the user's
    // lists (one that only follows another type comes back with it), and those with no recorded app that
    // `self` (Quorvalen) holds by a default of their own or by a recorded change. Counted off the GUI thread;
    // the caller going away does not stop the count.
    QCoro::Task<int> changedAssociationCount(AppRef self) const;

    // Gives each association its recorded app back, in plain key order, one at a time. Where an undo record
    // kept the lines of the user's lists as Quorvalen's first recorded change of it found them, those lines
    // go back where they stood, as an undo puts them (the desktop's own list included); without one, the
    // user's default line goes when the desktop then answers with the recorded app by itself (from the
    // system's lists, say). Only where neither gives the recorded app back is it written as the default.
    // An association the records changed that has no recorded app gets no app: what the changes wrote is
    // taken out, and a default another program chose since stays.
    // Missing apps and failed writes are reported, never fatal.
    QCoro::Task<UninstallReport> restoreBaselines(Progress progress = {}) const;

    // For an uninstall that keeps the current apps, before Quorvalen's entry goes: each association the
    // desktop sends to Quorvalen gets the app its route names as its own default (the desktop takes any app
    // for any type), in plain key order, one write at a time. One without a route to an installed app, and a
    // write that fails, are reported. Nothing is recorded for undo: Quorvalen is going away.
    QCoro::Task<KeepReport> keepRoutedTypes(QList<Route> routes, ProxyApp self) const;

    // Takes `app` (Quorvalen itself) out of the user's handler settings, after any restore: no default names
    // it and no association lists it as added any more, so nothing of it stays in the user's lists.
    QCoro::Task<HandlerResult> removeFromHandlers(AppRef app) const;

    // Removes Quorvalen's own files: from the portable folder too when `includeSynced`. Only files and
    // folders Quorvalen itself makes are removed, each by name, and a folder only once it is empty: the data
    // folders can be anything the environment or the bundle names, up to the user's whole data folder. Never
    // fails.
    void removeFiles(bool includeSynced) const;

    // The names Quorvalen keeps in the local folder, besides the portable ones.
    static const QStringList& localFileNames();
    // Whether a name is one a save gave a file of that name when it set an unreadable one aside, or one
    // whose records failed their check (after a key change).
    static bool isSetAsideCopy(const QString& entry, const QString& fileName);

private:
    static QCoro::Task<UninstallReport> restore(Uninstaller self, Progress progress);
    // How the user's lists named the association before Quorvalen first changed it, as the oldest record
    // that kept them says, with every app the records say a change could have written there, and the lines
    // the same record kept for its other associations.
    struct LinesBefore
    {
        ListLines lines;
        QStringList changedTo;
        QList<ListLines> others;
    };
    std::optional<LinesBefore> linesBefore(const QList<HandlerSnapshot>& records,
                                           const Association& association) const;
    QList<HandlerSnapshot> records() const;
    // The association keys the records name.
    static QSet<QString> changedKeys(const QList<HandlerSnapshot>& records);
    // Whether the user's lists give the association no default of its own, so it follows its parent's.
    static bool onlyFollows(const HandlerRegistry& registry, const Association& association);
    // The user's lists without their default line of the association: done when the desktop then answers
    // with `app` by itself.
    static QCoro::Task<bool> dropUserDefault(Uninstaller self, Association association, AppRef app);
    static QCoro::Task<KeepReport> keep(Uninstaller self, QList<Route> routes, ProxyApp proxy);

    std::shared_ptr<HandlerRegistry> m_registry;
    std::shared_ptr<HandlerWriter> m_writer;
    std::shared_ptr<const BaselineStoring> m_baselines;
    Locations m_locations;
    std::shared_ptr<SnapshotStoring> m_snapshots;
};
