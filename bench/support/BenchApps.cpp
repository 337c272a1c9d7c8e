/*
 * Chooses types from the system MIME database, installs fixture applications that declare them,
 * and puts the same kind of question to GIO directly. Both choosers sort the database by name
 * first, so the same database gives the same choice whatever order it lists its types in.
 */
#include "BenchApps.h"

#include "FixtureApps.h"

#include <QMimeDatabase>
#include <QSet>

#include <gio/gio.h>

#include <algorithm>

QList<std::pair<QString, QString>> BenchApps::typesWithOwnExtension(int count)
{
    QMimeDatabase database;
    QList<QMimeType> all = database.allMimeTypes();
    std::sort(all.begin(), all.end(),
              [](const QMimeType& a, const QMimeType& b) { return a.name() < b.name(); });
    QList<std::pair<QString, QString>> picked;
    for (const QMimeType& type : all) {
        const QString suffix = type.preferredSuffix();
        // Matching the made-up name "x." plus the suffix by extension alone needs no file on disk;
        // a different type coming back means the suffix is not this type's own.
        if (suffix.isEmpty() || suffix.contains(u'.') || !type.aliases().isEmpty() ||
            type.name() == u"text/html" || type.name() == u"application/xhtml+xml" ||
            database.mimeTypeForFile(QStringLiteral("x.") + suffix, QMimeDatabase::MatchExtension) != type)
            continue;
        picked.append({type.name(), suffix});
        // Fewer than `count` pairs come back when the database runs out first.
        if (picked.size() == count)
            break;
    }
    return picked;
}

QStringList BenchApps::install(int count)
{
    QList<QMimeType> all = QMimeDatabase().allMimeTypes();
    std::sort(all.begin(), all.end(),
              [](const QMimeType& a, const QMimeType& b) { return a.name() < b.name(); });
    QSet<QString> declared;
    for (int app = 0; app < count; ++app) {
        QStringList types;
        // Steps of 41 spread one application's types over the list, and the offset of 7 makes
        // applications overlap: type 287 is taken by application 0 (k = 7) and by application 41
        // (k = 0).
        for (int k = 0; k < 20; ++k)
            types.append(all[(app * 7 + k * 41) % all.size()].name());
        declared.unite(QSet<QString>(types.begin(), types.end()));
        FixtureApps::install(
            {QStringLiteral("org.bench.App%1").arg(app), QStringLiteral("App %1").arg(app), types});
    }
    FixtureApps::refreshDatabase();
    QStringList sorted = declared.values();
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

int BenchApps::bareGioQueries(const QStringList& types)
{
    int found = 0;
    for (const QString& type : types) {
        const QByteArray name = type.toUtf8();
        if (GAppInfo* info = g_app_info_get_default_for_type(name.constData(), FALSE)) {
            // A default that is also among the candidates counts twice: a default and three
            // candidates add 4.
            ++found;
            g_object_unref(info);
        }
        GList* candidates = g_app_info_get_all_for_type(name.constData());
        found += int(g_list_length(candidates));
        g_list_free_full(candidates, g_object_unref);
    }
    return found;
}
