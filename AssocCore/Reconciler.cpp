#include "Reconciler.h"

#include "WebRouting.h"

Reconciler::Reconciler(std::shared_ptr<const HandlerRegistry> registry, std::shared_ptr<HandlerWriter> writer,
                       std::shared_ptr<const RouteStoring> routes, ProxyApp proxy, QStringList declaredTypes)
    : m_registry(std::move(registry))
    , m_writer(std::move(writer))
    , m_routes(std::move(routes))
    , m_proxy(std::move(proxy))
    , m_declaredTypes(std::move(declaredTypes))
{}

QCoro::Task<QList<Reconciler::HandBack>> Reconciler::repairUnroutedClaims(bool holdsBrowserSlot) const
{
    return repair(*this, holdsBrowserSlot);
}

QCoro::Task<QList<Reconciler::HandBack>> Reconciler::repair(Reconciler self, bool holdsBrowserSlot)
{
    QList<HandBack> handedBack;
    for (const QString& type : std::as_const(self.m_declaredTypes)) {
        if (holdsBrowserSlot && WebRouting::isBrowserOwned(type))
            continue;
        const std::optional<AppRef> holder = self.m_registry->defaultApplicationForType(type);
        if (!holder || holder->bundleID != self.m_proxy.bundleID)
            continue;
        // A routed type held by Quorvalen is exactly what router mode means.
        if (self.m_routes->route(type))
            continue;
        const std::optional<AppRef> alternative = self.bestAlternative(type);
        if (!alternative)
            continue;
        // Named before it is awaited: GCC 12 mishandles temporaries that live across a suspension.
        auto writing = self.m_writer->setDefaultApplicationForType(*alternative, type);
        const HandlerResult written = co_await std::move(writing);
        if (written)
            handedBack.append(HandBack{type, *alternative});
    }
    co_return handedBack;
}

std::optional<AppRef> Reconciler::bestAlternative(const QString& type) const
{
    const QList<AppRef> others = m_proxy.withoutSelf(m_registry->applicationsForType(type));
    if (others.isEmpty())
        return std::nullopt;
    return others.first();
}
