#include "AppModel.h"

#include "AppCopy.h"

#include <QLocale>

#include <algorithm>

// The review of routes and setup files changed outside Quorvalen, at the start of the interactive run and of
// every reload.

void AppModel::reviewOutsideChanges()
{
    // Rejected routes are only reported, and once per run: they stay ignored until the user sets them again.
    if (!m_isReviewingRoutes) {
        const QList<Route> rejected = m_env.routes()->rejected();
        if (!rejected.isEmpty()) {
            m_isReviewingRoutes = true;
            QStringList types;
            for (const Route& route : rejected)
                types.append(route.typeIdentifier);
            std::sort(types.begin(), types.end());
            m_services.alerts->inform({Alert::Style::Warning,
                                       AppCopy::Integrity::routesTitle(),
                                       AppCopy::Integrity::routesDetail(types.join(QStringLiteral(", "))),
                                       {}});
        }
    }

    const QList<GuardedFile> changed = m_env.outsideChanges();
    if (changed.isEmpty())
        return;
    const QString webRoutingPath = m_env.webRoutingStore().file().path();
    QStringList names;
    for (const GuardedFile& file : changed)
        names.append(file.path() == webRoutingPath ? AppCopy::Integrity::webLinks()
                                                   : AppCopy::Integrity::choosers());
    // Only the second button takes the new version; anything else keeps Quorvalen's.
    const bool keepMine =
        m_services.alerts->run({Alert::Style::Warning,
                                AppCopy::Integrity::settingsTitle(),
                                AppCopy::Integrity::settingsDetail(QLocale().createSeparatedList(names)),
                                {AppCopy::Integrity::keepMine(), AppCopy::Integrity::useNew()}}) !=
        Alerts::secondButton;
    // One answer for every file. Either way the ledger agrees with the files afterwards, so the same change
    // is not offered again.
    for (const GuardedFile& file : changed) {
        if (keepMine)
            file.discard();
        else
            file.accept();
    }
    setWebRouting(m_env.webRoutingStore().load());
    setChoosers(m_env.chooserStore().load());
}
