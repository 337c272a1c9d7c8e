#include "AppModel.h"

#include "AppCopy.h"
#include "NextTurn.h"
#include "ProxyRouter.h"

#include <QSet>

#include <algorithm>

// Router mode's count of directly bound types, the browser slot, web routing and hand-back. The router-mode
// flag itself is an observed field (AppModel.cpp).
//
// The tasks here are captureless coroutines that take everything they use as parameters, so their frames own
// it; they reach the model only through a guarded pointer, checked after every suspension.

namespace {

const QString linkScheme = QStringLiteral("https");

} // namespace

int AppModel::directlyBoundTypeCount() const
{
    QSet<QString> known;
    for (const Target& target : m_allTargets) {
        const auto resolved = m_cache.resolved.constFind(target.key());
        if (resolved != m_cache.resolved.constEnd() && resolved->type)
            known.insert(resolved->type->identifier);
    }
    int count = 0;
    for (auto type = m_cache.routeTargets.keyBegin(); type != m_cache.routeTargets.keyEnd(); ++type)
        if (!known.contains(*type))
            ++count;
    return count;
}

bool AppModel::holdsBrowserSlot() const
{
    return m_cache.browserHolder && m_env.proxy().isSelf(*m_cache.browserHolder);
}

std::optional<AppRef> AppModel::webLinkDestination() const
{
    return ProxyRouter(m_env.registry(), m_env.resolver(), m_env.routes(), m_env.proxy(), m_choosers)
        .linkTarget(m_webRouting);
}

std::optional<AppRef> AppModel::webFileDestination() const
{
    return ProxyRouter(m_env.registry(), m_env.resolver(), m_env.routes(), m_env.proxy(), m_choosers)
        .fileTarget(m_webRouting);
}

void AppModel::setLinkRunner(const AppRef& app)
{
    WebRouting routing = m_webRouting;
    routing.linkRunner = Runner(app);
    setWebRouting(routing);
    setLinkRunnerState(app);
    reportSaves({m_env.webRoutingStore().save(m_webRouting)});
}

void AppModel::setHTMLRunner(const AppRef& app)
{
    WebRouting routing = m_webRouting;
    routing.fileRunner = Runner(app);
    setWebRouting(routing);
    setHtmlRunnerState(app);
    reportSaves({m_env.webRoutingStore().save(m_webRouting)});
}

void AppModel::takeBrowserSlot()
{
    // Quorvalen forwards what it receives: it needs a browser for links, and uses it for HTML files too
    // unless another app is chosen for them. Links keep going to the browser that opens them now; only when
    // that is no candidate does the first browser by name stand in.
    WebRouting routing = m_webRouting;
    if (!routing.linkRunner && !m_cache.browserCandidates.isEmpty()) {
        const QList<AppRef>& candidates = m_cache.browserCandidates;
        const auto current = std::find_if(candidates.cbegin(), candidates.cend(), [&](const AppRef& app) {
            return m_cache.browserHolder && app.bundleID == m_cache.browserHolder->bundleID;
        });
        routing.linkRunner = Runner(current != candidates.cend() ? *current : candidates.first());
    }
    if (!routing.fileRunner)
        routing.fileRunner = routing.linkRunner;
    setWebRouting(routing);
    if (!m_webRouting.linkRunner) {
        setMessage(AppCopy::Message::noBrowserToForwardTo());
        return;
    }

    const auto take = [](QPointer<AppModel> model, BrowserSlot slot, AppRef self,
                         std::shared_ptr<HandlerRegistry> registry, AssociationEngine engine,
                         QList<ResolvedTarget> written) -> QCoro::Task<> {
        auto turn = nextTurn();
        co_await std::move(turn);
        // Recorded first, as every change of defaults is: Undo gives the slot back to the browser that held
        // it.
        std::optional<QString> failure;
        const auto recorded = engine.record(written, AppCopy::WebLinks::slotTitle(), self.name, {self});
        if (recorded) {
            auto giving = slot.give(self);
            const BrowserSlot::Handover given = co_await std::move(giving);
            recorded->end(given.wrote);
            if (!given.taken)
                failure = given.taken.error().description();
        }
        const bool held = slot.isHeldBySelf();
        std::optional<QString> holder;
        if (const auto app = registry->defaultApplicationForScheme(linkScheme))
            holder = app->name;
        if (!model)
            co_return;
        // Saved either way: the apps chosen for forwarding stay chosen for the next attempt.
        const SaveResult saved = model->m_env.webRoutingStore().save(model->m_webRouting);
        model->reload();
        if (model && !recorded)
            model->setMessage(recorded.error());
        else if (model && !held)
            model->setMessage(AppCopy::Message::slotRefused(holder, failure));
        if (model)
            model->reportSaves({saved});
    };
    take(this, m_env.browserSlot(), m_env.proxy().ref(), m_env.registry(), m_env.engine(),
         BrowserSlot::targets(m_env.resolver()));
}

void AppModel::releaseBrowserSlot(const AppRef& app)
{
    const auto release = [](QPointer<AppModel> model, BrowserSlot slot, AppRef browser,
                            AssociationEngine engine, QList<ResolvedTarget> written) -> QCoro::Task<> {
        auto turn = nextTurn();
        co_await std::move(turn);
        // Recorded first, like the take: Undo gives the slot back to Quorvalen, as it was.
        const auto recorded = engine.record(written, AppCopy::WebLinks::slotTitle(), browser.name, {browser});
        if (!recorded) {
            if (model)
                model->setMessage(recorded.error());
            co_return;
        }
        auto giving = slot.give(browser);
        const BrowserSlot::Handover given = co_await std::move(giving);
        recorded->end(given.wrote);
        if (!model)
            co_return;
        if (!given.taken) {
            // What was written all the same can be undone.
            model->setRecentChanges(model->newestSnapshots());
            model->setMessage(given.taken.error().description());
            co_return;
        }
        const SaveResult saved = model->m_env.webRoutingStore().save(model->m_webRouting);
        model->reload();
        if (model)
            model->reportSaves({saved});
    };
    release(this, m_env.browserSlot(), app, m_env.engine(), BrowserSlot::targets(m_env.resolver()));
}

void AppModel::handBackUnroutedTypes()
{
    if (m_isHandingBackTypes)
        return;
    setIsHandingBackTypes(true);
    setHandBackReport(std::nullopt);
    // Asked of the desktop now, not of the picture, which may be older than the last change of the slot.
    const bool holdsSlot = m_env.browserSlot().isHeldBySelf();

    const auto handBack = [](QPointer<AppModel> model, Reconciler reconciler,
                             bool keepsWebTypes) -> QCoro::Task<> {
        auto turn = nextTurn();
        co_await std::move(turn);
        auto repairing = reconciler.repairUnroutedClaims(keepsWebTypes, AppCopy::HandBack::title());
        const Reconciler::HandedBack handedBack = co_await std::move(repairing);
        if (!model)
            co_return;
        model->setIsHandingBackTypes(false);
        const QList<Reconciler::HandBack> taken = handedBack.value_or(QList<Reconciler::HandBack>());
        model->setHandBackReport(AppCopy::HandBack::report(taken.size()));
        if (!handedBack)
            model->setMessage(handedBack.error());
        // The hand-back is a change of its own, undone like any other.
        model->setRecentChanges(model->newestSnapshots());
        QList<Association> changed;
        for (const Reconciler::HandBack& type : taken)
            changed.append(Association::contentType(type.type));
        model->refreshCache(changed, {});
    };
    handBack(this, m_env.reconciler(m_declaredTypes), holdsSlot);
}

void AppModel::openDefaultBrowserSettings()
{
    m_services.desktop->openDefaultApplicationsSettings();
}
