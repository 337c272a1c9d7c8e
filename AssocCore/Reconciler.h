#pragma once

#include "AppRef.h"
#include "AssociationEngine.h"
#include "HandlerRegistry.h"
#include "HandlerWriter.h"
#include "ProxyApp.h"
#include "RouteStoring.h"
#include "SnapshotStoring.h"
#include "UTIResolver.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <expected>
#include <memory>
#include <optional>

// Quorvalen declares many content types so that it can route them. A type it holds without a route would
// reach it with nowhere to go; the reconciler hands such types back to the first other app that opens them.
// Every hand-back is a change the user can undo: its record is saved before anything is written, and kept
// only when something was.
class Reconciler
{
public:
    struct HandBack
    {
        QString type;
        AppRef app;
        bool operator==(const HandBack&) const = default;
    };
    // The types that were taken, in the order given; or, when the undo record could not be saved, the
    // sentence that says so (and nothing was written).
    using HandedBack = std::expected<QList<HandBack>, QString>;

    // `declaredTypes`: the content types Quorvalen declares, in declaration order. The snapshots keep the
    // undo records; the resolver names the extension each type is recorded under.
    Reconciler(std::shared_ptr<const HandlerRegistry> registry, std::shared_ptr<HandlerWriter> writer,
               std::shared_ptr<RouteStoring> routes, ProxyApp proxy, QStringList declaredTypes,
               std::shared_ptr<SnapshotStoring> snapshots, UTIResolver resolver);

    // Hands every declared type that Quorvalen holds without a route back, one after another, and lists those
    // that were taken, in declaration order. The HTML types stay while Quorvalen holds the browser slot. A
    // refused write is dropped: the type is just missing from the list. Writes no route. `label` names the
    // change in its undo record.
    QCoro::Task<HandedBack> repairUnroutedClaims(bool holdsBrowserSlot, QString label) const;
    // Makes each app the default of its type, one after another, as one recorded change.
    QCoro::Task<HandedBack> handBack(QList<HandBack> handBacks, QString label) const;

    // The app the desktop would open the type with if no list named Quorvalen; where there is none, the
    // first app for the type, in the registry's order, that is not Quorvalen.
    std::optional<AppRef> bestAlternative(const QString& type) const;

private:
    // Work on their own copy, so the tasks stay sound after the reconciler they came from is gone.
    static QCoro::Task<HandedBack> repair(Reconciler self, bool holdsBrowserSlot, QString label);
    static QCoro::Task<HandedBack> write(Reconciler self, QList<HandBack> handBacks, QString label);
    // The nearest type the type inherits from that names Quorvalen by a line of its own (`own`), when the
    // type itself does not: the one Quorvalen holds it through.
    std::optional<QString> followedType(const QString& type, const QSet<QString>& own) const;
    // The type as a target of the undo record: under its first extension.
    ResolvedTarget targetOf(const QString& type) const;

    std::shared_ptr<const HandlerRegistry> m_registry;
    std::shared_ptr<HandlerWriter> m_writer;
    std::shared_ptr<RouteStoring> m_routes;
    ProxyApp m_proxy;
    QStringList m_declaredTypes;
    AssociationEngine m_recorder;
    UTIResolver m_resolver;
};
