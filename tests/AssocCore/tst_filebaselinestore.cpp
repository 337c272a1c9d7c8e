/*
 * Checks a store that remembers the first handler seen per content type or URL scheme and keeps
 * that map in a JSON file, which an optional ledger can vouch for. Tests build their file path and
 * ledger with makeCase, feed the store through record, then compare what it holds in memory with
 * what onDisk finds in the file. A second store on the same path and ledger plays the next run,
 * which is how loading is exercised. Where the file on disk cannot be taken over, keptAside looks
 * for the copy that must survive the next write.
 */
#include "FileBaselineStore.h"
#include "JSONFile.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

using Handlers = QMap<QString, Runner>;

// The path is derived from the id, and the id doubles as the last argument, so "first" yields
// /usr/share/applications/first.desktop. Two runners built here are therefore told apart by their
// id.
Runner runner(const QString& id)
{
    return Runner(id, QStringLiteral("/usr/share/applications/") + id + QStringLiteral(".desktop"), id);
}

const QString html = QStringLiteral("text/html");
const QString pdf = QStringLiteral("application/pdf");
// Schemes and content types share one map; the trailing colon keeps a scheme's key apart from a
// type's.
const QString mailto = QStringLiteral("mailto:");
// A type an earlier version stored under the name the desktop no longer reads for it.
const QString earlierName = QStringLiteral("application/pkcs12");
const QString nameReadNow = QStringLiteral("application/x-pkcs12");

struct Case
{
    QString folder;
    QString file;
    IntegrityLedger ledger;
};

// Nothing is written at the file path yet, so a test decides what the store finds there. The key
// bytes are fixed, which lets a test build a ledger with a different key on purpose.
Case makeCase(bool isNewKey = false)
{
    const QString folder = TestHome::makeFolder(QStringLiteral("baselines"));
    return Case{
        folder, folder + QStringLiteral("/baselines.json"),
        IntegrityLedger(folder + QStringLiteral("/integrity"), IntegrityKey(QByteArray(32, 'k'), isNewKey))};
}

// Decodes the file without asking the ledger, so a test sees what was really written and not what
// a store was willing to accept.
std::optional<Handlers> onDisk(const QString& path)
{
    return JSONFile::load<Handlers>(path);
}

// The bytes of the one file kept aside as "baselines (<why> …).json"; none unless there is exactly one.
std::optional<QByteArray> keptAside(const QString& folder, const QString& why)
{
    // The star stands for the part of the name that varies, while the parentheses are matched as
    // they stand.
    const QStringList aside = QDir(folder).entryList(
        {QStringLiteral("baselines (") + why + QStringLiteral(" *).json")}, QDir::Files);
    if (aside.size() != 1)
        return std::nullopt;
    return JSONFile::read(QDir(folder).filePath(aside.first()));
}

} // namespace

class TestFileBaselineStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void record_firstHandlerSeenStays()
    {
        const Case c = makeCase();
        FileBaselineStore store(c.file, c.ledger);
        store.record({{html, runner(QStringLiteral("first"))}});
        store.record({{html, runner(QStringLiteral("second"))}});
        QCOMPARE(store.handler(Association::contentType(html)), runner(QStringLiteral("first")));
        QCOMPARE(onDisk(c.file), Handlers({{html, runner(QStringLiteral("first"))}}));

        // The key is not new, so a file without a ledger entry would be refused and nextRun would
        // be empty. Equal maps thus show that record updated the ledger along with the file.
        const FileBaselineStore nextRun(c.file, c.ledger);
        QCOMPARE(nextRun.all(), store.all());
    }

    void record_writesOnlyWhenSomethingWasAdded()
    {
        // Without a ledger, a file removed behind the store's back shows whether it wrote again.
        const Case c = makeCase();
        FileBaselineStore store(c.file, std::nullopt);
        store.record({{html, runner(QStringLiteral("browser"))}});
        QVERIFY(QFile::remove(c.file));
        // Neither call adds a key: the first map is empty, and html is already held, so a
        // different handler for it is no reason to write.
        store.record({});
        store.record({{html, runner(QStringLiteral("other"))}});
        QVERIFY(!QFile::exists(c.file));

        // One known key beside two new ones: the new ones cause a write, html keeps browser rather
        // than other, and the whole map goes out, so the removed file comes back with three
        // entries.
        store.record({{html, runner(QStringLiteral("other"))},
                      {pdf, runner(QStringLiteral("viewer"))},
                      {mailto, runner(QStringLiteral("mail"))}});
        QCOMPARE(onDisk(c.file), Handlers({{html, runner(QStringLiteral("browser"))},
                                           {pdf, runner(QStringLiteral("viewer"))},
                                           {mailto, runner(QStringLiteral("mail"))}}));
    }

    void handler_ofASchemeUsesItsKey()
    {
        const Case c = makeCase();
        FileBaselineStore store(c.file, c.ledger);
        store.record({{mailto, runner(QStringLiteral("mail"))}});
        // The scheme lookup finds the key "mailto:"; the same word asked for as a content type has
        // no colon and finds nothing.
        QCOMPARE(store.handler(Association::urlScheme(QStringLiteral("mailto"))),
                 runner(QStringLiteral("mail")));
        QCOMPARE(store.handler(Association::contentType(QStringLiteral("mailto"))), std::nullopt);
    }

    void load_fileThatIsNotAMapStartsEmpty()
    {
        const Case c = makeCase();
        // Well-formed JSON, but an array where the store expects an object keyed by type. With no
        // ledger given, the refusal has to come from decoding.
        TestHome::writeFile(c.file, R"([{"bundleID":"a","path":"b","name":"c"}])");
        const FileBaselineStore store(c.file, std::nullopt);
        QVERIFY(store.all().isEmpty());
    }

    void load_outsideChangeIsNotTakenOver()
    {
        const Case c = makeCase();
        {
            // Scoped so that this store is gone before the file changes, as it would be between
            // two runs.
            FileBaselineStore store(c.file, c.ledger);
            store.record({{html, runner(QStringLiteral("browser"))}});
        }
        const auto edited = Handlers{{html, runner(QStringLiteral("intruder"))}};
        // Written past the ledger, whose entry still describes the version with browser, so the
        // file counts as changed from outside.
        QVERIFY(JSONFile::saveLogged(edited, c.file));

        FileBaselineStore store(c.file, c.ledger);
        // The file now says intruder, so browser can only have come from what the ledger kept.
        QCOMPARE(store.all(), Handlers({{html, runner(QStringLiteral("browser"))}}));

        // The next entry replaces the outside version with the store's own, and the ledger trusts it; the
        // outside version is kept beside it first.
        store.record({{pdf, runner(QStringLiteral("viewer"))}});
        const GuardedFile guarded(c.file, c.ledger);
        QVERIFY(!guarded.hasOutsideChange());
        QCOMPARE(onDisk(c.file), Handlers({{html, runner(QStringLiteral("browser"))},
                                           {pdf, runner(QStringLiteral("viewer"))}}));
        QCOMPARE(JSONFile::decode<Handlers>(keptAside(c.folder, QStringLiteral("unverified"))), edited);
    }

    // A key that changed fails every seal: the file Quorvalen wrote under the old key is kept aside too.
    void record_fileWhoseEntryFailsItsSeal_isKeptAsideFirst()
    {
        const Case c = makeCase();
        FileBaselineStore(c.file, c.ledger).record({{html, runner(QStringLiteral("browser"))}});
        const QByteArray written = *JSONFile::read(c.file);

        // Same ledger folder, different key: the entry for the file can no longer be verified.
        // Unlike after an outside edit, there is then no earlier version to restore, and the store
        // starts empty.
        const IntegrityLedger otherKey(c.ledger.directory(), IntegrityKey(QByteArray(32, 'o'), false));
        FileBaselineStore store(c.file, otherKey);
        QVERIFY(store.all().isEmpty());
        store.record({{pdf, runner(QStringLiteral("viewer"))}});

        QCOMPARE(onDisk(c.file), Handlers({{pdf, runner(QStringLiteral("viewer"))}}));
        // Compared byte for byte with what was read before the second store existed, so the copy
        // must match the old file exactly and not just decode to the same map.
        QCOMPARE(keptAside(c.folder, QStringLiteral("unverified")), std::optional(written));
    }

    // Both rows start from a readable file with no ledger entry, and the age of the key alone
    // decides. A new key cannot have sealed anything yet, so the file is taken over; with an old
    // key the missing entry counts against it.
    void load_unrecordedFile_data()
    {
        QTest::addColumn<bool>("isNewKey");
        QTest::addColumn<bool>("adopted");
        QTest::newRow("new key: adopted") << true << true;
        QTest::newRow("old key: not trusted") << false << false;
    }
    void load_unrecordedFile()
    {
        QFETCH(bool, isNewKey);
        QFETCH(bool, adopted);
        const Case c = makeCase(isNewKey);
        const auto existing = Handlers{{html, runner(QStringLiteral("browser"))}};
        QVERIFY(JSONFile::saveLogged(existing, c.file));
        const FileBaselineStore store(c.file, c.ledger);
        QCOMPARE(store.all(), adopted ? existing : Handlers());
    }

    void record_failedWriteLeavesLedgerAndCatchesUpLater()
    {
        // Below a regular file nothing can be written, even as root.
        const Case c = makeCase();
        const QString blocker = c.folder + QStringLiteral("/local");
        TestHome::writeFile(blocker, "a file where the folder belongs");
        const QString file = blocker + QStringLiteral("/baselines.json");
        FileBaselineStore store(file, c.ledger);

        // Has to be set before the call that logs. QTest also fails the test if the message never
        // arrives, so this checks that the failed save is reported.
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("^Could not save baselines\\.json: .+")));
        store.record({{html, runner(QStringLiteral("browser"))}});
        // The entry stays in memory despite the failed write, so that a later write can still
        // include it.
        QCOMPARE(store.handler(Association::contentType(html)), runner(QStringLiteral("browser")));
        // An entry for content that never reached the disk would make the ledger disagree with the
        // file, so none may appear.
        QVERIFY(!QFile::exists(c.ledger.directory() + QStringLiteral("/baselines.json")));

        // Putting a folder in place of the blocking file makes the path writable. The next record
        // passes pdf alone, yet html must be written too, as the store saves its whole map.
        QVERIFY(QFile::remove(blocker));
        QVERIFY(QDir().mkpath(blocker));
        store.record({{pdf, runner(QStringLiteral("viewer"))}});
        QCOMPARE(onDisk(file), Handlers({{html, runner(QStringLiteral("browser"))},
                                         {pdf, runner(QStringLiteral("viewer"))}}));
        QVERIFY(!GuardedFile(file, c.ledger).hasOutsideChange());
    }

    // What an earlier version recorded under a name the desktop no longer reads is read under the name it
    // reads now, and no other first-seen app is ever recorded for it; the file is left as it is until the
    // next entry is recorded, which writes the name read now.
    void load_entryOfANameNoLongerRead_isReadUnderTheNameReadNow_data()
    {
        QTest::addColumn<Handlers>("inFile");
        QTest::addColumn<Handlers>("read");
        const Runner first = runner(QStringLiteral("first"));
        const Runner later = runner(QStringLiteral("later"));
        QTest::newRow("the earlier name")
            << Handlers{{earlierName, first}, {html, later}} << Handlers{{nameReadNow, first}, {html, later}};
        // Two entries collapse into one key here: first replaces later, although later already
        // stands under the name read now.
        QTest::newRow("both names: the earlier one was seen first")
            << Handlers{{earlierName, first}, {nameReadNow, later}} << Handlers{{nameReadNow, first}};
        QTest::newRow("the name read now")
            << Handlers{{nameReadNow, later}} << Handlers{{nameReadNow, later}};
        QTest::newRow("beside a scheme, which is never asked about")
            << Handlers{{mailto, later}, {earlierName, first}}
            << Handlers{{mailto, later}, {nameReadNow, first}};
    }
    void load_entryOfANameNoLongerRead_isReadUnderTheNameReadNow()
    {
        QFETCH(Handlers, inFile);
        QFETCH(Handlers, read);
        const Case c = makeCase();
        // This store gets no renames, so the names go to disk as given and the ledger records
        // them; the store under test then loads the file as an unchanged one.
        FileBaselineStore(c.file, c.ledger).record(inFile);
        const QByteArray before = *JSONFile::read(c.file);
        QStringList asked;
        // Notes the names it is asked about through a reference, so asked must outlive the store.
        // It answers with just the one pair that changed, or with an empty map when earlierName is
        // not among the names.
        const TypeRenames renames = [&asked](const QStringList& names) {
            asked += names;
            return names.contains(earlierName) ? QHash<QString, QString>{{earlierName, nameReadNow}}
                                               : QHash<QString, QString>();
        };

        FileBaselineStore store(c.file, c.ledger, renames);
        QCOMPARE(store.all(), read);
        for (const QString& name : std::as_const(asked))
            QVERIFY2(!name.contains(u':'), qPrintable(name));
        // In every row nameReadNow is already held after loading, so this offer adds nothing. The
        // unchanged bytes below also show that renaming on load does not by itself cause a write.
        store.record({{nameReadNow, runner(QStringLiteral("offered"))}});
        QCOMPARE(store.all(), read);
        QCOMPARE(*JSONFile::read(c.file), before);

        store.record({{pdf, runner(QStringLiteral("viewer"))}});
        Handlers written = read;
        written.insert(pdf, runner(QStringLiteral("viewer")));
        QCOMPARE(onDisk(c.file), written);
        QVERIFY(!GuardedFile(c.file, c.ledger).hasOutsideChange());
    }

    void record_undecodableFileIsMovedAsideFirst()
    {
        // Adopted under a new key, so the ledger itself holds the broken bytes as trusted.
        const Case c = makeCase(true);
        // An object keyed by type, as expected, but its entry lacks path and name, so it cannot be
        // decoded as a Runner.
        const QByteArray handEdited = R"({"text/html": {"bundleID": "browser"}})";
        TestHome::writeFile(c.file, handEdited);
        FileBaselineStore store(c.file, c.ledger);
        QVERIFY(store.all().isEmpty());

        store.record({{pdf, runner(QStringLiteral("viewer"))}});
        QCOMPARE(onDisk(c.file), Handlers({{pdf, runner(QStringLiteral("viewer"))}}));
        // Labelled unreadable rather than unverified, since the ledger accepts these bytes and it
        // is the decoding that fails.
        QCOMPARE(keptAside(c.folder, QStringLiteral("unreadable")), std::optional<QByteArray>(handEdited));
        QVERIFY(!GuardedFile(c.file, c.ledger).hasOutsideChange());
    }
};

// Q_OBJECT sits in a .cpp file here, so the generated moc code is included at the end, once the
// class is defined.
QUORVALEN_TEST_MAIN(TestFileBaselineStore)
#include "tst_filebaselinestore.moc"
