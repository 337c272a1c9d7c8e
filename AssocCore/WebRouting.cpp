/*
 * Answers whether a scheme or content type belongs to the browser slot, and turns the two chosen
 * runners into JSON and back.
 */
#include "WebRouting.h"

const QStringList& WebRouting::webSchemes()
{
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https")};
    return schemes;
}

const QSet<QString>& WebRouting::ownedTypes()
{
    static const QSet<QString> types{QStringLiteral("public.html"), QStringLiteral("public.xhtml"),
                                     QStringLiteral("org.w3.xhtml")};
    return types;
}

bool WebRouting::isBrowserOwned(const QString& typeIdentifier)
{
    // The match is exact and case-sensitive: `public.html` is owned, `Public.HTML` is not.
    return ownedTypes().contains(typeIdentifier);
}

bool WebRouting::isBrowserOwned(const Association& association)
{
    // The scheme test must come first, since both kinds carry their name in text(): `https` is
    // looked up among the schemes, `public.xhtml` among the types.
    if (association.isScheme())
        return webSchemes().contains(association.text());
    return isBrowserOwned(association.text());
}

QJsonValue WebRouting::toJson() const
{
    // An unset runner leaves its key out.
    return Json::ObjectWriter()
        .setIfPresent(QStringLiteral("linkRunner"), linkRunner)
        .setIfPresent(QStringLiteral("fileRunner"), fileRunner);
}

Decoded<WebRouting> WebRouting::fromJson(const QJsonValue& value, const QString& path)
{
    Json::ObjectReader r(value, path);
    WebRouting routing;
    routing.linkRunner = r.optional<Runner>(QStringLiteral("linkRunner"));
    routing.fileRunner = r.optional<Runner>(QStringLiteral("fileRunner"));
    return r.finish(std::move(routing));
}
