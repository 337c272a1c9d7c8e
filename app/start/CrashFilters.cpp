/*
 * Rewrites breadcrumbs and events in place and returns the same object, so callers need not use
 * the result.
 */
#include "CrashFilters.h"

QString CrashFilters::withoutHome(const QString& text, const QString& home)
{
    // Replacing an empty string would put "~" between all the characters.
    if (home.isEmpty())
        return text;
    QString result = text;
    return result.replace(home, QStringLiteral("~"), Qt::CaseSensitive);
}

QString CrashFilters::currentHome()
{
    return qEnvironmentVariable("HOME");
}

Breadcrumb& CrashFilters::filterBreadcrumb(Breadcrumb& breadcrumb)
{
    const QString home = currentHome();
    if (breadcrumb.data) {
        const auto url = breadcrumb.data->find(QStringLiteral("url"));
        // A "url" entry of another type, such as a QUrl, is left as it is.
        if (url != breadcrumb.data->end() && url->typeId() == QMetaType::QString) {
            const QString text = url->toString();
            *url = withoutHome(text.left(text.indexOf(u'?') < 0 ? text.size() : text.indexOf(u'?')), home);
        }
    }
    if (breadcrumb.message)
        breadcrumb.message = withoutHome(*breadcrumb.message, home);
    return breadcrumb;
}

CrashEvent& CrashFilters::filterEvent(CrashEvent& event)
{
    const QString home = currentHome();
    if (event.message)
        event.message = withoutHome(*event.message, home);
    for (CrashException& exception : event.exceptions) {
        if (exception.value)
            exception.value = withoutHome(*exception.value, home);
    }
    return event;
}
