#pragma once

// The one table of the catalogue's keys. AppCopy's members, its key constants and the tests that check the
// text tables are all generated from these lists, so code and tables cannot drift apart.

// X(Group, prefix, member): the plain text AppCopy::Group::member(), under the key "prefix.member".
// clang-format off
#define QUORVALEN_APPCOPY_PLAIN_TEXTS(X) \
    X(Menu, menu, checkForUpdates) X(Menu, menu, go) X(Menu, menu, hideOthers) X(Menu, menu, showAll) \
    X(Menu, menu, edit) X(Menu, menu, undo) X(Menu, menu, redo) X(Menu, menu, cut) X(Menu, menu, copy) \
    X(Menu, menu, paste) X(Menu, menu, selectAll) X(Menu, menu, view) X(Menu, menu, window) \
    X(Menu, menu, minimize) X(Menu, menu, close) X(Menu, menu, toggleSidebar) X(Menu, menu, toggleSidebarHelp) \
    \
    X(Preferences, preferences, open) X(Preferences, preferences, general) X(Preferences, preferences, startup) \
    X(Preferences, preferences, webLinks) X(Preferences, preferences, launchAtLogin) \
    X(Preferences, preferences, launchAtLoginDetail) X(Preferences, preferences, changeFolder) \
    \
    X(HandBack, handBack, title) X(HandBack, handBack, button) X(HandBack, handBack, detail) \
    X(HandBack, handBack, inProgress) \
    \
    X(Uninstall, uninstall, title) X(Uninstall, uninstall, button) \
    X(Uninstall, uninstall, confirmTitle) X(Uninstall, uninstall, deleteSharedSetup) X(Uninstall, uninstall, resetButton) \
    X(Uninstall, uninstall, resetDetail) X(Uninstall, uninstall, resetCounting) X(Uninstall, uninstall, keepButton) \
    X(Uninstall, uninstall, keepDetail) X(Uninstall, uninstall, inProgress) X(Uninstall, uninstall, incompleteTitle) \
    X(Uninstall, uninstall, incompleteContinue) X(Uninstall, uninstall, doneTitle) \
    \
    X(MenuBar, menuBar, tooltip) X(MenuBar, menuBar, applyProfile) X(MenuBar, menuBar, noProfiles) \
    X(MenuBar, menuBar, applying) X(MenuBar, menuBar, open) X(MenuBar, menuBar, show) X(MenuBar, menuBar, showHelp) \
    \
    X(Sidebar, sidebar, profiles) X(Sidebar, sidebar, categories) X(Sidebar, sidebar, allTypes) \
    X(Sidebar, sidebar, home) X(Sidebar, sidebar, links) X(Sidebar, sidebar, types) X(Sidebar, sidebar, apps) \
    X(Sidebar, sidebar, modeTitle) X(Sidebar, sidebar, noProfiles) X(Sidebar, sidebar, addProfile) \
    X(Sidebar, sidebar, addCategory) X(Sidebar, sidebar, addHandlerCategory) X(Sidebar, sidebar, newProfileName) \
    X(Sidebar, sidebar, newCategoryName) X(Sidebar, sidebar, newHandlerCategoryName) \
    X(Sidebar, sidebar, duplicate) X(Sidebar, sidebar, reload) X(Sidebar, sidebar, exportSettings) \
    X(Sidebar, sidebar, importSettings) X(Sidebar, sidebar, restoreDefaults) \
    X(Sidebar, sidebar, restoreDefaultsTitle) X(Sidebar, sidebar, restoreDefaultsConfirm) \
    X(Sidebar, sidebar, restoreDefaultsMessage) \
    \
    X(Header, header, namePlaceholder) X(Header, header, rename) X(Header, header, duplicate) \
    X(Header, header, deleteConfirm) X(Header, header, deleteMessage) X(Header, header, filterPlaceholder) \
    \
    X(About, about, termsOfUse) X(About, about, acknowledgements) \
    \
    X(Common, common, cancel) X(Common, common, done) X(Common, common, ok) X(Common, common, select) \
    \
    X(List, list, routedHelp) X(List, list, unknownTag) X(List, list, urlSchemeSubtitle) X(List, list, managedHelp) \
    X(List, list, managedUnsetHelp) X(List, list, unknownHelp) X(List, list, unknownSchemeHelp) \
    X(List, list, unresolvedHelp) X(List, list, webLinksButton) X(List, list, webManagedHelp) \
    X(List, list, webManagedSchemeHelp) \
    \
    X(RowHelp, rowHelp, proxyFallback) \
    \
    X(Picker, picker, none) X(Picker, picker, revertToDefault) X(Picker, picker, choose) \
    X(Picker, picker, filterApps) X(Picker, picker, noApps) X(Picker, picker, selectAnApp) X(Picker, picker, noApp) \
    X(Picker, picker, notSet) X(Picker, picker, details) X(Picker, picker, contentType) X(Picker, picker, filedUnder) \
    \
    X(Footer, footer, selectAll) X(Footer, footer, selectNone) X(Footer, footer, openWith) X(Footer, footer, opensIn) \
    X(Footer, footer, applyProfile) X(Footer, footer, removeFromProfile) X(Footer, footer, done) \
    X(Footer, footer, selectHelp) X(Footer, footer, addTypes) X(Footer, footer, moreActions) \
    \
    X(Sections, sections, asks) X(Sections, sections, noApp) X(Sections, sections, notSet) \
    X(Sections, sections, webLinks) X(Sections, sections, notInstalled) X(Sections, sections, deselectAll) \
    X(Sections, sections, unfiled) X(Sections, sections, scopeAll) X(Sections, sections, scopeChanged) \
    X(Sections, sections, scopeAsking) X(Sections, sections, scopeFiles) X(Sections, sections, scopeLinks) \
    \
    X(Actions, actions, addToProfile) X(Actions, actions, newProfile) X(Actions, actions, moveToCategory) \
    X(Actions, actions, removeFromCategory) X(Actions, actions, removeFromProfile) \
    \
    X(Category, category, allTypes) X(Category, category, addPlaceholder) X(Category, category, addSchemePlaceholder) \
    X(Category, category, add) X(Category, category, emptyAllTypes) X(Category, category, emptyCatchAll) \
    X(Category, category, empty) X(Category, category, emptySchemes) \
    \
    X(Profile, profile, emptyTitle) X(Profile, profile, emptyDetail) X(Profile, profile, newTitle) \
    X(Profile, profile, newDetail) X(Profile, profile, create) X(Profile, profile, confirmRouterHint) \
    X(Profile, profile, confirmContinue) X(Profile, profile, confirmNotNow) \
    \
    X(Router, router, title) X(Router, router, whatIsThisHelp) X(Router, router, detail) X(Router, router, offDetail) \
    X(Router, router, takesEffectOnNextChange) X(Router, router, caveats) X(Router, router, offKeepsRoutes) \
    \
    X(RouterIntro, routerIntro, title) X(RouterIntro, routerIntro, tldr) X(RouterIntro, routerIntro, why) \
    X(RouterIntro, routerIntro, solution) X(RouterIntro, routerIntro, security) \
    X(RouterIntro, routerIntro, securityLink) X(RouterIntro, routerIntro, enjoy) X(RouterIntro, routerIntro, turnOn) \
    X(RouterIntro, routerIntro, notNow) \
    \
    X(Jump, jump, button) X(Jump, jump, menuItem) X(Jump, jump, noMatches) \
    \
    X(Dashboard, dashboard, whatsNew) X(Dashboard, dashboard, sync) X(Dashboard, dashboard, syncOff) \
    X(Dashboard, dashboard, syncICloud) X(Dashboard, dashboard, syncCustom) X(Dashboard, dashboard, syncUnavailable) \
    \
    X(Home, home, title) X(Home, home, subtitle) X(Home, home, profiles) X(Home, home, apps) X(Home, home, apply) \
    X(Home, home, routerSummary) X(Home, home, howItWorks) X(Home, home, settings) X(Home, home, recentChanges) \
    X(Home, home, undo) X(Home, home, fix) X(Home, home, asks) \
    \
    X(Empty, empty, title) X(Empty, empty, detail) \
    \
    X(WebLinks, webLinks, detail) X(WebLinks, webLinks, slotTitle) X(WebLinks, webLinks, links) \
    X(WebLinks, webLinks, linksDetail) X(WebLinks, webLinks, files) X(WebLinks, webLinks, filesDetail) \
    X(WebLinks, webLinks, held) X(WebLinks, webLinks, heldDetail) X(WebLinks, webLinks, noBrowser) \
    X(WebLinks, webLinks, refresh) X(WebLinks, webLinks, giveBack) X(WebLinks, webLinks, systemSettings) \
    X(WebLinks, webLinks, take) \
    \
    X(Sync, sync, title) X(Sync, sync, message) X(Sync, sync, adopt) X(Sync, sync, replace) X(Sync, sync, off) \
    X(Sync, sync, menu) X(Sync, sync, iCloud) X(Sync, sync, custom) X(Sync, sync, customHelp) \
    X(Sync, sync, choosePrompt) X(Sync, sync, locationThisMac) X(Sync, sync, locationICloud) \
    X(Sync, sync, locationFolder) \
    \
    X(Message, message, restoredDefaults) X(Message, message, nothingToRevert) \
    X(Message, message, profileUnappliable) X(Message, message, noBrowserToForwardTo) \
    X(Message, message, schemeNotDeclared) X(Message, message, runningDoesNotAnswer) \
    \
    X(Panel, panel, select) X(Panel, panel, browse) X(Panel, panel, chooseApp) \
    \
    X(Message, message, restoreDefaultsFailed) \
    \
    X(Chooser, chooser, noApps) X(Chooser, chooser, copyPath) X(Chooser, chooser, revealInFinder) \
    X(Chooser, chooser, action) X(Chooser, chooser, sheetTitle) X(Chooser, chooser, addApp) \
    X(Chooser, chooser, moveUp) X(Chooser, chooser, moveDown) X(Chooser, chooser, removeApp) \
    X(Chooser, chooser, save) X(Chooser, chooser, stop) X(Chooser, chooser, empty) X(Chooser, chooser, lostTag) \
    X(Chooser, chooser, reclaimWarning) X(Chooser, chooser, tagHelp) X(Chooser, chooser, profileSave) \
    X(Chooser, chooser, profileStop) X(Chooser, chooser, appGroupMenu) X(Chooser, chooser, useAppGroup) \
    X(Chooser, chooser, saveAppGroup) X(Chooser, chooser, deleteAppGroup) \
    X(Chooser, chooser, appGroupNamePlaceholder) X(Chooser, chooser, saveAppGroupButton) \
    X(Chooser, chooser, appGroupHint) X(Chooser, chooser, pathPlaceholder) X(Chooser, chooser, pathHint) \
    \
    X(Integrity, integrity, routesTitle) X(Integrity, integrity, settingsTitle) X(Integrity, integrity, webLinks) \
    X(Integrity, integrity, choosers) X(Integrity, integrity, useNew) X(Integrity, integrity, keepMine) \
    \
    X(Dispatcher, dispatcher, noAppDetail) X(Dispatcher, dispatcher, chooseApp) X(Dispatcher, dispatcher, cancel)

// R(Group, prefix, member, name): a plain text whose member cannot carry its key's name, under "prefix.name"
// ("off" is taken by another text; the others are C++ keywords).
#define QUORVALEN_APPCOPY_RENAMED_TEXTS(R) \
    R(Sync, sync, off_, offOption) R(Sidebar, sidebar, delete_, delete) R(Header, header, delete_, delete) \
    R(Actions, actions, delete_, delete) R(Common, common, and_, and) R(Panel, panel, export_, export) \
    R(Panel, panel, import_, import)

// K(prefix, name): the keys that formatted texts read, and the plain text that adds a suffix to its own;
// each becomes the constant AppCopyKey::prefix_name.
#define QUORVALEN_APPCOPY_TEXT_KEYS(K) \
    K(jump, placeholder) \
    K(menu, about) K(menu, hide) K(menu, quit) \
    K(preferences, loginItemFailed) \
    K(handBack, report) K(handBack, reportNone) \
    K(uninstall, syncedMessage) K(uninstall, resetWarning) K(uninstall, resetWarningNone) \
    K(uninstall, incompleteMissing) K(uninstall, incompleteFailed) K(uninstall, keptUnrouted) \
    K(uninstall, keptFailed) K(uninstall, detail) K(uninstall, detailInstalled) K(uninstall, detailBuilt) \
    K(uninstall, confirmMessage) K(uninstall, confirmMessageInstalled) \
    K(uninstall, confirmMessageBuilt) K(uninstall, bundleNotTrashed) K(uninstall, bundleNotTrashedInstalled) \
    K(uninstall, bundleNotTrashedBuilt) \
    K(sidebar, copyName) K(sidebar, entryCount) \
    K(header, deleteTitle) K(header, moreActions) \
    K(about, version) \
    K(common, andMore) \
    K(list, aliasesHelp) K(list, dragPreviewMany) \
    K(rowHelp, change) K(rowHelp, changeRecorded) K(rowHelp, proxyWithoutTarget) K(rowHelp, proxyRouted) \
    K(rowHelp, schemeChoices) K(rowHelp, entryMissing) K(rowHelp, entryRecordsProxyWithoutTarget) \
    K(rowHelp, entryRecordsProxy) \
    K(picker, revertToDefaultApp) K(picker, noMatch) \
    K(footer, selectedCount) \
    K(category, countsAll) K(category, countsAllSchemes) K(category, countsSome) K(category, countsSomeSchemes) \
    K(category, countsSelected) K(category, catchAllCounts) K(category, nothingMatches) \
    K(category, nothingMatchesHere) K(category, foundElsewhere) K(category, moreGroups) \
    K(profile, countsAll) K(profile, countsSome) K(profile, countsApps) K(profile, confirmPrompts) \
    K(router, countsRouted) K(router, countsDirect) \
    K(dashboard, missingApps) \
    K(home, links) \
    K(webLinks, heldBy) K(webLinks, notice) K(webLinks, noticeBoth) K(webLinks, noticeLinks) \
    K(webLinks, noticeFiles) K(webLinks, noticeSeparately) K(webLinks, linksChosen) K(webLinks, linksElsewhere) \
    K(webLinks, linksNowhere) K(webLinks, filesChosen) K(webLinks, filesElsewhere) K(webLinks, filesNowhere) \
    K(sync, adopted) K(sync, replaced) \
    K(sync, failed) K(sync, unusable) K(sync, notSaved) \
    K(message, addedToProfile) K(message, defaultAppMissing) K(message, nothingToRevertMissing) \
    K(message, slotRefused) K(message, slotRefusedAnotherApp) K(message, exported) K(message, imported) \
    K(message, failure) K(message, note) K(message, notSaved) K(message, changedElsewhere) \
    K(chooser, title) K(chooser, settings) K(chooser, profileSheetDetail) K(chooser, sheetDetail) \
    K(chooser, lostHelp) K(chooser, anotherApp) K(chooser, notInForce) K(chooser, profileRowHelp) \
    K(chooser, schemeRefused) K(chooser, stopped) K(chooser, askWithGroup) \
    K(integrity, routesDetail) K(integrity, settingsDetail) \
    K(dispatcher, noApp) K(dispatcher, openIn) \
    K(dispatcher, openFailed) K(dispatcher, missing) K(dispatcher, noLinkApp) \
    K(changelog, fix) K(changelog, improved) K(changelog, new)
// clang-format on

// The prefix of the keys that name the built-in categories in every language: "group." and the category's id.
#define QUORVALEN_APPCOPY_GROUP_PREFIX "group."
