/*
 * Builds the title afresh from the mode passed in, keeping no state.
 */
#include "WindowTitle.h"

#include "AppCopy.h"

QString WindowTitle::text(bool isRouterMode)
{
    const QString title = QStringLiteral("Quorvalen");
    if (!isRouterMode)
        return title;
    return title + QStringLiteral(" — ") + AppCopy::Router::title();
}
