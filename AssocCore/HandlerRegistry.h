#pragma once

#include "AppRef.h"
#include "Association.h"
#include "ListLines.h"
#include "Runner.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

// The read side of the desktop's default-handler settings. Safe to call from any thread: the handler-cache
// scan reads it off the GUI thread.
class HandlerRegistry
{
public:
    virtual ~HandlerRegistry() = default;

    virtual std::optional<AppRef> defaultApplicationForType(const QString& type) const = 0;
    virtual QList<AppRef> applicationsForType(const QString& type) const = 0;
    // The app the desktop would open files of the type with if no list named `app`: the system's or the
    // desktop's own default, or the one the user's other lines name. None when there is no other, or where
    // the desktop cannot tell.
    virtual std::optional<AppRef> defaultApplicationForTypeWithout(const QString& type,
                                                                   const AppRef& app) const
    {
        (void)type;
        (void)app;
        return std::nullopt;
    }
    // Schemes are given without ":".
    virtual std::optional<AppRef> defaultApplicationForScheme(const QString& scheme) const = 0;
    virtual QList<AppRef> applicationsForScheme(const QString& scheme) const = 0;
    virtual std::optional<AppRef> application(const QString& bundleID) const = 0;
    virtual std::optional<AppRef> applicationAt(const QUrl& url) const = 0;
    // Drops whatever is cached, so the next reads see the desktop as it is now.
    virtual void invalidate() = 0;
    // For one read of many answers on this thread: while the value returned is held, this thread does not
    // look for changes of the desktop before each answer (it looks once, when it is taken), so its answers
    // lag behind the desktop at most until it is let go.
    virtual std::shared_ptr<void> holdStill() const { return {}; }
    // The lines of the user's own lists that name the association, for an undo to put back exactly; none
    // where the desktop keeps no such lists.
    virtual std::optional<ListLines> userLines(const Association& association) const
    {
        (void)association;
        return std::nullopt;
    }

    // The associations whose default, in the user's own lists, names the app; none where the desktop keeps
    // no such lists. Whether the app is the default the desktop answers is a question of its own.
    virtual QList<Association> userDefaultsNaming(const AppRef& app) const
    {
        (void)app;
        return {};
    }

    std::optional<AppRef> defaultApplication(const Association& association) const;
    QList<AppRef> applications(const Association& association) const;
    // Apps compare by bundle identifier: another copy of the same app counts as the handler.
    bool isHandler(const AppRef& app, const Association& association) const;
    bool canHandle(const AppRef& app, const Association& association) const;
    // The recorded location first, then any copy with the bundle identifier.
    std::optional<AppRef> application(const Runner& runner) const;

protected:
    HandlerRegistry() = default;
    HandlerRegistry(const HandlerRegistry&) = default;
    HandlerRegistry& operator=(const HandlerRegistry&) = default;
};
