#pragma once

#include "AppRef.h"
#include "Chooser.h"
#include "ChooserSet.h"
#include "HandlerRegistry.h"
#include "ProxyApp.h"
#include "RouteStoring.h"
#include "TypeRef.h"
#include "UTIResolver.h"
#include "WebRouting.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// Decides where each file and link of one forwarded batch goes. It only plans: it opens, shows and writes
// nothing. The routes, choosers and web routing apply only where Quorvalen holds the type (or the link's
// scheme): anything else opens in the desktop's own default, as if Quorvalen had never been asked. Quorvalen
// itself is never a destination, whatever the routes, choosers or web routing say: forwarding to itself would
// never end.
class ProxyRouter
{
public:
    struct Group
    {
        AppRef app;
        // In arrival order.
        QList<QUrl> urls;
        bool operator==(const Group&) const = default;
    };
    // Files the chooser window must ask about.
    struct Choice
    {
        Chooser chooser;
        QList<QUrl> urls;
        bool operator==(const Choice&) const = default;
    };
    struct Plan
    {
        // One group per app, apps in the order the batch first reached them.
        QList<Group> grouped;
        // One question per chooser, in the order the batch first reached them.
        QList<Choice> choices;
        // Files no app was found for, in arrival order: a type nobody holds, or one Quorvalen holds without a
        // route.
        QList<QUrl> unroutable;
        // Files that do not exist, in arrival order: they are told as such, never offered to an app.
        QList<QUrl> missing;
        // Links no app opens, in arrival order: the desktop has none for their scheme, or Quorvalen holds it
        // and no other app opens web links. They are told as such.
        QList<QUrl> noApp;
        bool operator==(const Plan&) const = default;
    };

    using FileExists = std::function<bool(const QUrl& file)>;

    ProxyRouter(std::shared_ptr<const HandlerRegistry> registry, UTIResolver resolver,
                std::shared_ptr<const RouteStoring> routes, ProxyApp proxy, ChooserSet choosers,
                FileExists exists = fileExists);

    // Each URL in the given order; a link with no app to go to is told as such. The same URL twice is planned
    // twice.
    Plan plan(const QList<QUrl>& urls, const WebRouting& routing) const;

    // The app for web links: the routing's link app when installed, else the first other app for "https".
    std::optional<AppRef> linkTarget(const WebRouting& routing) const;
    // The app for web files (HTML): the routing's file app when installed, else the app for web links.
    std::optional<AppRef> fileTarget(const WebRouting& routing) const;
    // The apps for "https" links other than Quorvalen, in the registry's order.
    QList<AppRef> browserCandidates() const;
    // The chooser of a file's extension, if it has one.
    std::optional<Chooser> chooser(const QUrl& url) const;
    // The app one file is routed to by its type.
    std::optional<AppRef> target(const QUrl& file, const WebRouting& routing) const;

    // Whether anything exists at the file URL's path, taken as the very bytes the URL names.
    static bool fileExists(const QUrl& file);

private:
    // Where a typed file goes: to an app, to the question of the chooser it asks as, or, with neither,
    // nowhere.
    struct Destination
    {
        std::optional<AppRef> app;
        std::optional<Chooser> chooser;
    };

    // What one plan has learnt: the type of each extension text, and where each type and extension goes, so
    // a batch of like files resolves their extension and their route once.
    struct Memo
    {
        QHash<QString, std::optional<TypeRef>> extensionTypes;
        QHash<QString, Destination> destinations;
        // The desktop's default of each content type and of each scheme (by association key).
        QHash<QString, std::optional<AppRef>> holders;
        // The content types that name Quorvalen by a default line of their own, read once a type may follow
        // another's route.
        std::optional<QSet<QString>> ownDefaults;
        // The content type each chooser's extension stands for → its chooser (the first, by target, where two
        // extensions of one type ask), found once a type may ask as another's chooser.
        std::optional<QHash<QString, Chooser>> askingTypes;
    };

    // The file's content type, else its extension's.
    std::optional<TypeRef> fileType(const QUrl& file, Memo& memo) const;
    std::optional<TypeRef> extensionType(const QString& extension, Memo& memo) const;
    // The desktop's default of the association, asked once per plan.
    std::optional<AppRef> holder(const Association& association, Memo& memo) const;
    Destination typedTarget(const QUrl& file, const TypeRef& type, const WebRouting& routing,
                            Memo& memo) const;
    Destination target(const TypeRef& type, const QString& extension, const WebRouting& routing,
                       Memo& memo) const;
    // The chooser a file of the type asks as, with no route to go by: that of the type that holds it.
    std::optional<Chooser> heldChooser(const TypeRef& type, const QStringList& ancestors, Memo& memo) const;
    const QSet<QString>& ownDefaults(Memo& memo) const;
    // The installed app of a recorded runner, unless that is Quorvalen.
    std::optional<AppRef> otherApp(const Runner& runner) const;

    std::shared_ptr<const HandlerRegistry> m_registry;
    UTIResolver m_resolver;
    std::shared_ptr<const RouteStoring> m_routes;
    ProxyApp m_proxy;
    ChooserSet m_choosers;
    FileExists m_exists;
};
