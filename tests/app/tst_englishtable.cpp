/*
 * Holds the English table and the catalogue to each other in both directions: every key the
 * catalogue lists needs a text, and every key in the table must be listed. The key lists are
 * generated from the catalogue's own macros, while the table is read straight from its file. The
 * remaining slots go through the catalogue's functions and look at the finished sentences, for
 * plurals, for the built-in category names and for arguments that fail to appear.
 */
#include "AppCopy.h"
#include "JSONFile.h"
#include "ResourceBundle.h"
#include "Resources.h"
#include "TestHome.h"
#include "TextTable.h"

#include <QDir>
#include <QSet>
#include <QTest>

// The English table that ships with Quorvalen, against the catalogue's key table.
namespace {

// The order matters: it is compared as a whole with the ids in groups.json. A new built-in
// category therefore needs an entry here at the same position, as well as a text under the group
// prefix in the table.
const QStringList builtInIDs{
    QStringLiteral("plain-text"),   QStringLiteral("code"),          QStringLiteral("documents"),
    QStringLiteral("spreadsheets"), QStringLiteral("presentations"), QStringLiteral("images"),
    QStringLiteral("audio"),        QStringLiteral("video"),         QStringLiteral("archives"),
    QStringLiteral("applications"), QStringLiteral("fonts"),         QStringLiteral("data"),
    QStringLiteral("disk-images"),  QStringLiteral("cad"),           QStringLiteral("ebooks"),
    QStringLiteral("design"),       QStringLiteral("diagrams"),      QStringLiteral("other"),
    QStringLiteral("web-handlers"), QStringLiteral("other-handlers")};

// The catalogue's list macros call the macro handed to them once per entry, and # turns the parts
// into literals that join up. A prefix jump with a member button gives jump.button; a renamed
// entry uses its name in place of the member.
QStringList plainKeys()
{
    QStringList keys;
#define QUORVALEN_TEST_PLAIN(Group, prefix, member) keys.append(QStringLiteral(#prefix "." #member));
#define QUORVALEN_TEST_RENAMED(Group, prefix, member, name) keys.append(QStringLiteral(#prefix "." #name));
    QUORVALEN_APPCOPY_PLAIN_TEXTS(QUORVALEN_TEST_PLAIN)
    QUORVALEN_APPCOPY_RENAMED_TEXTS(QUORVALEN_TEST_RENAMED)
#undef QUORVALEN_TEST_RENAMED
#undef QUORVALEN_TEST_PLAIN
    keys.append(QStringLiteral("jump.placeholder"));
    // The placeholder's key is added by hand, as its text is composed with a shortcut. Were it
    // also in one of the lists, the check for duplicates would fail.
    return keys;
}

QStringList everyKey()
{
    QStringList keys = plainKeys();
#define QUORVALEN_TEST_KEY(prefix, name) keys.append(QStringLiteral(#prefix "." #name));
    QUORVALEN_APPCOPY_TEXT_KEYS(QUORVALEN_TEST_KEY)
#undef QUORVALEN_TEST_KEY
    for (const QString& id : builtInIDs)
        keys.append(QStringLiteral(QUORVALEN_APPCOPY_GROUP_PREFIX) + id);
    // A key may be reached through more than one list. Repeats are harmless here, unlike in
    // plainKeys(), where a test demands that each key comes once.
    keys.removeDuplicates();
    return keys;
}

// Reads the file without the catalogue's lookup, which answers a missing key with the key itself
// and would hide the gap. Each call loads the table afresh.
TextTable englishTable()
{
    return TextTable::load(QDir(ResourceBundle::module().path())
                               .filePath(QStringLiteral("en.lproj/") + ResourceBundle::tableFileName()));
}

} // namespace

class TestEnglishTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Keeps the system's language from choosing the table or the plural rules.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void keyTable_namesEveryPlainTextOnce()
    {
        const QStringList keys = plainKeys();
        // The number is exact, so adding or removing a plain text means changing it here. The set
        // in the next comparison drops repeats, so a key listed twice would leave it one short.
        QCOMPARE(keys.size(), 267);
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
    }

    void table_parsesWithoutProblems()
    {
        const TextTable table = englishTable();
        QVERIFY2(table.problems().isEmpty(), qPrintable(table.problems().join(u'\n')));
    }

    void table_hasATextForEveryKeyTheCatalogueReads()
    {
        const TextTable table = englishTable();
        QStringList missing;
        for (const QString& key : everyKey()) {
            // An empty text counts as missing too. The keys are gathered first and checked after
            // the loop, so a single run names them all.
            if (!table.text(key) || table.text(key)->isEmpty())
                missing.append(key);
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
    }

    void table_hasNoKeyTheCatalogueNeverReads()
    {
        const QStringList known = everyKey();
        QStringList unknown;
        for (const QString& key : englishTable().keys()) {
            if (!known.contains(key))
                unknown.append(key);
        }
        QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(u' ')));
    }

    void builtInCategories_namesEqualTheirEnglishTexts()
    {
        const auto groups = JSONFile::load<QList<FileGroup>>(Resources::path(QStringLiteral("groups.json")));
        // A failed check leaves the slot at once, so the list is not dereferenced below when the
        // file could not be loaded.
        QVERIFY(groups);
        QStringList ids;
        const TextTable table = englishTable();
        for (const FileGroup& group : *groups) {
            ids.append(group.id);
            QCOMPARE(table.text(QStringLiteral(QUORVALEN_APPCOPY_GROUP_PREFIX) + group.id), group.name);
        }
        // Compares the order as well as the ids, and catches a category present on one side only.
        QCOMPARE(ids, builtInIDs);
        // In English a built-in category reads and writes back as it is.
        QCOMPARE(AppCopy::Group::localized(*groups), *groups);
        QCOMPARE(AppCopy::Group::stored(*groups), *groups);
    }

    void plurals_readNaturally()
    {
        QCOMPARE(AppCopy::Sidebar::entryCount(1), QStringLiteral("1 type"));
        QCOMPARE(AppCopy::Sidebar::entryCount(2), QStringLiteral("2 types"));
        // The number is written without a thousands separator.
        QCOMPARE(AppCopy::Sidebar::entryCount(12345), QStringLiteral("12345 types"));
        QCOMPARE(AppCopy::HandBack::report(1), QStringLiteral("Handed 1 file type back to other apps."));
        // Each number chooses its own word within the one sentence: 1 gives category and chooser,
        // 2 gives profiles, and 0 takes the plural in app groups.
        QCOMPARE(AppCopy::Message::exported(1, 2, 1, 0),
                 QStringLiteral("Exported 1 category, 2 profiles, 1 chooser and 0 app groups."));
    }

    void jumpPlaceholder_endsWithItsShortcut()
    {
        QVERIFY(AppCopy::Jump::placeholder().endsWith(QStringLiteral(" \u2014 Ctrl+P")));
        // A missing text would still end with the shortcut, because that is joined to the key as
        // well. The start tells the two apart.
        QVERIFY(!AppCopy::Jump::placeholder().startsWith(QStringLiteral("jump.")));
    }

    // The settings' line under Uninstall says what becomes of the program for each kind of copy, as the
    // sheet does.
    void uninstallDetail_saysWhatBecomesOfTheProgram_data()
    {
        // The kind travels as an int, which test data takes without further declaration, and is
        // cast back in the test slot.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("package") << int(ProgramCopy::Kind::Packaged) << QStringLiteral("package manager");
        QTest::newRow("make install") << int(ProgramCopy::Kind::Installed) << QStringLiteral("make install");
        QTest::newRow("build folder") << int(ProgramCopy::Kind::Built) << QStringLiteral("build folder");
    }
    void uninstallDetail_saysWhatBecomesOfTheProgram()
    {
        QFETCH(int, kind);
        QFETCH(QString, said);
        const QString detail =
            AppCopy::Uninstall::detail({ProgramCopy::Kind(kind), QStringLiteral("/opt/q")});
        QVERIFY2(detail.contains(said), qPrintable(detail));
        QVERIFY2(detail.startsWith(QStringLiteral("Removes Quorvalen's settings and records")),
                 qPrintable(detail));
    }

    // Every English text that takes arguments shows each of them: a placeholder that does not fit its
    // argument would render as nothing.
    void formattedTexts_showTheirArguments_data()
    {
        using namespace AppCopy;
        // Capital letters keep these from turning up by chance in an English sentence, since the
        // search minds case. None is part of another, so each one found is the argument itself.
        const QString n = QStringLiteral("NAME"), m = QStringLiteral("OTHER"), o = QStringLiteral("THIRD");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        const auto row = [](const char* name, const QString& text, const QStringList& shown) {
            QTest::newRow(name) << text << shown;
        };
        row("menu.about", Menu::about(n), {n});
        row("menu.hide", Menu::hide(n), {n});
        row("menu.quit", Menu::quit(n), {n});
        row("preferences.loginItemFailed", Preferences::loginItemFailed(n), {n});
        // A number other than 0 is needed here and for the reset warning, since zero takes a text
        // that shows no number.
        row("handBack.report", HandBack::report(7), {QStringLiteral("7")});
        row("uninstall.syncedMessage", Uninstall::syncedMessage(n), {n});
        row("uninstall.resetWarning", Uninstall::resetWarning(7), {QStringLiteral("7")});
        row("uninstall.incomplete", Uninstall::incomplete({n}, {m}), {n, m});
        row("uninstall.bundleNotTrashedInstalled",
            Uninstall::bundleNotTrashed({ProgramCopy::Kind::Installed, n}),
            {n, QStringLiteral("bin/quorvalen")});
        row("uninstall.bundleNotTrashedBuilt", Uninstall::bundleNotTrashed({ProgramCopy::Kind::Built, n}),
            {n});
        row("sidebar.copyName", Sidebar::copyName(n), {n});
        row("sidebar.entryCount", Sidebar::entryCount(7), {QStringLiteral("7")});
        row("header.deleteTitle", Header::deleteTitle(n), {n});
        row("header.moreActions", Header::moreActions(n), {n});
        row("about.version", About::version(n, m), {n, m});
        row("common.andMore", Common::andMore(n, 7), {n, QStringLiteral("7")});
        row("list.aliasesHelp", List::aliasesHelp({n}, 12), {u'.' + n});
        row("list.dragPreviewMany", List::dragPreview({n, m, o}), {QStringLiteral("3")});
        row("rowHelp.change", RowHelp::change(n), {n});
        row("rowHelp.changeRecorded", RowHelp::changeRecorded(n), {n});
        row("rowHelp.proxyWithoutTarget", RowHelp::proxyWithoutTarget(n, m), {n, m});
        row("rowHelp.proxyRouted", RowHelp::proxyRouted(n, m, o), {n, m, o});
        row("rowHelp.schemeChoices", RowHelp::schemeChoices(n), {n});
        row("rowHelp.entryMissing", RowHelp::entryMissing(n), {n});
        row("rowHelp.entryRecordsProxyWithoutTarget", RowHelp::entryRecordsProxyWithoutTarget(n, m), {n, m});
        row("rowHelp.entryRecordsProxy", RowHelp::entryRecordsProxy(n, m, o), {n, m, o});
        row("picker.revertToDefaultApp", Picker::revertToDefault(n), {n});
        row("picker.noMatch", Picker::noMatch(n), {n});
        row("footer.selectedCount", Footer::selected(7), {QStringLiteral("7")});
        // Three different digits, so each can be looked for on its own: 3 of 5 shown, 7 selected.
        // With 5 of 5, two rows below, the text for all takes the total alone, so 5 and 7 are left
        // to find.
        row("category.counts files", Category::counts(3, 5, 7, Target::Kind::FileExtension),
            {QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("7")});
        row("category.counts links", Category::counts(3, 5, 7, Target::Kind::UrlScheme),
            {QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("7")});
        row("category.counts all", Category::counts(5, 5, 7, Target::Kind::FileExtension),
            {QStringLiteral("5"), QStringLiteral("7")});
        row("category.catchAllCounts", Category::catchAllCounts(n), {n});
        row("category.nothingMatches", Category::nothingMatches(n), {n});
        row("category.nothingMatchesHere", Category::nothingMatchesHere(n), {n});
        row("category.foundElsewhere", Category::foundElsewhere({n, m}, o, 4), {n, m, o});
        row("category.moreGroups", Category::moreGroups(7), {QStringLiteral("7")});
        row("profile.counts", Profile::counts(3, 5, 6, 7),
            {QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")});
        row("profile.confirmPrompts", Profile::confirmPrompts(7), {QStringLiteral("7")});
        row("router.counts", Router::counts(6, 7), {QStringLiteral("6"), QStringLiteral("7")});
        row("dashboard.missingApps one", Dashboard::missingApps({n}), {n});
        // Four apps are one more than the list names, so the three different names stay visible
        // and the 4 comes from the total, not from the names.
        row("dashboard.missingApps some", Dashboard::missingApps({n, m, o, n}),
            {n, m, o, QStringLiteral("4")});
        row("home.appDetail", Home::appDetail({n}, true), {n});
        row("webLinks.heldBy", WebLinks::heldBy(n), {n});
        row("webLinks.notice both", WebLinks::notice(n, m), {n, m});
        row("webLinks.notice links", WebLinks::notice(n, std::nullopt), {n});
        row("webLinks.notice files", WebLinks::notice(std::nullopt, m), {m});
        // Each side is a flag and perhaps a name. True means the app chosen above, false with a
        // name means another app, and false alone means that none opens it. When both are true, a
        // single text covers the two.
        row("webLinks.destinations elsewhere", WebLinks::destinations({false, n}, {false, m}), {n, m});
        row("webLinks.destinations links elsewhere", WebLinks::destinations({false, n}, {true}),
            {n, QStringLiteral("Web files go to the app chosen above.")});
        row("webLinks.destinations nowhere", WebLinks::destinations({false}, {false}),
            {QStringLiteral("Web links open in no app"), QStringLiteral("Web files open in no app")});
        row("webLinks.destinations chosen", WebLinks::destinations({true}, {true}), {WebLinks::heldDetail()});
        row("sync.adopted", Sync::adopted(n), {n});
        row("sync.replaced", Sync::replaced(n), {n});
        row("sync.failed one", Sync::failed({n}), {n});
        row("sync.failed some", Sync::failed({n, m}), {n, m});
        row("message.addedToProfile", Message::addedToProfile(7, n), {n, QStringLiteral("7")});
        row("message.defaultAppMissing", Message::defaultAppMissing(n, m), {n, m});
        row("message.nothingToRevertMissing", Message::nothingToRevertMissing(n), {n});
        row("message.slotRefused", Message::slotRefused(n, m), {n, m});
        const QStringList counts{QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                                 QStringLiteral("9")};
        row("message.exported", Message::exported(6, 7, 8, 9), counts);
        row("message.imported", Message::imported(6, 7, 8, 9), counts);
        row("message.failure", Message::failure(n, m), {n, m});
        row("message.note", Message::note(n, m), {n, m});
        row("message.notSaved", Message::notSaved(n, m), {n, m});
        row("chooser.title", Chooser::title(n), {n});
        row("chooser.settings", Chooser::settings(n), {n});
        row("chooser.profileSheetDetail", Chooser::profileSheetDetail(n), {n});
        row("chooser.sheetDetail", Chooser::sheetDetail(n), {n});
        row("chooser.lostHelp", Chooser::lostHelp(n), {n});
        row("chooser.notInForce", Chooser::notInForce({n}, {m, o}), {n, m, o});
        row("chooser.profileRowHelp", Chooser::profileRowHelp(n, 7), {n, QStringLiteral("7")});
        row("chooser.schemeRefused", Chooser::schemeRefused(n), {n});
        row("chooser.stopped", Chooser::stopped(n), {n});
        row("integrity.routesDetail", Integrity::routesDetail(n), {n});
        row("integrity.settingsDetail", Integrity::settingsDetail(n), {n});
        row("dispatcher.noApp", Dispatcher::noApp(n), {n});
        row("dispatcher.openIn", Dispatcher::openIn(n), {n});
        row("dispatcher.openFailed one", Dispatcher::openFailed(n, {m}), {n, m});
        // Of the four apps three are named, and the expected 1 is the number left over.
        row("dispatcher.openFailed some", Dispatcher::openFailed(n, {m, o, m, o}),
            {n, m, o, QStringLiteral("1")});
        row("dispatcher.missing one", Dispatcher::missing({n}), {n, QStringLiteral("does not exist")});
        // One path takes does not exist, several take do not exist, so both rows are needed to
        // cover the verb.
        row("dispatcher.missing some", Dispatcher::missing({n, m}), {n, m, QStringLiteral("do not exist")});
        row("dispatcher.noLinkApp", Dispatcher::noLinkApp(n), {n + u':', QStringLiteral("No app opens")});
    }
    void formattedTexts_showTheirArguments()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        // Looks for each piece anywhere in the text, so two arguments in the wrong order would
        // still pass here.
        for (const QString& piece : shown)
            QVERIFY2(text.contains(piece), qPrintable(text));
        // A percent sign left over means a placeholder was not replaced. It also means that no
        // text with arguments tested here may contain a percent sign of its own.
        QVERIFY2(!text.contains(u'%'), qPrintable(text));
    }
};

// The class with Q_OBJECT is defined in a source file, so the code moc generates for it is
// included below, after the full definition.
QUORVALEN_TEST_MAIN(TestEnglishTable)
#include "tst_englishtable.moc"
