/*
 * Checks the catalogue's texts against two small tables, one English and one German, written into
 * a resource folder of the test's own. The setup points the program at that folder and fixes the
 * locale before the first comparison. Plain texts are then checked to keep the value they were
 * first read with, while texts with arguments are built into data rows and compared row by row.
 * The slots share one process and one bundle, so the English table rewritten in an early slot
 * stays rewritten for the later ones.
 */
#include "AppCopy.h"
#include "BundleFinder.h"
#include "ResourceBundle.h"
#include "TestHome.h"
#include "TextFixtures.h"

#include <QDir>
#include <QFile>
#include <QTest>

// The catalogue over a bundle of its own, whose texts show plainly which key and arguments each member used.
// The bundle is put in place before the first text is read, so it is the bundle of this whole process.
namespace {

// Most texts set their arguments between bare markers, so a wrong key or a swapped argument
// changes the result. Numbered placeholders such as %1$@ name the argument they take, and the form
// in braces picks a word by the plural of its number. Some tests need a key to be absent:
// sidebar.apps, jump.button and message.exported must read as the key itself, so adding one of
// them here breaks those comparisons.
const char* const englishTable = R"(
common.andMore = %1$@ +%2$ld
common.and = &
handBack.reportNone = nothing handed back
handBack.report = handed %ld
uninstall.resetWarningNone = nothing to reset
uninstall.resetWarning = reset %ld
uninstall.incompleteMissing = missing: %@
uninstall.incompleteFailed = failed: %@
uninstall.keptUnrouted = unrouted: %@
uninstall.keptFailed = failed %1$@: %2$@
list.aliasesHelp = aliases: %@
list.dragPreviewMany = %ld items
category.countsAll = all %ld
category.countsSome = %ld of %ld
category.countsAllSchemes = all %ld links
category.countsSomeSchemes = %ld of %ld links
category.countsSelected = %ld selected
category.foundElsewhere = [%@] %ld in %@
profile.countsAll = all %ld
profile.countsSome = %ld of %ld
profile.countsApps = %ld apps
router.countsRouted = %ld routed
router.countsDirect = %ld direct
dashboard.missingApps = [%@] %ld missing
home.links = LINKS
webLinks.notice = notice: %@
webLinks.noticeBoth = both %@ %@
webLinks.noticeLinks = links %@
webLinks.noticeFiles = files %@
webLinks.noticeSeparately = separately
message.slotRefused = %@|%@|%@
message.slotRefusedAnotherApp = ANOTHER
chooser.lostHelp = lost to %@
chooser.anotherApp = ANOTHER APP
chooser.notInForce = %@|%@|%ld|%ld
rowHelp.proxyRouted = %@|%@|%@
rowHelp.entryRecordsProxy = %@|%@|%@
rowHelp.entryRecordsProxyWithoutTarget = %@|%@
changelog.fix = FIX
changelog.improved = IMPROVED
changelog.new = NEW
sync.off = OFF
sync.offOption = OFF OPTION
picker.revertToDefault = REVERT
picker.revertToDefaultApp = revert to %@
menu.about = About %@
footer.selectedCount = %1$ld %1${one:row|other:rows} selected
group.other = Other Files
group.images = Images
)";

// Because ZURÜCK exists, a REVERT read under the German locale can only be the text kept from
// earlier, not a fallback to English for want of a German text.
const char* const germanTable = R"(
menu.about = Über %@
picker.revertToDefault = ZURÜCK
group.other = Andere Dateien
group.images = Bilder
)";

// Kind and target are the same in every group made here, so groups differ in id and name alone,
// the two things that decide whether a name is translated.
FileGroup group(const QString& id, const QString& name)
{
    return FileGroup{id, name, Target::Kind::FileExtension, {Target::ext(QStringLiteral("png"))}};
}

QStringList names(const QList<FileGroup>& groups)
{
    QStringList out;
    for (const FileGroup& g : groups)
        out.append(g.name);
    return out;
}

} // namespace

// Qt Test runs initTestCase first and then the slots in the order they are declared. A slot whose
// name ends in _data fills the rows for the slot of the same name without that ending, which runs
// once for each row.
class TestAppCopy : public QObject
{
    Q_OBJECT

private:
    // Set once in initTestCase; the slot that repairs the English table needs it to find the file
    // again.
    QString m_bundle;

private Q_SLOTS:
    void initTestCase()
    {
        const QString resources = TestHome::makeFolder(QStringLiteral("resources"));
        m_bundle = QDir(resources).filePath(BundleFinder::bundleName());
        writeTextBundle(resources,
                        {{QStringLiteral("en"), englishTable}, {QStringLiteral("de"), germanTable}});
        // Must come before the call to ResourceBundle::module() below, which is expected to find
        // the bundle through this folder. encodeName gives the path in the bytes the file system
        // uses, as an environment variable holds no QString.
        qputenv("QUORVALEN_RESOURCES_DIR", QFile::encodeName(resources));
        // Without a fixed default, the system's language would choose the table, and a German
        // desktop would get German texts where the tests expect English.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // A failure in initTestCase makes Qt Test skip the other slots, so a wrong bundle shows up
        // once here and not as a long row of wrong texts.
        QCOMPARE(ResourceBundle::module().path(), QFileInfo(m_bundle).absoluteFilePath());
    }

    void plainText_missingKeyReadsAsTheKey()
    {
        QCOMPARE(AppCopy::Sidebar::apps(), QStringLiteral("sidebar.apps"));
        // The shortcut is joined on after the lookup, so it follows the bare key too when the text
        // is missing.
        QCOMPARE(AppCopy::Jump::placeholder(), QStringLiteral("jump.placeholder \u2014 Ctrl+P"));
    }

    void plainText_keysFollowTheirMembersWithTheExceptions()
    {
        QCOMPARE(AppCopy::Sync::off(), QStringLiteral("OFF"));
        // A trailing underscore usually just drops out of the key, as with and_, delete_ and
        // export_, whose bare names are C++ keywords. Here it does not: sync.off already belongs
        // to Sync::off, so off_ reads sync.offOption.
        QCOMPARE(AppCopy::Sync::off_(), QStringLiteral("OFF OPTION"));
        QCOMPARE(AppCopy::Picker::revertToDefault(), QStringLiteral("REVERT"));
        QCOMPARE(AppCopy::Picker::revertToDefault(QStringLiteral("Preview")),
                 QStringLiteral("revert to Preview"));
        QCOMPARE(AppCopy::Common::and_(), QStringLiteral("&"));
        QCOMPARE(AppCopy::Sidebar::delete_(), QStringLiteral("sidebar.delete"));
        QCOMPARE(AppCopy::Panel::export_(), QStringLiteral("panel.export"));
        QCOMPARE(AppCopy::HandBack::title(), QStringLiteral("handBack.title"));
        QCOMPARE(AppCopy::RouterIntro::tldr(), QStringLiteral("routerIntro.tldr"));
    }

    void plainText_keepsItsFirstTextForTheWholeRun()
    {
        QCOMPARE(AppCopy::Jump::button(), QStringLiteral("jump.button"));
        QCOMPARE(AppCopy::Picker::revertToDefault(), QStringLiteral("REVERT"));

        // The table is repaired and the user's language changes: formatted texts follow, plain texts do not.
        writeTextTable(m_bundle, QStringLiteral("en"), QByteArray(englishTable) + "jump.button = Jump\n");
        // Asking the bundle directly proves that the repaired table is in use. The old answer from
        // Jump::button() on the next comparison is therefore a kept text, not the sign of a failed
        // write.
        QCOMPARE(ResourceBundle::module().localizedString(QStringLiteral("jump.button")),
                 QStringLiteral("Jump"));
        QCOMPARE(AppCopy::Jump::button(), QStringLiteral("jump.button"));

        // The scope needs a name: a temporary would end at the semicolon and the lines below would
        // run in English. It ends with the slot, and later slots count on English again.
        const LocaleScope german{QLocale(QLocale::German, QLocale::Germany)};
        QCOMPARE(AppCopy::Menu::about(QStringLiteral("Quorvalen")), QStringLiteral("Über Quorvalen"));
        QCOMPARE(AppCopy::Picker::revertToDefault(), QStringLiteral("REVERT"));
    }

    void webAddresses()
    {
        QCOMPARE(AppCopy::App::websiteURL(), QUrl(QStringLiteral("https://quorvalen.org/")));
        QCOMPARE(AppCopy::App::supportURL().scheme(), QStringLiteral("mailto"));
        // The terms page is a relative address resolved against the website's, so the two must
        // stay on the same site.
        QCOMPARE(AppCopy::App::termsURL(),
                 AppCopy::App::websiteURL().resolved(QUrl(QStringLiteral("terms.html"))));
        QCOMPARE(AppCopy::App::acknowledgementsURL().fragment(), QStringLiteral("acknowledgements"));
        QCOMPARE(AppCopy::App::acknowledgementsURL().adjusted(QUrl::RemoveFragment),
                 AppCopy::App::termsURL());
        QCOMPARE(AppCopy::RouterIntro::securityURL(),
                 QUrl(QStringLiteral("https://quorvalen.org/#security")));
    }

    // The texts are composed while the rows are built, not in formatted(), so the table and locale
    // in force during this slot decide them. The rows carry finished strings.
    void formatted_data()
    {
        using namespace AppCopy;
        const QString a = QStringLiteral("a"), b = QStringLiteral("b"), c = QStringLiteral("c"),
                      d = QStringLiteral("d"), e = QStringLiteral("e");
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        // Zero alone takes the text without a number; 1 and even -1 go through the counted text.
        QTest::newRow("hand back none") << HandBack::report(0) << QStringLiteral("nothing handed back");
        QTest::newRow("hand back one") << HandBack::report(1) << QStringLiteral("handed 1");
        QTest::newRow("hand back negative") << HandBack::report(-1) << QStringLiteral("handed -1");
        QTest::newRow("reset none") << Uninstall::resetWarning(0) << QStringLiteral("nothing to reset");
        QTest::newRow("reset some") << Uninstall::resetWarning(3) << QStringLiteral("reset 3");
        QTest::newRow("drag one") << List::dragPreview({QStringLiteral(".pdf")}) << QStringLiteral(".pdf");
        QTest::newRow("drag two") << List::dragPreview({a, b}) << QStringLiteral("2 items");
        QTest::newRow("drag none") << List::dragPreview({}) << QStringLiteral("0 items");
        // With a limit of 2, three aliases give two names, each with its dot, and the one left
        // over becomes +1 through common.andMore. Exactly two names, as in the next row, get no
        // such ending.
        QTest::newRow("aliases cut") << List::aliasesHelp({QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                                           QStringLiteral("jpe")},
                                                          2)
                                     << QStringLiteral("aliases: .jpg, .jpeg +1");
        QTest::newRow("aliases at the limit")
            << List::aliasesHelp({a, b}, 2) << QStringLiteral("aliases: .a, .b");
        // Three names fit the limit of 4, so the last is joined with the text of common.and. Five
        // do not: the list is cut to a, b, c, d +1 without the &, yet the count still says 5.
        QTest::newRow("found three") << Category::foundElsewhere({a, b, c}, QStringLiteral("Code"), 4)
                                     << QStringLiteral("[a, b & c] 3 in Code");
        QTest::newRow("found one") << Category::foundElsewhere({a}, QStringLiteral("Code"), 4)
                                   << QStringLiteral("[a] 1 in Code");
        QTest::newRow("found five") << Category::foundElsewhere({a, b, c, d, e}, QStringLiteral("Code"), 4)
                                    << QStringLiteral("[a, b, c, d +1] 5 in Code");
        QTest::newRow("missing four")
            << Dashboard::missingApps({a, b, c, d}) << QStringLiteral("[a, b, c +1] 4 missing");
        QTest::newRow("missing three")
            << Dashboard::missingApps({a, b, c}) << QStringLiteral("[a, b, c] 3 missing");
        // The fields are types, apps, number of apps and number of types. An empty app list stands
        // for one unnamed app, hence the 1 in the third field.
        QTest::newRow("not in force, no apps")
            << Chooser::notInForce({QStringLiteral(".pdf")}, {}) << QStringLiteral(".pdf|ANOTHER APP|1|1");
        QTest::newRow("not in force, cut names, all apps")
            << Chooser::notInForce({a, b, c, d, e},
                                   {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")})
            << QStringLiteral("a, b, c, d +1|X, Y, Z|3|5");
        // Links count as one more entry behind the apps. Two apps and links make three, of which
        // two are shown, so links vanish into the +1; with one app there is room for the word
        // LINKS.
        QTest::newRow("app detail two and links")
            << Home::appDetail({a, b}, true) << QStringLiteral("a, b +1");
        QTest::newRow("app detail links alone") << Home::appDetail({}, true) << QStringLiteral("LINKS");
        QTest::newRow("app detail one and links") << Home::appDetail({a}, true) << QStringLiteral("a, LINKS");
        QTest::newRow("app detail nothing") << Home::appDetail({}, false) << QString();
        // Sorting goes by character code and not by German or English rules, which is why Ärger
        // comes after Zed.
        QTest::newRow("incomplete missing sorted")
            << Uninstall::incomplete({QStringLiteral("Zed"), QStringLiteral("Ärger"), QStringLiteral("Atom")},
                                     {})
            << QStringLiteral("missing: Atom, Zed, Ärger");
        QTest::newRow("incomplete both")
            << Uninstall::incomplete({QStringLiteral("B"), QStringLiteral("A")}, {QStringLiteral("pdf")})
            << QStringLiteral("missing: A, B\n\nfailed: pdf");
        QTest::newRow("incomplete failed only")
            << Uninstall::incomplete({}, {QStringLiteral("pdf")}) << QStringLiteral("failed: pdf");
        QTest::newRow("incomplete nothing") << Uninstall::incomplete({}, {}) << QString();
        const auto kept = [](const QStringList& unrouted, const QList<KeepReport::Failure>& failed) {
            KeepReport report;
            report.unrouted = unrouted;
            report.failed = failed;
            return Uninstall::keptIncomplete(report);
        };
        QTest::newRow("kept unrouted sorted")
            << kept({QStringLiteral("text/csv"), QStringLiteral("https:")}, {})
            << QStringLiteral("unrouted: https:, text/csv");
        // Failures with the same reason share one paragraph, with their names sorted: b and text/x
        // both failed with no, although c stands between them in the input.
        QTest::newRow("kept failures by reason")
            << kept({a}, {{QStringLiteral("text/x"), QStringLiteral("no")},
                          {c, QStringLiteral("yes")},
                          {b, QStringLiteral("no")}})
            << QStringLiteral("unrouted: a\n\nfailed b, text/x: no\n\nfailed c: yes");
        QTest::newRow("kept clean") << kept({}, {}) << QString();
        QTest::newRow("link category all") << Category::counts(4, 4, 0, Target::Kind::UrlScheme)
                                           << QStringLiteral("all 4 links \u00B7 0 selected");
        QTest::newRow("file category some") << Category::counts(2, 5, 1, Target::Kind::FileExtension)
                                            << QStringLiteral("2 of 5 \u00B7 1 selected");
        QTest::newRow("profile all") << Profile::counts(3, 3, 2, 0)
                                     << QStringLiteral("all 3 \u00B7 2 apps \u00B7 0 selected");
        QTest::newRow("profile some")
            << Profile::counts(1, 3, 2, 1) << QStringLiteral("1 of 3 \u00B7 2 apps \u00B7 1 selected");
        QTest::newRow("router") << Router::counts(5, 7) << QStringLiteral("5 routed \u00B7 7 direct");
        QTest::newRow("notice both") << WebLinks::notice(a, b) << QStringLiteral("notice: both a b");
        QTest::newRow("notice links")
            << WebLinks::notice(a, std::nullopt) << QStringLiteral("notice: links a");
        QTest::newRow("notice files")
            << WebLinks::notice(std::nullopt, b) << QStringLiteral("notice: files b");
        QTest::newRow("notice neither")
            << WebLinks::notice(std::nullopt, std::nullopt) << QStringLiteral("notice: separately");
        QTest::newRow("slot refused, nothing known")
            << Message::slotRefused(std::nullopt, std::nullopt) << QStringLiteral("ANOTHER||ANOTHER");
        QTest::newRow("slot refused with failure")
            << Message::slotRefused(QStringLiteral("Firefox"), QStringLiteral("denied"))
            << QStringLiteral("Firefox| (denied)|Firefox");
        QTest::newRow("lost to an app")
            << Chooser::lostHelp(QStringLiteral("Preview")) << QStringLiteral("lost to Preview");
        QTest::newRow("lost to nobody")
            << Chooser::lostHelp(std::nullopt) << QStringLiteral("lost to ANOTHER APP");
        QTest::newRow("proxy routed runs target first")
            << RowHelp::proxyRouted(QStringLiteral(".pdf"), QStringLiteral("Q"), QStringLiteral("P"))
            << QStringLiteral(".pdf|Q|P");
        QTest::newRow("recorded proxy runs proxy first")
            << RowHelp::entryRecordsProxy(QStringLiteral(".pdf"), QStringLiteral("Q"), QStringLiteral("P"))
            << QStringLiteral("Q|.pdf|P");
        QTest::newRow("recorded proxy without target")
            << RowHelp::entryRecordsProxyWithoutTarget(QStringLiteral(".pdf"), QStringLiteral("Q"))
            << QStringLiteral("Q|.pdf");
        QTest::newRow("change kinds") << QStringList{Changelog::kind(::Changelog::Kind::Fix),
                                                     Changelog::kind(::Changelog::Kind::Improved),
                                                     Changelog::kind(::Changelog::Kind::New)}
                                             .join(u',')
                                      << QStringLiteral("FIX,IMPROVED,NEW");
        QTest::newRow("plural one") << Footer::selected(1) << QStringLiteral("1 row selected");
        QTest::newRow("plural other") << Footer::selected(2) << QStringLiteral("2 rows selected");
        // The four numbers have no placeholder to go to, so the key comes back unchanged.
        QTest::newRow("missing key in a composite")
            << Message::exported(2, 3, 4, 5) << QStringLiteral("message.exported");
    }
    void formatted()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    // The French rules would call 0 and 1 "one"; the text read is the English one, so its rules choose.
    void pluralsFollowTheLanguageOfTheTableRead_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("expected");
        // Zero is the telling row: English plural rules make it rows, French ones would make it
        // row.
        QTest::newRow("zero") << qint64(0) << QStringLiteral("0 rows selected");
        QTest::newRow("one") << qint64(1) << QStringLiteral("1 row selected");
        QTest::newRow("two") << qint64(2) << QStringLiteral("2 rows selected");
    }
    void pluralsFollowTheLanguageOfTheTableRead()
    {
        QFETCH(qint64, count);
        QFETCH(QString, expected);
        const LocaleScope french{QLocale(QLocale::French, QLocale::France)};
        // The bundle has no French table, so English is read although the locale is French. If
        // this did not hold, the comparison below would prove nothing about plural rules.
        QCOMPARE(ResourceBundle::module().preferredLocalization(),
                 std::optional<QString>(QStringLiteral("en")));
        QCOMPARE(AppCopy::Footer::selected(count), expected);
    }

    void builtInNames_shownInTheUsersLanguageAndStoredInEnglish()
    {
        const LocaleScope german{QLocale(QLocale::German, QLocale::Germany)};
        // One group for each case: an untouched built-in name, a renamed built-in, a user's own id
        // that happens to carry a built-in name, and an id with no group text in either table.
        const QList<FileGroup> stored{
            group(QStringLiteral("other"), QStringLiteral("Other Files")),
            group(QStringLiteral("images"), QStringLiteral("Pictures")),
            group(QStringLiteral("0C6F3A52-1111-4A4A-9E9E-123456789ABC"), QStringLiteral("Other Files")),
            group(QStringLiteral("code"), QStringLiteral("Code"))};

        const QList<FileGroup> shown = AppCopy::Group::localized(stored);
        // Only an unchanged built-in name is translated; a renamed one, a user category and an id without a
        // text of its own keep their names.
        QCOMPARE(names(shown), (QStringList{QStringLiteral("Andere Dateien"), QStringLiteral("Pictures"),
                                            QStringLiteral("Other Files"), QStringLiteral("Code")}));
        for (qsizetype i = 0; i < stored.size(); ++i) {
            QCOMPARE(shown[i].id, stored[i].id);
            QCOMPARE(shown[i].kind, stored[i].kind);
            QCOMPARE(shown[i].targets, stored[i].targets);
        }
        QCOMPARE(AppCopy::Group::stored(shown), stored);

        // Renamed by the user: left alone both ways.
        QList<FileGroup> renamed = shown;
        // Storing turns back a name only if it equals the German text for its id. Sonstiges is not
        // Andere Dateien, so it passes through unchanged.
        renamed[0].name = QStringLiteral("Sonstiges");
        QCOMPARE(AppCopy::Group::stored(renamed)[0].name, QStringLiteral("Sonstiges"));
        QCOMPARE(AppCopy::Group::localized(renamed)[0].name, QStringLiteral("Sonstiges"));

        // The German name typed for "images" is stored in English.
        QCOMPARE(AppCopy::Group::stored({group(QStringLiteral("images"), QStringLiteral("Bilder"))})[0].name,
                 QStringLiteral("Images"));
    }

    void builtInNames_inEnglishStayEnglish()
    {
        const QList<FileGroup> groups{group(QStringLiteral("other"), QStringLiteral("Other Files"))};
        QCOMPARE(AppCopy::Group::localized(groups), groups);
        QCOMPARE(AppCopy::Group::stored(groups), groups);
    }
};

QUORVALEN_TEST_MAIN(TestAppCopy)
#include "tst_appcopy.moc"
