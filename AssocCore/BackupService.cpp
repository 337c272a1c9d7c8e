/*
 * Turns the user's groups, profiles, choosers and app groups into one JSON object and back, with
 * one set of keys for both directions. Writing stamps the lists with a version and the current
 * time and hands them to the JSON file layer. Reading goes through three gates in order: the text
 * must parse, the tree must look like a backup, and each member must decode. The middle gate
 * matters because decoding alone accepts an empty object and fills in defaults.
 */
#include "BackupService.h"

namespace {

const QString versionKey = QStringLiteral("version");
const QString exportedAtKey = QStringLiteral("exportedAt");
const QString groupsKey = QStringLiteral("groups");
const QString profilesKey = QStringLiteral("profiles");
const QString choosersKey = QStringLiteral("choosers");
const QString appGroupsKey = QStringLiteral("appGroups");

// An empty object, or some other program's settings (which may well have a "version"), would otherwise read
// as a backup of nothing and replace the user's whole setup on import. A backup holds its lists.
bool looksLikeBackup(const QJsonValue& value)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    for (const QString& key : {groupsKey, profilesKey, choosersKey, appGroupsKey}) {
        // Both tests are needed: value() of an absent key is undefined, not null, so isNull()
        // alone would count it as present. {"version": 3} and {"groups": null} are refused,
        // {"groups": []} passes, and {"groups": 5} passes here but fails when decoded.
        if (object.contains(key) && !object.value(key).isNull())
            return true;
    }
    return false;
}

} // namespace

QJsonValue BackupService::Backup::toJson() const
{
    return Json::ObjectWriter()
        .set(versionKey, version)
        .set(exportedAtKey, exportedAt)
        .set(groupsKey, groups)
        .set(profilesKey, profiles)
        .set(choosersKey, choosers)
        .set(appGroupsKey, appGroups);
}

Decoded<BackupService::Backup> BackupService::Backup::fromJson(const QJsonValue& value, const QString& path)
{
    Json::ObjectReader r(value, path);
    Backup backup;
    backup.version = r.optional<int>(versionKey).value_or(1);
    // Falls back to the moment of reading, cut to whole seconds just as write() does.
    backup.exportedAt =
        r.optional<QDateTime>(exportedAtKey).value_or(Json::wholeSeconds(QDateTime::currentDateTimeUtc()));
    backup.groups = r.optionalOrEmpty<QList<FileGroup>>(groupsKey);
    backup.profiles = r.optionalOrEmpty<QList<Profile>>(profilesKey);
    backup.choosers = r.optionalOrEmpty<QList<Chooser>>(choosersKey);
    backup.appGroups = r.optionalOrEmpty<QList<AppGroup>>(appGroupsKey);
    return r.finish(std::move(backup));
}

QString BackupService::BackupError::description() const
{
    return QStringLiteral("That file is not a Quorvalen backup.");
}

std::expected<void, FileError> BackupService::write(const QList<FileGroup>& groups,
                                                    const QList<Profile>& profiles,
                                                    const QList<Chooser>& choosers,
                                                    const QList<AppGroup>& appGroups, const QString& path)
{
    // Filled by position, so the order must follow the members of Backup.
    const Backup backup{
        1, Json::wholeSeconds(QDateTime::currentDateTimeUtc()), groups, profiles, choosers, appGroups};
    return JSONFile::save(backup, path);
}

std::expected<BackupService::Backup, BackupService::BackupError> BackupService::read(const QString& path)
{
    const auto tree = JSONFile::parse(JSONFile::read(path));
    // The parse result is tested first, since it may hold no tree to look at.
    if (!tree || !looksLikeBackup(*tree))
        return std::unexpected(BackupError::unreadable());
    auto backup = Json::decode<Backup>(*tree);
    if (!backup)
        return std::unexpected(BackupError::unreadable());
    return std::move(*backup);
}
