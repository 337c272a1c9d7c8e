/*
 * Checks a FileSnapshotStore both by what it lists and by the files it leaves on disk. The helpers
 * build an unsigned record, make a folder for it and read file names or bytes back; a test then
 * goes through save, snapshots, latest, prune or deleteSnapshot and compares. Files the store
 * itself would not write, such as unsigned, foreign, broken or misnamed ones, are put there
 * directly through JSONFile, TestHome or a file copy. Where a test must show that nothing was
 * touched, it takes the whole tree before and after and compares the two.
 */
#include "FileSnapshotStore.h"
#include "JSONFile.h"
#include "TestHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// Same bytes as newKey, with only the flag different, so a record signed under one verifies under
// the other. The tests of adoption rest on this.
const IntegrityKey oldKey(QByteArray(32, 'k'), false);
const IntegrityKey newKey(QByteArray(32, 'k'), true);
// Other bytes, so its signatures do not verify under oldKey: it stands for records made with a
// foreign key.
const IntegrityKey otherKey(QByteArray(32, 'o'), false);

// A fixed whole second in UTC, so the expected dates depend neither on the clock nor on the time
// zone of the machine.
const QDateTime base(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);

// Builds a record without a signature; signing is left to the store's save or to signedWith. The
// same arguments give equal records, so a test can build one again instead of keeping it.
HandlerSnapshot snapshot(const QString& id, qint64 secondsAfterBase = 0)
{
    const HandlerSnapshotEntry entry{Target::ext(QStringLiteral("pdf")),
                                     Association::contentType(QStringLiteral("application/pdf")),
                                     QStringLiteral("org.example.Viewer"),
                                     std::nullopt,
                                     false,
                                     std::nullopt};
    return HandlerSnapshot{
        id, base.addSecs(secondsAfterBase), QStringLiteral("Work"), QStringLiteral("Viewer"), {entry}};
}

// The tests compare the folder's content with exact lists, so they count on getting an empty
// folder from each call.
QString folder()
{
    return TestHome::makeFolder(QStringLiteral("snapshots"));
}

QString fileIn(const QString& directory, const QString& name)
{
    return QDir(directory).filePath(name);
}

QStringList ids(const QList<HandlerSnapshot>& snapshots)
{
    QStringList out;
    for (const HandlerSnapshot& s : snapshots)
        out.append(s.id);
    return out;
}

// Hidden files count too, so a stray dot file would show up in a comparison. Subfolders are left
// out.
QStringList files(const QString& directory)
{
    QStringList names = QDir(directory).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

// Every file below a folder, with its bytes, so a test can see that nothing was written or removed anywhere.
QMap<QString, QByteArray> tree(const QString& root)
{
    // Keyed by path, so two trees compare equal whatever order the iterator walked them in.
    // Folders have no entry of their own, only the files in them.
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // A file that cannot be read is still entered, with empty bytes, so its appearing or
        // vanishing shows up as a difference.
        out.insert(path, JSONFile::read(path).value_or(QByteArray()));
    }
    return out;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the rows for the slot
// of the same name. A failed QVERIFY or QCOMPARE returns from the function it stands in, so a
// check placed before a dereference also guards it.
class TestFileSnapshotStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void save_signsAndWritesUnderItsID()
    {
        const QString dir = folder();
        FileSnapshotStore store(dir, oldKey, 20);
        store.save(snapshot(QStringLiteral("a1")));
        QCOMPARE(files(dir), QStringList{QStringLiteral("a1.json")});
        const auto stored = JSONFile::load<HandlerSnapshot>(fileIn(dir, QStringLiteral("a1.json")));
        QVERIFY(stored);
        // The record handed to save had no signature, so the one found in the file was added by
        // the store.
        QVERIFY(stored->isSignedBy(oldKey));
        QCOMPARE(store.snapshots(), QList<HandlerSnapshot>{*stored});
        QCOMPARE(store.latest(), stored);
    }

    void snapshots_newestFirstAndDeleted()
    {
        const QString dir = folder();
        FileSnapshotStore store(dir, oldKey, 20);
        store.save(snapshot(QStringLiteral("old"), 0));
        store.save(snapshot(QStringLiteral("new"), 60));
        store.save(snapshot(QStringLiteral("mid"), -60)); // the clock went back
        QCOMPARE(ids(store.snapshots()),
                 (QStringList{QStringLiteral("mid"), QStringLiteral("new"), QStringLiteral("old")}));
        // "new" is stored at base + 60, so "mid", handed in at base - 60, is moved to one second
        // after it: base + 61. That makes the record saved last the latest, whatever the clock
        // said.
        QCOMPARE(store.latest()->date, base.addSecs(61));

        store.deleteSnapshot(*store.latest());
        store.deleteSnapshot(snapshot(QStringLiteral("gone"))); // no file: nothing happens
        QCOMPARE(ids(store.snapshots()), (QStringList{QStringLiteral("new"), QStringLiteral("old")}));
    }

    void save_sameIDReplacesTheFileAndKeepsItsDate()
    {
        const QString dir = folder();
        FileSnapshotStore store(dir, oldKey, 20);
        store.save(snapshot(QStringLiteral("a1")));
        store.save(snapshot(QStringLiteral("b2"), 60));
        // Its date is base again, behind b2 at base + 60. Under a new id such a date would be
        // moved to base + 61 and the record listed first; under an id already stored it must stay.
        HandlerSnapshot relabelled = snapshot(QStringLiteral("a1"));
        relabelled.label = QStringLiteral("Home");
        store.save(relabelled);
        QCOMPARE(files(dir), (QStringList{QStringLiteral("a1.json"), QStringLiteral("b2.json")}));
        // Saved again, it keeps its date and so its place behind the newer one.
        const QList<HandlerSnapshot> listed = store.snapshots();
        QCOMPARE(ids(listed), (QStringList{QStringLiteral("b2"), QStringLiteral("a1")}));
        QCOMPARE(listed.last().label, QStringLiteral("Home"));
        QCOMPARE(listed.last().date, base);
    }

    void save_withinOneSecondKeepsTheOrderTheyWereMade()
    {
        const QString dir = folder();
        FileSnapshotStore store(dir, oldKey, 3);
        for (int i = 0; i < 5; ++i) {
            HandlerSnapshot s = snapshot(QStringLiteral("s%1").arg(i));
            // The dates run from base to base + 400 ms, so dates in whole seconds could not tell
            // the five apart by themselves.
            s.date = s.date.addMSecs(i * 100); // all in the same second
            store.save(s);
        }
        // Saving went past the limit of 3 and left five files; only this call removes s0 and s1.
        store.prune();
        // Pruning took the two made first.
        QCOMPARE(files(dir), (QStringList{QStringLiteral("s2.json"), QStringLiteral("s3.json"),
                                          QStringLiteral("s4.json")}));

        // Reverting takes the latest and deletes it, each time.
        QStringList reverted;
        // The loop ends because each pass deletes the record that latest() returned. One that
        // stayed would be returned again without end.
        while (const auto latest = store.latest()) {
            QVERIFY(latest->isSignedBy(oldKey));
            reverted.append(latest->id);
            store.deleteSnapshot(*latest);
        }
        QCOMPARE(reverted, (QStringList{QStringLiteral("s4"), QStringLiteral("s3"), QStringLiteral("s2")}));
    }

    // A date past year 9999 cannot be written: the snapshot would be saved with an empty date and never read.
    void save_neverMovesADatePastTheLastWritableSecond_data()
    {
        QTest::addColumn<QDateTime>("newestStored");
        QTest::addColumn<QDateTime>("date");
        const QDateTime last = Json::latestDate();
        // The stored record already has the last writable second, so the usual step to one second
        // after it has no room. The new record must get that same second, not the next.
        QTest::newRow("one second after the newest") << last << base;
        // With nothing stored there is no newest date to step past: here the record's own date
        // lies an hour too late and must be brought back to the last second.
        QTest::newRow("its own date") << QDateTime() << last.addSecs(3600);
    }
    void save_neverMovesADatePastTheLastWritableSecond()
    {
        QFETCH(QDateTime, newestStored);
        QFETCH(QDateTime, date);
        const QString dir = folder();
        FileSnapshotStore store(dir, oldKey, 20);
        QStringList saved;
        // An invalid date in the row means that the folder starts out empty.
        if (newestStored.isValid()) {
            HandlerSnapshot newest = snapshot(QStringLiteral("newest"));
            newest.date = newestStored;
            store.save(newest);
            saved.append(newest.id);
        }
        HandlerSnapshot made = snapshot(QStringLiteral("made"));
        made.date = date;
        store.save(made);
        saved.append(made.id);

        const QList<HandlerSnapshot> listed = store.snapshots();
        // A record written with an empty date would not be read back, so a short list shows it
        // before the dates are compared.
        QCOMPARE(listed.size(), saved.size());
        for (const HandlerSnapshot& s : listed)
            QCOMPARE(s.date, Json::latestDate());
    }

    // Saving removes nothing: a record saved for a change that then writes nothing must not have pushed out
    // a real one. Pruning keeps the newest twenty.
    void prune_keepsTheNewestTwentyAndLeavesUntrustedFiles()
    {
        const QString dir = folder();
        FileSnapshotStore store(dir, oldKey, 20);
        for (int i = 0; i < 3; ++i) {
            // Dated base + 1000 and later, newer than the store's own records at base to base +
            // 20. If prune counted these files towards the limit, they would take three of the
            // twenty places.
            const HandlerSnapshot foreign =
                snapshot(QStringLiteral("foreign%1").arg(i), 1000 + i).signedWith(otherKey);
            QVERIFY(JSONFile::saveLogged(foreign, fileIn(dir, foreign.id + QStringLiteral(".json"))));
        }
        for (int i = 0; i < 21; ++i)
            store.save(snapshot(QStringLiteral("t%1").arg(i), i));
        // One more than the limit is listed, since save does not prune, and the three foreign
        // records are not among them.
        QCOMPARE(store.snapshots().size(), 21);
        QCOMPARE(store.snapshots().last().id, QStringLiteral("t0"));

        store.prune();
        const QStringList kept = ids(store.snapshots());
        QCOMPARE(kept.size(), 20);
        QCOMPARE(kept.first(), QStringLiteral("t20"));
        QCOMPARE(kept.last(), QStringLiteral("t1"));
        QVERIFY(!QFile::exists(fileIn(dir, QStringLiteral("t0.json"))));
        // There were 21 own files and 3 foreign ones, 24 in all. Pruning took t0 alone, which
        // leaves 20 + 3.
        QCOMPARE(files(dir).size(), 23);
    }

    void snapshots_considersOnlyLowerCaseJsonFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("listed");
        QTest::newRow("json") << QStringLiteral("a1.json") << true;
        // Named otherwise than by its id, a file is not the record's own: the store could not delete it.
        QTest::newRow("hidden") << QStringLiteral(".a1.json") << false;
        QTest::newRow("capitals") << QStringLiteral("a1.JSON") << false;
        QTest::newRow("mixed") << QStringLiteral("a1.Json") << false;
        QTest::newRow("other extension") << QStringLiteral("a1.txt") << false;
        QTest::newRow("no extension") << QStringLiteral("a1") << false;
    }
    void snapshots_considersOnlyLowerCaseJsonFiles()
    {
        QFETCH(QString, name);
        QFETCH(bool, listed);
        const QString dir = folder();
        // Signed with the store's own key and holding the id a1, so the file name alone decides
        // whether the record is listed.
        QVERIFY(JSONFile::saveLogged(snapshot(QStringLiteral("a1")).signedWith(oldKey), fileIn(dir, name)));
        FileSnapshotStore store(dir, oldKey, 20);
        QCOMPARE(store.snapshots().size(), listed ? 1 : 0);
    }

    void snapshots_skipsWhatCannotBeReadAndKeepsIt()
    {
        const QString dir = folder();
        TestHome::writeFile(fileIn(dir, QStringLiteral("broken.json")), "{ broken");
        QVERIFY(QDir(dir).mkdir(QStringLiteral("folder.json")));
        // The date is changed after signing, to one with half a second, and the file is named by
        // the record's id. So neither a missing signature nor a wrong name is what keeps it off
        // the list.
        HandlerSnapshot fractional = snapshot(QStringLiteral("a1")).signedWith(oldKey);
        QJsonObject edited = fractional.toJson().toObject();
        edited.insert(QStringLiteral("date"), QStringLiteral("2025-03-01T12:00:00.5Z"));
        TestHome::writeFile(fileIn(dir, QStringLiteral("a1.json")), JSONFile::encode(QJsonValue(edited)));
        const auto before = tree(dir);

        // The harshest setting for files that must stay: a new key adopts unsigned records and
        // writes to their files, and a limit of 0 makes prune remove whatever it counts as its
        // own.
        FileSnapshotStore store(dir, newKey, 0);
        store.save(snapshot(QStringLiteral("b1")));
        store.prune();
        QVERIFY(store.snapshots().isEmpty()); // b1 pruned with nothing kept
        // b1 was written and pruned again, so the tree must be back to what it was, byte for byte.
        QCOMPARE(tree(dir), before);
    }

    void snapshots_unsignedFile_data()
    {
        QTest::addColumn<bool>("isNewKey");
        QTest::newRow("old key: ignored and untouched") << false;
        QTest::newRow("new key: adopted and signed") << true;
    }
    void snapshots_unsignedFile()
    {
        QFETCH(bool, isNewKey);
        const QString dir = folder();
        const QString file = fileIn(dir, QStringLiteral("a1.json"));
        QVERIFY(JSONFile::saveLogged(snapshot(QStringLiteral("a1")), file));
        const auto before = JSONFile::read(file);

        // Both rows use the same key bytes; only the flag differs, so it alone decides between
        // adopting and ignoring.
        FileSnapshotStore store(dir, IntegrityKey(QByteArray(32, 'k'), isNewKey), 20);
        QCOMPARE(store.snapshots().size(), isNewKey ? 1 : 0);
        if (!isNewKey) {
            QCOMPARE(JSONFile::read(file), before);
            return;
        }
        // Listing the record was enough to sign its file. The old key verifies it because the
        // bytes of the two keys are the same.
        QVERIFY(JSONFile::load<HandlerSnapshot>(file)->isSignedBy(oldKey));
        // A later run has the same key but no longer as a new one. It would ignore an unsigned
        // file, so the record is listed only because its signature reached the disk.
        FileSnapshotStore nextRun(dir, oldKey, 20);
        QCOMPARE(ids(nextRun.snapshots()), QStringList{QStringLiteral("a1")});
    }

    // Only a file named by its record's id is the record's: a copy of it (a file manager's "s3 (copy).json"),
    // or a record under another name, is never listed, adopted, pruned or deleted. Listed, it could never be
    // deleted: an undone change would stay listed, and the store would keep more than its limit.
    void snapshots_fileNamedOtherThanItsID_isNotListed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a copy") << QStringLiteral("s3 (copy).json");
        QTest::newRow("renamed") << QStringLiteral("renamed.json");
        QTest::newRow("hidden") << QStringLiteral(".s3.json");
        QTest::newRow("in capitals") << QStringLiteral("S3.json");
        QTest::newRow("the name of another record") << QStringLiteral("t0.json");
    }
    void snapshots_fileNamedOtherThanItsID_isNotListed()
    {
        QFETCH(QString, name);
        const QString dir = folder();
        FileSnapshotStore store(dir, oldKey, 2);
        store.save(snapshot(QStringLiteral("s3"), 10));
        // The copy has the same bytes, with a valid signature and the id s3, so only its name sets
        // it apart.
        QVERIFY(QFile::copy(fileIn(dir, QStringLiteral("s3.json")), fileIn(dir, name)));
        QCOMPARE(ids(store.snapshots()), QStringList{QStringLiteral("s3")});

        // Undone, the record goes, and nothing of it is listed any more.
        store.deleteSnapshot(*store.latest());
        QVERIFY(store.snapshots().isEmpty());

        // The store keeps its limit, whatever the copies.
        for (int i = 0; i < 4; ++i) {
            const QString id = QStringLiteral("p%1").arg(i);
            // Dated base + 20 to base + 23, so p3 and p2 are the newest two. Were the copies
            // counted, p3 and its copy would fill the limit of 2 and p2 would be lost.
            store.save(snapshot(id, 20 + i));
            QVERIFY(QFile::copy(fileIn(dir, id + QStringLiteral(".json")),
                                fileIn(dir, id + QStringLiteral(" (copy).json"))));
        }
        store.prune();
        QCOMPARE(ids(store.snapshots()), (QStringList{QStringLiteral("p3"), QStringLiteral("p2")}));
        QVERIFY(QFile::exists(fileIn(dir, name)));
    }

    // An unsigned record under another name than its id's is not adopted by a new key either: the file it
    // came from stays as it was, and no second file is written.
    void snapshots_unsignedFileNamedOtherThanItsID_isLeftAlone()
    {
        const QString dir = folder();
        const QString copy = fileIn(dir, QStringLiteral("copy.json"));
        QVERIFY(JSONFile::saveLogged(snapshot(QStringLiteral("b1")), copy));
        const auto before = tree(dir);

        // A new key does adopt an unsigned record in a file named by its id, so here the name is
        // what holds it back.
        FileSnapshotStore store(dir, newKey, 20);
        QVERIFY(store.snapshots().isEmpty());
        QCOMPARE(tree(dir), before);
    }

    // A record an earlier version made under a name the desktop no longer reads for its type is read under
    // the name it reads now; its file stays as it was, and still verifies. A scheme is never asked about.
    void snapshots_entryOfANameNoLongerRead_isReadUnderTheNameReadNow()
    {
        const QString dir = folder();
        const QString earlierName = QStringLiteral("application/pkcs12");
        const QString nameReadNow = QStringLiteral("application/x-pkcs12");
        HandlerSnapshot earlier = snapshot(QStringLiteral("e1"));
        earlier.entries.first().association = Association::contentType(earlierName);
        earlier.entries.append(earlier.entries.first());
        earlier.entries.last().association = Association::urlScheme(QStringLiteral("mailto"));
        // The entries are now the earlier type name, a scheme and application/pdf: one to be
        // renamed, one not to be asked about, and one asked about without getting a new name.
        earlier.entries.append(snapshot(QStringLiteral("e1")).entries.first());
        FileSnapshotStore(dir, oldKey, 20).save(earlier);
        const QMap<QString, QByteArray> before = tree(dir);
        QStringList asked;
        // Gathers the names it is asked for and answers for one of them only. A name missing from
        // the answer, here application/pdf, must keep its name.
        const TypeRenames renames = [&](const QStringList& names) {
            asked += names;
            return QHash<QString, QString>{{earlierName, nameReadNow}};
        };

        const QList<HandlerSnapshot> read = FileSnapshotStore(dir, oldKey, 20, renames).snapshots();
        QCOMPARE(read.size(), 1);
        QStringList keys;
        for (const HandlerSnapshotEntry& entry : read.first().entries)
            keys.append(entry.association.key());
        QCOMPARE(keys,
                 (QStringList{nameReadNow, QStringLiteral("mailto:"), QStringLiteral("application/pdf")}));
        QCOMPARE(asked, (QStringList{earlierName, QStringLiteral("application/pdf")}));
        QCOMPARE(tree(dir), before);
        // Without renames the store returns the record under its earlier name and with its first
        // signature. The new name was thus given only to the copy in memory.
        QCOMPARE(FileSnapshotStore(dir, oldKey, 20).snapshots(),
                 QList<HandlerSnapshot>{earlier.signedWith(oldKey)});
    }

    void snapshots_equalDatesAreBothListed()
    {
        const QString dir = folder();
        // Written past the store, because save would move the second record to one second after
        // the first and the dates would no longer be equal.
        for (const QString& id : {QStringLiteral("a1"), QStringLiteral("b1")})
            QVERIFY(JSONFile::saveLogged(snapshot(id).signedWith(oldKey),
                                         fileIn(dir, id + QStringLiteral(".json"))));
        FileSnapshotStore store(dir, oldKey, 20);
        QStringList listed = ids(store.snapshots());
        // Equal dates settle no order between the two, so the test sorts the ids and checks only
        // that both are there.
        listed.sort();
        QCOMPARE(listed, (QStringList{QStringLiteral("a1"), QStringLiteral("b1")}));
    }

    void hostileID_neverBuildsAPath_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("parent") << QStringLiteral("../x");
        QTest::newRow("subfolder") << QStringLiteral("a/b");
        QTest::newRow("empty") << QString();
        QTest::newRow("dots") << QStringLiteral("..");
        QTest::newRow("dot in name") << QStringLiteral("x.y");
        QTest::newRow("absolute") << QStringLiteral("/tmp/x");
        QTest::newRow("space") << QStringLiteral("a b");
    }
    void hostileID_neverBuildsAPath()
    {
        QFETCH(QString, id);
        const QString root = folder();
        const QString dir = root + QStringLiteral("/snapshots");
        QVERIFY(QDir().mkpath(dir));
        // What the id would name, and a signed record carrying it under an innocent file name.
        const QString victim = QDir::cleanPath(dir + u'/' + id + QStringLiteral(".json"));
        // Keeps the test itself from writing outside its folder. For "../x" the path is
        // root/x.json, beside the store's folder, and for "/tmp/x" it is dir/tmp/x.json, since the
        // id is joined on as text.
        if (victim.startsWith(root)) {
            QVERIFY(QDir().mkpath(QFileInfo(victim).path()));
            TestHome::writeFile(victim, "victim");
        }
        // Signed with the store's own key and dated base + 100, later than the plain records
        // below. If it counted as a record, it would be the newest and take the single place that
        // the limit of 1 allows.
        const HandlerSnapshot hostile = snapshot(id, 100);
        QVERIFY(
            JSONFile::saveLogged(hostile.signedWith(oldKey), fileIn(dir, QStringLiteral("innocent.json"))));
        const auto before = tree(root);

        FileSnapshotStore store(dir, oldKey, 1);
        QVERIFY(store.snapshots().isEmpty());
        store.save(hostile);
        store.deleteSnapshot(hostile);
        // Compares from root, not from dir, so a file written or removed one level up through
        // "../x" would show as well.
        QCOMPARE(tree(root), before);

        // Pruning after a save of a plain id leaves them alone too.
        store.save(snapshot(QStringLiteral("plain-1")));
        // Built with the same date as plain-1, it is stored one second later, at base + 1. That
        // makes it the newest, the one prune keeps.
        store.save(snapshot(QStringLiteral("plain-2")));
        store.prune();
        QCOMPARE(ids(store.snapshots()), QStringList{QStringLiteral("plain-2")});
        // With plain-1 pruned and plain-2 taken out of the map, only the files from before may
        // remain, with their bytes unchanged.
        auto after = tree(root);
        after.remove(fileIn(dir, QStringLiteral("plain-2.json")));
        QCOMPARE(after, before);
    }

    void save_intoAFolderThatCannotExist()
    {
        // Below a regular file nothing can be listed or written, even as root.
        const QString root = folder();
        const QString blocker = root + QStringLiteral("/local");
        TestHome::writeFile(blocker, "a file where the folder belongs");
        FileSnapshotStore store(blocker + QStringLiteral("/snapshots"), oldKey, 20);
        QVERIFY(store.snapshots().isEmpty());
        // Has to come before the save, since it announces the message to Qt Test. The test also
        // fails if the message never comes, so a save that failed silently would be noticed.
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("^Could not save a1\\.json: .+")));
        store.save(snapshot(QStringLiteral("a1")));
        QCOMPARE(store.latest(), std::nullopt);
    }
};

// The class has Q_OBJECT in a .cpp file, so the moc output has to be included here, after the
// class is defined.
QUORVALEN_TEST_MAIN(TestFileSnapshotStore)
#include "tst_filesnapshotstore.moc"
