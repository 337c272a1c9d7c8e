#pragma once

#include "AppRef.h"
#include "HandlerRegistry.h"
#include "ProxyApp.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The desktop gives a type with no default of its own the default of the types it inherits from, nearest
// first, stopping at the first that has one. So a type Quorvalen holds that way goes where the nearest of
// them is routed; a type that names Quorvalen by a default line of its own (one the user cleared) asks
// instead, and so does every type that reaches Quorvalen through it. With no route to go by, a file asks as
// the type that holds it does (heldThrough()): where that one asks every time, so does the file. The router
// and the handler picture both ask here, so the lists show where a file really goes.
class InheritedRoute
{
public:
    // The app a usable route of the type leads to, if any.
    using Routed = std::function<std::optional<AppRef>(const QString& identifier)>;
    // The content types that name Quorvalen by a default line of their own (ownDefaults()); asked only once
    // an ancestor's route is found, since reading them costs a read of the user's lists.
    using OwnDefaults = std::function<const QSet<QString>&()>;

    // The app a file of the type goes to through the types it inherits from (`ancestors`, nearest first, as
    // TypeResolving::ancestors lists them), for a type Quorvalen holds with no usable route of its own.
    static std::optional<AppRef> follow(const QString& identifier, const QStringList& ancestors,
                                        const Routed& routed, const OwnDefaults& ownDefaults);

    // The type whose default line of its own names Quorvalen for a type Quorvalen holds: the type itself when
    // it has one, else the nearest type it inherits from that has one (`own`, as ownDefaults() reads them);
    // none when neither has.
    static std::optional<QString> heldThrough(const QString& identifier, const QStringList& ancestors,
                                              const QSet<QString>& own);

    // The content types whose default, in the user's own lists, names Quorvalen.
    static QSet<QString> ownDefaults(const HandlerRegistry& registry, const ProxyApp& proxy);
};
