#include "AppModel.h"

#include "AppCopy.h"
#include "BackupService.h"
#include "NextTurn.h"

#include <QDir>
#include <QFileInfo>

// Moving the portable files to and from a sync folder, and the backup file.

namespace {

// Where a mode keeps the setup, as the messages name it.
QString locationName(SyncMode mode, const std::optional<QString>& folder)
{
    switch (mode) {
    case SyncMode::off:
        return AppCopy::Sync::locationThisMac();
    case SyncMode::iCloud:
        return AppCopy::Sync::locationICloud();
    case SyncMode::custom:
        break;
    }
    if (!folder || folder->isEmpty())
        return AppCopy::Sync::locationFolder();
    // The folder's own name, which the user gave it.
    const QString cleaned = QDir::cleanPath(*folder);
    const QString name = QFileInfo(cleaned).fileName();
    return name.isEmpty() ? cleaned : name;
}

} // namespace

void AppModel::setSync(SyncMode mode)
{
    // Choosing a custom folder again picks another one.
    if (mode == m_syncMode && mode != SyncMode::custom)
        return;
    std::optional<QString> folder;
    if (mode == SyncMode::custom) {
        folder = chooseSyncFolder();
        if (!folder)
            return;
    }
    if (mode == SyncMode::off) {
        finishSync(SyncMode::off, std::nullopt, SyncStart::adoptCloud);
        return;
    }
    // Whether the new place can be used is not asked here: the switch refuses one that cannot, and the
    // outcome says so.
    const QStringList present = m_env.sync().filesAt(mode, folder);
    if (present.isEmpty()) {
        finishSync(mode, folder, SyncStart::adoptCloud);
        return;
    }
    setPendingSync(PendingSync{mode, folder});
    setPendingCloudFiles(present);
}

std::optional<QString> AppModel::chooseSyncFolder()
{
    PanelRequest request;
    request.prompt = AppCopy::Common::select();
    request.message = AppCopy::Sync::choosePrompt();
    request.canCreateFolders = true;
    return m_services.panels->chooseFolder(request);
}

void AppModel::finishSync(SyncMode mode, const std::optional<QString>& folder, SyncStart start)
{
    // The answer to the question usually passes the waiting switch itself, which closes right here.
    const std::optional<QString> chosenFolder = folder;
    if (m_pendingCloudFiles)
        setPendingCloudFiles(std::nullopt);
    setPendingSync(std::nullopt);

    const auto move = [](QPointer<AppModel> model, SyncSettings sync, SyncMode newMode,
                         std::optional<QString> newFolder, SyncStart newStart) -> QCoro::Task<> {
        auto turn = nextTurn();
        co_await std::move(turn);
        auto applying = sync.apply(newMode, newFolder, newStart);
        const SyncSettings::Result moved = co_await std::move(applying);
        AppModel* const self = model.data();
        if (!self)
            co_return;
        // An undone or refused switch left the setting and every file where they were: there is nothing to
        // follow.
        if (!moved) {
            const QString place = locationName(newMode, newFolder);
            switch (moved.error().problem) {
            case SyncSwitchProblem::filesNotMoved:
                self->setMessage(AppCopy::Sync::failed(moved.error().failedFiles));
                break;
            case SyncSwitchProblem::settingNotSaved:
                self->setMessage(AppCopy::Sync::notSaved(place));
                break;
            case SyncSwitchProblem::placeUnusable:
                self->setMessage(AppCopy::Sync::unusable(place));
                break;
            }
            co_return;
        }
        self->relocate(*moved);
        if (newMode == SyncMode::off)
            self->setMessage(AppCopy::Sync::off());
        else if (!self->m_isSyncAvailable)
            self->setMessage(AppCopy::Dashboard::syncUnavailable());
        else if (newStart == SyncStart::adoptCloud)
            self->setMessage(AppCopy::Sync::adopted(self->syncDescription()));
        else
            self->setMessage(AppCopy::Sync::replaced(self->syncDescription()));
    };
    move(this, m_env.sync(), mode, chosenFolder, start);
}

void AppModel::relocate(const Locations& locations)
{
    m_env = m_env.relocated(locations, m_builtInGroupsFile);
    // Files that came with the move are Quorvalen's own: they are not offered as changes made outside it.
    for (const GuardedFile& file : m_env.outsideChanges())
        file.accept();
    readSyncSettings();
    setGroups(readGroups());
    setProfiles(readProfiles());
    setWebRouting(m_env.webRoutingStore().load());
    setChoosers(m_env.chooserStore().load());
    setAppGroups(readAppGroups());
    reloadRows();
    reloadCache();
}

void AppModel::cancelSync()
{
    if (m_pendingCloudFiles)
        setPendingCloudFiles(std::nullopt);
    setPendingSync(std::nullopt);
}

QString AppModel::syncDescription() const
{
    return locationName(m_syncMode, m_syncFolder);
}

void AppModel::exportSettings()
{
    PanelRequest request;
    request.prompt = AppCopy::Panel::export_();
    // Backups are the user's own files: the panel starts in the home folder, not wherever Quorvalen started.
    request.directory = QDir::homePath();
    request.fileName = QStringLiteral("Quorvalen.") + BackupService::fileExtension;
    const std::optional<QString> path = m_services.panels->chooseFileToSave(request);
    if (!path)
        return;
    const auto written = BackupService::write(AppCopy::Group::stored(m_groups), m_profiles, m_choosers.all(),
                                              m_appGroups, *path);
    if (!written) {
        setMessage(written.error().description);
        return;
    }
    setMessage(AppCopy::Message::exported(m_groups.size(), m_profiles.size(), m_choosers.all().size(),
                                          m_appGroups.size()));
}

void AppModel::importSettings()
{
    PanelRequest request;
    request.prompt = AppCopy::Panel::import_();
    request.directory = QDir::homePath();
    request.nameFilters = {QStringLiteral("*.") + BackupService::fileExtension};
    const std::optional<QString> path = m_services.panels->chooseFileToOpen(request);
    if (!path)
        return;
    const auto backup = BackupService::read(*path);
    if (!backup) {
        setMessage(backup.error().description());
        return;
    }

    // The backup replaces the setup whole; web routing is not part of it and stays.
    setGroups(AppCopy::Group::localized(backup->groups));
    setProfiles(backup->profiles);
    setChoosers(ChooserSet(backup->choosers));
    setAppGroups(backup->appGroups);
    const SaveResult groupsSaved = m_env.groupStore().save(AppCopy::Group::stored(m_groups));
    const SaveResult profilesSaved = m_env.profileStore().save(m_profiles);
    const SaveResult choosersSaved = m_env.chooserStore().save(m_choosers);
    const SaveResult appGroupsSaved = m_env.appGroupStore().save(m_appGroups);
    // A backup replaces the documents whole; what was written is what this side last wrote.
    if (groupsSaved)
        m_groupsLastRead = AppCopy::Group::stored(m_groups);
    if (profilesSaved)
        m_profilesLastRead = m_profiles;
    if (appGroupsSaved)
        m_appGroupsLastRead = m_appGroups;

    if (!m_profiles.isEmpty())
        setSelection(SidebarSelection::profile(m_profiles.first().id));
    else if (!m_groups.isEmpty())
        setSelection(SidebarSelection::group(m_groups.first().id));
    else
        setSelection(std::nullopt);
    reloadRows();
    reloadCache();
    reportSaves({groupsSaved, profilesSaved, choosersSaved, appGroupsSaved},
                AppCopy::Message::imported(m_groups.size(), m_profiles.size(), m_choosers.all().size(),
                                           m_appGroups.size()));
}
