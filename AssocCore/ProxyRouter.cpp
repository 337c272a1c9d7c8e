/*
 * Sorts a batch of links and files into apps that open them, questions for the user, and items
 * that are missing, unroutable or without an app. Links follow the holder of their scheme, or a
 * browser when the proxy holds it. Files are resolved to a type and its holder; only when that is
 * the proxy do the extension's chooser, the web routing, the routes and the inherited types
 * decide, in that order. Lookups are remembered in a Memo that lives for one call, so the next
 * call sees the desktop afresh.
 */
#include "ProxyRouter.h"

#include "InheritedRoute.h"

#include <QHash>

#include <algorithm>
#include <filesystem>

namespace {

const QString https = QStringLiteral("https");

// Goes by the name alone, so INDEX.HTM counts as HTML even when its content type says otherwise.
bool isHtmlExtension(const QString& extension)
{
    const QString lowered = extension.toLower();
    return lowered == u"html" || lowered == u"htm";
}

} // namespace

ProxyRouter::ProxyRouter(std::shared_ptr<const HandlerRegistry> registry, UTIResolver resolver,
                         std::shared_ptr<const RouteStoring> routes, ProxyApp proxy, ChooserSet choosers,
                         FileExists exists)
    : m_registry(std::move(registry))
    , m_resolver(std::move(resolver))
    , m_routes(std::move(routes))
    , m_proxy(std::move(proxy))
    , m_choosers(std::move(choosers))
    , m_exists(std::move(exists))
{}

bool ProxyRouter::fileExists(const QUrl& file)
{
    // A name need not be UTF-8: the path's own bytes, not the text it decodes to, are what is asked about.
    const QByteArray path = QByteArray::fromPercentEncoding(file.path(QUrl::FullyEncoded).toLatin1());
    // With an error code the check returns false instead of throwing, so a path that cannot be
    // examined counts as not there. Links are followed, so a dangling one does too.
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(path.toStdString()), error);
}

ProxyRouter::Plan ProxyRouter::plan(const QList<QUrl>& urls, const WebRouting& routing) const
{
    Plan plan;
    // Both maps hold positions in the plan's lists, since an append may move the elements.
    QHash<QString, qsizetype> groupOf;
    QHash<Target, qsizetype> questionOf;
    Memo memo;
    // The desktop does not change during one plan, so every link Quorvalen holds has the same destination.
    std::optional<std::optional<AppRef>> links;

    // Groups stand in the order their apps first occur. Apps are told apart by bundle identifier,
    // and the first AppRef seen stands for the group.
    const auto addToGroup = [&](const AppRef& app, const QUrl& url) {
        auto group = groupOf.constFind(app.bundleID);
        if (group == groupOf.constEnd()) {
            group = groupOf.insert(app.bundleID, plan.grouped.size());
            plan.grouped.append(Group{app, {}});
        }
        plan.grouped[*group].urls.append(url);
    };

    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) {
            // A link goes where the desktop sends its scheme, unless that is Quorvalen itself.
            const auto holding = holder(Association::urlScheme(url.scheme().toLower()), memo);
            if (holding && !m_proxy.isSelf(*holding)) {
                addToGroup(*holding, url);
                continue;
            }
            // The outer optional says whether the lookup was made, the inner one whether it found
            // an app, so a fruitless lookup is not repeated for the next link.
            if (!links && holding)
                links = linkTarget(routing);
            // A scheme without a holder ends in noApp even when a browser is already known from an
            // earlier link.
            if (holding && *links)
                addToGroup(**links, url);
            else
                plan.noApp.append(url);
            continue;
        }

        // Asked before the type, so a file that is gone is reported as missing and not as
        // unroutable.
        if (!m_exists(url)) {
            plan.missing.append(url);
            continue;
        }
        const std::optional<TypeRef> type = fileType(url, memo);
        const auto holding = type ? holder(Association::contentType(type->identifier), memo) : std::nullopt;
        if (!holding) {
            plan.unroutable.append(url);
            continue;
        }
        // A type Quorvalen was not put in charge of opens where the desktop would open it.
        if (!m_proxy.isSelf(*holding)) {
            addToGroup(*holding, url);
            continue;
        }

        // The extension's chooser comes before the web routing and the routes, so it decides for
        // an HTML file as well.
        std::optional<Chooser> asking = chooser(url);
        if (!asking) {
            const Destination destination = typedTarget(url, *type, routing, memo);
            if (destination.app) {
                addToGroup(*destination.app, url);
                continue;
            }
            asking = destination.chooser;
        }
        if (!asking) {
            plan.unroutable.append(url);
            continue;
        }
        // A path rule spares the user the question. When its app is not found or is the proxy
        // itself, the file is asked about after all.
        if (const auto rule = asking->appForPath(url.toLocalFile())) {
            if (const auto app = otherApp(*rule)) {
                addToGroup(*app, url);
                continue;
            }
        }
        // Keyed by the chooser's target and not by the file's extension, so a file that reached
        // the chooser through an inherited type joins the same question.
        auto question = questionOf.constFind(asking->target);
        if (question == questionOf.constEnd()) {
            question = questionOf.insert(asking->target, plan.choices.size());
            plan.choices.append(Choice{*asking, {}});
        }
        plan.choices[*question].urls.append(url);
    }
    return plan;
}

// A chosen app that is not found or is the proxy itself gives way to the first other browser; the
// result is empty only when there is none.
std::optional<AppRef> ProxyRouter::linkTarget(const WebRouting& routing) const
{
    if (routing.linkRunner) {
        if (auto app = otherApp(*routing.linkRunner))
            return app;
    }
    const QList<AppRef> others = browserCandidates();
    if (others.isEmpty())
        return std::nullopt;
    return others.first();
}

// Without a usable app for files, HTML files open where links do.
std::optional<AppRef> ProxyRouter::fileTarget(const WebRouting& routing) const
{
    if (routing.fileRunner) {
        if (auto app = otherApp(*routing.fileRunner))
            return app;
    }
    return linkTarget(routing);
}

// Leaving the proxy out keeps it from handing a link back to itself.
QList<AppRef> ProxyRouter::browserCandidates() const
{
    return m_proxy.withoutSelf(m_registry->applicationsForScheme(https));
}

std::optional<Chooser> ProxyRouter::chooser(const QUrl& url) const
{
    if (m_choosers.isEmpty() || !url.isLocalFile())
        return std::nullopt;
    const auto target = Target::parse(UTIResolver::pathExtension(url), Target::Kind::FileExtension);
    // A file name ending in "x:" parses as a scheme; a file is never asked about as a link.
    if (!target || target->isScheme())
        return std::nullopt;
    return m_choosers.chooser(*target);
}

// Does not check that the file exists or who holds its type, and skips the extension's chooser.
// Empty also when the type's destination is a chooser.
std::optional<AppRef> ProxyRouter::target(const QUrl& file, const WebRouting& routing) const
{
    Memo memo;
    const std::optional<TypeRef> type = fileType(file, memo);
    if (!type)
        return std::nullopt;
    return typedTarget(file, *type, routing, memo).app;
}

std::optional<TypeRef> ProxyRouter::fileType(const QUrl& file, Memo& memo) const
{
    // The resolver's content type of a file, with the extension's part remembered for the batch.
    if (std::optional<TypeRef> type = m_resolver.types().contentType(file))
        return type;
    return extensionType(UTIResolver::pathExtension(file), memo);
}

// An extension without a type is remembered as such. The key is the extension as spelled, so "md"
// and "MD" are looked up separately.
std::optional<TypeRef> ProxyRouter::extensionType(const QString& extension, Memo& memo) const
{
    auto known = memo.extensionTypes.constFind(extension);
    if (known == memo.extensionTypes.constEnd()) {
        const auto resolved = m_resolver.resolve(extension);
        known = memo.extensionTypes.insert(extension, resolved ? resolved->type : std::nullopt);
    }
    return *known;
}

// Having no holder is remembered too, so the registry is asked once per association and memo.
std::optional<AppRef> ProxyRouter::holder(const Association& association, Memo& memo) const
{
    const QString key = association.key();
    if (const auto known = memo.holders.constFind(key); known != memo.holders.constEnd())
        return *known;
    return *memo.holders.insert(key, m_registry->defaultApplication(association));
}

ProxyRouter::Destination ProxyRouter::typedTarget(const QUrl& file, const TypeRef& type,
                                                  const WebRouting& routing, Memo& memo) const
{
    const QString extension = UTIResolver::pathExtension(file);
    // The line break keeps pairs apart: type "a/b" with "c" and type "a/bc" without extension
    // would otherwise share a key. The routing is not in the key, so one memo must serve one
    // routing only.
    const QString key = type.identifier + u'\n' + extension;
    if (const auto known = memo.destinations.constFind(key); known != memo.destinations.constEnd())
        return *known;
    return *memo.destinations.insert(key, target(type, extension, routing, memo));
}

ProxyRouter::Destination ProxyRouter::target(const TypeRef& type, const QString& extension,
                                             const WebRouting& routing, Memo& memo) const
{
    // HTML belongs to the browser slot: the web routing decides, never a route.
    if (WebRouting::isBrowserOwned(type.identifier) || isHtmlExtension(extension))
        return {fileTarget(routing), std::nullopt};

    // The proxy is refused twice, by the route's stored identifier and again by the app found,
    // since either would send the file back here.
    const auto routed = [this](const QString& identifier) -> std::optional<AppRef> {
        const std::optional<Route> route = m_routes->route(identifier);
        if (!route || route->targetBundleID == m_proxy.bundleID)
            return std::nullopt;
        auto app = route->resolveTarget(*m_registry);
        if (app && m_proxy.isSelf(*app))
            return std::nullopt;
        return app;
    };
    if (auto app = routed(type.identifier))
        return {app, std::nullopt};
    // The extension's other types are asked only when the file's own type has no usable route.
    if (!extension.isEmpty()) {
        for (const TypeRef& other : m_resolver.typesFor(extension)) {
            if (other.identifier == type.identifier)
                continue; // already tried, with the same answer
            if (auto app = routed(other.identifier))
                return {app, std::nullopt};
        }
    }
    // Then the types it inherits from: the desktop gives a type with no handler of its own theirs, so a type
    // whose parent is Quorvalen's comes here, and goes where the parent's files go.
    const QStringList ancestors = m_resolver.types().ancestors(type.identifier);
    // The defaults are passed as a function, so they are read only if they are needed.
    if (auto app = InheritedRoute::follow(type.identifier, ancestors, routed,
                                          [&]() -> const QSet<QString>& { return ownDefaults(memo); }))
        return {app, std::nullopt};
    return {std::nullopt, heldChooser(type, ancestors, memo)};
}

// Lets a file ask through a parent type. If a chooser's "md" resolves to text/markdown and the
// file's type inherits from that, the file gets the "md" chooser, provided heldThrough names
// text/markdown.
std::optional<Chooser> ProxyRouter::heldChooser(const TypeRef& type, const QStringList& ancestors,
                                                Memo& memo) const
{
    if (m_choosers.isEmpty())
        return std::nullopt;
    if (!memo.askingTypes) {
        QHash<QString, Chooser> asking;
        for (const Chooser& each : m_choosers.all()) {
            const std::optional<TypeRef> held =
                each.target.isScheme() ? std::nullopt : extensionType(each.target.text(), memo);
            // Two extensions may share a type, as "jpg" and "jpeg" share image/jpeg; the first
            // chooser in the set's order then wins.
            if (held && !asking.contains(held->identifier))
                asking.insert(held->identifier, each);
        }
        memo.askingTypes = std::move(asking);
    }
    // The user's own lines are read only where a type on the way asks.
    const auto mayAsk = [&](const QString& identifier) { return memo.askingTypes->contains(identifier); };
    if (!mayAsk(type.identifier) && std::ranges::none_of(ancestors, mayAsk))
        return std::nullopt;
    const std::optional<QString> holding =
        InheritedRoute::heldThrough(type.identifier, ancestors, ownDefaults(memo));
    if (!holding)
        return std::nullopt;
    // The type it is held through may differ from the one that asks, and then there is no
    // question.
    const auto asking = memo.askingTypes->constFind(*holding);
    if (asking == memo.askingTypes->constEnd())
        return std::nullopt;
    return *asking;
}

// The reference points into the memo and must not outlive it.
const QSet<QString>& ProxyRouter::ownDefaults(Memo& memo) const
{
    if (!memo.ownDefaults)
        memo.ownDefaults = InheritedRoute::ownDefaults(*m_registry, m_proxy);
    return *memo.ownDefaults;
}

// An app that is not found and the proxy itself both come back empty, so callers move on to their
// next choice.
std::optional<AppRef> ProxyRouter::otherApp(const Runner& runner) const
{
    auto app = m_registry->application(runner);
    if (app && m_proxy.isSelf(*app))
        return std::nullopt;
    return app;
}
