/*
 * Checks what happens to the files of a sync folder when the sync mode is switched: files moved
 * aside under a dated name, old copies pruned, and a failed replacement undone. Most of it calls
 * the static displace() and carry() on two plain folders and compares names and contents
 * afterwards. One test goes through a whole SyncSettings, with its store kept in memory and its
 * folder variable passed in. Each file's content says where it came from, so a mixed-up copy
 * shows.
 */
#include "InMemoryDefaults.h"
#include "Sync/SyncSettings.h"
#include "TestHome.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTest>

namespace {

// Replaces any earlier content, and the file is closed on return. A QVERIFY that fails here leaves
// only this helper: the test is marked as failed but runs on.
void write(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray read(const QString& path)
{
    QFile file(path);
    // The marker tells a file that cannot be opened from one that is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestSyncFolderLibrary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this slot before the tests, so the locale is set before the first time stamp is
    // made.
    void initTestCase()
    {
        // The time stamp follows the user's locale, taken once per process; pin one with Western digits.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void displace_namesTheTimeAndNeverCollides()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("displace"));
        // The 42 seconds do not appear in the names, which stop at the minute. Further copies
        // within the same minute therefore need a number, and it starts at 2.
        const QDateTime at(QDate(2025, 1, 31), QTime(9, 5, 42));
        const QStringList expected{QStringLiteral("groups (replaced 2025-01-31 0905).json"),
                                   QStringLiteral("groups (replaced 2025-01-31 0905 2).json"),
                                   QStringLiteral("groups (replaced 2025-01-31 0905 3).json")};
        const QString path = folder + QStringLiteral("/groups.json");
        for (int round = 0; round < 3; ++round) {
            // Each round leaves its own number as content, so a later copy that overwrote an
            // earlier one would be found below. The move also frees the path for the next round.
            write(path, QByteArray::number(round));
            QCOMPARE(Sync::SyncSettings::displace(path, at),
                     std::optional<QString>(folder + u'/' + expected[round]));
        }
        // Sorted by name the numbered copies come first, since a space sorts before the closing
        // bracket.
        QStringList sorted = expected;
        sorted.sort();
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), sorted);
        for (int round = 0; round < 3; ++round)
            QCOMPARE(read(folder + u'/' + expected[round]), QByteArray::number(round));

        // Without an extension the time goes at the very end of the name.
        write(folder + QStringLiteral("/notes"), "plain");
        QCOMPARE(Sync::SyncSettings::displace(folder + QStringLiteral("/notes"), at),
                 std::optional<QString>(folder + QStringLiteral("/notes (replaced 2025-01-31 0905)")));
        QCOMPARE(Sync::SyncSettings::displace(folder + QStringLiteral("/absent.json"), at), std::nullopt);
    }

    // Each switch that replaces a file moves the old one aside; only the newest few of those copies stay in
    // the folder, by the time (and number) in their names. Other names are never touched.
    void replacedCopies_onlyTheNewestFewStay()
    {
        const QString from = TestHome::makeFolder(QStringLiteral("from-pruned"));
        const QString to = TestHome::makeFolder(QStringLiteral("to-pruned"));
        write(from + QStringLiteral("/groups.json"), "new");
        write(to + QStringLiteral("/groups.json"), "old");
        // Listed out of order on purpose. By time and number the newest four are 2024-03-01 1200
        // with 10, with 2 and with no number, then 2024-02-29; those from 2023, 2022 and 2021 have
        // to go.
        const QStringList older{QStringLiteral("groups (replaced 2024-03-01 1200).json"),
                                QStringLiteral("groups (replaced 2024-03-01 1200 2).json"),
                                QStringLiteral("groups (replaced 2023-12-31 2359).json"),
                                QStringLiteral("groups (replaced 2024-02-29 0800).json"),
                                QStringLiteral("groups (replaced 2022-01-01 0000).json"),
                                QStringLiteral("groups (replaced 2024-03-01 1200 10).json"),
                                QStringLiteral("groups (replaced 2021-06-15 0930).json")};
        // Each name misses the pattern in one point: no time in the brackets, another file,
        // another extension, a longer name in front.
        const QStringList others{QStringLiteral("groups (replaced by hand).json"),
                                 QStringLiteral("profiles (replaced 2020-01-01 0000).json"),
                                 QStringLiteral("groups (replaced 2020-01-01 0000).txt"),
                                 QStringLiteral("my groups (replaced 2020-01-01 0000).json")};
        for (const QString& name : older + others)
            write(to + u'/' + name, name.toUtf8());

        // carry() returns the names that failed, so an empty list is success.
        QVERIFY(Sync::SyncSettings::carry(Sync::SyncStart::replaceCloud, from, to,
                                          {QStringLiteral("groups.json")})
                    .isEmpty());

        // The copy just moved aside, then the four newest before it.
        QStringList listed = QDir(to).entryList(QDir::Files | QDir::Hidden);
        QStringList expected =
            others + QStringList{QStringLiteral("groups.json"), older[0], older[1], older[3], older[5]};
        // The new copy is named after the current time, which the test cannot know, so it is found
        // by ruling out all the names it does know.
        QStringList justMoved;
        for (const QString& name : listed)
            if (!older.contains(name) && !others.contains(name) && name != u"groups.json")
                justMoved.append(name);
        QCOMPARE(justMoved.size(), 1);
        QCOMPARE(read(to + u'/' + justMoved.first()), "old");
        expected += justMoved;
        expected.sort();
        listed.sort();
        QCOMPARE(listed, expected);
        // The lists above are written for a limit of five, the new copy and four older ones; a
        // change of the constant has to change them too.
        QCOMPARE(Sync::SyncSettings::keptReplacedCopies, 5);
    }

    // The library knows only what it is told: its own file names and variables, and no older key at all.
    void withoutLegacyKey_usesOnlyWhatItIsTold()
    {
        const auto defaults = std::make_shared<InMemoryDefaults>();
        // An older switch that is on. As std::nullopt is passed for the legacy key, it must not
        // turn syncing on.
        defaults->setValue(QStringLiteral("iCloudSyncEnabled"), true);
        const Sync::SyncSettings settings(
            QStringLiteral("Other"), {QStringLiteral("a.json"), QStringLiteral("b.json")},
            QStringLiteral("T_LOCAL"), QStringLiteral("T_PORTABLE"), std::nullopt, defaults);
        QCOMPARE(settings.mode(), Sync::SyncMode::off);

        const QString local = TestHome::makeFolder(QStringLiteral("local"));
        const QString chosen = TestHome::makeFolder(QStringLiteral("chosen"));
        write(local + QStringLiteral("/a.json"), "local a");
        write(local + QStringLiteral("/b.json"), "local b");
        write(local + QStringLiteral("/groups.json"), "not one of its files");
        write(chosen + QStringLiteral("/a.json"), "chosen a");
        // Waits until the coroutine has finished. With adoptCloud a file already in the chosen
        // folder wins, and one found only in the local folder is copied there: "chosen a" stays
        // and "local b" arrives.
        const Sync::SwitchResult result =
            QCoro::waitFor(settings.apply(Sync::SyncMode::custom, chosen, Sync::SyncStart::adoptCloud,
                                          {{QStringLiteral("T_LOCAL"), local}}));
        QVERIFY(result.has_value());
        // The extra brackets keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(*result, (SyncLocations{local, chosen}));
        QCOMPARE(defaults->value(QStringLiteral("syncMode")),
                 std::optional<QVariant>(QStringLiteral("custom")));
        QCOMPARE(defaults->value(QStringLiteral("iCloudSyncEnabled")), std::optional<QVariant>(true));
        QCOMPARE(settings.mode(), Sync::SyncMode::custom);
        // Hidden files are listed too, so a staged copy left behind would show; groups.json is not
        // among the names given and stays out.
        QCOMPARE(QDir(chosen).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{QStringLiteral("a.json"), QStringLiteral("b.json")}));
        QCOMPARE(read(chosen + QStringLiteral("/a.json")), "chosen a");
        QCOMPARE(read(chosen + QStringLiteral("/b.json")), "local b");
        QCOMPARE(Sync::rawValue(Sync::SyncMode::iCloud), QStringLiteral("iCloud"));
        QCOMPARE(Sync::syncModeFromRawValue(QStringLiteral("Custom")), std::nullopt);
    }

    // The second file cannot be moved aside (its moved-aside name is longer than the file system allows, so
    // this fails even as root) after the first was already replaced: the first is put back as it was, and the
    // switch leaves the folder exactly as it found it. A copy staged by an interrupted switch goes too.
    void replaceThatFailsHalfway_putsEveryReplacedFileBack()
    {
        const QString first = QStringLiteral("a.json");
        // 245 bytes long, within the usual limit of 255 for a name; the 27 characters of the dated
        // ending would make it 272.
        const QString second = QString(240, u'b') + QStringLiteral(".json");
        const QString from = TestHome::makeFolder(QStringLiteral("from"));
        const QString to = TestHome::makeFolder(QStringLiteral("to"));
        for (const QString& name : {first, second}) {
            write(from + u'/' + name, "new " + name.left(1).toUtf8());
            write(to + u'/' + name, "old " + name.left(1).toUtf8());
        }
        // A dot, the target's name and six random-looking characters: this form is cleaned up,
        // while ".a.json.notes" has the same start but must stay.
        const QString leftover = to + QStringLiteral("/.a.json.Xy12Ab");
        write(leftover, "staged by a switch that never finished");
        write(to + QStringLiteral("/.a.json.notes"), "someone else's");

        const QStringList failed =
            Sync::SyncSettings::carry(Sync::SyncStart::replaceCloud, from, to, {first, second});

        // Only the file that could not be replaced is named, although the first was put back as
        // well.
        QCOMPARE(failed, QStringList{second});
        QCOMPARE(QDir(to).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{QStringLiteral(".a.json.notes"), first, second}));
        QCOMPARE(read(to + u'/' + first), "old a");
        QCOMPARE(read(to + u'/' + second), "old b");
        // The source keeps its file, so a failed switch can be tried again.
        QCOMPARE(read(from + u'/' + first), "new a");
    }
};

QUORVALEN_TEST_MAIN(TestSyncFolderLibrary)
#include "tst_syncsettings.moc"
