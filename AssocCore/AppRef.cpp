/*
 * Derives the name shown for an application from its location, and converts, hashes and sorts
 * application references. The name comes from the installed bundle reader for desktop entries, and
 * otherwise from the path alone.
 */
#include "AppRef.h"

#include "ByName.h"
#include "ports/BundleReading.h"

#include <QFileInfo>

QString AppRef::nameOf(const QUrl& url)
{
    const QString path = filePathOf(url);
    if (path.endsWith(QLatin1String(".desktop"))) {
        // With no reader, or a missing or empty name, control falls through to the file name, so
        // "editor.desktop" gives "editor".
        if (const auto reader = BundleReading::installed()) {
            if (auto entryName = reader->displayName(path); entryName && !entryName->isEmpty())
                return *entryName;
        }
    }
    QString last = path;
    // "/apps/Editor.app/" would otherwise give an empty last component; the size check leaves a
    // bare "/" alone.
    while (last.endsWith(u'/') && last.size() > 1)
        last.chop(1);
    last = last.mid(last.lastIndexOf(u'/') + 1);
    const qsizetype dot = last.lastIndexOf(u'.');
    // Only the last extension goes ("a.b.app" gives "a.b"), and a leading dot is no extension:
    // ".tool" stays whole.
    return dot > 0 ? last.left(dot) : last;
}

QJsonValue AppRef::toJson() const
{
    return Json::ObjectWriter()
        .set(QStringLiteral("bundleID"), bundleID)
        .set(QStringLiteral("name"), name)
        .set(QStringLiteral("url"), url.toString(QUrl::FullyEncoded));
}

Decoded<AppRef> AppRef::fromJson(const QJsonValue& value, const QString& path)
{
    Json::ObjectReader r(value, path);
    AppRef app;
    app.bundleID = r.required<QString>(QStringLiteral("bundleID"));
    app.name = r.required<QString>(QStringLiteral("name"));
    app.url = QUrl(r.required<QString>(QStringLiteral("url")));
    return r.finish(std::move(app));
}

size_t qHash(const AppRef& app, size_t seed)
{
    return qHashMulti(seed, app.bundleID, app.name, app.url);
}

QList<AppRef> byName(QList<AppRef> apps)
{
    return sortedByName(std::move(apps));
}
