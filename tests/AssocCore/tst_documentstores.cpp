/*
 * Tests the stores that keep categories, profiles, app groups, choosers and web routing as JSON
 * files. Fixtures are mostly written straight to disk, then a store loads or saves, and the bytes
 * on disk are compared as well as the values. Three themes run through the tests: loading copes
 * with missing, old and broken files; saveEdit() merges an edit with a file that has changed since
 * it was last read; and saving does not destroy content it cannot decode. Choosers and web routing
 * are also guarded by an IntegrityLedger, which records what the app itself saved and so reveals
 * changes from outside.
 */
#include "AppGroupStore.h"
#include "ChooserStore.h"
#include "GroupStore.h"
#include "JSONFile.h"
#include "ProfileStore.h"
#include "TestHome.h"
#include "WebRoutingStore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

#include <functional>

namespace {

using Kind = Target::Kind;

Runner runner(const QString& id)
{
    return Runner(id, QStringLiteral("/apps/") + id, id.toUpper());
}

// The name is the identifier in upper case, so tests that expect another name set it afterwards.
FileGroup group(const QString& id, Kind kind, const QList<Target>& targets = {})
{
    return FileGroup{id, id.toUpper(), kind, targets};
}

// Writes past the stores and past the ledger, so for a guarded file this is a change from outside.
// A fixture that cannot be written ends the whole run, since later checks would mean nothing.
void writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write fixture");
    file.write(bytes);
}

// Points at the groups.json in the resources folder, so the tests follow its content and need no
// copy of it. Adjacent string literals are joined by the compiler, which is why no operator stands
// between the two.
QString builtInFile()
{
    return QStringLiteral(QUORVALEN_TEST_DATA_DIR "/../../resources/groups.json");
}

QList<FileGroup> builtIns()
{
    return JSONFile::load<QList<FileGroup>>(builtInFile()).value();
}

// Keeps the order of the list, which matters because the results are compared as lists.
QList<FileGroup> ofKind(const QList<FileGroup>& groups, Kind kind)
{
    QList<FileGroup> out;
    for (const FileGroup& g : groups) {
        if (g.kind == kind)
            out.append(g);
    }
    return out;
}

// The key bytes are the same on each call, so two ledgers made for one folder agree about its
// entries. `isNewKey` decides about a file without an entry: a new key adopts it, while under an
// old key it is not believed and reads as empty.
IntegrityLedger ledgerIn(const QString& folder, bool isNewKey = false)
{
    return IntegrityLedger(folder + QStringLiteral("/integrity"),
                           IntegrityKey(QByteArray(32, 'k'), isNewKey));
}

// The files set aside beside `path`, by name.
QStringList setAside(const QString& path)
{
    // For "doc.json" the pattern is "doc (unreadable *).json", which leaves out the document
    // itself.
    const QFileInfo info(path);
    return info.dir().entryList({info.completeBaseName() + QStringLiteral(" (unreadable *).json")},
                                QDir::Files);
}

const QRegularExpression couldNotSave(QStringLiteral("^Could not save .*could not be moved aside"));

// A name that fits in a folder but leaves no room for the "(unreadable …)" suffix, so setting aside fails.
QString tooLongToSetAside(const QString& folder)
{
    // 230 characters and ".json" make 235, which fits the usual limit of 255 for a file name. The
    // suffix needs more than the 20 that are left.
    return folder + u'/' + QString(230, u'x') + QStringLiteral(".json");
}

// Saves some document through one of the five stores; a ledger, when given, is the guarded stores'.
using SaveDocument = std::function<void(const QString& path, const std::optional<IntegrityLedger>& ledger)>;

} // namespace

Q_DECLARE_METATYPE(SaveDocument)
Q_DECLARE_METATYPE(QList<FileGroup>)

class TestDocumentStores : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Categories

    void loadMissingGroups_writesBuiltIns()
    {
        const GroupStore store{TestHome::makeFolder(QStringLiteral("g")) + QStringLiteral("/groups.json"),
                               builtInFile()};
        const QList<FileGroup> loaded = store.load();
        // The first load returns the built-ins and writes them at once. Reading the file directly
        // proves the write, and the second load then starts from that file.
        QCOMPARE(loaded, builtIns());
        QCOMPARE(JSONFile::load<QList<FileGroup>>(store.file), std::optional(loaded));
        QCOMPARE(store.load(), loaded);
    }

    // In each row the store has no built-in categories to offer. Loading must then leave no file
    // behind, not even an empty list.
    void loadMissingGroups_withoutBuiltIns_writesNothing_data()
    {
        QTest::addColumn<QString>("builtIn"); // file name in the test folder, or empty for none
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("no built-in file") << QString() << QByteArray();
        QTest::newRow("built-in file missing") << QStringLiteral("absent.json") << QByteArray();
        QTest::newRow("built-in file empty") << QStringLiteral("builtin.json") << QByteArray("[]");
        QTest::newRow("built-in file unreadable") << QStringLiteral("builtin.json") << QByteArray("[{");
    }
    void loadMissingGroups_withoutBuiltIns_writesNothing()
    {
        QFETCH(QString, builtIn);
        QFETCH(QByteArray, content);
        const QString folder = TestHome::makeFolder(QStringLiteral("g"));
        std::optional<QString> builtInPath;
        if (!builtIn.isEmpty()) {
            builtInPath = folder + u'/' + builtIn;
            // Empty content means that the file is not created at all, which is how the "missing"
            // row gets its missing file.
            if (!content.isEmpty())
                writeRaw(*builtInPath, content);
        }
        const GroupStore store{folder + QStringLiteral("/groups.json"), builtInPath};
        QVERIFY(store.builtIn().isEmpty());
        QVERIFY(store.load().isEmpty());
        QVERIFY(!QFile::exists(store.file));
    }

    void loadGroupsAwaitingDownload_readsEmptyWritesNothing()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("g"));
        // This hidden name is the placeholder iCloud Drive leaves for a file that is not
        // downloaded yet. The user's categories do exist elsewhere, so the missing file must not
        // be filled with the built-ins.
        writeRaw(folder + QStringLiteral("/.groups.json.icloud"), {});
        const GroupStore store{folder + QStringLiteral("/groups.json"), builtInFile()};
        QVERIFY(store.load().isEmpty());
        QVERIFY(!QFile::exists(store.file));
    }

    // Built-ins are added by kind and not one by one: a kind with at least one stored category is
    // left alone, and a kind with none gets all the built-ins of that kind.
    void loadGroups_seedsMissingKinds_data()
    {
        QTest::addColumn<QList<FileGroup>>("stored");
        QTest::addColumn<QList<FileGroup>>("expected");
        QTest::addColumn<bool>("rewritten");
        const FileGroup mine =
            group(QStringLiteral("mine"), Kind::FileExtension, {Target::ext(QStringLiteral("pdf"))});
        const FileGroup links =
            group(QStringLiteral("links"), Kind::UrlScheme, {Target::scheme(QStringLiteral("ssh"))});
        QTest::newRow("empty list gets every built-in") << QList<FileGroup>{} << builtIns() << true;
        // The added categories come after the stored ones, in the order of the built-in file.
        QTest::newRow("extensions only get the scheme built-ins")
            << QList<FileGroup>{mine} << QList<FileGroup>{mine} + ofKind(builtIns(), Kind::UrlScheme) << true;
        QTest::newRow("schemes only get the extension built-ins")
            << QList<FileGroup>{links} << QList<FileGroup>{links} + ofKind(builtIns(), Kind::FileExtension)
            << true;
        // None of the built-ins is in this list, yet nothing is added and the file is not written
        // again.
        QTest::newRow("one of each kind stays as it is")
            << QList<FileGroup>{links, mine} << QList<FileGroup>{links, mine} << false;
    }
    void loadGroups_seedsMissingKinds()
    {
        QFETCH(QList<FileGroup>, stored);
        QFETCH(QList<FileGroup>, expected);
        QFETCH(bool, rewritten);
        const GroupStore store{TestHome::makeFolder(QStringLiteral("g")) + QStringLiteral("/groups.json"),
                               builtInFile()};
        // Compact rather than canonical, so a rewrite shows in the bytes.
        const QByteArray bytes = QJsonDocument(Json::encode(stored).toArray()).toJson(QJsonDocument::Compact);
        writeRaw(store.file, bytes);
        QCOMPARE(store.load(), expected);
        if (rewritten)
            QCOMPARE(JSONFile::read(store.file), std::optional(JSONFile::encode(expected)));
        else
            QCOMPARE(JSONFile::read(store.file), std::optional(bytes));
    }

    void loadGroupsLegacyForm_readsAndNextSaveWritesCurrentForm()
    {
        const GroupStore store{TestHome::makeFolder(QStringLiteral("g")) + QStringLiteral("/groups.json"),
                               builtInFile()};
        // The first category has the old form, where "extensions" without a kind means file
        // extensions. Targets are normalised on the way in: "PDF" becomes "pdf", ".txt" loses its
        // dot and "https:" its colon.
        const QByteArray legacy =
            "[{\"id\":\"old\",\"name\":\"Old\",\"extensions\":[\"PDF\",\".txt\"]},"
            "{\"id\":\"web\",\"name\":\"Web\",\"kind\":\"scheme\",\"targets\":[\"https:\"]}]";
        writeRaw(store.file, legacy);
        const QList<FileGroup> expected{
            group(QStringLiteral("old"), Kind::FileExtension,
                  {Target::ext(QStringLiteral("pdf")), Target::ext(QStringLiteral("txt"))}),
            group(QStringLiteral("web"), Kind::UrlScheme, {Target::scheme(QStringLiteral("https"))})};
        QList<FileGroup> loaded = store.load();
        // group() gives its categories upper-case names, so the loaded "Old" and "Web" are renamed
        // to match the expected list.
        loaded[0].name = QStringLiteral("OLD");
        loaded[1].name = QStringLiteral("WEB");
        QCOMPARE(loaded, expected);
        QCOMPARE(JSONFile::read(store.file), std::optional(legacy)); // both kinds present: no write
        (void)store.save(loaded);
        const QByteArray saved = JSONFile::read(store.file).value();
        // Looks at the bytes, because loading accepts both forms and could not tell which one was
        // saved.
        QVERIFY(!saved.contains("extensions"));
        QCOMPARE(store.load(), expected);
    }

    // A broken file is not treated like a missing one. The built-ins are neither returned nor
    // written, as that would replace what the user may still repair.
    void loadCorruptGroups_readsEmptyAndLeavesFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("this is not json");
        QTest::newRow("an object") << QByteArray("{\"groups\":[]}");
        QTest::newRow("a category without a name") << QByteArray("[{\"id\":\"x\",\"targets\":[]}]");
        // A file of zero bytes is broken as well, not an empty list.
        QTest::newRow("empty file") << QByteArray();
    }
    void loadCorruptGroups_readsEmptyAndLeavesFile()
    {
        QFETCH(QByteArray, content);
        const QString folder = TestHome::makeFolder(QStringLiteral("g"));
        const GroupStore store{folder + QStringLiteral("/groups.json"), builtInFile()};
        writeRaw(store.file, content);
        QVERIFY(store.load().isEmpty());
        QCOMPARE(JSONFile::read(store.file), std::optional(content));
        // Hidden files are listed too, so a temporary file or a copy set aside by the load would
        // show up. Setting aside belongs to saving.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("groups.json")});
    }

    void loadGroupsUnderRegularFile_givesBuiltInsAndLogs()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("g"));
        // "plain" is a regular file, so nothing can exist or be created beneath it. The load finds
        // no categories, fails to write the built-ins and has to return them all the same.
        writeRaw(folder + QStringLiteral("/plain"), "x");
        const GroupStore store{folder + QStringLiteral("/plain/groups.json"), builtInFile()};
        // The message must be announced before the call that logs it. The test also fails if it
        // does not come, so this checks the logging and does not just silence it.
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("^Could not save groups\\.json: ")));
        QCOMPARE(store.load(), builtIns());
        QCOMPARE(JSONFile::read(folder + QStringLiteral("/plain")), std::optional(QByteArray("x")));
    }

    // Profiles and app groups

    void loadMissingOrCorruptProfilesAndAppGroups_readsEmpty()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("p"));
        const ProfileStore profiles{folder + QStringLiteral("/profiles.json")};
        const AppGroupStore appGroups{folder + QStringLiteral("/appgroups.json")};
        QVERIFY(profiles.load().isEmpty());
        QVERIFY(appGroups.load().isEmpty());
        QVERIFY(!QFile::exists(profiles.file));
        QVERIFY(!QFile::exists(appGroups.file));
        // A number where the id should be a text makes the whole list undecodable.
        writeRaw(profiles.file, "[{\"id\":1}]");
        writeRaw(appGroups.file, "[{\"id\":\"a\",\"name\":\"A\"}]"); // "apps" is required
        QVERIFY(profiles.load().isEmpty());
        QVERIFY(appGroups.load().isEmpty());
        QCOMPARE(JSONFile::read(profiles.file), std::optional(QByteArray("[{\"id\":1}]")));
    }

    void saveThenLoad_roundTrip()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("p"));
        const ProfileStore profiles{folder + QStringLiteral("/profiles.json")};
        const AppGroupStore appGroups{folder + QStringLiteral("/appgroups.json")};
        // This entry names no runner and offers two to ask between, so the round trip covers both
        // kinds of entry.
        ProfileEntry asking{Target::scheme(QStringLiteral("mailto")), std::nullopt};
        asking.setAsk(QList<Runner>{runner(QStringLiteral("org.a")), runner(QStringLiteral("org.b"))});
        const QList<Profile> storedProfiles{
            Profile{
                QStringLiteral("p1"),
                QStringLiteral("Work"),
                {ProfileEntry{Target::ext(QStringLiteral("pdf")), runner(QStringLiteral("org.a"))}, asking}},
            Profile{QStringLiteral("p2"), QStringLiteral("Empty"), {}}};
        const QList<AppGroup> storedGroups{
            AppGroup{QStringLiteral("g1"), QStringLiteral("Editors"), {runner(QStringLiteral("org.a"))}}};
        (void)profiles.save(storedProfiles);
        (void)appGroups.save(storedGroups);
        QCOMPARE(profiles.load(), storedProfiles);
        QCOMPARE(appGroups.load(), storedGroups);
        (void)profiles.save({});
        QVERIFY(profiles.load().isEmpty());
        // Saving an empty list writes "[]" and does not delete the file.
        QCOMPARE(JSONFile::read(profiles.file), std::optional(QByteArray("[]")));
    }

    void loadLegacyProfile_nextSaveWritesTarget()
    {
        const ProfileStore store{TestHome::makeFolder(QStringLiteral("p")) +
                                 QStringLiteral("/profiles.json")};
        writeRaw(store.file, "[{\"id\":\"p\",\"name\":\"P\",\"entries\":[{\"ext\":\"pdf\"}]}]");
        const QList<Profile> loaded = store.load();
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded[0].entries.size(), 1);
        QCOMPARE(loaded[0].entries[0].target, Target::ext(QStringLiteral("pdf")));
        (void)store.save(loaded);
        // Reads the saved JSON itself, since the store would load an entry with "ext" just as well
        // as one with "target".
        const QJsonObject entry =
            JSONFile::parse(JSONFile::read(store.file))->toArray()[0][QLatin1String("entries")][0].toObject();
        QVERIFY(!entry.contains(QStringLiteral("ext")));
        QCOMPARE(entry[QLatin1String("target")].toString(), QStringLiteral("pdf"));
    }

    // Edits saved on the file as it is now, which Quorvalen on another computer may have saved meanwhile

    void saveEdit_fileAsLastReadOrMissing_writesTheEditAsItIs_data()
    {
        QTest::addColumn<bool>("missing");
        QTest::newRow("the file as last read") << false;
        QTest::newRow("no file") << true;
    }
    // saveEdit() takes what the caller last read and what the caller wants now, and compares both
    // with the file. If the file is still as last read, or is missing, there is nothing to merge
    // and the edit is written unchanged.
    void saveEdit_fileAsLastReadOrMissing_writesTheEditAsItIs()
    {
        QFETCH(bool, missing);
        const GroupStore store{TestHome::makeFolder(QStringLiteral("g")) + QStringLiteral("/groups.json"),
                               std::nullopt};
        const QList<FileGroup> lastRead{group(QStringLiteral("a"), Kind::FileExtension),
                                        group(QStringLiteral("b"), Kind::UrlScheme)};
        if (!missing)
            QVERIFY(store.save(lastRead));
        // The edit drops one category, keeps one and adds one. The dropped one must not come back
        // from the file.
        const QList<FileGroup> edited{group(QStringLiteral("b"), Kind::UrlScheme),
                                      group(QStringLiteral("c"), Kind::FileExtension)};
        const SavedEdit<FileGroup> saved = store.saveEdit(lastRead, edited);
        QVERIFY(saved.saved);
        // `records` is the list the caller goes on with and `stored` is what the file holds. They
        // agree after a successful save and part ways when the write fails.
        QCOMPARE(saved.records, edited);
        QCOMPARE(saved.stored, edited);
        QVERIFY(saved.clashed.isEmpty());
        QCOMPARE(JSONFile::read(store.file), std::optional(JSONFile::encode(edited)));
    }

    void saveEditOfCategories_keepsTheirChanges_andBothSidesTargets()
    {
        const GroupStore store{TestHome::makeFolder(QStringLiteral("g")) + QStringLiteral("/groups.json"),
                               std::nullopt};
        const auto ext = [](const char* name) { return Target::ext(QString::fromLatin1(name)); };
        const QList<FileGroup> lastRead{group(QStringLiteral("plain"), Kind::FileExtension, {ext("txt")}),
                                        group(QStringLiteral("images"), Kind::FileExtension, {ext("png")})};
        // Stands for the other computer's save: "plain" is renamed and gains qqa, "images" is gone
        // and "music" is new.
        FileGroup renamed = group(QStringLiteral("plain"), Kind::FileExtension, {ext("txt"), ext("qqa")});
        renamed.name = QStringLiteral("Text");
        const FileGroup music = group(QStringLiteral("music"), Kind::FileExtension);
        QVERIFY(store.save({renamed, music}));
        const FileGroup videos = group(QStringLiteral("videos"), Kind::FileExtension);
        // The caller's edit adds qqb to "plain" and adds "videos", but leaves the old name and
        // "images" as last read. Those two untouched parts give way to the file, so the new name
        // stays and "images" remains deleted.
        const SavedEdit<FileGroup> saved = store.saveEdit(
            lastRead, {group(QStringLiteral("plain"), Kind::FileExtension, {ext("txt"), ext("qqb")}),
                       lastRead[1], videos});
        // Both additions survive, giving txt, qqa and qqb, with the file's targets first. Whole
        // categories follow the same order, so "videos" comes after "music". Nothing clashes,
        // because targets are merged one by one.
        FileGroup both = renamed;
        both.targets.append(ext("qqb"));
        const QList<FileGroup> expected{both, music, videos};
        QCOMPARE(saved.records, expected);
        QCOMPARE(saved.stored, expected);
        QVERIFY(saved.clashed.isEmpty());
        QCOMPARE(JSONFile::load<QList<FileGroup>>(store.file), std::optional(expected));
    }

    void saveEditOfProfiles_mergesEntriesByTarget_andTellsAnEntryBothChanged()
    {
        const ProfileStore store{TestHome::makeFolder(QStringLiteral("p")) +
                                 QStringLiteral("/profiles.json")};
        const auto entry = [](const char* extension, const char* app) {
            return ProfileEntry(Target::ext(QString::fromLatin1(extension)),
                                runner(QString::fromLatin1(app)));
        };
        const QList<Profile> lastRead{
            Profile{QStringLiteral("work"), QStringLiteral("Work"), {entry("txt", "a"), entry("md", "a")}}};
        // The file now has txt moved from a to b and a new entry for pdf, while md is as it was.
        QVERIFY(store.save({Profile{QStringLiteral("work"),
                                    QStringLiteral("Work"),
                                    {entry("txt", "b"), entry("md", "a"), entry("pdf", "b")}}}));
        const SavedEdit<Profile> saved = store.saveEdit(
            lastRead,
            {Profile{QStringLiteral("work"), QStringLiteral("Job"), {entry("txt", "c"), entry("md", "a")}}});
        // The name "Job" was changed by the caller alone, and pdf was added in the file alone, so
        // both are kept. For txt both sides chose a new app: the caller's c wins over b.
        const QList<Profile> expected{Profile{QStringLiteral("work"),
                                              QStringLiteral("Job"),
                                              {entry("txt", "c"), entry("md", "a"), entry("pdf", "b")}}};
        QCOMPARE(saved.records, expected);
        // The profile is reported because of txt, and in its merged form, as it was written.
        QCOMPARE(saved.clashed, expected);
        QCOMPARE(store.load(), expected);
    }

    void saveEditOfAppGroups_theAppsAreOneValue()
    {
        const AppGroupStore store{TestHome::makeFolder(QStringLiteral("a")) +
                                  QStringLiteral("/appgroups.json")};
        const QList<AppGroup> lastRead{
            AppGroup{QStringLiteral("e"), QStringLiteral("Editors"), {runner(QStringLiteral("org.a"))}}};
        QVERIFY(store.save({AppGroup{QStringLiteral("e"),
                                     QStringLiteral("Eds"),
                                     {runner(QStringLiteral("org.a")), runner(QStringLiteral("org.b"))}}}));
        const SavedEdit<AppGroup> saved = store.saveEdit(
            lastRead,
            {AppGroup{QStringLiteral("e"), QStringLiteral("Editors"), {runner(QStringLiteral("org.c"))}}});
        // Name and apps are merged separately. Only the file changed the name, so "Eds" stays.
        // Both sides changed the apps, and as the list is one value the caller's org.c replaces it
        // whole: org.b is lost and the group is reported as a clash.
        const QList<AppGroup> expected{
            AppGroup{QStringLiteral("e"), QStringLiteral("Eds"), {runner(QStringLiteral("org.c"))}}};
        QCOMPARE(saved.records, expected);
        QCOMPARE(saved.clashed, expected);
        QCOMPARE(store.load(), expected);
    }

    // An edit that cannot be written stays the caller's; the file is still what it was last read as.
    void saveEdit_failedWrite_keepsWhatWasLastRead()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("stuck"));
        writeRaw(folder + QStringLiteral("/plain"), "x");
        // The path leads through a regular file, so the write has to fail.
        const ProfileStore store{folder + QStringLiteral("/plain/profiles.json")};
        const QList<Profile> lastRead{Profile{QStringLiteral("p"), QStringLiteral("P"), {}}};
        const QList<Profile> edited{Profile{QStringLiteral("p"), QStringLiteral("Q"), {}}};
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("^Could not save profiles\\.json: ")));
        const SavedEdit<Profile> saved = store.saveEdit(lastRead, edited);
        QVERIFY(!saved.saved);
        QCOMPARE(saved.records, edited);
        QCOMPARE(saved.stored, lastRead);
    }

    // Choosers and web routing

    void loadChoosers_laterChooserOfATargetWins_saveWritesOneSortedByKey()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("c"));
        // A new key adopts the file that is already there.
        const ChooserStore store(folder + QStringLiteral("/choosers.json"), ledgerIn(folder, true));
        const Chooser first{Target::ext(QStringLiteral("pdf")), {runner(QStringLiteral("org.a"))}, {}};
        const Chooser mail{Target::scheme(QStringLiteral("mailto")), {runner(QStringLiteral("org.m"))}, {}};
        const Chooser second{Target::ext(QStringLiteral("pdf")),
                             {runner(QStringLiteral("org.b"))},
                             {{QStringLiteral("org.b"), QStringLiteral("work")}}};
        // Two choosers for pdf can only get into the file this way, because a ChooserSet holds one
        // per target.
        writeRaw(store.file().path(), JSONFile::encode(QList<Chooser>{first, mail, second}));
        const ChooserSet loaded = store.load();
        QCOMPARE(loaded.all(), (QList<Chooser>{mail, second}));
        (void)store.save(loaded);
        QCOMPARE(JSONFile::read(store.file().path()),
                 std::optional(JSONFile::encode(QList<Chooser>{mail, second})));
        // Saving also updates the ledger, so the file just written does not count as changed from
        // outside.
        QVERIFY(!store.file().hasOutsideChange());
    }

    void loadChoosersChangedOutside_readsRecordedContent()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("c"));
        const ChooserStore store(folder + QStringLiteral("/choosers.json"), ledgerIn(folder));
        const ChooserSet mine(QList<Chooser>{
            Chooser{Target::ext(QStringLiteral("md")), {runner(QStringLiteral("org.a"))}, {}}});
        (void)store.save(mine);
        const QByteArray outside =
            JSONFile::encode(QList<Chooser>{Chooser{Target::ext(QStringLiteral("png")), {}, {}}});
        // The new content is valid, so a store without a ledger would simply use it. The guarded
        // store notices that it differs from the recorded content and goes on using the record.
        writeRaw(store.file().path(), outside);
        QCOMPARE(store.load(), mine);
        QVERIFY(store.file().hasOutsideChange());
        QCOMPARE(JSONFile::read(store.file().path()), std::optional(outside)); // reading touches nothing
        // accept() makes the outside content the recorded one, and from then on load() returns it.
        store.file().accept();
        QCOMPARE(store.load().all().size(), 1);
        QCOMPARE(store.load().all()[0].target, Target::ext(QStringLiteral("png")));
    }

    void loadChoosersWithOldKeyAndNoEntry_readsEmpty()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("c"));
        const ChooserStore store(folder + QStringLiteral("/choosers.json"), ledgerIn(folder));
        writeRaw(store.file().path(),
                 JSONFile::encode(QList<Chooser>{Chooser{Target::ext(QStringLiteral("md")), {}, {}}}));
        // An established key with no entry for an existing file means that the app did not save
        // it, so its content is not used.
        QVERIFY(store.load().isEmpty());
        // The same file read without a ledger gives its one chooser. The empty result above
        // therefore comes from the guard and not from a decoding error.
        const ChooserStore plain(store.file().path(), std::nullopt);
        QCOMPARE(plain.load().all().size(), 1);
    }

    void loadWebRouting_missingOrDeletedOutside()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("w"));
        const WebRoutingStore store(folder + QStringLiteral("/web.json"), ledgerIn(folder));
        // Without a file and without an entry there is nothing to distrust, and the defaults
        // apply.
        QCOMPARE(store.load(), WebRouting{});
        const WebRouting routing{runner(QStringLiteral("org.browser")), std::nullopt};
        (void)store.save(routing);
        QCOMPARE(store.load(), routing);
        // Deleting the file is an outside change like any other: the recorded routing stays in
        // force until the user decides.
        QVERIFY(QFile::remove(store.file().path()));
        QCOMPARE(store.load(), routing);
        QVERIFY(store.file().hasOutsideChange());
        // The opposite of accept(): the outside change is dropped and the file is written again
        // from the record.
        store.file().discard();
        QCOMPARE(JSONFile::load<WebRouting>(store.file().path()), std::optional(routing));
    }

    void loadCorruptWebRouting_usesDefaults()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("w"));
        // With a new key the file passes the guard, so it is the content that is refused here.
        const WebRoutingStore store(folder + QStringLiteral("/web.json"), ledgerIn(folder, true));
        writeRaw(store.file().path(), "{\"linkRunner\":\"Safari\"}");
        QCOMPARE(store.load(), WebRouting{});
    }

    void saveGuardedUnderRegularFile_logsAndRecordsNothing()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("w"));
        writeRaw(folder + QStringLiteral("/plain"), "x");
        // Both stores share this ledger, whose entries are files named after the documents.
        const IntegrityLedger ledger = ledgerIn(folder);
        const WebRoutingStore web(folder + QStringLiteral("/plain/web.json"), ledger);
        const ChooserStore choosers(folder + QStringLiteral("/plain/choosers.json"), ledger);
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("^Could not save web\\.json: ")));
        (void)web.save(WebRouting{runner(QStringLiteral("org.browser")), std::nullopt});
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("^Could not save choosers\\.json: ")));
        (void)choosers.save(ChooserSet(QList<Chooser>{Chooser{Target::ext(QStringLiteral("md")), {}, {}}}));
        // A failed save must leave no entry. The ledger would otherwise describe content that
        // never reached the disk, and the missing file would look like an outside deletion.
        QVERIFY(!QFileInfo::exists(ledger.directory() + QStringLiteral("/web.json")));
        QVERIFY(!QFileInfo::exists(ledger.directory() + QStringLiteral("/choosers.json")));
        QCOMPARE(web.load(), WebRouting{});
        QVERIFY(choosers.load().isEmpty());
    }

    // An undecodable file is never replaced unread: every store sets it aside first, and saves nothing when
    // it cannot.

    void saveOverUndecodableFile_setsItAside_data()
    {
        // Each row hides one store behind the same call, so the two tests that use these rows need
        // not know which store they drive. The stores without a guard ignore the ledger.
        QTest::addColumn<SaveDocument>("save");
        QTest::addColumn<bool>("guarded");
        QTest::newRow("categories") << SaveDocument([](const QString& path, const auto&) {
            (void)GroupStore{path, std::nullopt}.save({group(QStringLiteral("g"), Kind::FileExtension)});
        }) << false;
        QTest::newRow("profiles") << SaveDocument([](const QString& path, const auto&) {
            (void)ProfileStore{path}.save({Profile{QStringLiteral("p"), QStringLiteral("P"), {}}});
        }) << false;
        QTest::newRow("app groups") << SaveDocument([](const QString& path, const auto&) {
            (void)AppGroupStore{path}.save({AppGroup{QStringLiteral("a"), QStringLiteral("A"), {}}});
        }) << false;
        // An edit goes through saveEdit(), which would merge with the file. Content that cannot be
        // decoded cannot be merged either, so the same rule has to hold there.
        QTest::newRow("an edit of the categories") << SaveDocument([](const QString& path, const auto&) {
            (void)GroupStore{path, std::nullopt}.saveEdit({},
                                                          {group(QStringLiteral("g"), Kind::FileExtension)});
        }) << false;
        QTest::newRow("an edit of the profiles") << SaveDocument([](const QString& path, const auto&) {
            (void)ProfileStore{path}.saveEdit({}, {Profile{QStringLiteral("p"), QStringLiteral("P"), {}}});
        }) << false;
        QTest::newRow("an edit of the app groups") << SaveDocument([](const QString& path, const auto&) {
            (void)AppGroupStore{path}.saveEdit({}, {AppGroup{QStringLiteral("a"), QStringLiteral("A"), {}}});
        }) << false;
        QTest::newRow("choosers") << SaveDocument([](const QString& path, const auto& ledger) {
            (void)ChooserStore(path, ledger)
                .save(ChooserSet(QList<Chooser>{Chooser{Target::ext(QStringLiteral("md")), {}, {}}}));
        }) << true;
        QTest::newRow("web routing") << SaveDocument([](const QString& path, const auto& ledger) {
            (void)WebRoutingStore(path, ledger)
                .save(WebRouting{runner(QStringLiteral("org.b")), std::nullopt});
        }) << true;
    }
    void saveOverUndecodableFile_setsItAside()
    {
        QFETCH(SaveDocument, save);
        QFETCH(bool, guarded);
        const QString folder = TestHome::makeFolder(QStringLiteral("aside"));
        // The file is written before the ledger has an entry for it, and a new key adopts such a
        // file.
        const auto ledger = guarded ? std::optional(ledgerIn(folder, true)) : std::nullopt;
        const QString path = folder + QStringLiteral("/doc.json");
        // Cut off in the middle, as after an unfinished edit by hand, so it cannot be decoded.
        const QByteArray handEdited = "[{ \"id\": \"half-finished\"";
        writeRaw(path, handEdited);
        save(path, ledger);
        const QStringList aside = setAside(path);
        QCOMPARE(aside.size(), 1);
        // The old bytes are kept exactly under the new name, while the path itself now holds the
        // saved document.
        QCOMPARE(JSONFile::read(folder + u'/' + aside[0]), std::optional(handEdited));
        QVERIFY(JSONFile::read(path) != std::optional(handEdited));
        if (ledger)
            QVERIFY(!GuardedFile(path, ledger).hasOutsideChange());

        // A readable file is simply replaced.
        save(path, ledger);
        // The file now decodes, so the second save adds no further copy and the count stays at
        // one.
        QCOMPARE(setAside(path).size(), 1);
    }

    void saveOverUndecodableFile_setAsideFails_abandonsSave_data()
    {
        // Calling the other data function directly runs the same rows here, so a store added there
        // is covered by both tests.
        saveOverUndecodableFile_setsItAside_data();
    }
    void saveOverUndecodableFile_setAsideFails_abandonsSave()
    {
        QFETCH(SaveDocument, save);
        QFETCH(bool, guarded);
        const QString folder = TestHome::makeFolder(QStringLiteral("stuck"));
        const auto ledger = guarded ? std::optional(ledgerIn(folder)) : std::nullopt;
        const QString path = tooLongToSetAside(folder);
        const QByteArray handEdited = "not json at all";
        writeRaw(path, handEdited);
        // Qt itself reports the name it cannot look at.
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("^stat\\(\\) failed .*File name too long")));
        // The store has to say why nothing was saved. A silent return would fail the test, as the
        // announced message would be missing.
        QTest::ignoreMessage(QtCriticalMsg, couldNotSave);
        save(path, ledger);
        // Keeping the unreadable text comes before saving the new document, so the file still
        // holds its old bytes.
        QCOMPARE(JSONFile::read(path), std::optional(handEdited));
        // Neither a partly written document nor a copy may lie beside the file.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
        // The ledger folder does not even exist, so the guarded stores recorded nothing for the
        // abandoned save.
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/integrity")));
    }
};

QUORVALEN_TEST_MAIN(TestDocumentStores)
#include "tst_documentstores.moc"
