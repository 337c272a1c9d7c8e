/*
 * Checks how the local and the portable folder are chosen from two environment variables and an
 * optional sync folder, and which file names lie in each. It also covers the iCloud folder, the
 * test for a usable folder, and the router switch kept in the defaults. The environment is passed
 * in as a hash instead of being read from the process, so no row can disturb another. The folders
 * are real ones on disk, which is why some checks depend on what earlier lines have or have not
 * created.
 */
#include "InMemoryDefaults.h"
#include "Locations.h"
#include "RouterSettings.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

namespace {
using Env = SyncLocations::Environment;
const QString local = Locations::localDirEnvKey;
const QString portable = Locations::portableDirEnvKey;
} // namespace

class TestLocations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The portable folder takes the first that is set of its own variable, the sync folder, the
    // local variable and the support folder. The local folder looks only at its own variable
    // before falling back to support. With the local variable and sync set, for example, local is
    // "localVar" and portable is "sync".
    void standard_data()
    {
        QTest::addColumn<bool>("localSet");
        QTest::addColumn<bool>("portableSet");
        QTest::addColumn<bool>("sync");
        // The expectations are keys into the paths hash of the test, since the real paths depend
        // on a folder that is made only when the row runs.
        QTest::addColumn<QString>("expectLocal");    // "support", "localVar"
        QTest::addColumn<QString>("expectPortable"); // "support", "localVar", "portableVar", "sync"
        QTest::newRow("nothing set") << false << false << false << "support"
                                     << "support";
        QTest::newRow("sync folder") << false << false << true << "support"
                                     << "sync";
        QTest::newRow("portable var wins over sync") << false << true << true << "support"
                                                     << "portableVar";
        QTest::newRow("local var moves portable too") << true << false << false << "localVar"
                                                      << "localVar";
        QTest::newRow("local var with sync") << true << false << true << "localVar"
                                             << "sync";
        QTest::newRow("both vars") << true << true << true << "localVar"
                                   << "portableVar";
    }
    void standard()
    {
        QFETCH(bool, localSet);
        QFETCH(bool, portableSet);
        QFETCH(bool, sync);
        QFETCH(QString, expectLocal);
        QFETCH(QString, expectPortable);
        const QString base = TestHome::makeFolder(QStringLiteral("standard"));
        const QHash<QString, QString> paths{
            {QStringLiteral("support"),
             QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                 .filePath(QStringLiteral("Quorvalen"))},
            {QStringLiteral("localVar"), base + QStringLiteral("/local")},
            {QStringLiteral("portableVar"), base + QStringLiteral("/portable")},
            {QStringLiteral("sync"), base + QStringLiteral("/sync")}};
        Env env;
        if (localSet)
            env.insert(local, paths[QStringLiteral("localVar")]);
        if (portableSet)
            env.insert(portable, paths[QStringLiteral("portableVar")]);
        // Built only when the row asks for it: an absent sync folder is an empty optional, not an
        // empty path.
        const auto syncDir = sync ? std::optional<QString>(paths[QStringLiteral("sync")]) : std::nullopt;
        const Locations found = Locations::standard(syncDir, env);
        QCOMPARE(found.local, paths[expectLocal]);
        QCOMPARE(found.portable, paths[expectPortable]);
        // The test only names the folders below its base and does not create them, so standard()
        // must have made them itself.
        QVERIFY(QFileInfo(found.local).isDir());
        QVERIFY(QFileInfo(found.portable).isDir());
    }

    // The presence of the key decides, not its text. An empty value is taken as it is, with no
    // fallback to the support folder, and the portable folder follows the local one as it does for
    // any other value.
    void standard_emptyVariableCountsAsSet()
    {
        Env env{{local, QString()}};
        const Locations found = Locations::standard(std::nullopt, env);
        QCOMPARE(found.local, QString());
        QCOMPARE(found.portable, QString());
    }

    // Files below /l belong to the local folder and those below /p to the portable one. The list
    // from portableFileNames() must name the same five files as the /p paths, in this order, so a
    // new portable file needs a line in both places.
    void fileNames()
    {
        const QString base = TestHome::makeFolder(QStringLiteral("names"));
        const Locations where(base + QStringLiteral("/l"), base + QStringLiteral("/p"));
        QCOMPARE(where.routesFile(), base + QStringLiteral("/l/routes.json"));
        QCOMPARE(where.baselinesFile(), base + QStringLiteral("/l/baselines.json"));
        QCOMPARE(where.integrityKeyFile(), base + QStringLiteral("/l/integrity-key"));
        QCOMPARE(where.groupsFile(), base + QStringLiteral("/p/groups.json"));
        QCOMPARE(where.profilesFile(), base + QStringLiteral("/p/profiles.json"));
        QCOMPARE(where.webRoutingFile(), base + QStringLiteral("/p/web.json"));
        QCOMPARE(where.choosersFile(), base + QStringLiteral("/p/choosers.json"));
        QCOMPARE(where.appGroupsFile(), base + QStringLiteral("/p/appgroups.json"));
        QCOMPARE(Locations::portableFileNames(),
                 (QStringList{QStringLiteral("groups.json"), QStringLiteral("profiles.json"),
                              QStringLiteral("web.json"), QStringLiteral("choosers.json"),
                              QStringLiteral("appgroups.json")}));
        QCOMPARE(Locations::folderName(), QStringLiteral("Quorvalen"));

        // Asking for the integrity folder gives its path and leaves the disk alone, while asking
        // for the snapshots folder creates it. The check that the snapshots folder is absent
        // therefore has to come before the call that makes it.
        QVERIFY(!QFileInfo::exists(where.integrityDirectory()));
        QCOMPARE(where.integrityDirectory(), base + QStringLiteral("/l/integrity"));
        QVERIFY(!QFileInfo::exists(base + QStringLiteral("/l/snapshots")));
        QVERIFY(QFileInfo(where.snapshotsDirectory()).isDir());
    }

    // Without the drive there is no folder to offer, and asking must not create any part of the
    // path either, which the check on Library shows. Once the drive exists, the call creates the
    // application's own folder inside it.
    void iCloudDirectory_onlyWhenTheDriveExists()
    {
        const QString drive =
            QDir::home().filePath(QStringLiteral("Library/Mobile Documents/com~apple~CloudDocs"));
        QCOMPARE(Locations::iCloudDirectory(), std::nullopt);
        QVERIFY(!QFileInfo::exists(QDir::home().filePath(QStringLiteral("Library"))));
        QVERIFY(QDir().mkpath(drive));
        const auto folder = Locations::iCloudDirectory();
        QCOMPARE(folder, std::optional<QString>(drive + QStringLiteral("/Quorvalen")));
        QVERIFY(QFileInfo(*folder).isDir());
        // The mere presence of the drive changes what iCloudDirectory() answers, so it is taken
        // away again.
        QDir(QDir::home().filePath(QStringLiteral("Library"))).removeRecursively();
    }

    // A usable place has to exist, be a folder and be writable. Each of the three refusals breaks
    // one of these conditions.
    void isUsable()
    {
        const QString base = TestHome::makeFolder(QStringLiteral("usable"));
        QVERIFY(SyncLocations::isUsable(base));
        QVERIFY(!SyncLocations::isUsable(base + QStringLiteral("/absent")));
        QFile file(base + QStringLiteral("/file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(!SyncLocations::isUsable(file.fileName()));
        // Permission bits do not stop root from writing. The skip stands after the other checks so
        // that those still run for root.
        if (geteuid() == 0)
            QSKIP("root may write to read-only folders; checked only as an ordinary user");
        const QString readOnly = base + QStringLiteral("/readonly");
        QVERIFY(QDir().mkpath(readOnly));
        // The owner may list and enter the folder but not write to it, so it fails for the missing
        // write permission alone.
        QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
        QVERIFY(!SyncLocations::isUsable(readOnly));
    }

    // With nothing stored the router is off. Two objects share one set of defaults, and switching
    // off through the second shows at once in the first, so a RouterSettings must not keep its own
    // copy of the value.
    void routerSettings()
    {
        const auto defaults = std::make_shared<InMemoryDefaults>();
        RouterSettings router(defaults);
        QVERIFY(!router.isOn());
        router.setOn(true);
        QVERIFY(router.isOn());
        QCOMPARE(defaults->value(QStringLiteral("routerMode")), std::optional<QVariant>(QVariant(true)));
        RouterSettings other(defaults);
        other.setOn(false);
        QVERIFY(!router.isOn());
    }
};

QUORVALEN_TEST_MAIN(TestLocations)
#include "tst_locations.moc"
