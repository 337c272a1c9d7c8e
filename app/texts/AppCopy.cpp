/*
 * Supplies the interface's texts from the resource bundle's table. Fixed texts come from
 * macro-made members that look a text up on first use and keep it; texts with arguments are looked
 * up and filled in on each call. Lists are cut, quoted or sorted by the local helpers before they
 * become a single argument, often beside the full count, which the text can use for its number or
 * plural form. The last part translates the names of built-in file groups for display and back to
 * English for storing, and leaves other names alone.
 */
#include "AppCopy.h"

#include "FormatArgument.h"
#include "ResourceBundle.h"
#include "TextFormatter.h"

#include <QLocale>

#include <algorithm>

namespace AppCopyKey {
// One list entry makes both the constant and its key: the pair (common, andMore) gives
// common_andMore with the value "common.andMore". The constants are used unqualified below.
#define QUORVALEN_APPCOPY_DEFINE_KEY(prefix, name)                                                           \
    const QString prefix##_##name = QStringLiteral(#prefix "." #name);
QUORVALEN_APPCOPY_TEXT_KEYS(QUORVALEN_APPCOPY_DEFINE_KEY)
#undef QUORVALEN_APPCOPY_DEFINE_KEY
} // namespace AppCopyKey

namespace {

using namespace AppCopyKey;

// Makes a lookup on every call. The members for fixed texts wrap it in a static, while the ones
// that choose between keys call it directly.
QString text(const QString& key)
{
    return ResourceBundle::module().localizedString(key);
}

// Counts are written in the user's locale; plural forms follow the language of the table the text came from.
QString format(const QString& key, const QList<FormatArgument>& arguments)
{
    // Without a preferred localization the user's locale decides the plural forms as well.
    const std::optional<QString> language = ResourceBundle::module().preferredLocalization();
    return TextFormatter::format(text(key), arguments, QLocale(), language ? QLocale(*language) : QLocale());
}

// The container's size type varies with the platform; as qint64 a count has the same type as the
// limits it is compared with.
qint64 countOf(const QStringList& items)
{
    return static_cast<qint64>(items.size());
}

// The first `limit` items joined with ", "; when some are left out, that text and their number in
// "common.andMore".
QString cut(const QStringList& items, qint64 limit)
{
    // A negative limit counts as 0 and one beyond the end as the whole list, which keeps first()
    // within its range. Five items with a limit of 3 give three joined names and 2 left out.
    const qint64 kept = std::clamp<qint64>(limit, 0, countOf(items));
    const QString joined = items.first(kept).join(QStringLiteral(", "));
    const qint64 leftOut = countOf(items) - kept;
    return leftOut > 0 ? AppCopy::Common::andMore(joined, leftOut) : joined;
}

// Names in quotation marks, the first few of them joined with ", ".
QString quotedNames(const QStringList& names)
{
    QStringList quoted;
    quoted.reserve(names.size());
    for (const QString& name : names)
        quoted.append(QStringLiteral("“%1”").arg(name));
    // The quotation marks go on before the cut, so they enclose the names and not the "and more"
    // text. Of five names three are shown and 2 counted.
    return cut(quoted, 3);
}

// Plain string order: code points of the composed forms, not the locale's collation.
bool plainLess(const QString& a, const QString& b)
{
    // Composing first makes an accented letter equal to its plain letter followed by a combining
    // accent. Comparing code points instead of UTF-16 units puts U+1F600 after U+FF01; by units
    // its surrogate D83D would come first.
    const QList<uint> left = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> right = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

// Takes its own copy to sort, so the caller's list keeps its order. Capital letters come before
// small ones ("Zed" before "apple"), and names that compare equal stay in the order given.
QString sortedList(QStringList names)
{
    std::stable_sort(names.begin(), names.end(), plainLess);
    return names.join(QStringLiteral(", "));
}

const QString countSeparator = QStringLiteral(" \u00B7 ");

// The key of the text that says who removes the program, for the kind of copy that runs.
const QString& keyForCopy(const ProgramCopy& copy, const QString& packaged, const QString& installed,
                          const QString& built)
{
    // There is no default case, so a compiler can warn when a new kind is not handled. The result
    // refers to one of the arguments, which therefore have to outlive its use; the callers pass
    // the key constants.
    switch (copy.kind) {
    case ProgramCopy::Kind::Packaged:
        return packaged;
    case ProgramCopy::Kind::Installed:
        return installed;
    case ProgramCopy::Kind::Built:
        break;
    }
    return built;
}

} // namespace

// The static is filled at the first call, so the bundle has to be ready by then; later calls
// return the same object without a lookup. Callers may hold the reference for as long as statics
// live.
#define QUORVALEN_APPCOPY_DEFINE_NAMED_TEXT(Group, member, key)                                              \
    const QString& AppCopy::Group::member()                                                                  \
    {                                                                                                        \
        static const QString value = text(QStringLiteral(key));                                              \
        return value;                                                                                        \
    }
// Joins prefix and member into the key: prefix menu and a member x give "menu.x". The member's
// name is thus part of the key, and renaming one without the other breaks the lookup.
#define QUORVALEN_APPCOPY_DEFINE_TEXT(Group, prefix, member)                                                 \
    QUORVALEN_APPCOPY_DEFINE_NAMED_TEXT(Group, member, #prefix "." #member)
// For a member whose name differs from the last part of its key: prefix menu, member x and name y
// give x() with the key "menu.y".
#define QUORVALEN_APPCOPY_DEFINE_RENAMED_TEXT(Group, prefix, member, name)                                   \
    QUORVALEN_APPCOPY_DEFINE_NAMED_TEXT(Group, member, #prefix "." #name)
QUORVALEN_APPCOPY_PLAIN_TEXTS(QUORVALEN_APPCOPY_DEFINE_TEXT)
QUORVALEN_APPCOPY_RENAMED_TEXTS(QUORVALEN_APPCOPY_DEFINE_RENAMED_TEXT)
#undef QUORVALEN_APPCOPY_DEFINE_RENAMED_TEXT
#undef QUORVALEN_APPCOPY_DEFINE_TEXT
#undef QUORVALEN_APPCOPY_DEFINE_NAMED_TEXT

// The shortcut is the same in every language, so it is not part of the table's text.
const QString& AppCopy::Jump::placeholder()
{
    static const QString value = text(jump_placeholder) + QStringLiteral(" \u2014 Ctrl+P");
    return value;
}

// Strict mode leaves a malformed address as an invalid QUrl instead of repairing it silently.
#define QUORVALEN_APPCOPY_DEFINE_URL(Group, member, address)                                                 \
    const QUrl& AppCopy::Group::member()                                                                     \
    {                                                                                                        \
        static const QUrl value(QStringLiteral(address), QUrl::StrictMode);                                  \
        return value;                                                                                        \
    }
QUORVALEN_APPCOPY_DEFINE_URL(App, websiteURL, "https://quorvalen.org/")
QUORVALEN_APPCOPY_DEFINE_URL(App, supportURL, "mailto:support@quorvalen.org")
QUORVALEN_APPCOPY_DEFINE_URL(App, termsURL, "https://quorvalen.org/terms.html")
QUORVALEN_APPCOPY_DEFINE_URL(App, acknowledgementsURL, "https://quorvalen.org/terms.html#acknowledgements")
QUORVALEN_APPCOPY_DEFINE_URL(RouterIntro, securityURL, "https://quorvalen.org/#security")
#undef QUORVALEN_APPCOPY_DEFINE_URL

#define QUORVALEN_APPCOPY_DEFINE_LITERAL(Group, member, literal)                                             \
    const QString& AppCopy::Group::member()                                                                  \
    {                                                                                                        \
        static const QString value = QStringLiteral(literal);                                                \
        return value;                                                                                        \
    }
QUORVALEN_APPCOPY_DEFINE_LITERAL(App, websiteDomain, "quorvalen.org")
QUORVALEN_APPCOPY_DEFINE_LITERAL(App, supportAddress, "support@quorvalen.org")
QUORVALEN_APPCOPY_DEFINE_LITERAL(App, legalLine, "\u00A9 2025 The Quorvalen developers")
#undef QUORVALEN_APPCOPY_DEFINE_LITERAL

QString AppCopy::Menu::about(const QString& appName)
{
    // Here and below the arguments are passed by position, so their order in the braces has to fit
    // the placeholders of the table's text.
    return format(menu_about, {appName});
}
QString AppCopy::Menu::hide(const QString& appName)
{
    return format(menu_hide, {appName});
}
QString AppCopy::Menu::quit(const QString& appName)
{
    return format(menu_quit, {appName});
}

QString AppCopy::Preferences::loginItemFailed(const QString& description)
{
    return format(preferences_loginItemFailed, {description});
}

QString AppCopy::HandBack::report(qint64 count)
{
    // Zero has a sentence of its own, which takes no number.
    return count == 0 ? text(handBack_reportNone) : format(handBack_report, {count});
}

QString AppCopy::Uninstall::detail(const ProgramCopy& copy)
{
    return text(keyForCopy(copy, uninstall_detail, uninstall_detailInstalled, uninstall_detailBuilt));
}

QString AppCopy::Uninstall::confirmMessage(const ProgramCopy& copy)
{
    return text(keyForCopy(copy, uninstall_confirmMessage, uninstall_confirmMessageInstalled,
                           uninstall_confirmMessageBuilt));
}

QString AppCopy::Uninstall::bundleNotTrashed(const ProgramCopy& copy)
{
    // keyForCopy is not enough here: the packaged text takes no argument, while the other two name
    // the copy's folder.
    switch (copy.kind) {
    case ProgramCopy::Kind::Packaged:
        return text(uninstall_bundleNotTrashed);
    case ProgramCopy::Kind::Installed:
        return format(uninstall_bundleNotTrashedInstalled, {copy.folder});
    case ProgramCopy::Kind::Built:
        break;
    }
    return format(uninstall_bundleNotTrashedBuilt, {copy.folder});
}

QString AppCopy::Uninstall::syncedMessage(const QString& location)
{
    return format(uninstall_syncedMessage, {location});
}

QString AppCopy::Uninstall::resetWarning(qint64 count)
{
    // As in the hand-back report, zero selects a separate sentence.
    return count == 0 ? text(uninstall_resetWarningNone) : format(uninstall_resetWarning, {count});
}

QString AppCopy::Uninstall::incomplete(const QStringList& missing, const QStringList& failed)
{
    // Each list that is not empty gives one paragraph. With both empty the result is an empty
    // string, and with one there is no stray blank line.
    QStringList paragraphs;
    if (!missing.isEmpty())
        paragraphs.append(format(uninstall_incompleteMissing, {sortedList(missing)}));
    if (!failed.isEmpty())
        paragraphs.append(format(uninstall_incompleteFailed, {sortedList(failed)}));
    return paragraphs.join(QStringLiteral("\n\n"));
}

QString AppCopy::Uninstall::keptIncomplete(const KeepReport& report)
{
    // Associations that were not routed come first in a single paragraph, then the failures
    // grouped by reason. An empty report gives an empty string.
    QStringList paragraphs;
    if (!report.unrouted.isEmpty())
        paragraphs.append(format(uninstall_keptUnrouted, {sortedList(report.unrouted)}));
    // One paragraph per reason, in the order the reasons were first met.
    QStringList reasons;
    // Failures (a, R1), (b, R2), (c, R1) leave the reasons R1, R2, and so the paragraphs "a, c"
    // with R1 and "b" with R2.
    for (const KeepReport::Failure& failure : report.failed)
        if (!reasons.contains(failure.reason))
            reasons.append(failure.reason);
    // as_const keeps the loop from detaching the list, that is, from making a needless copy of
    // shared data.
    for (const QString& reason : std::as_const(reasons)) {
        QStringList associations;
        for (const KeepReport::Failure& failure : report.failed)
            if (failure.reason == reason)
                associations.append(failure.association);
        // Only the associations within a paragraph are sorted; the paragraphs keep the order of
        // the reasons.
        paragraphs.append(format(uninstall_keptFailed, {sortedList(associations), reason}));
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}

QString AppCopy::Sidebar::copyName(const QString& name)
{
    return format(sidebar_copyName, {name});
}
QString AppCopy::Sidebar::entryCount(qint64 count)
{
    return format(sidebar_entryCount, {count});
}

QString AppCopy::Header::deleteTitle(const QString& name)
{
    return format(header_deleteTitle, {name});
}
QString AppCopy::Header::moreActions(const QString& name)
{
    return format(header_moreActions, {name});
}

QString AppCopy::About::version(const QString& version, const QString& build)
{
    return format(about_version, {version, build});
}

QString AppCopy::Common::andMore(const QString& list, qint64 leftOut)
{
    // The list arrives already joined and shortened by cut, so it is one text argument here and
    // the number covers only the items missing from it.
    return format(common_andMore, {list, leftOut});
}

QString AppCopy::List::aliasesHelp(const QStringList& aliases, qint64 limit)
{
    // Each alias gets its dot before the list is cut: "txt" is shown as ".txt".
    QStringList dotted;
    dotted.reserve(aliases.size());
    for (const QString& alias : aliases)
        dotted.append(u'.' + alias);
    return format(list_aliasesHelp, {cut(dotted, limit)});
}

QString AppCopy::List::dragPreview(const QStringList& items)
{
    // first() is reached only with exactly one item, so an empty list is harmless to it and takes
    // the counting text with 0.
    return items.size() == 1 ? items.first() : format(list_dragPreviewMany, {countOf(items)});
}

QString AppCopy::RowHelp::change(const QString& target)
{
    return format(rowHelp_change, {target});
}

QString AppCopy::RowHelp::changeRecorded(const QString& target)
{
    return format(rowHelp_changeRecorded, {target});
}

QString AppCopy::RowHelp::proxyWithoutTarget(const QString& target, const QString& handler)
{
    return format(rowHelp_proxyWithoutTarget, {target, handler});
}

QString AppCopy::RowHelp::proxyRouted(const QString& target, const QString& handler, const QString& app)
{
    return format(rowHelp_proxyRouted, {target, handler, app});
}

QString AppCopy::RowHelp::schemeChoices(const QString& target)
{
    return format(rowHelp_schemeChoices, {target});
}
QString AppCopy::RowHelp::entryMissing(const QString& appName)
{
    return format(rowHelp_entryMissing, {appName});
}

// These two name the recorded handler first.
QString AppCopy::RowHelp::entryRecordsProxyWithoutTarget(const QString& target, const QString& proxy)
{
    return format(rowHelp_entryRecordsProxyWithoutTarget, {proxy, target});
}

QString AppCopy::RowHelp::entryRecordsProxy(const QString& target, const QString& proxy, const QString& app)
{
    return format(rowHelp_entryRecordsProxy, {proxy, target, app});
}

QString AppCopy::Picker::revertToDefault(const QString& appName)
{
    return format(picker_revertToDefaultApp, {appName});
}

QString AppCopy::Picker::noMatch(const QString& filter)
{
    return format(picker_noMatch, {filter});
}

QString AppCopy::Footer::selected(qint64 count)
{
    return format(footer_selectedCount, {count});
}

QString AppCopy::Category::counts(qint64 shown, qint64 total, qint64 selected, Target::Kind kind)
{
    // Links have count texts of their own; every other kind shares the general ones.
    const bool links = kind == Target::Kind::UrlScheme;
    // The total is left out when nothing is hidden: 12 of 12 passes just 12, while 5 of 12 passes
    // both. An empty category, 0 of 0, takes the shorter text too.
    const QString shownPart =
        shown == total ? format(links ? category_countsAllSchemes : category_countsAll, {shown})
                       : format(links ? category_countsSomeSchemes : category_countsSome, {shown, total});
    // The selected count is added even when it is 0, so the line has the same two parts in each
    // case.
    return shownPart + countSeparator + format(category_countsSelected, {selected});
}

QString AppCopy::Category::catchAllCounts(const QString& countLine)
{
    return format(category_catchAllCounts, {countLine});
}

QString AppCopy::Category::nothingMatches(const QString& filter)
{
    return format(category_nothingMatches, {filter});
}

QString AppCopy::Category::nothingMatchesHere(const QString& filter)
{
    return format(category_nothingMatchesHere, {filter});
}

QString AppCopy::Category::foundElsewhere(const QStringList& names, const QString& group, qint64 limit)
{
    // Clamped exactly as in cut, so that both agree on whether names are left out.
    const qint64 kept = std::clamp<qint64>(limit, 0, countOf(names));
    QString list;
    // Three names with a limit of 2 give "a, b" and the "and more" text for 1; with a limit of 3
    // they give "a, b" followed by the word for "and" and "c". A single name stands alone, and no
    // names leave the list empty.
    if (kept < countOf(names))
        list = cut(names, limit);
    else if (names.size() == 1)
        list = names.first();
    else if (!names.isEmpty())
        list = names.first(names.size() - 1).join(QStringLiteral(", ")) + u' ' + Common::and_() + u' ' +
               names.last();
    // The count is that of all names, including those cut from the list, so a plural form chosen
    // by it fits the whole set.
    return format(category_foundElsewhere, {list, countOf(names), group});
}

QString AppCopy::Category::moreGroups(qint64 count)
{
    return format(category_moreGroups, {count});
}

QString AppCopy::Profile::counts(qint64 shown, qint64 total, qint64 apps, qint64 selected)
{
    // Follows the same rule as the category's counts: the total appears only when some entries are
    // hidden.
    const QString shownPart =
        shown == total ? format(profile_countsAll, {shown}) : format(profile_countsSome, {shown, total});
    // Three parts in the order entries, apps, selected. The last uses the category's text, so a
    // change to that text shows in both places.
    return shownPart + countSeparator + format(profile_countsApps, {apps}) + countSeparator +
           format(category_countsSelected, {selected});
}

QString AppCopy::Profile::confirmPrompts(qint64 count)
{
    return format(profile_confirmPrompts, {count});
}

QString AppCopy::Router::counts(qint64 routed, qint64 direct)
{
    // Each number is formatted as a text of its own, so each can take its own plural form; the
    // separator is the same as in the other count lines.
    return format(router_countsRouted, {routed}) + countSeparator + format(router_countsDirect, {direct});
}

QString AppCopy::Dashboard::missingApps(const QStringList& names)
{
    // Five names give three names and 2 left out, while the second argument is still 5.
    return format(dashboard_missingApps, {cut(names, 3), countOf(names)});
}

QString AppCopy::Home::appDetail(const QStringList& categories, bool opensLinks)
{
    // Links are added last and are therefore the first to be cut: two categories and links show
    // both categories and count 1 left out.
    QStringList items = categories;
    if (opensLinks)
        items.append(text(home_links));
    return cut(items, 2);
}

QString AppCopy::WebLinks::heldBy(const QString& appName)
{
    return format(webLinks_heldBy, {appName});
}

QString AppCopy::WebLinks::notice(const std::optional<QString>& links, const std::optional<QString>& files)
{
    QString piece;
    // What counts is whether a value is present, not whether it has text: an empty string still
    // selects the sentence that names it.
    if (links && files)
        piece = format(webLinks_noticeBoth, {*links, *files});
    else if (links)
        piece = format(webLinks_noticeLinks, {*links});
    else if (files)
        piece = format(webLinks_noticeFiles, {*files});
    else
        piece = text(webLinks_noticeSeparately);
    // The piece is a finished text set into the surrounding one, so the two table entries have to
    // fit together in every language.
    return format(webLinks_notice, {piece});
}

QString AppCopy::WebLinks::destinations(const Destination& links, const Destination& files)
{
    // When both are chosen, one shared text replaces the two separate sentences.
    if (links.isChosen && files.isChosen)
        return heldDetail();
    // A chosen destination wins even if an app is set; otherwise the app is named if there is one.
    // It takes keys instead of texts, so only the sentence needed is looked up.
    const auto sentence = [](const Destination& destination, const QString& chosen, const QString& elsewhere,
                             const QString& nowhere) {
        if (destination.isChosen)
            return text(chosen);
        return destination.app ? format(elsewhere, {*destination.app}) : text(nowhere);
    };
    // The sentence on links comes first, then the one on files. The space between them is added
    // here and is not part of the table's texts.
    return sentence(links, webLinks_linksChosen, webLinks_linksElsewhere, webLinks_linksNowhere) + u' ' +
           sentence(files, webLinks_filesChosen, webLinks_filesElsewhere, webLinks_filesNowhere);
}

QString AppCopy::Sync::adopted(const QString& location)
{
    return format(sync_adopted, {location});
}
QString AppCopy::Sync::replaced(const QString& location)
{
    return format(sync_replaced, {location});
}
QString AppCopy::Sync::failed(const QStringList& files)
{
    // The file names are neither cut nor sorted; they appear in full and in the order given, with
    // their number.
    return format(sync_failed, {files.join(QStringLiteral(", ")), countOf(files)});
}
QString AppCopy::Sync::unusable(const QString& place)
{
    return format(sync_unusable, {place});
}
QString AppCopy::Sync::notSaved(const QString& place)
{
    return format(sync_notSaved, {place});
}

QString AppCopy::Message::addedToProfile(qint64 count, const QString& profile)
{
    return format(message_addedToProfile, {count, profile});
}

QString AppCopy::Message::defaultAppMissing(const QString& appName, const QString& target)
{
    return format(message_defaultAppMissing, {appName, target});
}

QString AppCopy::Message::nothingToRevertMissing(const QString& appNames)
{
    return format(message_nothingToRevertMissing, {appNames});
}

QString AppCopy::Message::slotRefused(const std::optional<QString>& holder,
                                      const std::optional<QString>& failure)
{
    // An unknown holder is replaced by the table's words for another app, so the sentence has a
    // subject in either case.
    const QString name = holder ? *holder : text(message_slotRefusedAnotherApp);
    // The detail brings its own space and brackets, as in " (busy)"; without a failure it is empty
    // and leaves no gap in the sentence.
    const QString detail = failure ? QStringLiteral(" (") + *failure + u')' : QString();
    // The name is passed twice because the arguments go by position: once ahead of the detail and
    // once after it.
    return format(message_slotRefused, {name, detail, name});
}

QString AppCopy::Message::exported(qint64 groups, qint64 profiles, qint64 choosers, qint64 appGroups)
{
    // All four counts have the same type, so the compiler would not notice two of them swapped.
    // The order is the same as in the text for imports.
    return format(message_exported, {groups, profiles, choosers, appGroups});
}

QString AppCopy::Message::imported(qint64 groups, qint64 profiles, qint64 choosers, qint64 appGroups)
{
    return format(message_imported, {groups, profiles, choosers, appGroups});
}

QString AppCopy::Message::failure(const QString& targets, const QString& sentence)
{
    return format(message_failure, {targets, sentence});
}

QString AppCopy::Message::note(const QString& targets, const QString& sentence)
{
    return format(message_note, {targets, sentence});
}

QString AppCopy::Message::notSaved(const QString& file, const QString& reason)
{
    return format(message_notSaved, {file, reason});
}

QString AppCopy::Message::changedElsewhere(const QStringList& names)
{
    // At most three names are shown in quotation marks, but the count is that of all of them.
    return format(message_changedElsewhere, {quotedNames(names), countOf(names)});
}

QString AppCopy::Chooser::title(const QString& name)
{
    return format(chooser_title, {name});
}
QString AppCopy::Chooser::settings(const QString& target)
{
    return format(chooser_settings, {target});
}

QString AppCopy::Chooser::profileSheetDetail(const QString& target)
{
    return format(chooser_profileSheetDetail, {target});
}

QString AppCopy::Chooser::sheetDetail(const QString& target)
{
    return format(chooser_sheetDetail, {target});
}

QString AppCopy::Chooser::lostHelp(const std::optional<QString>& appName)
{
    return format(chooser_lostHelp, {appName ? *appName : text(chooser_anotherApp)});
}

QString AppCopy::Chooser::notInForce(const QStringList& names, const QStringList& apps)
{
    // The apps are listed in full, while the names are cut after four in the arguments below.
    const QString appsText = apps.isEmpty() ? text(chooser_anotherApp) : apps.join(QStringLiteral(", "));
    // With no apps the list reads as one other app, so its count is raised from 0 to 1 to match
    // that wording. Six names give four shown, 2 left out and a count of 6.
    return format(chooser_notInForce,
                  {cut(names, 4), appsText, std::max<qint64>(countOf(apps), 1), countOf(names)});
}

QString AppCopy::Chooser::profileRowHelp(const QString& target, qint64 count)
{
    return format(chooser_profileRowHelp, {target, count});
}

QString AppCopy::Chooser::schemeRefused(const QString& target)
{
    return format(chooser_schemeRefused, {target});
}
QString AppCopy::Chooser::stopped(const QString& target)
{
    return format(chooser_stopped, {target});
}
QString AppCopy::Chooser::askWithGroup(qint64 count)
{
    return format(chooser_askWithGroup, {count});
}

QString AppCopy::Integrity::routesDetail(const QString& list)
{
    return format(integrity_routesDetail, {list});
}
QString AppCopy::Integrity::settingsDetail(const QString& list)
{
    return format(integrity_settingsDetail, {list});
}

QString AppCopy::Dispatcher::noApp(const QString& fileName)
{
    return format(dispatcher_noApp, {fileName});
}
QString AppCopy::Dispatcher::openIn(const QString& appName)
{
    return format(dispatcher_openIn, {appName});
}
QString AppCopy::Dispatcher::openFailed(const QString& appName, const QStringList& fileNames)
{
    // The file names are quoted and cut after three; the count still covers every file that was
    // passed.
    return format(dispatcher_openFailed, {appName, quotedNames(fileNames), countOf(fileNames)});
}
QString AppCopy::Dispatcher::missing(const QStringList& fileNames)
{
    return format(dispatcher_missing, {quotedNames(fileNames), countOf(fileNames)});
}
QString AppCopy::Dispatcher::noLinkApp(const QString& scheme)
{
    return format(dispatcher_noLinkApp, {scheme});
}

// The leading :: is needed because inside this member Changelog means AppCopy's own group and not
// the global type that holds Kind.
QString AppCopy::Changelog::kind(::Changelog::Kind kind)
{
    switch (kind) {
    case ::Changelog::Kind::Fix:
        return text(changelog_fix);
    case ::Changelog::Kind::Improved:
        return text(changelog_improved);
    case ::Changelog::Kind::New:
        return text(changelog_new);
    }
    // Reached only by a value outside the three kinds, which gives a null string.
    return {};
}

namespace {

// Pairs a group's key with its English text. A lookup that finds nothing leaves both equal, and
// that equality is the mark of a group that is not built in.
struct BuiltInName
{
    QString key;
    // The English text, or the key itself when the category is not built in.
    QString english;
    bool isBuiltIn() const { return english != key; }
};

// Builds the key from the group's id, not its name, so a renamed group is still recognised.
// Without an English table the key stands in for the text, no group then counts as built in, and
// both conversions below return their input unchanged.
BuiltInName builtInName(const FileGroup& group)
{
    const QString key = QStringLiteral(QUORVALEN_APPCOPY_GROUP_PREFIX) + group.id;
    const ResourceBundle* english = ResourceBundle::english();
    return {key, english ? english->localizedString(key) : key};
}

} // namespace

// Translates the names of built-in groups for display, working on a copy. A name is replaced only
// while it is still the English one: with a German table "Images" could become "Bilder", but a
// name the user typed for that group stays.
QList<FileGroup> AppCopy::Group::localized(const QList<FileGroup>& groups)
{
    QList<FileGroup> out = groups;
    for (FileGroup& group : out) {
        const BuiltInName builtIn = builtInName(group);
        if (!builtIn.isBuiltIn() || group.name != builtIn.english)
            continue;
        // A lookup that returns the key found no translation, so the group keeps its English name
        // instead of showing the key.
        const QString local = text(builtIn.key);
        if (local != builtIn.key)
            group.name = local;
    }
    return out;
}

// The way back from localized: a built-in group that bears the current language's name gets the
// English one again, so what is stored does not depend on the language. Both calls need the same
// language in force, as a name from another one matches nothing and is kept as it stands.
QList<FileGroup> AppCopy::Group::stored(const QList<FileGroup>& groups)
{
    QList<FileGroup> out = groups;
    for (FileGroup& group : out) {
        const BuiltInName builtIn = builtInName(group);
        // A built-in group with a name of the user's own fails the comparison and is stored under
        // that name, which localized then leaves alone as well.
        if (builtIn.isBuiltIn() && group.name == text(builtIn.key))
            group.name = builtIn.english;
    }
    return out;
}
