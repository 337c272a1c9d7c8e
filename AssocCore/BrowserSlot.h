#pragma once

#include "AppRef.h"
#include "HandlerRegistry.h"
#include "HandlerWriter.h"
#include "ProxyApp.h"
#include "ResolvedTarget.h"
#include "UTIResolver.h"

#include <QCoroTask>

#include <memory>
#include <optional>

// The desktop's default-browser setting: web links ("http", "https") and HTML files as one. Whoever opens
// "https" links holds it.
class BrowserSlot
{
public:
    // What handing the slot to an app came to.
    struct Handover
    {
        // Done when "https" opens with the app afterwards; otherwise the error of the "https" write, else of
        // the "http" write.
        HandlerResult taken;
        // Whether any of the writes changed the desktop's settings, taken or not.
        bool wrote = false;
    };

    BrowserSlot(std::shared_ptr<const HandlerRegistry> registry, std::shared_ptr<HandlerWriter> writer,
                ProxyApp proxy);

    std::optional<AppRef> currentHolder() const;
    // Any copy of Quorvalen counts: the bundle identifier decides.
    bool isHeldBySelf() const;

    // Writes "http", "https" and HTML files to the app, each whatever the others gave. The slot counts as
    // taken when "https" opens with the app afterwards; otherwise the error of the "https" write (else of the
    // "http" write) comes back. A failed HTML write alone is never reported.
    QCoro::Task<Handover> give(AppRef app) const;
    // What give() writes, as a change records it: the "http" and "https" links and HTML files.
    static QList<ResolvedTarget> targets(const UTIResolver& resolver);

private:
    // Holds its own references, so the task stays sound after the slot it came from is gone.
    static QCoro::Task<Handover> write(std::shared_ptr<const HandlerRegistry> registry,
                                       std::shared_ptr<HandlerWriter> writer, AppRef app);

    std::shared_ptr<const HandlerRegistry> m_registry;
    std::shared_ptr<HandlerWriter> m_writer;
    ProxyApp m_proxy;
};
