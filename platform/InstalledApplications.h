#pragma once

#include "AppRef.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class HandlerRegistry;

// The applications a person picks one from: every installed application the desktop shows in its menus (a
// desktop entry without NoDisplay=true, or an ".app" bundle), as the registry names it, Quorvalen itself left
// out, sorted by name. Read anew at each call, from the folders the app scan walks.
class InstalledApplications
{
public:
    InstalledApplications(std::shared_ptr<const HandlerRegistry> registry, QString ownBundleID,
                          QStringList searchPaths);

    QList<AppRef> list() const;

private:
    std::shared_ptr<const HandlerRegistry> m_registry;
    QString m_ownBundleID;
    QStringList m_searchPaths;
};
