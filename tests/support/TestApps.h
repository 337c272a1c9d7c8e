#pragma once

#include "AppRef.h"
#include "ProxyApp.h"

#include <QString>
#include <QUrl>

// Apps for tests that need only their records, by short name.
namespace TestApps {

// Quorvalen itself.
inline const ProxyApp& proxy()
{
    static const ProxyApp self{
        QStringLiteral("org.quorvalen.Quorvalen"),
        QUrl::fromLocalFile(QStringLiteral("/usr/share/applications/org.quorvalen.Quorvalen.desktop"))};
    return self;
}

// "Viewer" is org.example.Viewer at /usr/share/applications/viewer.desktop; "Quorvalen" is Quorvalen itself.
inline AppRef app(const QString& name)
{
    if (name == u"Quorvalen")
        return AppRef{proxy().bundleID, name, proxy().url};
    return AppRef{
        QStringLiteral("org.example.") + name, name,
        QUrl::fromLocalFile(QStringLiteral("/usr/share/applications/%1.desktop").arg(name.toLower()))};
}

} // namespace TestApps
