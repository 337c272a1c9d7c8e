/*
 * Checks how SyncSettings switches the portable files between the local folder, iCloud Drive and a
 * custom folder. A test prepares the stored settings in InMemoryDefaults and the files on both
 * sides, runs a switch, and then checks the result, the stored keys and the exact content of the
 * folders. Init() gives each run fresh defaults, no iCloud Drive and an environment naming only
 * the local folder. A recurring rule is that a failed switch leaves the setting and the files as
 * they were and reports which folders are in effect.
 */
#include "InMemoryDefaults.h"
#include "SyncSettings.h"
#include "TestHome.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <unistd.h>

namespace {

// The keys are spelled out here, so a change of the stored names in SyncSettings makes these tests
// fail instead of following along.
const QString modeKey = QStringLiteral("syncMode");
const QString pathKey = QStringLiteral("syncFolderPath");
const QString legacyKey = QStringLiteral("iCloudSyncEnabled");

// The place where macOS keeps iCloud Drive, taken below the home folder at each call.
QString drive()
{
    return QDir::home().filePath(QStringLiteral("Library/Mobile Documents/com~apple~CloudDocs"));
}

QString cloudFolder()
{
    return drive() + QStringLiteral("/Quorvalen");
}

// A failed QVERIFY leaves only this helper: the test is marked as failed, but its caller goes on.
void write(const QString& folder, const QString& name, const QByteArray& content)
{
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The marker keeps a missing or unreadable file apart from an empty one, and a failed comparison
// then shows which it was.
QByteArray read(const QString& folder, const QString& name)
{
    QFile file(QDir(folder).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every entry of the folder, hidden ones included, so that a left-over temporary copy shows.
QStringList listing(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Writes each portable file into the folder with the content "<tag> <name>".
void fill(const QString& folder, const QByteArray& tag, const QStringList& names)
{
    for (const QString& name : names)
        write(folder, name, tag + ' ' + name.toUtf8());
}

// The list keeps the order of Locations, which need not be alphabetical; compare it with a sorted
// listing only after sorting a copy.
const QStringList allFiles = Locations::portableFileNames();

// The digits depend on when the test runs, so only their shape is matched. The anchors make the
// pattern cover the whole name, so a temporary file with a longer name does not match.
const QRegularExpression
    displacedGroups(QStringLiteral(R"(^groups \(replaced \d{4}-\d{2}-\d{2} \d{4}\)\.json$)"));

} // namespace

class TestSyncSettings : public QObject
{
    Q_OBJECT

    std::shared_ptr<InMemoryDefaults> m_defaults;
    // Passed to each switch in place of the process environment, so a test can add variables
    // without touching other tests.
    SyncLocations::Environment m_environment;
    QString m_local;

    // Each call makes a new object over the same defaults, so a check after a switch sees what was
    // really stored and not something an earlier object remembers.
    SyncSettings settings() const { return SyncSettings(m_defaults); }
    SyncSettings::Result apply(SyncMode mode, const std::optional<QString>& folder, SyncStart start) const
    {
        // The temporary SyncSettings lives until the end of this statement, and waitFor returns
        // only when the switch is done, so the coroutine does not outlive its object.
        return QCoro::waitFor(settings().apply(mode, folder, start, m_environment));
    }
    // Has to be called by each test that expects iCloud to work, since init() removes the folder
    // again.
    void makeDrive() const { QVERIFY(QDir().mkpath(drive())); }

private Q_SLOTS:
    void initTestCase()
    {
        // The switches below choose their portable folder themselves; enable() and disable() read the
        // process environment, whose local folder stays inside the temporary home.
        qunsetenv("ASSOC_PORTABLE_DIR");
    }

    // QTest calls this before each test function and before each data row, so rows do not inherit
    // settings or cloud files from one another.
    void init()
    {
        // Deletes the Library folder of the current home with all it holds, so the home must
        // already be the temporary one.
        QDir(QDir::home().filePath(QStringLiteral("Library"))).removeRecursively();
        m_defaults = std::make_shared<InMemoryDefaults>();
        // Several tests compare full listings of this folder, so a left-over file from another row
        // would make them fail.
        m_local = TestHome::makeFolder(QStringLiteral("local"));
        m_environment = {{Locations::localDirEnvKey, m_local}};
    }

    void freshDefaults()
    {
        const SyncSettings fresh = settings();
        QCOMPARE(fresh.mode(), SyncMode::off);
        QVERIFY(!fresh.isEnabled());
        // Availability concerns the mode in force: with sync off there is nothing to miss, even
        // without an iCloud Drive.
        QVERIFY(fresh.isAvailable());
        QCOMPARE(fresh.syncDirectory(), std::nullopt);
        QCOMPARE(fresh.customFolder(), std::nullopt);
        QCOMPARE(fresh.cloudFiles(), QStringList());
    }

    void mode_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: missing
        QTest::addColumn<QVariant>("legacy"); // invalid: missing
        QTest::addColumn<SyncMode>("expected");
        QTest::newRow("legacy true alone") << QVariant() << QVariant(true) << SyncMode::iCloud;
        QTest::newRow("legacy false alone") << QVariant() << QVariant(false) << SyncMode::off;
        QTest::newRow("stored wins over legacy")
            << QVariant(QStringLiteral("off")) << QVariant(true) << SyncMode::off;
        QTest::newRow("custom") << QVariant(QStringLiteral("custom")) << QVariant() << SyncMode::custom;
        QTest::newRow("other letter case")
            << QVariant(QStringLiteral("icloud")) << QVariant(true) << SyncMode::iCloud;
        QTest::newRow("other text") << QVariant(QStringLiteral("dropbox")) << QVariant(false)
                                    << SyncMode::off;
        // A stored value that is no text does not count as off; the mode then follows the older
        // flag, which is true here.
        QTest::newRow("not a text") << QVariant(true) << QVariant(true) << SyncMode::iCloud;
    }
    void mode()
    {
        QFETCH(QVariant, stored);
        QFETCH(QVariant, legacy);
        QFETCH(SyncMode, expected);
        // An invalid variant leaves the key unset, which is a different case from storing an empty
        // value.
        if (stored.isValid())
            m_defaults->setValue(modeKey, stored);
        if (legacy.isValid())
            m_defaults->setValue(legacyKey, legacy);
        QCOMPARE(settings().mode(), expected);
    }

    void legacyKey_switchWritesTheModeWhichWinsFromThenOn()
    {
        m_defaults->setValue(legacyKey, true);
        QCOMPARE(settings().mode(), SyncMode::iCloud);
        QVERIFY(!settings().isAvailable()); // no iCloud Drive here
        // Leaving iCloud must work although its folder is gone, or the user could not get out of
        // an unavailable mode.
        QVERIFY(apply(SyncMode::off, std::nullopt, SyncStart::adoptCloud).has_value());
        QCOMPARE(m_defaults->value(modeKey), std::optional<QVariant>(QStringLiteral("off")));
        // The switch writes the older key too, in step with the new mode; setting it back to true
        // below no longer has any effect because the mode key now exists.
        QCOMPARE(m_defaults->value(legacyKey), std::optional<QVariant>(false));
        m_defaults->setValue(legacyKey, true);
        QCOMPARE(settings().mode(), SyncMode::off);
    }

    void offToICloud_data()
    {
        QTest::addColumn<SyncStart>("start");
        QTest::newRow("adopt") << SyncStart::adoptCloud;
        QTest::newRow("replace") << SyncStart::replaceCloud;
    }
    void offToICloud()
    {
        QFETCH(SyncStart, start);
        makeDrive();
        fill(m_local, "local", allFiles);
        // The cloud holds two of the portable files and lacks the rest, so each start option meets
        // both a file with a counterpart and one without.
        fill(cloudFolder(), "cloud", {QStringLiteral("groups.json"), QStringLiteral("web.json")});
        QCOMPARE(settings().cloudFiles(),
                 (QStringList{QStringLiteral("groups.json"), QStringLiteral("web.json")}));

        const auto result = apply(SyncMode::iCloud, std::nullopt, start);
        QVERIFY(result.has_value());
        QCOMPARE(*result, Locations(m_local, cloudFolder()));
        QVERIFY(settings().isEnabled());
        QCOMPARE(settings().syncDirectory(), std::optional<QString>(cloudFolder()));
        QCOMPARE(m_defaults->value(legacyKey), std::optional<QVariant>(true));

        // The start option matters only for files the cloud already has: web.json ends as "cloud
        // web.json" after adopting and "local web.json" after replacing. A file the cloud lacked
        // comes from the local folder both times.
        const QByteArray kept = start == SyncStart::adoptCloud ? "cloud" : "local";
        for (const QString& name : allFiles) {
            const bool held = name == QLatin1String("groups.json") || name == QLatin1String("web.json");
            QCOMPARE(read(cloudFolder(), name), (held ? kept : QByteArray("local")) + ' ' + name.toUtf8());
            QCOMPARE(read(m_local, name), "local " + name.toUtf8()); // the sources stay
        }
        QStringList cloud = listing(cloudFolder());
        if (start == SyncStart::replaceCloud) {
            // Replacing must not destroy the cloud's versions: groups.json and web.json are each
            // moved to a dated name.
            const QStringList aside = cloud.filter(QStringLiteral("(replaced "));
            QCOMPARE(aside.size(), 2);
            QVERIFY2(aside.indexOf(displacedGroups) >= 0, qPrintable(aside.join(u',')));
            for (const QString& name : aside) {
                QVERIFY(read(cloudFolder(), name).startsWith("cloud "));
                // With the copies set aside taken off the list, one final comparison serves both
                // start options.
                cloud.removeOne(name);
            }
        }
        QStringList sorted = allFiles;
        sorted.sort();
        // The listing includes hidden entries, so this also fails if a temporary file from the
        // copying is left behind.
        QCOMPARE(cloud, sorted);
    }

    void iCloudToOff_bringsBackWhatTheCloudHolds()
    {
        makeDrive();
        fill(cloudFolder(), "cloud", {QStringLiteral("groups.json"), QStringLiteral("profiles.json")});
        fill(m_local, "local", {QStringLiteral("groups.json"), QStringLiteral("web.json")});
        m_defaults->setValue(modeKey, QStringLiteral("iCloud"));

        const auto result = QCoro::waitFor(
            settings().apply(SyncMode::off, std::nullopt, SyncStart::replaceCloud, m_environment));
        QVERIFY(result.has_value());
        QCOMPARE(*result, Locations(m_local, m_local));
        QCOMPARE(read(m_local, QStringLiteral("groups.json")), "cloud groups.json");
        QCOMPARE(read(m_local, QStringLiteral("profiles.json")), "cloud profiles.json");
        QCOMPARE(read(m_local, QStringLiteral("web.json")), "local web.json");
        // The local copy it replaced is moved aside, not deleted.
        const QStringList aside = listing(m_local).filter(displacedGroups);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(read(m_local, aside.first()), "local groups.json");
        // Three portable files and the old groups.json that was moved aside.
        QCOMPARE(listing(m_local).size(), 4);
        QCOMPARE(listing(cloudFolder()),
                 (QStringList{QStringLiteral("groups.json"), QStringLiteral("profiles.json")}));
    }

    // A place that cannot be used is refused before anything changes: the setting stays, nothing is copied,
    // and the next run does not point at a folder without the setup.
    void placeThatCannotBeUsed_data()
    {
        QTest::addColumn<QString>("target"); // under a file, read-only, iCloud without iCloud Drive
        QTest::addColumn<bool>("fromICloud");
        QTest::newRow("folder under a regular file, from iCloud") << "under a file" << true;
        QTest::newRow("folder under a regular file, from off") << "under a file" << false;
        QTest::newRow("read-only folder, from off") << "read-only" << false;
        QTest::newRow("iCloud without iCloud Drive, from custom") << "iCloud" << false;
    }
    void placeThatCannotBeUsed()
    {
        QFETCH(QString, target);
        QFETCH(bool, fromICloud);
        // Permission bits do not hold root back, so the switch would succeed and the row would
        // prove nothing.
        if (target == u"read-only" && ::geteuid() == 0)
            QSKIP("root can write into a read-only folder");
        const QString base = TestHome::makeFolder(QStringLiteral("unusable"));
        write(base, QStringLiteral("plain-file"), "not a folder");
        // A regular file stands in the middle of this path, so the folder cannot be created
        // whatever the permissions are.
        std::optional<QString> folder = base + QStringLiteral("/plain-file/Setup");
        if (target == u"read-only") {
            folder = TestHome::makeFolder(QStringLiteral("read-only"));
            // Listing and entering stay allowed; only creating files is refused.
            QVERIFY(QFile::setPermissions(*folder, QFile::ReadOwner | QFile::ExeOwner));
        }
        fill(m_local, "local", {QStringLiteral("groups.json")});
        const QString current = TestHome::makeFolder(QStringLiteral("current"));
        // The rows start from three states: iCloud in use, a custom folder in use, or sync off.
        // For the iCloud target no drive is made, and that alone makes the place unusable.
        if (fromICloud) {
            makeDrive();
            fill(cloudFolder(), "cloud", {QStringLiteral("groups.json"), QStringLiteral("choosers.json")});
            m_defaults->setValue(modeKey, QStringLiteral("iCloud"));
        } else if (target == u"iCloud") {
            fill(current, "current", {QStringLiteral("groups.json")});
            m_defaults->setValue(modeKey, QStringLiteral("custom"));
            m_defaults->setValue(pathKey, current);
        }
        // Taken after all preparation and just before the switch, as the checks below compare
        // against exactly this state.
        const SyncMode modeBefore = settings().mode();
        const std::optional<QString> pathBefore = settings().customFolder();
        const auto directoryBefore = settings().syncDirectory();
        const QStringList localBefore = listing(m_local);

        const SyncMode mode = target == u"iCloud" ? SyncMode::iCloud : SyncMode::custom;
        const auto result =
            apply(mode, mode == SyncMode::custom ? folder : std::nullopt, SyncStart::replaceCloud);
        // The permissions are restored before the first check, because a failed check returns at
        // once and would leave a folder that cannot be cleared.
        if (target == u"read-only")
            QFile::setPermissions(*folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!result.has_value());
        QCOMPARE(result.error().problem, SyncSwitchProblem::placeUnusable);
        // No file is named as failed, because the place is refused before copying begins.
        QVERIFY(result.error().failedFiles.isEmpty());
        // With sync off there is no sync directory, and the local folder then serves as the
        // portable one too.
        QCOMPARE(result.error().inEffect, Locations(m_local, directoryBefore.value_or(m_local)));
        QCOMPARE(settings().mode(), modeBefore);
        QCOMPARE(settings().customFolder(), pathBefore);
        QCOMPARE(settings().syncDirectory(), directoryBefore);
        QCOMPARE(listing(m_local), localBefore);
        QCOMPARE(read(m_local, QStringLiteral("groups.json")), "local groups.json");
        if (target == u"read-only")
            QCOMPARE(listing(*folder), QStringList());
    }

    // A setting that cannot be written is a failed switch: nothing is copied and the folders in effect stay.
    void settingThatCannotBeWritten_data()
    {
        QTest::addColumn<SyncMode>("mode");
        QTest::newRow("off to a custom folder") << SyncMode::custom;
        QTest::newRow("a custom folder to off") << SyncMode::off;
    }
    void settingThatCannotBeWritten()
    {
        QFETCH(SyncMode, mode);
        const QString chosen = TestHome::makeFolder(QStringLiteral("chosen"));
        if (mode == SyncMode::off) {
            m_defaults->setValue(modeKey, QStringLiteral("custom"));
            m_defaults->setValue(pathKey, chosen);
            fill(chosen, "synced", {QStringLiteral("groups.json")});
        }
        fill(m_local, "local", {QStringLiteral("profiles.json")});
        // The folders a failed switch must still report: the chosen folder when custom sync was
        // on, else the local one for both parts.
        const Locations before(m_local, mode == SyncMode::off ? chosen : m_local);
        const QStringList localBefore = listing(m_local);
        const QStringList chosenBefore = listing(chosen);
        // Has to come after the preparation, whose own writes to the defaults would be refused as
        // well.
        m_defaults->refusesWrites = true;

        const auto result = apply(mode, mode == SyncMode::custom ? std::optional(chosen) : std::nullopt,
                                  SyncStart::adoptCloud);
        QVERIFY(!result.has_value());
        QCOMPARE(result.error().problem, SyncSwitchProblem::settingNotSaved);
        QCOMPARE(result.error().inEffect, before);
        // The mode must be the one from before the attempt, which is the opposite of the one asked
        // for.
        QCOMPARE(settings().mode(), mode == SyncMode::off ? SyncMode::custom : SyncMode::off);
        QCOMPARE(listing(m_local), localBefore);
        QCOMPARE(listing(chosen), chosenBefore);
    }

    void filesAt()
    {
        const QString stored = TestHome::makeFolder(QStringLiteral("stored"));
        const QString other = TestHome::makeFolder(QStringLiteral("other"));
        fill(stored, "x", {QStringLiteral("appgroups.json"), QStringLiteral("groups.json")});
        fill(other, "x", {QStringLiteral("web.json")});
        // Not one of the portable names, so it must not appear in any result below.
        write(stored, QStringLiteral("unrelated.json"), "x");
        // Only the path is stored and no mode, so filesAt() must go by the mode it is given and
        // not by the one in force.
        m_defaults->setValue(pathKey, stored);
        const SyncSettings current = settings();
        // Without a folder argument the stored path is used; on the next check the given folder
        // wins over it. The expected order is not alphabetical, so the result must not be sorted
        // by name.
        QCOMPARE(current.filesAt(SyncMode::custom, std::nullopt),
                 (QStringList{QStringLiteral("groups.json"), QStringLiteral("appgroups.json")}));
        QCOMPARE(current.filesAt(SyncMode::custom, other), QStringList{QStringLiteral("web.json")});
        // Off has no sync folder, so the folder passed along is ignored. For iCloud it is ignored
        // as well, and without an iCloud Drive nothing is found there.
        QCOMPARE(current.filesAt(SyncMode::off, other), QStringList());
        QCOMPARE(current.filesAt(SyncMode::iCloud, other), QStringList());
        // A folder that does not exist gives an empty list and no error.
        QCOMPARE(current.filesAt(SyncMode::custom, other + QStringLiteral("/absent")), QStringList());
    }

    void portableVariable_storesTheSettingButCopiesNothing()
    {
        const QString fixed = TestHome::makeFolder(QStringLiteral("fixed"));
        const QString chosen = TestHome::makeFolder(QStringLiteral("chosen"));
        fill(fixed, "fixed", allFiles);
        // With this variable set, the portable folder is fixed from outside, whatever the setting
        // says.
        m_environment.insert(Locations::portableDirEnvKey, fixed);

        const auto result = apply(SyncMode::custom, chosen, SyncStart::replaceCloud);
        QVERIFY(result.has_value());
        // The result names the fixed folder, as that is what is in effect, while the stored
        // setting already points at the chosen one.
        QCOMPARE(*result, Locations(m_local, fixed));
        QCOMPARE(settings().mode(), SyncMode::custom);
        QCOMPARE(settings().syncDirectory(), std::optional<QString>(chosen));
        // Copying would be pointless while the variable decides the folder, so the chosen folder
        // stays empty even with replaceCloud.
        QCOMPARE(listing(chosen), QStringList());
    }

    void enableAndDisable_useTheProcessEnvironment()
    {
        makeDrive();
        // Enable() and disable() take no environment argument, so this must be the folder the
        // process itself uses and not m_local.
        const QString local = TestHome::localDataDir();
        fill(local, "local", {QStringLiteral("profiles.json")});
        const auto enabled = QCoro::waitFor(settings().enable(SyncStart::adoptCloud));
        QVERIFY(enabled.has_value());
        QCOMPARE(*enabled, Locations(local, cloudFolder()));
        QCOMPARE(read(cloudFolder(), QStringLiteral("profiles.json")), "local profiles.json");

        // Changing the cloud's copy shows that disable() brings back the current cloud content;
        // without the edit the old local file would look the same.
        write(cloudFolder(), QStringLiteral("profiles.json"), "edited in the cloud");
        const auto disabled = QCoro::waitFor(settings().disable());
        QVERIFY(disabled.has_value());
        QCOMPARE(*disabled, Locations(local, local));
        QCOMPARE(settings().mode(), SyncMode::off);
        QCOMPARE(read(local, QStringLiteral("profiles.json")), "edited in the cloud");
    }

    // A switch that cannot copy every file leaves the setting exactly as it was (missing keys stay missing),
    // reports the files, and loses nothing on either side.
    void failedCopy_keepsTheSettingAndEveryFile_data()
    {
        QTest::addColumn<QVariant>("storedMode");
        QTest::addColumn<QVariant>("storedPath");
        QTest::addColumn<QVariant>("storedLegacy");
        QTest::addColumn<bool>("cloudIsAFile"); // else one local file cannot be read
        const QVariant missing;
        QTest::newRow("fresh, data folder in the cloud is a file") << missing << missing << missing << true;
        // The stored path must come back word for word after the failure. The folders reported as
        // in effect are still the local one for both parts, although the stored mode is custom.
        QTest::newRow("custom before, legacy missing")
            << QVariant(QStringLiteral("custom")) << QVariant(QStringLiteral("/nowhere")) << missing << true;
        QTest::newRow("one unreadable file")
            << QVariant(QStringLiteral("off")) << missing << QVariant(false) << false;
    }
    void failedCopy_keepsTheSettingAndEveryFile()
    {
        QFETCH(QVariant, storedMode);
        QFETCH(QVariant, storedPath);
        QFETCH(QVariant, storedLegacy);
        QFETCH(bool, cloudIsAFile);
        // One table serves both to store the starting values and to check them afterwards, so no
        // key can be set up and then forgotten in the check.
        const std::pair<QString, QVariant> keys[] = {
            {modeKey, storedMode}, {pathKey, storedPath}, {legacyKey, storedLegacy}};
        for (const auto& [key, value] : keys)
            if (value.isValid())
                m_defaults->setValue(key, value);
        makeDrive();
        fill(m_local, "local", {QStringLiteral("groups.json"), QStringLiteral("profiles.json")});
        QStringList expectedFailures{QStringLiteral("groups.json"), QStringLiteral("profiles.json")};
        if (cloudIsAFile) {
            // The drive itself exists, but the data folder cannot be created under this name, so
            // each local file is expected in the list of failures.
            write(drive(), QStringLiteral("Quorvalen"), "a file where the data folder belongs");
        } else {
            // A folder where a file belongs cannot be read as one; the cloud's own copy must survive too.
            QVERIFY(QDir().mkpath(m_local + QStringLiteral("/web.json")));
            // This file could be copied without trouble. That it still stays untouched shows that
            // one unreadable file holds back the whole switch, although only web.json is reported.
            fill(cloudFolder(), "cloud", {QStringLiteral("groups.json")});
            expectedFailures = {QStringLiteral("web.json")};
        }
        const QStringList localBefore = listing(m_local);
        const SyncMode modeBefore = settings().mode();

        const auto result = apply(SyncMode::iCloud, std::nullopt, SyncStart::replaceCloud);
        QVERIFY(!result.has_value());
        QCOMPARE(result.error().failedFiles, expectedFailures);
        QCOMPARE(result.error().inEffect, Locations(m_local, m_local));
        // A key that was missing must be missing again; writing a default such as "off" in its
        // place would fail here.
        for (const auto& [key, value] : keys)
            QCOMPARE(m_defaults->value(key), value.isValid() ? std::optional<QVariant>(value) : std::nullopt);
        QCOMPARE(settings().mode(), modeBefore);
        // The failed attempt may not leave anything in the source folder either, such as a copy
        // moved aside.
        QCOMPARE(listing(m_local), localBefore);
        QCOMPARE(read(m_local, QStringLiteral("groups.json")), "local groups.json");
        if (cloudIsAFile) {
            QCOMPARE(read(drive(), QStringLiteral("Quorvalen")), "a file where the data folder belongs");
        } else {
            // Nothing in the target changed: no copy placed, nothing moved aside, no temporary left.
            QCOMPARE(listing(cloudFolder()), QStringList{QStringLiteral("groups.json")});
            QCOMPARE(read(cloudFolder(), QStringLiteral("groups.json")), "cloud groups.json");
        }
    }

    // A second switch waits for the first: it starts from what the first left in force, and a first switch
    // that fails and puts its setting back cannot undo the second.
    void secondSwitchWaitsForTheFirst()
    {
        makeDrive();
        // Blocks the iCloud folder, so the first switch is bound to fail and has a setting to put
        // back.
        write(drive(), QStringLiteral("Quorvalen"), "a file where the data folder belongs");
        fill(m_local, "local", allFiles);
        const QString chosen = TestHome::makeFolder(QStringLiteral("chosen"));
        // One named object for both switches: the coroutines go on using it after these statements
        // end, when a temporary from settings() would be gone.
        const SyncSettings shared = settings();
        auto first = shared.apply(SyncMode::iCloud, std::nullopt, SyncStart::replaceCloud, m_environment);
        // Started before the first has been waited for, so the two overlap unless SyncSettings
        // puts them in a queue.
        auto second = shared.apply(SyncMode::custom, chosen, SyncStart::replaceCloud, m_environment);
        const auto firstResult = QCoro::waitFor(std::move(first));
        const auto secondResult = QCoro::waitFor(std::move(second));
        QVERIFY(!firstResult.has_value());
        QVERIFY(secondResult.has_value());
        QCOMPARE(*secondResult, Locations(m_local, chosen));
        // If the first switch restored its setting after the second had stored its own, the mode
        // would read off here.
        QCOMPARE(shared.mode(), SyncMode::custom);
        QCOMPARE(shared.syncDirectory(), std::optional<QString>(chosen));
        // The files come from the local folder, which the failed first switch left in force.
        for (const QString& name : allFiles)
            QCOMPARE(read(chosen, name), "local " + name.toUtf8());
    }

    // Init() clears the folder only before a run, so what the last test leaves there is removed
    // here.
    void cleanupTestCase() { QDir(QDir::home().filePath(QStringLiteral("Library"))).removeRecursively(); }
};

QUORVALEN_TEST_MAIN(TestSyncSettings)
#include "tst_syncsettings.moc"
