#pragma once

#include "AppCopyKeys.h"
#include "Changelog.h"
#include "FileGroup.h"
#include "KeepReport.h"
#include "ProgramCopy.h"
#include "Target.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtGlobal>

#include <optional>

// Every text the user reads, by key, in the user's language (ResourceBundle::module()). A key is the group's
// name starting in lower case, ".", and the text's name ("sidebar.apps" is AppCopy::Sidebar::apps()); a key
// without a text reads as the key itself.
//
// Plain texts are looked up on first use and keep that text for the rest of the run. Formatted texts look
// their keys up and fill them in the current locale at every call; the choice between keys (none, one, some
// or all; files or links) and the cutting of long lists happen here, never in the tables.
namespace AppCopy {

// The plain texts, one function per entry of the key table.
#define QUORVALEN_APPCOPY_DECLARE_TEXT(Group, prefix, member)                                                \
    namespace Group {                                                                                        \
    const QString& member();                                                                                 \
    }
#define QUORVALEN_APPCOPY_DECLARE_RENAMED_TEXT(Group, prefix, member, name)                                  \
    QUORVALEN_APPCOPY_DECLARE_TEXT(Group, prefix, member)
QUORVALEN_APPCOPY_PLAIN_TEXTS(QUORVALEN_APPCOPY_DECLARE_TEXT)
QUORVALEN_APPCOPY_RENAMED_TEXTS(QUORVALEN_APPCOPY_DECLARE_RENAMED_TEXT)
#undef QUORVALEN_APPCOPY_DECLARE_RENAMED_TEXT
#undef QUORVALEN_APPCOPY_DECLARE_TEXT

// The product's web addresses.
namespace App {
const QUrl& websiteURL();
const QUrl& supportURL();
const QUrl& termsURL();
const QUrl& acknowledgementsURL();
// The maker's data shown as written, in every language: the web site's domain name, the support e-mail
// address and the ownership notice.
const QString& websiteDomain();
const QString& supportAddress();
const QString& legalLine();
} // namespace App

namespace Menu {
QString about(const QString& appName);
QString hide(const QString& appName);
QString quit(const QString& appName);
} // namespace Menu

namespace Preferences {
QString loginItemFailed(const QString& description);
} // namespace Preferences

namespace HandBack {
QString report(qint64 count);
} // namespace HandBack

namespace Uninstall {
// The settings' line under Uninstall: what an uninstall removes, and what it leaves of the program.
QString detail(const ProgramCopy& copy);
// What the sheet says before an uninstall, with who removes the program afterwards.
QString confirmMessage(const ProgramCopy& copy);
// The last message of an uninstall: where the program is left, and how it goes.
QString bundleNotTrashed(const ProgramCopy& copy);
QString syncedMessage(const QString& location);
QString resetWarning(qint64 count);
// Up to two paragraphs, the apps that are not installed and the associations that could not be restored,
// each list sorted; empty when both lists are.
QString incomplete(const QStringList& missing, const QStringList& failed);
// What keeping the current apps left to the desktop: a paragraph of the associations held without a route
// to an installed app, then one per reason of the writes that failed, each list sorted; empty when clean.
QString keptIncomplete(const KeepReport& report);
} // namespace Uninstall

namespace Sidebar {
QString copyName(const QString& name);
QString entryCount(qint64 count);
} // namespace Sidebar

namespace Header {
QString deleteTitle(const QString& name);
QString moreActions(const QString& name);
} // namespace Header

namespace About {
QString version(const QString& version, const QString& build);
} // namespace About

namespace Common {
// A list cut short, with the number of items left out.
QString andMore(const QString& list, qint64 leftOut);
} // namespace Common

namespace List {
// The extensions that stand for the same type, each with its ".", at most `limit` of them.
QString aliasesHelp(const QStringList& aliases, qint64 limit);
QString dragPreview(const QStringList& items);
} // namespace List

namespace RowHelp {
QString change(const QString& target);
QString changeRecorded(const QString& target);
QString proxyWithoutTarget(const QString& target, const QString& handler);
QString proxyRouted(const QString& target, const QString& handler, const QString& app);
QString schemeChoices(const QString& target);
QString entryMissing(const QString& appName);
QString entryRecordsProxyWithoutTarget(const QString& target, const QString& proxy);
QString entryRecordsProxy(const QString& target, const QString& proxy, const QString& app);
} // namespace RowHelp

namespace Picker {
QString revertToDefault(const QString& appName);
QString noMatch(const QString& filter);
} // namespace Picker

namespace Footer {
QString selected(qint64 count);
} // namespace Footer

namespace Category {
QString counts(qint64 shown, qint64 total, qint64 selected, Target::Kind kind);
QString catchAllCounts(const QString& countLine);
QString nothingMatches(const QString& filter);
QString nothingMatchesHere(const QString& filter);
// The targets found in another category, at most `limit` of them by name.
QString foundElsewhere(const QStringList& names, const QString& group, qint64 limit);
QString moreGroups(qint64 count);
} // namespace Category

namespace Profile {
QString counts(qint64 shown, qint64 total, qint64 apps, qint64 selected);
QString confirmPrompts(qint64 count);
} // namespace Profile

namespace Router {
QString counts(qint64 routed, qint64 direct);
} // namespace Router

namespace RouterIntro {
const QUrl& securityURL();
} // namespace RouterIntro

namespace Jump {
// The quick jump's placeholder, with its shortcut.
const QString& placeholder();
} // namespace Jump

namespace Dashboard {
QString missingApps(const QStringList& names);
} // namespace Dashboard

namespace Home {
QString appDetail(const QStringList& categories, bool opensLinks);
} // namespace Home

namespace WebLinks {
QString heldBy(const QString& appName);
QString notice(const std::optional<QString>& links, const std::optional<QString>& files);
// Where web links or web files go while Quorvalen holds the browser slot: to the app chosen for them, or,
// with none chosen installed, to another app (`app`) or nowhere.
struct Destination
{
    bool isChosen = false;
    std::optional<QString> app = std::nullopt;
};
// The page's sentence on where web links and web files go; the one sentence of "heldDetail" when both go to
// their chosen apps.
QString destinations(const Destination& links, const Destination& files);
} // namespace WebLinks

namespace Sync {
QString adopted(const QString& location);
QString replaced(const QString& location);
// A switch that was undone because these portable files could not be moved.
QString failed(const QStringList& files);
// A switch refused because the place is missing, not a folder or not writable.
QString unusable(const QString& place);
// A switch undone because the setting could not be saved.
QString notSaved(const QString& place);
} // namespace Sync

namespace Message {
QString addedToProfile(qint64 count, const QString& profile);
QString defaultAppMissing(const QString& appName, const QString& target);
QString nothingToRevertMissing(const QString& appNames);
QString slotRefused(const std::optional<QString>& holder, const std::optional<QString>& failure);
// What a backup holds: the categories, the profiles, the choosers and the app groups.
QString exported(qint64 groups, qint64 profiles, qint64 choosers, qint64 appGroups);
QString imported(qint64 groups, qint64 profiles, qint64 choosers, qint64 appGroups);
// One paragraph of a change's failures: the targets that share a sentence, and the sentence.
QString failure(const QString& targets, const QString& sentence);
// One paragraph of what a change did otherwise than asked: the targets that share a sentence, and the
// sentence.
QString note(const QString& targets, const QString& sentence);
// A file of the user's setup that could not be saved, and the file system's reason.
QString notSaved(const QString& file, const QString& reason);
// Records (categories, profiles or app groups) that another computer changed too, by name: the change made
// here is the one kept.
QString changedElsewhere(const QStringList& names);
} // namespace Message

namespace Chooser {
QString title(const QString& name);
QString settings(const QString& target);
QString profileSheetDetail(const QString& target);
QString sheetDetail(const QString& target);
QString lostHelp(const std::optional<QString>& appName);
QString notInForce(const QStringList& names, const QStringList& apps);
QString profileRowHelp(const QString& target, qint64 count);
QString schemeRefused(const QString& target);
QString stopped(const QString& target);
QString askWithGroup(qint64 count);
} // namespace Chooser

namespace Integrity {
QString routesDetail(const QString& list);
QString settingsDetail(const QString& list);
} // namespace Integrity

namespace Dispatcher {
QString noApp(const QString& fileName);
QString openIn(const QString& appName);
// An app that could not be started with the files handed to it; the names are cut after a few.
QString openFailed(const QString& appName, const QStringList& fileNames);
// Files handed over that do not exist; the names are cut after a few.
QString missing(const QStringList& fileNames);
// Links handed over whose scheme no app opens, the scheme without its colon.
QString noLinkApp(const QString& scheme);
} // namespace Dispatcher

namespace Changelog {
// The label of a kind of change in the release notes.
QString kind(::Changelog::Kind kind);
} // namespace Changelog

// Built-in categories are stored under their English names and shown in the user's language. A category is
// built in when the English table has a text for "group." and its id; a name the user has changed is left
// as typed. Only names change, never ids, kinds, targets or the order.
namespace Group {
// For categories just read: unchanged built-in names in the user's language.
QList<FileGroup> localized(const QList<FileGroup>& groups);
// For categories about to be written: built-in names still in the user's language back in English.
QList<FileGroup> stored(const QList<FileGroup>& groups);
} // namespace Group

} // namespace AppCopy
