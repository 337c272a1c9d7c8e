#pragma once

#include "AppGroup.h"
#include "AppModelServices.h"
#include "AppRef.h"
#include "AppUse.h"
#include "ApplyResult.h"
#include "AssocEnvironment.h"
#include "Changelog.h"
#include "Chooser.h"
#include "ChooserSet.h"
#include "FileGroup.h"
#include "GroupMatch.h"
#include "HandlerCache.h"
#include "HandlerSnapshot.h"
#include "JumpItem.h"
#include "PreferencesTab.h"
#include "Profile.h"
#include "ProfileRow.h"
#include "ResolvedTarget.h"
#include "RowScope.h"
#include "Runner.h"
#include "SelectionStore.h"
#include "SidebarMode.h"
#include "SidebarSelection.h"
#include "SyncSettings.h"
#include "Target.h"
#include "TargetRow.h"
#include "UninstallReport.h"
#include "WebRouting.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

class AppModelProbe;

// The one state of the running application, and every user operation on it. Every window views it: each
// observed field has a getter and a change signal, and a set tells observers only when the value differs
// (row lists and the handler picture have no equality and tell on every set). Derived members (selectedGroup,
// appsInUse, …) are computed on every read from the fields they follow, so a view redraws them on the
// signals of those fields.
//
// Lives on the GUI thread; its tasks (cache reads, handler changes, hand-back, uninstall, sync) resume there,
// so they change fields through the same setters. An alert or panel runs a nested event loop in which such a
// task may finish: code here holds no reference into a model list across one.
//
// The operations are spread over one source file per concern: AppModel.cpp (state, observation, start-up,
// reload, settings), AppModelSelection.cpp, AppModelAppsInUse.cpp, AppModelRows.cpp, AppModelCache.cpp,
// AppModelHandlerChanges.cpp, AppModelApplyAndRevert.cpp, AppModelCategories.cpp, AppModelProfiles.cpp,
// AppModelChoosers.cpp, AppModelDocuments.cpp, AppModelRouter.cpp, AppModelSetupWarnings.cpp,
// AppModelReview.cpp, AppModelUninstall.cpp and AppModelSync.cpp.
class AppModel final : public QObject
{
    Q_OBJECT

public:
    // A problem of the setup the home page warns about, with the type its Fix button shows.
    struct SetupWarning
    {
        QString text;
        std::optional<Target> fix;

        bool operator==(const SetupWarning&) const = default;
    };

    // A chooser whose type Quorvalen does not hold now, with the name of the app that does.
    struct ChooserNotInForce
    {
        Chooser chooser;
        std::optional<QString> heldBy;
    };

    // A sync switch waiting for the answer to "adopt or replace the files already there".
    struct PendingSync
    {
        SyncMode mode = SyncMode::off;
        std::optional<QString> folder;

        bool operator==(const PendingSync&) const = default;
    };

    using MessageHandler = std::function<bool(const QString&)>;

    // Loads every document and setting, restores the sidebar selection (the home page when none), builds the
    // rows and starts the first read of the handler picture; returns while that read runs. Tells nobody,
    // writes only "sidebarMode", shows nothing. `declaredTypes`: the content types Quorvalen's own bundle
    // declares.
    AppModel(const AssocEnvironment& environment, const std::optional<QString>& builtInGroupsFile,
             const QStringList& declaredTypes, const QList<Changelog::Release>& changelog,
             const SelectionStore& selections, const AppModelServices& services, QObject* parent = nullptr);
    ~AppModel() override;

    // ---- Hooks of the application shell; each is called only while installed, on the GUI thread.

    // Offered every message text; returns true when it showed the text itself, so the model clears it.
    void setMessageHandler(MessageHandler handler) { m_messageHandler = std::move(handler); }
    // Told after a change of showsMenuBarItem was stored.
    void setOnMenuBarVisibilityChange(std::function<void(bool)> hook)
    {
        m_onMenuBarVisibilityChange = std::move(hook);
    }
    // Asked by showPreferences() to show the settings window on a tab.
    void setOpenPreferences(std::function<void(PreferencesTab)> hook) { m_openPreferences = std::move(hook); }
    // Told after a change of isRouterMode was stored.
    void setOnRouterModeChange(std::function<void(bool)> hook) { m_onRouterModeChange = std::move(hook); }
    // Puts the focus into the search field of the current main window's toolbar; each toolbar installs its
    // own.
    void setFocusFilter(std::function<void()> hook) { m_focusFilter = std::move(hook); }
    const std::function<void()>& focusFilter() const { return m_focusFilter; }
    // The alerts the model asks with; windows put their own questions through them too.
    Alerts& alerts() const { return *m_services.alerts; }
    // "--no-setup-warnings": the home page shows none for this run. Read on each use, not observed.
    void setHidesSetupWarnings(bool hides) { m_hidesSetupWarnings = hides; }
    bool hidesSetupWarnings() const { return m_hidesSetupWarnings; }

    // ---- Observed state (getter, then the setter where windows set it, then its signal below).

    const QList<FileGroup>& groups() const { return m_groups; }
    const QList<Profile>& profiles() const { return m_profiles; }
    const std::optional<SidebarSelection>& selection() const { return m_selection; }
    const QList<TargetRow>& rows() const { return m_rows; }
    // Tick mode of the type lists.
    bool isSelecting() const { return m_isSelecting; }
    void setIsSelecting(bool selecting);
    // The search text of the lists; every set re-filters both row lists.
    const QString& extensionFilter() const { return m_extensionFilter; }
    void setExtensionFilter(const QString& filter);
    // The scope chip; a change re-filters both row lists.
    RowScope rowScope() const { return m_rowScope; }
    void setRowScope(RowScope scope);
    const QList<TargetRow>& visibleRows() const { return m_visibleRows; }
    // The apps offered for the ticked rows, and the one preselected.
    const QList<AppRef>& runnerChoices() const { return m_runnerChoices; }
    const std::optional<AppRef>& selectedRunner() const { return m_selectedRunner; }
    void setSelectedRunner(const std::optional<AppRef>& runner);
    // The categories the ticked rows may move to together.
    const QList<FileGroup>& bulkMoveDestinations() const { return m_bulkMoveDestinations; }
    // What each catch-all category shows: the known targets no category of its kind lists.
    const QMap<Target::Kind, QList<Target>>& otherTargets() const { return m_otherTargets; }
    // Every known extension, and every known scheme, by key.
    const QList<Target>& allTargets() const { return m_allTargets; }
    const QList<Target>& allSchemes() const { return m_allSchemes; }
    const QList<ProfileRow>& profileRows() const { return m_profileRows; }
    const QList<ProfileRow>& visibleProfileRows() const { return m_visibleProfileRows; }
    const QList<AppRef>& profileRunnerChoices() const { return m_profileRunnerChoices; }
    const std::optional<AppRef>& selectedProfileRunner() const { return m_selectedProfileRunner; }
    // The recorded app name of the ticked entries when it is not installed.
    const std::optional<QString>& selectedProfileRunnerName() const { return m_selectedProfileRunnerName; }
    // Present while the new-profile sheet is shown: "" opens it.
    const std::optional<QString>& newProfileName() const { return m_newProfileName; }
    void setNewProfileName(const std::optional<QString>& name);
    // The targets the next new profile takes; none means the ticked rows. Not observed.
    const std::optional<QList<Target>>& pendingProfileTargets() const { return m_pendingProfileTargets; }
    void setPendingProfileTargets(const std::optional<QList<Target>>& targets)
    {
        m_pendingProfileTargets = targets;
    }
    // An app the user picked from disk for the ticked rows; forgotten on every selection.
    const std::optional<AppRef>& chosenRunner() const { return m_chosenRunner; }
    void setChosenRunner(const std::optional<AppRef>& runner);
    // The results of the last handler change, by target key.
    const QHash<QString, ApplyResult>& resultsByTarget() const { return m_resultsByTarget; }
    bool isApplying() const { return m_isApplying; }
    // The target a running change is writing.
    const std::optional<Target>& currentTarget() const { return m_currentTarget; }
    // The newest five recorded changes, newest first.
    const QList<HandlerSnapshot>& recentChanges() const { return m_recentChanges; }
    // Every set writes "sidebarMode".
    SidebarMode sidebarMode() const { return m_sidebarMode; }
    void setSidebarMode(SidebarMode mode);
    // The status message. A text is first offered to the message handler; what it does not show stays for
    // the main window, which sets none when its alert is dismissed.
    const std::optional<QString>& message() const { return m_message; }
    void setMessage(const std::optional<QString>& message);
    // A change writes "showsMenuBarItem" and tells the shell.
    bool showsMenuBarItem() const { return m_showsMenuBarItem; }
    void setShowsMenuBarItem(bool shows);
    bool launchesAtLogin() const { return m_launchesAtLogin; }
    // The settings tab last shown; the settings window stores it.
    PreferencesTab preferencesTab() const { return m_preferencesTab; }
    void setPreferencesTab(PreferencesTab tab);
    const ChooserSet& choosers() const { return m_choosers; }
    const QList<AppGroup>& appGroups() const { return m_appGroups; }
    // The chooser the chooser sheet edits; the sheet shows while it is set, and cancelling sets none. The
    // profile id stays behind a cancel: the next begin sets it anew.
    const std::optional<Chooser>& editingChooser() const { return m_editingChooser; }
    void setEditingChooser(const std::optional<Chooser>& chooser);
    // The profile whose entry the chooser sheet edits; none for the chooser set. Not observed.
    const std::optional<QString>& editingChooserProfileID() const { return m_editingChooserProfileID; }
    const WebRouting& webRouting() const { return m_webRouting; }
    // The installed apps behind the web routing's link and HTML-file apps.
    const std::optional<AppRef>& linkRunner() const { return m_linkRunner; }
    const std::optional<AppRef>& htmlRunner() const { return m_htmlRunner; }
    // Where web links and web files go while Quorvalen holds the browser slot, as forwarding picks them now:
    // the stored choice where it is installed, else another browser; none where no other app opens web links.
    std::optional<AppRef> webLinkDestination() const;
    std::optional<AppRef> webFileDestination() const;
    // The text of the rename field; none when no rename runs.
    const std::optional<QString>& titleDraft() const { return m_titleDraft; }
    void setTitleDraft(const std::optional<QString>& draft);
    SyncMode syncMode() const { return m_syncMode; }
    // The custom sync folder's path.
    const std::optional<QString>& syncFolder() const { return m_syncFolder; }
    bool isSyncAvailable() const { return m_isSyncAvailable; }
    // The portable files found where a sync switch would go, while it waits for "adopt or replace".
    const std::optional<QStringList>& pendingCloudFiles() const { return m_pendingCloudFiles; }
    const std::optional<PendingSync>& pendingSync() const { return m_pendingSync; }
    // The installed picture of the current handlers; empty until the first read arrives.
    const HandlerCache& cache() const { return m_cache; }
    // The release notes, in file order; constant for the run.
    const QList<Changelog::Release>& changelog() const { return m_changelog; }
    bool isShowingWhatsNew() const { return m_isShowingWhatsNew; }
    void setIsShowingWhatsNew(bool showing);
    bool isWhatsNewHighlighted() const { return m_isWhatsNewHighlighted; }
    void setIsWhatsNewHighlighted(bool highlighted);
    bool isShowingJump() const { return m_isShowingJump; }
    void setIsShowingJump(bool showing);
    bool isShowingRouterIntro() const { return m_isShowingRouterIntro; }
    void setIsShowingRouterIntro(bool showing);
    // A change is stored in the router-mode setting, then told to the shell.
    bool isRouterMode() const { return m_isRouterMode; }
    void setIsRouterMode(bool on);
    bool isHandingBackTypes() const { return m_isHandingBackTypes; }
    const std::optional<QString>& handBackReport() const { return m_handBackReport; }
    bool isUninstalling() const { return m_isUninstalling; }
    // The association an uninstall is restoring.
    const std::optional<QString>& uninstallStep() const { return m_uninstallStep; }
    // How many associations an uninstall's reset would change; none while counting.
    const std::optional<int>& resetPromptCount() const { return m_resetPromptCount; }

    // ---- Start-up, reload and settings.

    // Re-reads what can change outside the model: reviews outside changes first, then the documents, router
    // mode, sync settings and snapshots; drops a vanished selection, rebuilds the rows, re-reads the picture.
    void reload();
    // Changes recorded outside the model's own operations (a forward's hand-back in this process) join the
    // recent changes, and the handlers are read again; nothing happens when none was recorded.
    void readChangesRecordedElsewhere();
    // Switches launch at login; a failure is reported in `message`, and the switch then shows the real state.
    void setLaunchesAtLogin(bool launches);
    // Re-reads launch at login, then asks the shell to show the settings on the tab.
    void showPreferences(PreferencesTab tab);

    // ---- Selection and navigation.

    // Selects, remembers the selection, clears filter, scope, results and the picked app, rebuilds the rows.
    // Selecting the current item again does all of it too.
    void select(const SidebarSelection& selection);
    std::optional<FileGroup> selectedGroup() const;
    std::optional<Profile> selectedProfile() const;
    // Found among the apps in use only, so none while the app opens nothing known.
    std::optional<AppRef> selectedApp() const;
    std::optional<FileGroup> group(const QString& id) const;
    // Extension categories without the catch-all (the all-types row stands for it), by name.
    QList<FileGroup> fileGroupsByName() const;
    // Scheme categories, their catch-all last.
    QList<FileGroup> schemeGroupsByName() const;
    QList<Profile> profilesByName() const;
    // Categories by name in the user's locale, numbers by value, catch-alls last; equal names keep order.
    static QList<FileGroup> byName(QList<FileGroup> groups);

    // ---- Apps in use and quick jump.

    // Every app that opens a known target now, Quorvalen aside: most targets first, then by name.
    QList<AppUse> appsInUse() const;
    // Profiles, apps, then extensions matching the typed text; at most twelve.
    QList<JumpItem> jumpItems(const QString& query) const;
    // Closes the quick jump and shows the entry.
    void jump(const JumpItem& item);

    // ---- Type rows and their ticks.

    // The resolved targets of the ticked rows, in row order, without unresolved and browser-owned ones.
    QList<ResolvedTarget> enabledTargets() const;
    // The targets of the ticked rows, in row order.
    QList<Target> selectedTargets() const;
    bool hasSelection() const;
    bool selectedAreAllUndeclared() const;
    // Ticks the first row of the target; nothing when no row has it.
    void setEnabled(bool enabled, const Target& target);
    // Ticks every resolved visible row; hidden rows keep their tick.
    void setAllEnabled(bool enabled);
    // Takes the ticked targets and their companions out of the selected category.
    void removeSelected();
    // Recomputes the apps offered for the ticked rows (after an app was picked for them).
    void reloadRunnerChoices();

    // ---- Handler changes. While one runs (isApplying) each of these does nothing.

    void setHandler(const AppRef& app, const Target& target);
    void clearHandler(const Target& target);
    void restoreRecordedDefault(const Target& target);
    void restoreRecordedDefaultForSelectedTypes();
    // The one recorded default name shared by the ticked rows.
    std::optional<QString> selectedRecordedDefaultName() const;
    bool hasSelectedRecordedDefault() const;
    // Applies selectedRunner to the ticked rows.
    void applySelectedTypes();
    // An application picked on disk; none when cancelled, not an application, or Quorvalen.
    std::optional<AppRef> chooseApp();
    void chooseRunnerForSelectedTypes();
    std::optional<ApplyResult> result(const Target& target) const;

    // Applies a profile in one step; may ask to confirm first.
    void apply(const Profile& profile);
    // Undoes the newest recorded change.
    void revertLast();

    // ---- Categories.

    void beginTitleEdit(const QString& current);
    void commitTitleEdit();
    void cancelTitleEdit();
    // Replaces the category with the same id, saves the categories, rebuilds the rows.
    void update(const FileGroup& group);
    // Replaces the profile with the same id, saves the profiles, rebuilds its rows when it is selected.
    void update(const Profile& profile);
    void addTargets(const QString& text);
    void addGroup(Target::Kind kind);
    void duplicate(const FileGroup& group);
    void deleteGroup(const FileGroup& group);
    void restoreDefaultGroups();
    void move(const QList<Target>& targets, const QList<Target>& ticked, const FileGroup& destination);
    // Takes every occurrence of the target out of the selected category (not a catch-all).
    void removeTarget(const Target& target);
    // Completions for the add-types field, at most eight.
    QList<Target> suggestions(const QString& text) const;
    // Matches of the search in other categories, while the list shown has none.
    QList<GroupMatch> matchesInOtherGroups() const;

    // ---- Profiles.

    QList<Target> selectedProfileTargets() const;
    bool hasProfileSelection() const;
    std::optional<Target::Kind> profileKind() const;
    std::optional<QString> selectedProfileRecordedDefaultName() const;
    bool hasSelectedProfileRecordedDefault() const;
    void setProfileEnabled(bool enabled, const Target& target);
    void setAllProfileEnabled(bool enabled);
    void addProfile();
    void duplicate(const Profile& profile);
    void deleteProfile(const Profile& profile);
    void confirmNewProfile();
    void cancelNewProfile();
    void addTargets(const QList<Target>& targets, const Profile& profile);
    void setEntryRunner(const AppRef& app, const Target& target, const Profile& profile);
    void clearEntryRunner(const Target& target, const Profile& profile);
    void removeEntry(const Target& target, const Profile& profile);
    void setRunnerForSelectedEntries(const AppRef& app, const Profile& profile);
    void clearRunnerForSelectedEntries(const Profile& profile);
    void removeSelectedEntries(const Profile& profile);
    void restoreRecordedDefaultEntry(const Target& target, const Profile& profile);
    void restoreRecordedDefaultForSelectedEntries(const Profile& profile);

    // ---- Choosers and app groups.

    void beginChooser(const Target& target, const std::optional<Profile>& profile);
    bool isChooser(const Target& target, const std::optional<QString>& profileID) const;
    void saveChooser(const Chooser& chooser);
    void removeChooser(const Target& target, const std::optional<QString>& profileID);
    void saveAppGroup(const QString& name, const QList<Runner>& apps);
    void deleteAppGroup(const AppGroup& group);
    void askEveryTime(const AppGroup& group);

    // ---- Router mode, browser slot, web routing and hand-back.

    int directlyBoundTypeCount() const;
    bool holdsBrowserSlot() const;
    void setLinkRunner(const AppRef& app);
    void setHTMLRunner(const AppRef& app);
    void takeBrowserSlot();
    void releaseBrowserSlot(const AppRef& app);
    void handBackUnroutedTypes();
    void openDefaultBrowserSettings();

    // ---- Home-page warnings.

    QList<SetupWarning> setupWarnings() const;
    QString browserSlotNotice() const;
    QList<ChooserNotInForce> choosersNotInForce() const;

    // ---- Review of outside changes.

    // Reports routes that failed their signature (once per run) and asks about setup files changed outside
    // Quorvalen; returns when the user has answered.
    void reviewOutsideChanges();

    // ---- Uninstall.

    void countResetPrompts();
    void uninstall(bool restoringConfiguration, bool removingSyncedSetup);

    // ---- Sync folder and backup.

    void setSync(SyncMode mode);
    void finishSync(SyncMode mode, const std::optional<QString>& folder, SyncStart start);
    void cancelSync();
    QString syncDescription() const;
    void exportSettings();
    void importSettings();

Q_SIGNALS:
    void groupsChanged();
    void profilesChanged();
    void selectionChanged();
    void rowsChanged();
    void isSelectingChanged();
    void extensionFilterChanged();
    void rowScopeChanged();
    void visibleRowsChanged();
    void runnerChoicesChanged();
    void selectedRunnerChanged();
    void bulkMoveDestinationsChanged();
    void otherTargetsChanged();
    void allTargetsChanged();
    void profileRowsChanged();
    void visibleProfileRowsChanged();
    void profileRunnerChoicesChanged();
    void selectedProfileRunnerChanged();
    void selectedProfileRunnerNameChanged();
    void newProfileNameChanged();
    void chosenRunnerChanged();
    void resultsByTargetChanged();
    void isApplyingChanged();
    void currentTargetChanged();
    void recentChangesChanged();
    void sidebarModeChanged();
    void messageChanged();
    void showsMenuBarItemChanged();
    void launchesAtLoginChanged();
    void preferencesTabChanged();
    void choosersChanged();
    void appGroupsChanged();
    void editingChooserChanged();
    void webRoutingChanged();
    void linkRunnerChanged();
    void htmlRunnerChanged();
    void titleDraftChanged();
    void syncModeChanged();
    void syncFolderChanged();
    void isSyncAvailableChanged();
    void pendingCloudFilesChanged();
    void cacheChanged();
    void isShowingWhatsNewChanged();
    void isWhatsNewHighlightedChanged();
    void isShowingJumpChanged();
    void isShowingRouterIntroChanged();
    void allSchemesChanged();
    void isRouterModeChanged();
    void isHandingBackTypesChanged();
    void handBackReportChanged();
    void isUninstallingChanged();
    void uninstallStepChanged();
    void resetPromptCountChanged();

private:
    friend class AppModelProbe;

    // Fields without equality (row lists, the handler picture) tell on every set.
    enum class Notify
    {
        OnChange,
        Always
    };

    // The observation rule, once for every field: an equal value is stored without telling anyone; a
    // different one is stored and told once. Returns whether the value differed (always true for fields
    // that tell on every set), for setters whose effect runs only on a change.
    template<Notify notify = Notify::OnChange, class T, class V>
    bool observe(T& field, V&& value, void (AppModel::*changed)())
    {
        bool differs = true;
        if constexpr (notify == Notify::OnChange)
            differs = !(field == value);
        field = std::forward<V>(value);
        if (differs)
            Q_EMIT(this->*changed)();
        return differs;
    }

    // Setters of the fields only the model's own operations change.
    void setGroups(const QList<FileGroup>& groups);
    void setProfiles(const QList<Profile>& profiles);
    void setSelection(const std::optional<SidebarSelection>& selection);
    void setRows(const QList<TargetRow>& rows);
    void setVisibleRows(const QList<TargetRow>& rows);
    void setRunnerChoices(const QList<AppRef>& choices);
    void setBulkMoveDestinations(const QList<FileGroup>& destinations);
    void setOtherTargets(const QMap<Target::Kind, QList<Target>>& targets);
    void setAllTargets(const QList<Target>& targets);
    void setAllSchemes(const QList<Target>& targets);
    void setProfileRows(const QList<ProfileRow>& rows);
    void setVisibleProfileRows(const QList<ProfileRow>& rows);
    void setProfileRunnerChoices(const QList<AppRef>& choices);
    void setSelectedProfileRunner(const std::optional<AppRef>& runner);
    void setSelectedProfileRunnerName(const std::optional<QString>& name);
    void setResultsByTarget(const QHash<QString, ApplyResult>& results);
    void setIsApplying(bool applying);
    void setCurrentTarget(const std::optional<Target>& target);
    void setRecentChanges(const QList<HandlerSnapshot>& changes);
    void setLaunchesAtLoginState(bool launches);
    void setChoosers(const ChooserSet& choosers);
    void setAppGroups(const QList<AppGroup>& groups);
    void setEditingChooserProfileID(const std::optional<QString>& id) { m_editingChooserProfileID = id; }
    void setWebRouting(const WebRouting& routing);
    void setLinkRunnerState(const std::optional<AppRef>& app);
    void setHtmlRunnerState(const std::optional<AppRef>& app);
    void setSyncMode(SyncMode mode);
    void setSyncFolder(const std::optional<QString>& folder);
    void setIsSyncAvailable(bool available);
    void setPendingCloudFiles(const std::optional<QStringList>& files);
    void setPendingSync(const std::optional<PendingSync>& pending) { m_pendingSync = pending; }
    void setCache(const HandlerCache& cache);
    void setIsHandingBackTypes(bool handingBack);
    void setHandBackReport(const std::optional<QString>& report);
    void setIsUninstalling(bool uninstalling);
    void setUninstallStep(const std::optional<QString>& step);
    void setResetPromptCount(const std::optional<int>& count);

    // ---- Start-up and reload.
    void readSyncSettings();
    void restoreSelectionIfGone();
    QList<HandlerSnapshot> newestSnapshots() const;
    // Each reads its document from its store and remembers it as last read (the categories with built-in
    // names in the user's language).
    QList<FileGroup> readGroups();
    QList<Profile> readProfiles();
    QList<AppGroup> readAppGroups();

    // ---- Rows.
    void reloadOtherTargets();
    void reloadRows();
    void refilter();
    // The app that opens the most rows of the list.
    std::optional<AppRef> likeliestRunner() const;

    // ---- Handler picture.
    struct CacheTask;
    void reloadCache();
    void refreshCache(const QList<Association>& changed, const QList<Target>& targets);
    void install(const HandlerCache& cache);
    QMap<QString, Runner> baselines(const HandlerCache& cache) const;
    std::optional<ResolvedTarget> resolvedTarget(const Target& target);
    QList<AppRef> candidates(const std::optional<ResolvedTarget>& resolved) const;
    std::optional<Runner> recordedDefault(const std::optional<ResolvedTarget>& resolved,
                                          const std::optional<AppRef>& opener) const;
    QList<Runner> referencedRunners() const;
    std::optional<AppRef> opener(const Target& target) const;
    std::optional<AppRef> routeTarget(const std::optional<AppRef>& handler,
                                      const std::optional<ResolvedTarget>& resolved) const;
    // The content type each chooser's extension stands for → its target (the first, where two extensions of
    // one type ask).
    QHash<QString, Target> askingTypes();
    // The target whose chooser the row's files ask as, where that is not the row's own: the chooser of the
    // type that holds it, for a row Quorvalen holds with no route to go by.
    std::optional<Target> followedChooser(const TargetRow& row,
                                          const QHash<QString, Target>& askingTypes) const;
    static QCoro::Task<> runRead(QPointer<AppModel> model, std::shared_ptr<CacheTask> task,
                                 AssocEnvironment env, QList<Target> targets, QList<Runner> runners,
                                 QList<Route> routes);
    static QCoro::Task<> runRefresh(QPointer<AppModel> model, std::shared_ptr<CacheTask> task,
                                    std::shared_ptr<CacheTask> predecessor, QList<Association> changed,
                                    QList<Target> targets);

    // ---- Handler changes.
    // The engine work of one change; every engine call it makes reports progress through the function given.
    using Work = std::function<QCoro::Task<QList<ApplyResult>>(const AssociationEngine::Progress&)>;
    // The one road every handler change takes.
    void run(const QList<Target>& stopAsking, Work work);
    std::optional<QString> chooseApplication();
    SaveResult stopAsking(const QList<Target>& targets);
    // The failures of a change, and the paragraphs of saves that did not happen, as one message.
    void reportFailures(const QList<ApplyResult>& results, const QStringList& notSavedParagraphs = {});
    // Tells the user, in one message, of every save of the setup that did not happen; saves that took say
    // nothing. A failed save is never only logged.
    void reportSaves(std::initializer_list<SaveResult> saves);
    // The same, or `success` when every save took: a change that will be lost at the next start is never
    // reported as done.
    void reportSaves(std::initializer_list<SaveResult> saves, const QString& success);
    static QStringList notSaved(std::initializer_list<SaveResult> saves);
    bool confirmPrompts(int writes);

    // ---- Saving the categories, profiles and app groups.
    // A document saved on its file as it is now: whether it was written, and what to tell of records another
    // computer changed as well.
    struct DocumentSave
    {
        SaveResult saved;
        std::optional<QString> changedElsewhere;
    };
    // Each saves its document as edited on the file as it is now: what another computer sharing the folder
    // changed there since this model last read or wrote it stays, and the model then holds the result.
    DocumentSave saveGroups(const QList<FileGroup>& edited);
    DocumentSave saveProfiles(const QList<Profile>& edited);
    DocumentSave saveAppGroups(const QList<AppGroup>& edited);
    // A selection whose category or profile the edit kept but the other computer's changes took away goes
    // home.
    void followSavedDocument(bool selectedWasKept);
    // Tells of a save that did not happen and of records changed on both sides; with `success`, that text
    // when the save took.
    void reportSave(const DocumentSave& save, const std::optional<QString>& success = std::nullopt);

    // ---- Profiles.
    // Replaces the stored profile with the same id and saves the profiles; none when there is no such
    // profile.
    std::optional<DocumentSave> replaceProfile(const Profile& profile);
    void reloadProfileRows();
    void refilterProfileRows();
    void reloadProfileBulkChoices();
    // The apps offered for targets: every app any of them lists (and, for extensions, the apps routes lead
    // to), Quorvalen left out, each once, by name.
    QList<AppRef> candidates(const QList<Target>& targets);
    std::optional<AppRef> installed(const Runner& runner) const;
    QList<ProfileEntry> entries(const QList<Target>& targets) const;
    void setEntryRunnerRecord(const std::optional<Runner>& runner, const QList<Target>& targets,
                              const Profile& profile);

    // The element to select after the one with `id` is gone: the next one, else the one before it.
    template<class T>
    static std::optional<T> neighbour(const QString& id, QList<T> list)
    {
        const auto found =
            std::find_if(list.cbegin(), list.cend(), [&](const T& item) { return item.id == id; });
        if (found == list.cend())
            return std::nullopt;
        const qsizetype position = found - list.cbegin();
        list.removeAt(position);
        if (list.isEmpty())
            return std::nullopt;
        return list.at(std::min(position, list.size() - 1));
    }

    // ---- Choosers, uninstall, sync.
    bool confirmIncomplete(const UninstallReport& report);
    std::optional<QString> chooseSyncFolder();
    void relocate(const Locations& locations);

    // Constant for the run.
    const std::optional<QString> m_builtInGroupsFile;
    const QStringList m_declaredTypes;
    const SelectionStore m_selectionStore;
    const QList<Changelog::Release> m_changelog;
    const AppModelServices m_services;

    // Replaced when the portable folder moves.
    AssocEnvironment m_env;

    QList<FileGroup> m_groups;
    QList<Profile> m_profiles;
    // The documents as their files held them when this model last read or wrote them (categories under
    // their stored names): what an edit changed is told from what another computer changed by these.
    QList<FileGroup> m_groupsLastRead;
    QList<Profile> m_profilesLastRead;
    QList<AppGroup> m_appGroupsLastRead;
    std::optional<SidebarSelection> m_selection;
    QList<TargetRow> m_rows;
    bool m_isSelecting = false;
    QString m_extensionFilter;
    RowScope m_rowScope = RowScope::All;
    QList<TargetRow> m_visibleRows;
    QList<AppRef> m_runnerChoices;
    std::optional<AppRef> m_selectedRunner;
    QList<FileGroup> m_bulkMoveDestinations;
    QMap<Target::Kind, QList<Target>> m_otherTargets;
    QList<Target> m_allTargets;
    QList<ProfileRow> m_profileRows;
    QList<ProfileRow> m_visibleProfileRows;
    QList<AppRef> m_profileRunnerChoices;
    std::optional<AppRef> m_selectedProfileRunner;
    std::optional<QString> m_selectedProfileRunnerName;
    std::optional<QString> m_newProfileName;
    std::optional<QList<Target>> m_pendingProfileTargets;
    std::optional<AppRef> m_chosenRunner;
    QHash<QString, ApplyResult> m_resultsByTarget;
    bool m_isApplying = false;
    std::optional<Target> m_currentTarget;
    QList<HandlerSnapshot> m_recentChanges;
    SidebarMode m_sidebarMode = SidebarMode::Types;
    std::optional<QString> m_message;
    MessageHandler m_messageHandler;
    bool m_showsMenuBarItem = true;
    std::function<void(bool)> m_onMenuBarVisibilityChange;
    bool m_launchesAtLogin = false;
    PreferencesTab m_preferencesTab = PreferencesTab::General;
    std::function<void(PreferencesTab)> m_openPreferences;
    bool m_hidesSetupWarnings = false;
    std::function<void()> m_focusFilter;
    ChooserSet m_choosers;
    QList<AppGroup> m_appGroups;
    std::optional<Chooser> m_editingChooser;
    std::optional<QString> m_editingChooserProfileID;
    WebRouting m_webRouting;
    std::optional<AppRef> m_linkRunner;
    std::optional<AppRef> m_htmlRunner;
    std::optional<QString> m_titleDraft;
    SyncMode m_syncMode = SyncMode::off;
    std::optional<QString> m_syncFolder;
    bool m_isSyncAvailable = true;
    std::optional<QStringList> m_pendingCloudFiles;
    std::optional<PendingSync> m_pendingSync;
    HandlerCache m_cache;
    // Resolutions of targets the picture lacks, until the next install.
    QHash<QString, ResolvedTarget> m_extraResolved;
    // The latest read or refresh of the picture; the only task the model keeps.
    std::shared_ptr<CacheTask> m_cacheTask;
    bool m_isShowingWhatsNew = false;
    bool m_isWhatsNewHighlighted = false;
    bool m_isShowingJump = false;
    bool m_isShowingRouterIntro = false;
    QList<Target> m_allSchemes;
    bool m_isRouterMode = false;
    std::function<void(bool)> m_onRouterModeChange;
    bool m_isHandingBackTypes = false;
    std::optional<QString> m_handBackReport;
    bool m_isUninstalling = false;
    std::optional<QString> m_uninstallStep;
    std::optional<int> m_resetPromptCount;
    // The rejected-routes alert shows once per run.
    bool m_isReviewingRoutes = false;
};

size_t qHash(const AppModel::SetupWarning& warning, size_t seed = 0);
