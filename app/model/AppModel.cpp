/*
 * Loads the application's state from the environment's stores and the services, then keeps it
 * current through setters built on observe(). Most setters only store and signal; some go on to
 * write a preference, call a shell hook or rebuild the lists that depend on the field. The
 * constructor fills the document fields directly, while reload() sends the same reads through the
 * setters so that views hear of the differences. Both settle the selection before they rebuild the
 * rows, and start the read of the handler picture last.
 */
#include "AppModel.h"

#include "AppCopy.h"

namespace {

// These strings name values kept in the user's defaults between runs; under a changed key the
// stored choice would no longer be found.
const QString sidebarModeKey = QStringLiteral("sidebarMode");
const QString showsMenuBarItemKey = QStringLiteral("showsMenuBarItem");
constexpr qsizetype recentChangeCount = 5;

} // namespace

AppModel::AppModel(const AssocEnvironment& environment, const std::optional<QString>& builtInGroupsFile,
                   const QStringList& declaredTypes, const QList<Changelog::Release>& changelog,
                   const SelectionStore& selections, const AppModelServices& services, QObject* parent)
    : QObject(parent)
    , m_builtInGroupsFile(builtInGroupsFile)
    , m_declaredTypes(declaredTypes)
    , m_selectionStore(selections)
    , m_changelog(changelog)
    , m_services(services)
    , m_env(environment)
{
    // Stored directly: nobody observes yet, and nothing but "sidebarMode" is written at start-up.
    m_groups = readGroups();
    m_profiles = readProfiles();
    m_webRouting = m_env.webRoutingStore().load();
    m_choosers = m_env.chooserStore().load();
    m_appGroups = readAppGroups();
    m_isRouterMode = m_env.routerMode().isOn();
    m_syncMode = m_env.sync().mode();
    m_syncFolder = m_env.sync().customFolder();
    m_isSyncAvailable = m_env.sync().isAvailable();
    m_recentChanges = newestSnapshots();
    const std::optional<QString> storedMode = m_services.defaults->stringValue(sidebarModeKey);
    // A missing value and a text that sidebarModeFromRawValue() does not know both fall back to
    // Types.
    m_sidebarMode =
        storedMode ? sidebarModeFromRawValue(*storedMode).value_or(SidebarMode::Types) : SidebarMode::Types;
    const std::optional<QVariant> storedShows = m_services.defaults->value(showsMenuBarItemKey);
    // Only a value stored as a real bool counts. The text "false", for example, has another type,
    // so the item stays shown.
    m_showsMenuBarItem =
        storedShows && storedShows->typeId() == QMetaType::Bool ? storedShows->toBool() : true;
    m_launchesAtLogin = m_services.loginItem->isEnabled();

    // The groups and profiles must be loaded by now, because the stored selection is looked up
    // against them; when nothing can be restored, the home page is selected.
    const SidebarSelection restored =
        m_selectionStore.load(m_groups, m_profiles).value_or(SidebarSelection::dashboard());
    setSelection(restored);
    // The sidebar has to be in the mode that goes with the restored item, so here the stored mode
    // gives way. Other kinds of selection leave it as it was read.
    if (restored.isGroup() || restored.kind() == SidebarSelection::Kind::AllTypes)
        setSidebarMode(SidebarMode::Types);
    else if (restored.isApp())
        setSidebarMode(SidebarMode::Apps);

    // The handler picture is still empty while these first rows are built; reloadCache() only
    // starts the read that fills it.
    reloadOtherTargets();
    reloadRows();
    reloadCache();
}

// A running cache task holds only a guarded pointer to the model, so it may outlive it.
AppModel::~AppModel() = default;

// The list is remembered before its names are localized. With the translated list as the baseline,
// a built-in name in the user's language would look like an edit when the categories are saved.
QList<FileGroup> AppModel::readGroups()
{
    m_groupsLastRead = m_env.groupStore().load();
    return AppCopy::Group::localized(m_groupsLastRead);
}

QList<Profile> AppModel::readProfiles()
{
    m_profilesLastRead = m_env.profileStore().load();
    return m_profilesLastRead;
}

QList<AppGroup> AppModel::readAppGroups()
{
    m_appGroupsLastRead = m_env.appGroupStore().load();
    return m_appGroupsLastRead;
}

// Relies on the store listing the newest first. A shorter list comes back whole: three snapshots
// give three, eight give the first five.
QList<HandlerSnapshot> AppModel::newestSnapshots() const
{
    return m_env.snapshots()->snapshots().mid(0, recentChangeCount);
}

// ---- Setters: the observation rule and each field's effect.

void AppModel::setGroups(const QList<FileGroup>& groups)
{
    // A target new to the list that the picture lacks (no app declares it) opens as the desktop says, maybe
    // through the type it is a kind of and that type's route: the picture is asked about it, and only about
    // it. A full read that follows (a reload, an import) stops that refresh.
    QSet<Target> listed;
    // Collected before observe() replaces m_groups, as the old list is what tells which targets
    // are new.
    for (const FileGroup& group : std::as_const(m_groups))
        listed.unite(QSet<Target>(group.targets.cbegin(), group.targets.cend()));
    QList<Target> added;
    for (const FileGroup& group : groups)
        for (const Target& target : group.targets)
            if (!m_cache.resolved.contains(target.key()) && !listed.contains(target)) {
                // Marks the target as seen, so one that appears in two of the new categories is
                // asked about once.
                listed.insert(target);
                added.append(target);
            }
    observe(m_groups, groups, &AppModel::groupsChanged);
    // Runs after the new groups are stored, because the catch-all categories show the known
    // targets that no category lists. It also runs when the groups were equal.
    reloadOtherTargets();
    if (!added.isEmpty())
        refreshCache({}, added);
}

void AppModel::setProfiles(const QList<Profile>& profiles)
{
    observe(m_profiles, profiles, &AppModel::profilesChanged);
}

// Changes the field alone. Unlike select(), it neither clears the filter nor rebuilds the rows, so
// the constructor and reload() call reloadRows() after it.
void AppModel::setSelection(const std::optional<SidebarSelection>& selection)
{
    observe(m_selection, selection, &AppModel::selectionChanged);
}

void AppModel::setRows(const QList<TargetRow>& rows)
{
    observe<Notify::Always>(m_rows, rows, &AppModel::rowsChanged);
}

void AppModel::setIsSelecting(bool selecting)
{
    observe(m_isSelecting, selecting, &AppModel::isSelectingChanged);
}

void AppModel::setExtensionFilter(const QString& filter)
{
    observe(m_extensionFilter, filter, &AppModel::extensionFilterChanged);
    refilter();
    refilterProfileRows();
}

void AppModel::setRowScope(RowScope scope)
{
    if (!observe(m_rowScope, scope, &AppModel::rowScopeChanged))
        return;
    refilter();
    refilterProfileRows();
}

void AppModel::setVisibleRows(const QList<TargetRow>& rows)
{
    observe<Notify::Always>(m_visibleRows, rows, &AppModel::visibleRowsChanged);
}

void AppModel::setRunnerChoices(const QList<AppRef>& choices)
{
    observe(m_runnerChoices, choices, &AppModel::runnerChoicesChanged);
}

void AppModel::setSelectedRunner(const std::optional<AppRef>& runner)
{
    observe(m_selectedRunner, runner, &AppModel::selectedRunnerChanged);
}

void AppModel::setBulkMoveDestinations(const QList<FileGroup>& destinations)
{
    observe(m_bulkMoveDestinations, destinations, &AppModel::bulkMoveDestinationsChanged);
}

void AppModel::setOtherTargets(const QMap<Target::Kind, QList<Target>>& targets)
{
    observe(m_otherTargets, targets, &AppModel::otherTargetsChanged);
}

void AppModel::setAllTargets(const QList<Target>& targets)
{
    observe(m_allTargets, targets, &AppModel::allTargetsChanged);
}

void AppModel::setAllSchemes(const QList<Target>& targets)
{
    observe(m_allSchemes, targets, &AppModel::allSchemesChanged);
}

void AppModel::setProfileRows(const QList<ProfileRow>& rows)
{
    observe<Notify::Always>(m_profileRows, rows, &AppModel::profileRowsChanged);
}

void AppModel::setVisibleProfileRows(const QList<ProfileRow>& rows)
{
    observe<Notify::Always>(m_visibleProfileRows, rows, &AppModel::visibleProfileRowsChanged);
}

void AppModel::setProfileRunnerChoices(const QList<AppRef>& choices)
{
    observe(m_profileRunnerChoices, choices, &AppModel::profileRunnerChoicesChanged);
}

void AppModel::setSelectedProfileRunner(const std::optional<AppRef>& runner)
{
    observe(m_selectedProfileRunner, runner, &AppModel::selectedProfileRunnerChanged);
}

void AppModel::setSelectedProfileRunnerName(const std::optional<QString>& name)
{
    observe(m_selectedProfileRunnerName, name, &AppModel::selectedProfileRunnerNameChanged);
}

void AppModel::setNewProfileName(const std::optional<QString>& name)
{
    observe(m_newProfileName, name, &AppModel::newProfileNameChanged);
}

void AppModel::setChosenRunner(const std::optional<AppRef>& runner)
{
    observe(m_chosenRunner, runner, &AppModel::chosenRunnerChanged);
}

void AppModel::setResultsByTarget(const QHash<QString, ApplyResult>& results)
{
    observe(m_resultsByTarget, results, &AppModel::resultsByTargetChanged);
}

void AppModel::setIsApplying(bool applying)
{
    observe(m_isApplying, applying, &AppModel::isApplyingChanged);
}

void AppModel::setCurrentTarget(const std::optional<Target>& target)
{
    observe(m_currentTarget, target, &AppModel::currentTargetChanged);
}

void AppModel::setRecentChanges(const QList<HandlerSnapshot>& changes)
{
    observe(m_recentChanges, changes, &AppModel::recentChangesChanged);
}

void AppModel::setSidebarMode(SidebarMode mode)
{
    observe(m_sidebarMode, mode, &AppModel::sidebarModeChanged);
    m_services.defaults->setValue(sidebarModeKey, rawValue(mode));
}

// The text is stored and signalled before the handler sees it, and a handler that returns true
// causes a second signal when the text is cleared. Going from none to "A" with such a handler
// therefore signals twice, and a StatusAlert call still queued then finds no message and shows
// nothing. Setting the same text again sends no signal but offers it to the handler once more.
void AppModel::setMessage(const std::optional<QString>& message)
{
    observe(m_message, message, &AppModel::messageChanged);
    if (!message || !m_messageHandler)
        return;
    // The handler may run a modal alert; the text is handed over by value, and only its answer counts.
    if (m_messageHandler(*message))
        observe(m_message, std::optional<QString>(), &AppModel::messageChanged);
}

void AppModel::setShowsMenuBarItem(bool shows)
{
    // An equal value ends here, so a hook that sets the same value again causes neither a second
    // write nor a loop.
    if (!observe(m_showsMenuBarItem, shows, &AppModel::showsMenuBarItemChanged))
        return;
    m_services.defaults->setValue(showsMenuBarItemKey, shows);
    if (m_onMenuBarVisibilityChange)
        m_onMenuBarVisibilityChange(shows);
}

// Records what the login item service accepted or reports, without asking the service for a
// change; that is the work of setLaunchesAtLogin().
void AppModel::setLaunchesAtLoginState(bool launches)
{
    observe(m_launchesAtLogin, launches, &AppModel::launchesAtLoginChanged);
}

void AppModel::setPreferencesTab(PreferencesTab tab)
{
    observe(m_preferencesTab, tab, &AppModel::preferencesTabChanged);
}

void AppModel::setChoosers(const ChooserSet& choosers)
{
    observe(m_choosers, choosers, &AppModel::choosersChanged);
}

void AppModel::setAppGroups(const QList<AppGroup>& groups)
{
    observe(m_appGroups, groups, &AppModel::appGroupsChanged);
}

void AppModel::setEditingChooser(const std::optional<Chooser>& chooser)
{
    observe(m_editingChooser, chooser, &AppModel::editingChooserChanged);
}

void AppModel::setWebRouting(const WebRouting& routing)
{
    observe(m_webRouting, routing, &AppModel::webRoutingChanged);
}

void AppModel::setLinkRunnerState(const std::optional<AppRef>& app)
{
    observe(m_linkRunner, app, &AppModel::linkRunnerChanged);
}

void AppModel::setHtmlRunnerState(const std::optional<AppRef>& app)
{
    observe(m_htmlRunner, app, &AppModel::htmlRunnerChanged);
}

void AppModel::setTitleDraft(const std::optional<QString>& draft)
{
    observe(m_titleDraft, draft, &AppModel::titleDraftChanged);
}

void AppModel::setSyncMode(SyncMode mode)
{
    observe(m_syncMode, mode, &AppModel::syncModeChanged);
}

void AppModel::setSyncFolder(const std::optional<QString>& folder)
{
    observe(m_syncFolder, folder, &AppModel::syncFolderChanged);
}

void AppModel::setIsSyncAvailable(bool available)
{
    observe(m_isSyncAvailable, available, &AppModel::isSyncAvailableChanged);
}

// SyncAdoptionDialog goes by whether a list is present, not by what it holds: none closes the
// dialog, and a list opens it even when empty. m_pendingSync has no signal of its own, so it must
// be in place by the time the user answers.
void AppModel::setPendingCloudFiles(const std::optional<QStringList>& files)
{
    observe(m_pendingCloudFiles, files, &AppModel::pendingCloudFilesChanged);
}

void AppModel::setCache(const HandlerCache& cache)
{
    // Compared before observe() overwrites m_cache; afterwards the two would be equal. The
    // catch-all lists are rebuilt only when the discovered targets differ, since a refresh of
    // handlers alone does not call for it.
    const bool discoveredChanged = !(cache.discovered == m_cache.discovered);
    observe<Notify::Always>(m_cache, cache, &AppModel::cacheChanged);
    if (discoveredChanged)
        reloadOtherTargets();
}

void AppModel::setIsShowingWhatsNew(bool showing)
{
    observe(m_isShowingWhatsNew, showing, &AppModel::isShowingWhatsNewChanged);
}

void AppModel::setIsWhatsNewHighlighted(bool highlighted)
{
    observe(m_isWhatsNewHighlighted, highlighted, &AppModel::isWhatsNewHighlightedChanged);
}

void AppModel::setIsShowingJump(bool showing)
{
    observe(m_isShowingJump, showing, &AppModel::isShowingJumpChanged);
}

void AppModel::setIsShowingRouterIntro(bool showing)
{
    observe(m_isShowingRouterIntro, showing, &AppModel::isShowingRouterIntroChanged);
}

void AppModel::setIsRouterMode(bool on)
{
    // reload() comes through here too, so a switch found changed in the stored setting also
    // reaches the hook, while an unchanged one stops here.
    if (!observe(m_isRouterMode, on, &AppModel::isRouterModeChanged))
        return;
    // The setting is a view of the shared user defaults; a copy writes the same key.
    RouterSettings(m_env.routerMode()).setOn(on);
    if (m_onRouterModeChange)
        m_onRouterModeChange(on);
}

void AppModel::setIsHandingBackTypes(bool handingBack)
{
    observe(m_isHandingBackTypes, handingBack, &AppModel::isHandingBackTypesChanged);
}

void AppModel::setHandBackReport(const std::optional<QString>& report)
{
    observe(m_handBackReport, report, &AppModel::handBackReportChanged);
}

void AppModel::setIsUninstalling(bool uninstalling)
{
    observe(m_isUninstalling, uninstalling, &AppModel::isUninstallingChanged);
}

void AppModel::setUninstallStep(const std::optional<QString>& step)
{
    observe(m_uninstallStep, step, &AppModel::uninstallStepChanged);
}

void AppModel::setResetPromptCount(const std::optional<int>& count)
{
    observe(m_resetPromptCount, count, &AppModel::resetPromptCountChanged);
}

// ---- Reload and settings.

void AppModel::reload()
{
    // Returns only when the user has answered, so the reads below take the files as they stand
    // after the answer.
    reviewOutsideChanges();
    setGroups(readGroups());
    setProfiles(readProfiles());
    setWebRouting(m_env.webRoutingStore().load());
    setChoosers(m_env.chooserStore().load());
    setAppGroups(readAppGroups());
    setIsRouterMode(m_env.routerMode().isOn());
    readSyncSettings();
    setRecentChanges(newestSnapshots());
    // Needs the new groups and profiles in place, and has to come before reloadRows(), which would
    // otherwise build rows for an item that no longer exists.
    restoreSelectionIfGone();
    reloadRows();
    reloadCache();
}

void AppModel::readChangesRecordedElsewhere()
{
    // Comparing the newest five is enough to notice a new record: it comes first in the list and
    // pushes the oldest of five out. An equal list saves the cost of another handler read.
    QList<HandlerSnapshot> newest = newestSnapshots();
    if (newest == m_recentChanges)
        return;
    setRecentChanges(std::move(newest));
    reloadCache();
}

void AppModel::readSyncSettings()
{
    setSyncMode(m_env.sync().mode());
    setSyncFolder(m_env.sync().customFolder());
    setIsSyncAvailable(m_env.sync().isAvailable());
}

// Only profiles and categories are checked against the loaded documents. A selected app is kept
// even when it opens nothing now; selectedApp() then answers none.
void AppModel::restoreSelectionIfGone()
{
    if (!m_selection)
        return;
    // This may refer into m_selection, so it must not be used after setSelection() has replaced
    // the value.
    const QString& id = m_selection->payload();
    const bool gone =
        (m_selection->isProfile() && std::none_of(m_profiles.cbegin(), m_profiles.cend(),
                                                  [&](const Profile& p) { return p.id == id; })) ||
        (m_selection->isGroup() && !group(id));
    if (gone)
        setSelection(SidebarSelection::dashboard());
}

void AppModel::setLaunchesAtLogin(bool launches)
{
    if (launches == m_launchesAtLogin)
        return;
    // The service is asked first, and the field follows only when it agreed, so views never show a
    // switch that did not take.
    const std::expected<void, QString> changed = m_services.loginItem->set(launches);
    if (changed) {
        setLaunchesAtLoginState(launches);
        return;
    }
    setMessage(AppCopy::Preferences::loginItemFailed(changed.error()));
    // Asked again after the message, whose handler may have kept a modal alert open for a while.
    // The answer comes from the service rather than from assuming the old state.
    setLaunchesAtLoginState(m_services.loginItem->isEnabled());
}

void AppModel::showPreferences(PreferencesTab tab)
{
    // The login item can be switched outside the application, so the field is refreshed before the
    // settings window shows it. This happens even when no hook is installed.
    setLaunchesAtLoginState(m_services.loginItem->isEnabled());
    if (m_openPreferences)
        m_openPreferences(tab);
}

// The flag keeps a warning without a fix apart from one that has one, and the fix's kind and text
// separate warnings with the same wording. Whatever is mixed in here must be the same for two
// warnings that compare equal, or a lookup in a hash would miss the stored one.
size_t qHash(const AppModel::SetupWarning& warning, size_t seed)
{
    if (!warning.fix)
        return qHashMulti(seed, warning.text, false);
    return qHashMulti(seed, warning.text, true, static_cast<int>(warning.fix->kind()), warning.fix->text());
}
