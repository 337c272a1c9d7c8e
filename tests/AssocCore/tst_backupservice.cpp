/*
 * Checks that backups survive a trip through disk and that unsuitable files are refused. Some
 * tests build lists in memory, write them with BackupService and inspect the file or read it back.
 * The table in read_data instead supplies raw bytes, which writeRaw puts on disk for read() to
 * load and compare with the expected version and date or with the one refusal error. The last test
 * decodes without a file, which shows where the service is stricter than plain decoding.
 */
#include "BackupService.h"
#include "JSONFile.h"
#include "TestHome.h"

#include <QFile>
#include <QTest>

namespace {

using Backup = BackupService::Backup;
using BackupError = BackupService::BackupError;

// All three arguments derive from the id, so equal ids give equal arguments: "org.a" becomes
// "/Applications/org.a.app" and "ORG.A".
Runner runner(const QString& id)
{
    return Runner(id, QStringLiteral("/Applications/") + id + QStringLiteral(".app"), id.toUpper());
}

// Bypasses BackupService::write so that malformed content can reach the reader. It ends the run
// with qFatal because QVERIFY returns without a value and cannot be used in a function that
// returns a string.
QString writeRaw(const QByteArray& bytes)
{
    const QString path =
        TestHome::makeFolder(QStringLiteral("backup")) + QStringLiteral("/settings.quorvalen");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write fixture");
    // The bytes may still be buffered here; the destructor of file flushes and closes it on
    // return, before the caller opens the path.
    file.write(bytes);
    return path;
}

} // namespace

class TestBackupService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every list holds one entry, so a list that is dropped or swapped on the way fails its
    // comparison.
    void writeThenRead_roundTrip()
    {
        const QList<FileGroup> groups{FileGroup{QStringLiteral("g"),
                                                QStringLiteral("Docs"),
                                                Target::Kind::FileExtension,
                                                {Target::ext(QStringLiteral("pdf"))}}};
        const QList<Profile> profiles{Profile{
            QStringLiteral("p"),
            QStringLiteral("Work"),
            {ProfileEntry{Target::scheme(QStringLiteral("mailto")), runner(QStringLiteral("org.mail"))}}}};
        const QList<Chooser> choosers{Chooser{Target::ext(QStringLiteral("md")),
                                              {runner(QStringLiteral("org.a"))},
                                              {{QStringLiteral("org.a"), QStringLiteral("notes")}}}};
        const QList<AppGroup> appGroups{
            AppGroup{QStringLiteral("a"), QStringLiteral("Editors"), {runner(QStringLiteral("org.a"))}}};
        const QString path = TestHome::makeFolder(QStringLiteral("backup")) + QStringLiteral("/mine.") +
                             BackupService::fileExtension;

        // Cut to whole seconds because a stamp may lack its fraction: for a start at 12:00:05.700,
        // a stamp of 12:00:05.000 would fail against the uncut time.
        const QDateTime before = Json::wholeSeconds(QDateTime::currentDateTimeUtc());
        QVERIFY(BackupService::write(groups, profiles, choosers, appGroups, path));
        const auto backup = BackupService::read(path);
        // Must come before the dereferences below, since using -> on a result that holds an error
        // is undefined; QVERIFY leaves the test on failure.
        QVERIFY(backup);
        QCOMPARE(backup->version, 1);
        QVERIFY(backup->exportedAt >= before && backup->exportedAt <= QDateTime::currentDateTimeUtc());
        QCOMPARE(backup->groups, groups);
        QCOMPARE(backup->profiles, profiles);
        QCOMPARE(backup->choosers, choosers);
        QCOMPARE(backup->appGroups, appGroups);
    }

    // Empty lists have to be written as [] and not left out, because read refuses an object that
    // has none of the four lists.
    void writeEmptyLists_writesEveryMember()
    {
        const QString path =
            TestHome::makeFolder(QStringLiteral("backup")) + QStringLiteral("/empty.quorvalen");
        QVERIFY(BackupService::write({}, {}, {}, {}, path));
        const QJsonObject object = JSONFile::parse(JSONFile::read(path))->toObject();
        // QJsonObject returns its keys sorted, hence the alphabetical order here. The exact match
        // also fails if a member is added.
        QCOMPARE(object.keys(), (QStringList{QStringLiteral("appGroups"), QStringLiteral("choosers"),
                                             QStringLiteral("exportedAt"), QStringLiteral("groups"),
                                             QStringLiteral("profiles"), QStringLiteral("version")}));
        for (const char* list : {"appGroups", "choosers", "groups", "profiles"})
            QCOMPARE(object.value(QLatin1String(list)), QJsonValue(QJsonArray()));
        QCOMPARE(object.value(QLatin1String("version")).toInt(), 1);
    }

    // Uses an ordinary file as the parent folder, so the write fails whatever permissions the user
    // has.
    void writeToUnwritablePlace_passesTheFileSystemErrorOn()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("backup"));
        QFile plain(folder + QStringLiteral("/plain"));
        // Opening creates the file on disk. Without it the parent would merely be absent, and the
        // path would no longer be impossible.
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        const auto written =
            BackupService::write({}, {}, {}, {}, plain.fileName() + QStringLiteral("/b.quorvalen"));
        QVERIFY(!written);
        QVERIFY(!written.error().description.isEmpty());
    }

    // Qt Test calls this first, then runs read() once per row. Values must follow the column order
    // and types. In refused rows, 0 and the null date are fillers that read() does not compare.
    void read_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("version");
        QTest::addColumn<QDateTime>("exportedAt"); // invalid: the moment of reading
        QTest::newRow("any version") << QByteArray("{\"version\":7,\"groups\":[]}") << true << 7
                                     << QDateTime();
        // A null version falls back to 1, and the empty profiles array is what makes the file
        // acceptable.
        QTest::newRow("nulls read as missing")
            << QByteArray("{\"version\":null,\"groups\":null,\"profiles\":[]}") << true << 1 << QDateTime();
        QTest::newRow("date with Z")
            << QByteArray("{\"exportedAt\":\"2025-01-31T09:05:00Z\",\"choosers\":[],\"other\":{\"x\":1}}")
            << true << 1 << QDateTime(QDate(2025, 1, 31), QTime(9, 5), Qt::UTC);
        QTest::newRow("one list only") << QByteArray("{\"appGroups\":[]}") << true << 1 << QDateTime();

        // A backup holds at least one of its lists; a version or a date alone is some other program's file.
        QTest::newRow("version only") << QByteArray("{\"version\":1}") << false << 0 << QDateTime();
        QTest::newRow("null version") << QByteArray("{\"version\":null}") << false << 0 << QDateTime();
        QTest::newRow("another program's versioned file")
            << QByteArray("{\"version\":3,\"exportedAt\":\"2025-01-31T09:05:00Z\",\"items\":[]}") << false
            << 0 << QDateTime();
        QTest::newRow("lists all null")
            << QByteArray("{\"groups\":null,\"profiles\":null,\"choosers\":null,\"appGroups\":null}") << false
            << 0 << QDateTime();

        QTest::newRow("empty object is not a backup") << QByteArray("{}") << false << 0 << QDateTime();
        QTest::newRow("another program's settings")
            << QByteArray("{\"theme\":\"dark\",\"fontSize\":12}") << false << 0 << QDateTime();
        QTest::newRow("array") << QByteArray("[]") << false << 0 << QDateTime();
        QTest::newRow("not JSON") << QByteArray("version 1") << false << 0 << QDateTime();
        QTest::newRow("empty file") << QByteArray() << false << 0 << QDateTime();
        QTest::newRow("date as number")
            << QByteArray("{\"exportedAt\":757000000}") << false << 0 << QDateTime();
        QTest::newRow("groups as text") << QByteArray("{\"groups\":\"all\"}") << false << 0 << QDateTime();
        // One bad entry refuses the whole file; it is not skipped.
        QTest::newRow("category without id")
            << QByteArray("{\"groups\":[{\"name\":\"x\"}]}") << false << 0 << QDateTime();
        QTest::newRow("fractional version") << QByteArray("{\"version\":1.5}") << false << 0 << QDateTime();
    }
    void read()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, accepted);
        QFETCH(int, version);
        QFETCH(QDateTime, exportedAt);
        const QDateTime before = Json::wholeSeconds(QDateTime::currentDateTimeUtc());
        const auto backup = BackupService::read(writeRaw(content));
        // Bad JSON, wrong types and missing lists all end in the same error. The return keeps
        // refused rows away from the dereferences below.
        if (!accepted) {
            QCOMPARE(backup,
                     (std::expected<Backup, BackupError>(std::unexpected(BackupError::unreadable()))));
            QCOMPARE(backup.error().description(), QStringLiteral("That file is not a Quorvalen backup."));
            return;
        }
        QVERIFY(backup);
        QCOMPARE(backup->version, version);
        if (exportedAt.isValid())
            QCOMPARE(backup->exportedAt, exportedAt);
        else
            QVERIFY(backup->exportedAt >= before && backup->exportedAt <= QDateTime::currentDateTimeUtc());
        // Accepted rows contain only empty, null or missing lists, and all of these must read as
        // empty. A new row with entries would fail here.
        QVERIFY(backup->groups.isEmpty() && backup->profiles.isEmpty() && backup->choosers.isEmpty() &&
                backup->appGroups.isEmpty());
    }

    // An absent file gives the same error as bad content, whereas write reports the file system's
    // own description.
    void readMissingFile_isNotABackup()
    {
        const auto backup = BackupService::read(TestHome::makeFolder(QStringLiteral("backup")) +
                                                QStringLiteral("/none.quorvalen"));
        QVERIFY(!backup);
        QCOMPARE(backup.error(), BackupError::unreadable());
    }

    // Decoding alone accepts {} and fills in version 1 and a valid date. The same bytes are
    // refused in read_data, so the demand for at least one list belongs to BackupService::read.
    void backupDecodesFromEmptyObject()
    {
        const auto backup = JSONFile::decode<Backup>(QByteArray("{}"));
        QVERIFY(backup);
        QCOMPARE(backup->version, 1);
        QVERIFY(backup->exportedAt.isValid());
        QVERIFY(backup->groups.isEmpty());
    }
};

// The moc include after this is needed because a Q_OBJECT class is defined in a source file, and
// it must follow the class.
QUORVALEN_TEST_MAIN(TestBackupService)
#include "tst_backupservice.moc"
