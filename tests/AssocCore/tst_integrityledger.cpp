/*
 * Checks how GuardedFile and IntegrityLedger together notice changes made to a file from outside.
 * The ledger keeps, in its own folder, a sealed entry per file name with the recorded bytes or the
 * fact that the file was absent. A guarded write saves the file and records it; later checks
 * compare what is on disk with that entry. The tests make outside changes by writing past the
 * guard, then follow the verdict and what read, accept and discard do with it.
 */
#include "GuardedFile.h"
#include "IntegrityLedger.h"
#include "JSONFile.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

IntegrityKey key(bool isNew = false)
{
    return IntegrityKey(QByteArray(32, 'k'), isNew);
}

// Bypasses GuardedFile, so no entry is updated; this is how the tests make an outside edit. The
// folder must exist, since opening a file creates none.
void writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write fixture");
    file.write(bytes);
}

// The ledger and the guarded file work on the same folder with the same key, so an entry recorded
// through one is seen by the other.
struct Case
{
    QString folder;
    IntegrityLedger ledger;
    GuardedFile file;
};

Case makeCase(bool isNewKey = false, const QString& name = QStringLiteral("choosers.json"))
{
    const QString folder = TestHome::makeFolder(QStringLiteral("ledger"));
    IntegrityLedger ledger(folder + QStringLiteral("/integrity"), key(isNewKey));
    return Case{folder, ledger, GuardedFile(folder + u'/' + name, ledger)};
}

using Verdict = IntegrityLedger::Verdict;
using Bytes = std::optional<QByteArray>;

} // namespace

Q_DECLARE_METATYPE(Bytes)
Q_DECLARE_METATYPE(Verdict)

class TestIntegrityLedger : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An entry with no recorded bytes states that the file was absent, which differs from having
    // no entry: a file that appears is changed in the first case and unverified in the second.
    void verdict_data()
    {
        QTest::addColumn<bool>("hasEntry");
        QTest::addColumn<Bytes>("recorded");
        QTest::addColumn<Bytes>("current");
        QTest::addColumn<Verdict>("expected");
        const Bytes a = QByteArray("[1]");
        const Bytes b = QByteArray("[2]");
        QTest::newRow("both absent") << true << Bytes() << Bytes() << Verdict::trusted();
        QTest::newRow("equal") << true << a << a << Verdict::trusted();
        QTest::newRow("appeared") << true << Bytes() << a << Verdict::changed(std::nullopt);
        QTest::newRow("deleted") << true << a << Bytes() << Verdict::changed(a);
        QTest::newRow("edited") << true << a << b << Verdict::changed(a);
        QTest::newRow("no entry, no file") << false << Bytes() << Bytes() << Verdict::trusted();
        QTest::newRow("no entry, old key") << false << Bytes() << a << Verdict::unverified();
    }
    void verdict()
    {
        QFETCH(bool, hasEntry);
        QFETCH(Bytes, recorded);
        QFETCH(Bytes, current);
        QFETCH(Verdict, expected);
        const Case c = makeCase();
        if (hasEntry)
            c.ledger.record(c.file.name(), recorded);
        QCOMPARE(c.ledger.verdict(c.file.name(), current), expected);
    }

    void newKey_adoptsExistingFile()
    {
        const Case c = makeCase(true);
        writeRaw(c.file.path(), "[\"x\"]");
        // This first check is what records the file: a new key cannot have sealed an entry before,
        // so the file is taken as it is. It has to run before the entry is read below.
        QVERIFY(!c.file.hasOutsideChange());
        const auto entry =
            JSONFile::parse(JSONFile::read(c.ledger.directory() + QStringLiteral("/choosers.json")));
        QVERIFY(entry);
        // The entry stores the bytes in base64: ["x"] becomes WyJ4Il0=.
        QCOMPARE(entry->toObject().value(QStringLiteral("content")).toString(),
                 QString::fromLatin1(QByteArray("[\"x\"]").toBase64()));
        QCOMPARE(c.file.read(), Bytes(QByteArray("[\"x\"]")));
    }

    void oldKey_unrecordedFileReadsAbsentAndDiscardKeepsIt()
    {
        const Case c = makeCase(false);
        writeRaw(c.file.path(), "[\"x\"]");
        // With an old key a missing entry is suspicious, so the file reads as absent although it
        // is on disk. Discard has no recorded bytes to put back; it leaves the file in place, and
        // from then on the file reads normally.
        QVERIFY(c.file.hasOutsideChange());
        QCOMPARE(c.file.read(), Bytes());
        c.file.discard();
        QCOMPARE(JSONFile::read(c.file.path()), Bytes(QByteArray("[\"x\"]")));
        QVERIFY(!c.file.hasOutsideChange());
        QCOMPARE(c.file.read(), Bytes(QByteArray("[\"x\"]")));
    }

    // Keeping Quorvalen's version puts back what an intact entry holds, and removes a file only when an
    // intact entry recorded it as absent. Without an intact entry there is nothing to put back, so the file
    // stays.
    void discard_data()
    {
        QTest::addColumn<QString>("entry"); // intact, missing, undecodable, otherKey
        QTest::addColumn<Bytes>("recorded");
        QTest::addColumn<Bytes>("current");
        QTest::addColumn<Bytes>("expected");
        const Bytes mine = QByteArray("[1]");
        const Bytes theirs = QByteArray("[2]");
        QTest::newRow("intact, edited: mine is back") << "intact" << mine << theirs << mine;
        QTest::newRow("intact, deleted: mine is back") << "intact" << mine << Bytes() << mine;
        QTest::newRow("intact, recorded absent: removed") << "intact" << Bytes() << theirs << Bytes();
        QTest::newRow("no entry: kept") << "missing" << Bytes() << theirs << theirs;
        QTest::newRow("entry does not decode: kept") << "undecodable" << mine << theirs << theirs;
        QTest::newRow("entry of another key: kept") << "otherKey" << mine << theirs << theirs;
        // Equal bytes do not help: the seal was made with another key, so the file still counts as
        // changed from outside.
        QTest::newRow("entry of another key, same bytes: kept") << "otherKey" << mine << mine << mine;
        // Even with no file on disk such an entry reports an outside change, unlike a missing
        // entry. Discard settles that without creating a file from bytes this key cannot verify.
        QTest::newRow("entry of another key, deleted: stays deleted")
            << "otherKey" << mine << Bytes() << Bytes();
    }
    void discard()
    {
        QFETCH(QString, entry);
        QFETCH(Bytes, recorded);
        QFETCH(Bytes, current);
        QFETCH(Bytes, expected);
        const Case c = makeCase();
        const QString entryPath = c.ledger.directory() + u'/' + c.file.name();
        if (entry == u"intact")
            c.ledger.record(c.file.name(), recorded);
        if (entry == u"undecodable") {
            // No record call has made the folder yet, and writeRaw would abort without it.
            QDir().mkpath(c.ledger.directory());
            writeRaw(entryPath, "{\"content\":\"AAAA\"}");
        }
        if (entry == u"otherKey")
            IntegrityLedger(c.ledger.directory(), IntegrityKey(QByteArray(32, 'o'), false))
                .record(c.file.name(), recorded);
        if (current)
            writeRaw(c.file.path(), *current);

        QVERIFY(c.file.hasOutsideChange());
        c.file.discard();
        QCOMPARE(JSONFile::read(c.file.path()), expected);
        QVERIFY(!c.file.hasOutsideChange());
        QCOMPARE(c.file.read(), expected);
    }

    void outsideEdit_readsRecorded_acceptAndDiscard()
    {
        const Case c = makeCase(false, QStringLiteral("web.json"));
        QVERIFY(c.file.write(QJsonValue(QJsonObject{{QStringLiteral("a"), 1}})));
        const auto original = JSONFile::read(c.file.path());
        QVERIFY(!c.file.hasOutsideChange());

        // A trailing space leaves the JSON value the same; the comparison is on bytes, so it still
        // counts as a change, and read returns the recorded version.
        writeRaw(c.file.path(), *original + ' ');
        QVERIFY(c.file.hasOutsideChange());
        QCOMPARE(c.file.read(), original);
        c.file.discard();
        QCOMPARE(JSONFile::read(c.file.path()), original);
        QVERIFY(!c.file.hasOutsideChange());

        writeRaw(c.file.path(), "{}");
        c.file.accept();
        QVERIFY(!c.file.hasOutsideChange());
        QCOMPARE(c.file.read(), Bytes(QByteArray("{}")));
    }

    void deletedFile_discardRecreatesIt()
    {
        const Case c = makeCase(false, QStringLiteral("baselines.json"));
        QVERIFY(c.file.write(QJsonValue(QJsonArray{1, 2})));
        const auto original = JSONFile::read(c.file.path());
        QFile::remove(c.file.path());
        // The file is gone, so the original bytes can only come from the entry.
        QCOMPARE(c.ledger.verdict(c.file.name(), std::nullopt), Verdict::changed(original));
        c.file.discard();
        QCOMPARE(JSONFile::read(c.file.path()), original);
    }

    void forgedOrRenamedEntry_failsTheSeal()
    {
        const Case c = makeCase();
        QVERIFY(c.file.write(QJsonValue(QJsonArray{1})));
        const QString entryPath = c.ledger.directory() + QStringLiteral("/choosers.json");
        auto entry = JSONFile::parse(JSONFile::read(entryPath))->toObject();
        // Only the content is replaced and the old seal stays. The file gets the same bytes, so
        // the contents match and the seal alone gives the forgery away.
        entry.insert(QStringLiteral("content"), QString::fromLatin1(QByteArray("[2]").toBase64()));
        writeRaw(entryPath, JSONFile::encode(QJsonValue(entry)));
        writeRaw(c.file.path(), "[2]");
        QCOMPARE(c.ledger.verdict(c.file.name(), QByteArray("[2]")), Verdict::unverified());

        // An entry sealed for another name does not vouch for this one.
        c.ledger.record(QStringLiteral("web.json"), QByteArray("[2]"));
        // QFile::rename does not overwrite an existing file, so the old entry has to go first.
        QFile::remove(entryPath);
        QVERIFY(QFile::rename(c.ledger.directory() + QStringLiteral("/web.json"), entryPath));
        QCOMPARE(c.ledger.verdict(c.file.name(), QByteArray("[2]")), Verdict::unverified());
        // An entry that does not decode counts as none.
        writeRaw(entryPath, "{\"content\":\"AAAA\"}");
        QCOMPARE(c.ledger.verdict(c.file.name(), QByteArray("[2]")), Verdict::unverified());
    }

    void failedSave_leavesTheLedgerAlone()
    {
        const Case c = makeCase();
        const GuardedFile blocked(c.file.path() + QStringLiteral("/inside.json"), c.ledger);
        // Turns choosers.json into a regular file, so inside.json below it cannot be saved.
        QVERIFY(c.file.write(QJsonValue(QJsonArray{1})));
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("^Could not save inside\\.json: ")));
        QVERIFY(!blocked.write(QJsonValue(QJsonArray{2})));
        // An entry for bytes that never reached the disk would make the next check report an
        // outside change.
        QVERIFY(!QFile::exists(c.ledger.directory() + QStringLiteral("/inside.json")));
    }

    void withoutLedger_isPlain()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("plain"));
        // Without a ledger, read returns the disk content, discard and accept leave the file in
        // place, and no integrity folder appears.
        const GuardedFile plain(folder + QStringLiteral("/web.json"), std::nullopt);
        writeRaw(plain.path(), "{}");
        QCOMPARE(plain.read(), Bytes(QByteArray("{}")));
        QVERIFY(!plain.hasOutsideChange());
        plain.discard();
        plain.accept();
        QVERIFY(QFile::exists(plain.path()));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/integrity")));
    }
};

QUORVALEN_TEST_MAIN(TestIntegrityLedger)
#include "tst_integrityledger.moc"
