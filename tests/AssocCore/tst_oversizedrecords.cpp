/*
 * Puts eight stores through one and the same check by wrapping each in a StoreKind, which can
 * write a small valid record and read the store back as text. The test first notes what a garbled
 * file reads as, then writes a good record and pads its file past the size limit. The padded file
 * must read like the garbled one while few bytes are taken from disk. A second save must then move
 * the large file aside and leave a record that reads as the first one did.
 */
#include "AppGroupStore.h"
#include "ChooserStore.h"
#include "FileBaselineStore.h"
#include "FileRouteStore.h"
#include "FileSnapshotStore.h"
#include "GroupStore.h"
#include "JSONFile.h"
#include "OversizedRecord.h"
#include "ProfileStore.h"
#include "TestHome.h"
#include "WebRoutingStore.h"

#include <QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <functional>

// A stored record larger than any Quorvalen writes (a 200 MB "routes.json" cost 795 MB of memory and a 13 s
// start) is refused without being read whole, by every store, the way each refuses a record that does not
// decode: it reads as that one reads, is named in the log, and is set aside before a save replaces it.
namespace {

// Stores are built anew for each write and each read, so both sides must use the same key for a
// record to be accepted again.
const IntegrityKey key(QByteArray(32, 'k'), false);
const QString pdf = QStringLiteral("application/pdf");
const Runner viewer(QStringLiteral("org.example.Viewer"),
                    QStringLiteral("/usr/share/applications/org.example.Viewer.desktop"),
                    QStringLiteral("Viewer"));
// Fixed rather than generated, because the snapshot's file is named after it and the test has to
// know which file to pad.
const QString snapshotID = QStringLiteral("6a1c0e2f-4d1b-4f57-9a51-3c7e2b8d9f10");

// One store kind: where its file lies in a folder, a record written through the store, what the store reads
// (as text a failed comparison shows), and whether a save through it replaces the file (a snapshot's file is
// written once).
struct StoreKind
{
    QString fileName;
    // Both functions get only the folder and open the store afresh. No store object outlives a
    // call, so what is read has to come from the file and not from the object that wrote it.
    std::function<void(const QString& folder)> write;
    std::function<QString(const QString& folder)> read;
    // Kinds that leave this out of their initialiser get true; snapshots() passes false as the
    // fourth value.
    bool saveReplaces = true;
};

QString in(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}

// Joins one text per item with commas in the order the store returns them, so a changed order
// shows as a difference too. An empty list gives an empty text.
template<class T, class Name>
QString names(const QList<T>& items, Name name)
{
    QStringList out;
    for (const T& item : items)
        out.append(name(item));
    return out.join(u',');
}

// The text holds accepted and rejected routes on either side of the word "rejected". A route that
// is read but not accepted thus cannot pass for a good one.
StoreKind routes()
{
    return {QStringLiteral("routes.json"),
            [](const QString& folder) {
                FileRouteStore(in(folder, QStringLiteral("routes.json")), key)
                    .set(AppRef(viewer.bundleID, viewer.name, QUrl::fromLocalFile(viewer.path)), pdf);
            },
            [](const QString& folder) {
                const FileRouteStore store(in(folder, QStringLiteral("routes.json")), key);
                return names(store.all(), [](const Route& r) { return r.typeIdentifier; }) +
                       QStringLiteral(" rejected: ") +
                       names(store.rejected(), [](const Route& r) { return r.typeIdentifier; });
            }};
}

// One entry is recorded, so the text is a single key and the order in which the keys are returned
// cannot matter.
StoreKind baselines()
{
    return {QStringLiteral("baselines.json"),
            [](const QString& folder) {
                FileBaselineStore(in(folder, QStringLiteral("baselines.json")), std::nullopt)
                    .record({{Association::contentType(pdf).key(), viewer}});
            },
            [](const QString& folder) {
                return QStringList(
                           FileBaselineStore(in(folder, QStringLiteral("baselines.json")), std::nullopt)
                               .all()
                               .keys())
                    .join(u',');
            }};
}

// This store is given the folder and finds its files there, unlike the kinds that are opened with
// the path of one file. The result of the save is dropped, as reading the snapshot back shows
// whether it worked.
StoreKind snapshots()
{
    return {snapshotID + QStringLiteral(".json"),
            [](const QString& folder) {
                const HandlerSnapshotEntry entry{Target::ext(QStringLiteral("pdf")),
                                                 Association::contentType(pdf),
                                                 viewer.bundleID,
                                                 viewer.path,
                                                 false,
                                                 std::nullopt};
                (void)FileSnapshotStore(folder, key, 20)
                    .save(HandlerSnapshot{snapshotID,
                                          QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC),
                                          QStringLiteral("Work"),
                                          viewer.name,
                                          {entry}});
            },
            [](const QString& folder) {
                return names(FileSnapshotStore(folder, key, 20).snapshots(),
                             [](const HandlerSnapshot& s) { return s.id; });
            },
            false};
}

// Two groups are saved, one with an extension and one without any target, so the text is
// "Docs,Mail" only when both come back in this order.
StoreKind groups()
{
    return {QStringLiteral("groups.json"),
            [](const QString& folder) {
                (void)GroupStore{in(folder, QStringLiteral("groups.json")), std::nullopt}.save(
                    {FileGroup{QStringLiteral("docs"),
                               QStringLiteral("Docs"),
                               Target::Kind::FileExtension,
                               {Target::ext(QStringLiteral("pdf"))}},
                     FileGroup{QStringLiteral("mail"), QStringLiteral("Mail"), Target::Kind::UrlScheme, {}}});
            },
            [](const QString& folder) {
                return names(GroupStore{in(folder, QStringLiteral("groups.json")), std::nullopt}.load(),
                             [](const FileGroup& g) { return g.name; });
            }};
}

// The text uses the profile's name, "Work", and not its identifier "work", so what is compared
// comes from the decoded content.
StoreKind profiles()
{
    return {QStringLiteral("profiles.json"),
            [](const QString& folder) {
                (void)ProfileStore{in(folder, QStringLiteral("profiles.json"))}.save(
                    {Profile{QStringLiteral("work"),
                             QStringLiteral("Work"),
                             {ProfileEntry(Target::ext(QStringLiteral("pdf")), viewer)}}});
            },
            [](const QString& folder) {
                return names(ProfileStore{in(folder, QStringLiteral("profiles.json"))}.load(),
                             [](const Profile& p) { return p.name; });
            }};
}

StoreKind appGroups()
{
    return {QStringLiteral("appgroups.json"),
            [](const QString& folder) {
                (void)AppGroupStore{in(folder, QStringLiteral("appgroups.json"))}.save(
                    {AppGroup{QStringLiteral("readers"), QStringLiteral("Readers"), {viewer}}});
            },
            [](const QString& folder) {
                return names(AppGroupStore{in(folder, QStringLiteral("appgroups.json"))}.load(),
                             [](const AppGroup& g) { return g.name; });
            }};
}

// A chooser is told apart by its target, so the target's key stands for it in the text. load()
// gives a ChooserSet here, and all() turns it into the list to join.
StoreKind choosers()
{
    return {QStringLiteral("choosers.json"),
            [](const QString& folder) {
                (void)ChooserStore(in(folder, QStringLiteral("choosers.json")), std::nullopt)
                    .save(ChooserSet({Chooser{Target::ext(QStringLiteral("pdf")), {viewer}, {}}}));
            },
            [](const QString& folder) {
                return names(
                    ChooserStore(in(folder, QStringLiteral("choosers.json")), std::nullopt).load().all(),
                    [](const Chooser& c) { return c.target.key(); });
            }};
}

// This store holds a single record instead of a list. A missing link runner is spelled "none", so
// that a failed comparison shows a word and not an empty text.
StoreKind webRouting()
{
    return {QStringLiteral("web.json"),
            [](const QString& folder) {
                (void)WebRoutingStore(in(folder, QStringLiteral("web.json")), std::nullopt)
                    .save(WebRouting{viewer, std::nullopt});
            },
            [](const QString& folder) {
                const WebRouting routing =
                    WebRoutingStore(in(folder, QStringLiteral("web.json")), std::nullopt).load();
                return routing.linkRunner ? routing.linkRunner->bundleID : QStringLiteral("none");
            }};
}

} // namespace

// Lets Qt Test carry a StoreKind through a data column and QFETCH. The macro specialises a Qt
// template in the global namespace, so it has to stand after the unnamed namespace is closed.
Q_DECLARE_METATYPE(StoreKind)

class TestOversizedRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oversizedRecord_isRefusedAsOneThatDoesNotDecode_data()
    {
        QTest::addColumn<StoreKind>("kind");
        QTest::newRow("routes") << routes();
        QTest::newRow("baselines") << baselines();
        QTest::newRow("a snapshot") << snapshots();
        QTest::newRow("categories") << groups();
        QTest::newRow("profiles") << profiles();
        QTest::newRow("app groups") << appGroups();
        QTest::newRow("choosers") << choosers();
        QTest::newRow("web routing") << webRouting();
    }
    // The expected reading of a refused record is measured from a garbled file and not written
    // down, since each store has its own answer for a record it cannot decode. The garbled file
    // gets a folder of its own, so it cannot add to the files set aside that are counted further
    // down.
    void oversizedRecord_isRefusedAsOneThatDoesNotDecode()
    {
        QFETCH(StoreKind, kind);
        const QString tag = QString::fromUtf8(QTest::currentDataTag());
        // What the store reads from a record that does not decode.
        const QString garbled = TestHome::makeFolder(tag + QStringLiteral(" garbled"));
        TestHome::writeFile(in(garbled, kind.fileName), "{ not a record");
        const QString unreadable = kind.read(garbled);

        const QString folder = TestHome::makeFolder(tag);
        const QString file = in(folder, kind.fileName);
        kind.write(folder);
        const QString written = kind.read(folder);
        // Guards the comparison below: if a good record read the same as a garbled one, a refusal
        // could not be told from a normal read.
        QVERIFY(written != unreadable);

        // One byte over the limit is the smallest size that has to be refused.
        OversizedRecord::pad(file, JSONFile::largestRecord + 1);
        // Has to be registered before the read that logs the message. Qt Test also fails the test
        // when an announced message never arrives, so this line checks that the refusal is logged
        // and names the file.
        QTest::ignoreMessage(
            QtCriticalMsg, qPrintable(QStringLiteral("Could not read %1: it is larger than 128 MB, more than "
                                                     "any record Quorvalen keeps")
                                          .arg(kind.fileName)));
        // The counter is a running total, so only the difference belongs to this read. It must
        // stay below 1 << 20, which is 1048576 bytes, although the file is larger than 128 MB.
        const qint64 before = OversizedRecord::bytesRead();
        QCOMPARE(kind.read(folder), unreadable);
        QVERIFY(OversizedRecord::bytesRead() - before < (1 << 20));

        // A snapshot's file is not replaced by a save, so there is nothing to set aside: the file
        // must simply lie there at its full size. The row cleans up and ends here.
        if (!kind.saveReplaces) {
            // Never listed and never removed, as a snapshot file that does not decode.
            QCOMPARE(QFileInfo(file).size(), JSONFile::largestRecord + 1);
            QVERIFY(QFile::remove(file));
            return;
        }
        // Saving over the refused file is what sets it aside; reading alone left it in place.
        kind.write(folder);
        // For "routes.json" the pattern is "routes (unreadable *)*". The new routes.json does not
        // match it, so exactly one hit means that one copy was set aside.
        const QStringList aside = QDir(folder).entryList(
            {QFileInfo(file).completeBaseName() + QStringLiteral(" (unreadable *)*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        // The full size shows that the old record was kept whole and not cut down on the way.
        QCOMPARE(QFileInfo(in(folder, aside.first())).size(), JSONFile::largestRecord + 1);
        // The name is free again and holds the new record, so the store reads as it did before the
        // file was padded.
        QCOMPARE(kind.read(folder), written);
        QVERIFY(QFile::remove(in(folder, aside.first())));
    }
};

QUORVALEN_TEST_MAIN(TestOversizedRecords)
#include "tst_oversizedrecords.moc"
