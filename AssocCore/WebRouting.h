#pragma once

#include "Association.h"
#include "JsonCoding.h"
#include "Runner.h"

#include <QSet>
#include <QStringList>

#include <optional>

// Which apps open web links and HTML files while Quorvalen holds the browser slot.
struct WebRouting
{
    std::optional<Runner> linkRunner;
    std::optional<Runner> fileRunner;

    // The schemes of the browser slot, in the order the slot writes them.
    static const QStringList& webSchemes();
    // The content types of the browser slot.
    static const QSet<QString>& ownedTypes();

    static bool isBrowserOwned(const QString& typeIdentifier);
    static bool isBrowserOwned(const Association& association);

    bool operator==(const WebRouting&) const = default;

    QJsonValue toJson() const;
    static Decoded<WebRouting> fromJson(const QJsonValue& value, const QString& path);
};
