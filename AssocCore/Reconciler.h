#pragma once

#include "AppRef.h"
#include "HandlerRegistry.h"
#include "HandlerWriter.h"
#include "ProxyApp.h"
#include "RouteStoring.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Quorvalen declares many content types so that it can route them. A type it holds without a route would
// reach it with nowhere to go; the reconciler hands such types back to the first other app that opens them.
class Reconciler
{
public:
    struct HandBack
    {
        QString type;
        AppRef app;
        bool operator==(const HandBack&) const = default;
    };

    // `declaredTypes`: the content types Quorvalen declares, in declaration order.
    Reconciler(std::shared_ptr<const HandlerRegistry> registry, std::shared_ptr<HandlerWriter> writer,
               std::shared_ptr<const RouteStoring> routes, ProxyApp proxy, QStringList declaredTypes);

    // Hands every declared type that Quorvalen holds without a route back, one after another, and lists those
    // that were taken, in declaration order. The HTML types stay while Quorvalen holds the browser slot. A
    // refused write is dropped: the type is just missing from the list. Writes nothing else.
    QCoro::Task<QList<HandBack>> repairUnroutedClaims(bool holdsBrowserSlot) const;

    // The first app for the type, in the registry's order, that is not Quorvalen.
    std::optional<AppRef> bestAlternative(const QString& type) const;

private:
    // Works on its own copy, so the task stays sound after the reconciler it came from is gone.
    static QCoro::Task<QList<HandBack>> repair(Reconciler self, bool holdsBrowserSlot);

    std::shared_ptr<const HandlerRegistry> m_registry;
    std::shared_ptr<HandlerWriter> m_writer;
    std::shared_ptr<const RouteStoring> m_routes;
    ProxyApp m_proxy;
    QStringList m_declaredTypes;
};
