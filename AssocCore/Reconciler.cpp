#include "Reconciler.h"

#include "InheritedRoute.h"
#include "WebRouting.h"

#include <QHash>
#include <QSet>

Reconciler::Reconciler(std::shared_ptr<const HandlerRegistry> registry, std::shared_ptr<HandlerWriter> writer,
                       std::shared_ptr<RouteStoring> routes, ProxyApp proxy, QStringList declaredTypes,
                       std::shared_ptr<SnapshotStoring> snapshots, UTIResolver resolver)
    : m_registry(registry)
    , m_writer(writer)
    , m_routes(routes)
    , m_proxy(proxy)
    , m_declaredTypes(std::move(declaredTypes))
    , m_recorder(std::move(registry), std::move(writer), std::move(routes), std::move(snapshots),
                 std::move(proxy), false)
    , m_resolver(std::move(resolver))
{}

QCoro::Task<Reconciler::HandedBack> Reconciler::repairUnroutedClaims(bool holdsBrowserSlot,
                                                                     QString label) const
{
    return repair(*this, holdsBrowserSlot, std::move(label));
}

QCoro::Task<Reconciler::HandedBack> Reconciler::handBack(QList<HandBack> handBacks, QString label) const
{
    return write(*this, std::move(handBacks), std::move(label));
}

QCoro::Task<Reconciler::HandedBack> Reconciler::repair(Reconciler self, bool holdsBrowserSlot, QString label)
{
    // A type with no default of its own follows the types it inherits from (log files follow plain text), so
    // Quorvalen may hold it only through one that names Quorvalen by a line of its own. That one is handed
    // back, and the type comes back with it, as it stood before Quorvalen: no line is written for it. One
    // that follows a routed type is routed through it.
    const QSet<QString> own = InheritedRoute::ownDefaults(*self.m_registry, self.m_proxy);
    QList<HandBack> unrouted;
    QStringList following;
    for (const QString& type : std::as_const(self.m_declaredTypes)) {
        if (holdsBrowserSlot && WebRouting::isBrowserOwned(type))
            continue;
        const std::optional<AppRef> holder = self.m_registry->defaultApplicationForType(type);
        if (!holder || holder->bundleID != self.m_proxy.bundleID)
            continue;
        // A routed type held by Quorvalen is exactly what router mode means.
        if (self.m_routes->route(type))
            continue;
        if (const std::optional<QString> followed = self.followedType(type, own)) {
            if (self.m_routes->route(*followed) ||
                (holdsBrowserSlot && WebRouting::isBrowserOwned(*followed)))
                continue;
            if (self.m_declaredTypes.contains(*followed)) {
                following.append(type);
                continue;
            }
        }
        if (const std::optional<AppRef> alternative = self.bestAlternative(type))
            unrouted.append(HandBack{type, *alternative});
    }
    if (unrouted.isEmpty())
        co_return QList<HandBack>();
    // Named before it is awaited: GCC 12 mishandles temporaries that live across a suspension.
    auto writing = write(self, std::move(unrouted), std::move(label));
    HandedBack written = co_await std::move(writing);
    if (!written)
        co_return written;

    // Every type that went to another app counts, the written ones and those that came back with them, in
    // declaration order.
    QHash<QString, AppRef> taken;
    for (const HandBack& each : std::as_const(*written))
        taken.insert(each.type, each.app);
    for (const QString& type : std::as_const(following)) {
        const std::optional<AppRef> holder = self.m_registry->defaultApplicationForType(type);
        if (holder && !self.m_proxy.isSelf(*holder))
            taken.insert(type, *holder);
    }
    QList<HandBack> handedBack;
    for (const QString& type : std::as_const(self.m_declaredTypes)) {
        if (const auto app = taken.constFind(type); app != taken.cend())
            handedBack.append(HandBack{type, *app});
    }
    co_return handedBack;
}

std::optional<QString> Reconciler::followedType(const QString& type, const QSet<QString>& own) const
{
    std::optional<QString> holding =
        InheritedRoute::heldThrough(type, m_resolver.types().ancestors(type), own);
    if (holding == type)
        return std::nullopt;
    return holding;
}

QCoro::Task<Reconciler::HandedBack> Reconciler::write(Reconciler self, QList<HandBack> handBacks,
                                                      QString label)
{
    QList<ResolvedTarget> targets;
    QList<AppRef> given;
    QStringList apps;
    for (const HandBack& each : std::as_const(handBacks)) {
        targets.append(self.targetOf(each.type));
        given.append(each.app);
        if (!apps.contains(each.app.name))
            apps.append(each.app.name);
    }
    auto recorded = self.m_recorder.record(targets, label, apps.join(QStringLiteral(", ")), given);
    if (!recorded)
        co_return std::unexpected(recorded.error());

    QList<HandBack> taken;
    bool wrote = false;
    for (const HandBack& each : std::as_const(handBacks)) {
        auto writing = self.m_writer->setDefaultApplicationForType(each.app, each.type);
        const HandlerResult written = co_await std::move(writing);
        wrote = wrote || wasWritten(written);
        if (written)
            taken.append(each);
    }
    recorded->end(wrote);
    co_return taken;
}

ResolvedTarget Reconciler::targetOf(const QString& type) const
{
    const TypeRef known = m_resolver.type(type).value_or(TypeRef{type, false, {}, {}});
    const QString extension = known.extensions.isEmpty() ? type : known.extensions.first();
    return ResolvedTarget::ext(extension, known);
}

std::optional<AppRef> Reconciler::bestAlternative(const QString& type) const
{
    // The app the desktop would open the type with if Quorvalen's lines were not there: the system's or the
    // desktop's own default. The candidates' order is no order of preference: the first of them is only a
    // stand-in where there is no such default.
    const std::optional<AppRef> desktops = m_registry->defaultApplicationForTypeWithout(type, m_proxy.ref());
    if (desktops && !m_proxy.isSelf(*desktops))
        return desktops;
    const QList<AppRef> others = m_proxy.withoutSelf(m_registry->applicationsForType(type));
    if (others.isEmpty())
        return std::nullopt;
    return others.first();
}
