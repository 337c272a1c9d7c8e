/*
 * Hands web links and HTML files to one app, and tells who holds them by asking the registry for
 * the "https" handler alone. The writes run one after another, schemes first and HTML last, and a
 * failed one does not stop those after it. Only when a scheme write failed is the registry asked
 * again, to decide whether the handover still counts as taken.
 */
#include "BrowserSlot.h"

#include "WebRouting.h"

namespace {

const QString decidingScheme = QStringLiteral("https");
const QString htmlType = QStringLiteral("public.html");

} // namespace

BrowserSlot::BrowserSlot(std::shared_ptr<const HandlerRegistry> registry,
                         std::shared_ptr<HandlerWriter> writer, ProxyApp proxy)
    : m_registry(std::move(registry))
    , m_writer(std::move(writer))
    , m_proxy(std::move(proxy))
{}

std::optional<AppRef> BrowserSlot::currentHolder() const
{
    return m_registry->defaultApplicationForScheme(decidingScheme);
}

bool BrowserSlot::isHeldBySelf() const
{
    const auto holder = currentHolder();
    return holder && m_proxy.isSelf(*holder);
}

QCoro::Task<BrowserSlot::Handover> BrowserSlot::give(AppRef app) const
{
    // The coroutine gets copies of the shared pointers instead of using the members, so it never
    // touches this object after a suspension.
    return write(m_registry, m_writer, std::move(app));
}

QList<ResolvedTarget> BrowserSlot::targets(const UTIResolver& resolver)
{
    QList<ResolvedTarget> targets;
    for (const QString& scheme : WebRouting::webSchemes())
        targets.append(ResolvedTarget::scheme(scheme));
    // A resolver that does not know the type still yields an HTML target, built from the bare
    // identifier.
    const TypeRef html = resolver.type(htmlType).value_or(TypeRef{htmlType, false, {}, {}});
    targets.append(ResolvedTarget::ext(QStringLiteral("html"), html));
    return targets;
}

QCoro::Task<BrowserSlot::Handover> BrowserSlot::write(std::shared_ptr<const HandlerRegistry> registry,
                                                      std::shared_ptr<HandlerWriter> writer, AppRef app)
{
    // Every task is named before it is awaited: GCC 12 mishandles temporaries that live across a suspension.
    Handover handover;
    std::optional<HandlerError> kept;
    for (const QString& scheme : WebRouting::webSchemes()) {
        auto writing = writer->setDefaultApplicationForScheme(app, scheme);
        const HandlerResult written = co_await std::move(writing);
        handover.wrote = handover.wrote || wasWritten(written);
        // A later failure replaces an earlier one, so the order of webSchemes() decides which
        // error is reported when several fail.
        if (!written)
            kept = written.error();
    }
    // The desktop may keep HTML files apart from links; that alone does not decide who holds the slot.
    auto writingHTML = writer->setDefaultApplicationForType(app, htmlType);
    const HandlerResult writtenHTML = co_await std::move(writingHTML);
    handover.wrote = handover.wrote || wasWritten(writtenHTML);

    if (kept) {
        // If "http" failed but "https" now opens with the app, the kept error is dropped and the
        // handover counts as taken.
        const auto holder = registry->defaultApplicationForScheme(decidingScheme);
        if (!holder || holder->bundleID != app.bundleID)
            handover.taken = std::unexpected(*kept);
    }
    co_return handover;
}
