/*
 * Exercises how IntegrityKey::live picks a run's signing key from a data folder, a bundle and an
 * in-memory keychain. The usual source is the keychain item; the integrity-key file serves when no
 * keychain answers or when the bundle asks for it, and in other cases the key may last for the run
 * only. The tests set up items, files and forced lookup or add outcomes, call live, often twice to
 * imitate a second run, and then check the key's flags, the stored bytes, the number of adds and
 * the log lines.
 */
#include "BundleInfo.h"
#include "InMemoryKeychain.h"
#include "IntegrityKey.h"
#include "RecordedLog.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>
#include <utility>

#include <sys/stat.h>

// Data columns travel through QVariant, so both types must be known to Qt's meta-type system. The
// macro specializes a template, hence its place outside the unnamed namespace.
Q_DECLARE_METATYPE(Keychain::Lookup)
Q_DECLARE_METATYPE(Keychain::AddResult)

namespace {

// Doubles as bundle identifier and keychain service: with the account name it forms the pair under
// which the tests expect the item.
const QString service = QStringLiteral("org.example.Signed");

BundleInfo bundle(const QString& identifier = service)
{
    return BundleInfo{identifier, QString(), {}};
}

// The mere presence of this info entry switches live to the key file. Its value may be text, empty
// text or a number, so callers pass whatever the case needs.
BundleInfo keyFileBundle(const QVariant& dataFolder)
{
    return BundleInfo{service, QString(), {{IntegrityKey::dataFolderInfoKey, dataFolder}}};
}

// A repeated byte makes a key easy to recognize in a comparison. Sizes other than
// IntegrityKey::keySize, such as 16, 31 or 33, give a damaged key.
QByteArray bytes(char fill, qsizetype size = IntegrityKey::keySize)
{
    return QByteArray(size, fill);
}

QString keyFile(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("integrity-key"));
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

// A file that cannot be opened reads as empty, which cannot equal a 32-byte key, so a missing file
// fails the comparisons below.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The mask drops the file type and keeps the permission and special bits: a regular file with mode
// 0100600 gives 0600. A failed stat gives 0, which no expectation here accepts.
unsigned permissionBits(const QString& path)
{
    struct stat info
    {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

QString integrityLine(const QString& message)
{
    return QStringLiteral("org.quorvalen.Quorvalen.integrity: ") + message;
}

} // namespace

class TestIntegrityKeyHome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storedItem_isTheKey_andStaysTheSame()
    {
        const QString local = TestHome::makeFolder(QStringLiteral("stored"));
        InMemoryKeychain keychain;
        keychain.items.insert({service, IntegrityKey::keychainAccount}, {bytes('k'), QString()});
        RecordedLog log;

        const IntegrityKey first = IntegrityKey::live(local, bundle(), keychain);
        const IntegrityKey second = IntegrityKey::live(local, bundle(), keychain);

        QCOMPARE(first, IntegrityKey(bytes('k'), false));
        QCOMPARE(second, first);
        QCOMPARE(keychain.adds, 0);
        QVERIFY(!QFile::exists(keyFile(local)));
        QVERIFY(log.lines().isEmpty());
    }

    // With no item and no file, live makes a key and stores it. Only this first key is new; the
    // next run finds the item and must not call its key new, because a new key lets the ledger
    // adopt files it has no entry for.
    void noItem_addsOne_newOnlyTheFirstTime()
    {
        const QString local = TestHome::makeFolder(QStringLiteral("added"));
        InMemoryKeychain keychain;

        const IntegrityKey created = IntegrityKey::live(local, bundle(), keychain);
        QVERIFY(created.isNew());
        QCOMPARE(created.key().size(), IntegrityKey::keySize);
        // The account is spelled out instead of taken from IntegrityKey::keychainAccount: changing
        // the constant would leave items from earlier runs unfound, and this check then fails. The
        // label below is fixed in the same way.
        const auto item = keychain.items.value({service, QStringLiteral("routing-integrity")});
        QCOMPARE(item.data, created.key());
        QCOMPARE(item.label, QStringLiteral("Quorvalen routing integrity"));
        QVERIFY(!QFile::exists(keyFile(local)));

        QCOMPARE(IntegrityKey::live(local, bundle(), keychain), IntegrityKey(created.key(), false));
        QCOMPARE(keychain.adds, 1);
    }

    // Two first runs at the same moment: the other one adds its key right after this one found none. This
    // run takes that key instead of running on a key of its own that nothing keeps.
    void twoFirstRuns_agreeOnOneKey_data()
    {
        // Chooses where the two runs collide: on the keychain item or, with lookup and add both
        // unavailable, on the key file.
        QTest::addColumn<bool>("keychainAnswers");
        QTest::newRow("keychain") << true;
        QTest::newRow("no keychain: the key file") << false;
    }
    void twoFirstRuns_agreeOnOneKey()
    {
        QFETCH(bool, keychainAnswers);
        // The other run wins the race between this run's lookup and its own add.
        class RacedKeychain final : public InMemoryKeychain
        {
        public:
            std::function<void()> otherRun;
            // Takes the result first and lets the other run act afterwards, so live receives an
            // answer that is already out of date.
            Lookup lookup(const QString& service, const QString& account) override
            {
                Lookup found = InMemoryKeychain::lookup(service, account);
                // std::exchange clears the member before the call, so the other run happens once
                // and later lookups see its key without writing it again.
                if (otherRun)
                    std::exchange(otherRun, {})();
                return found;
            }
        };
        const QString local = TestHome::makeFolder(QStringLiteral("raced"));
        RacedKeychain keychain;
        if (keychainAnswers) {
            keychain.otherRun = [&] {
                keychain.items.insert({service, IntegrityKey::keychainAccount}, {bytes('f'), QString()});
            };
        } else {
            // Unavailable on both calls leaves only the key file, which the other run writes after
            // this run has looked in the keychain.
            keychain.lookupOutcome = Keychain::Unavailable{2};
            keychain.addOutcome = Keychain::Unavailable{2};
            keychain.otherRun = [&] { writeFile(keyFile(local), bytes('f')); };
        }
        RecordedLog log;

        const IntegrityKey key = IntegrityKey::live(local, bundle(), keychain);

        QCOMPARE(key, IntegrityKey(bytes('f'), false));
        QVERIFY(!key.isTemporary());
        // The winner's bytes must survive: had this run overwritten them, the two runs would sign
        // with different keys.
        if (keychainAnswers)
            QCOMPARE(keychain.items.value({service, IntegrityKey::keychainAccount}).data, bytes('f'));
        else
            QCOMPARE(readFile(keyFile(local)), bytes('f'));
    }

    void bundleWithoutIdentifier_usesTheBuiltInService()
    {
        InMemoryKeychain keychain;
        IntegrityKey::live(TestHome::makeFolder(QStringLiteral("builtin")), bundle(QString()), keychain);
        QCOMPARE(keychain.items.keys(),
                 (QList<QPair<QString, QString>>{
                     {QStringLiteral("org.quorvalen.Quorvalen"), IntegrityKey::keychainAccount}}));
    }

    void unreadableItem_givesARunOnlyKey_andLeavesTheItem_data()
    {
        // Status 0 marks an item that was read but has a length other than 32; 1002 makes the
        // lookup itself report the item as unreadable.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("status");
        QTest::newRow("16 bytes") << bytes('s', 16) << 0;
        QTest::newRow("33 bytes") << bytes('s', 33) << 0;
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("locked") << QByteArray() << 1002;
    }
    void unreadableItem_givesARunOnlyKey_andLeavesTheItem()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, status);
        const QString local = TestHome::makeFolder(QStringLiteral("unreadable"));
        InMemoryKeychain keychain;
        keychain.items.insert({service, IntegrityKey::keychainAccount}, {stored, QString()});
        if (status != 0)
            keychain.lookupOutcome = Keychain::Unreadable{status};
        RecordedLog log;

        const IntegrityKey key = IntegrityKey::live(local, bundle(), keychain);

        QCOMPARE(log.lines(),
                 QStringList{integrityLine(QStringLiteral("Integrity key unreadable: %1").arg(status))});
        // A new key makes the ledger accept files it has no entry for; a key that fills in for an
        // unreadable one must not have that effect.
        QVERIFY(!key.isNew());
        QVERIFY(key.isTemporary());
        QCOMPARE(key.key().size(), IntegrityKey::keySize);
        // Rules out a key built by padding the 16-byte item or cutting the 33-byte one, since both
        // would begin with sixteen 's' bytes.
        QVERIFY(!key.key().startsWith(bytes('s', 16)));
        QCOMPARE(keychain.adds, 0);
        QCOMPARE(keychain.items.value({service, IntegrityKey::keychainAccount}).data, stored);
        QVERIFY(!QFile::exists(keyFile(local)));
    }

    // The lookup finds nothing and the keychain answers the add with a refusal. That differs from
    // Unavailable: the key is not written to the file, it lasts for the run, and the status 2009
    // ends up in the log line.
    void refusedAdd_givesARunOnlyKey()
    {
        const QString local = TestHome::makeFolder(QStringLiteral("refused"));
        InMemoryKeychain keychain;
        keychain.addOutcome = Keychain::Refused{2009};
        RecordedLog log;

        const IntegrityKey key = IntegrityKey::live(local, bundle(), keychain);

        QCOMPARE(log.lines(), QStringList{integrityLine(QStringLiteral("Integrity key not stored: 2009"))});
        QVERIFY(!key.isNew());
        QVERIFY(key.isTemporary());
        QCOMPARE(key.key().size(), IntegrityKey::keySize);
        QVERIFY(!QFile::exists(keyFile(local)));
    }

    // Without a keychain that answers, a key that lived for one run would make every route and snapshot of
    // that run fail its check in the next one: the key is kept in the file instead.
    void noKeychainAnswers_keepsTheKeyInTheFile_data()
    {
        QTest::addColumn<Keychain::Lookup>("lookup");
        QTest::addColumn<Keychain::AddResult>("add");
        QTest::newRow("no service") << Keychain::Lookup(Keychain::Unavailable{})
                                    << Keychain::AddResult(Keychain::Added{});
        // The lookup looks like a first run; only the add reveals that there is nowhere to store
        // the key.
        QTest::newRow("no default collection")
            << Keychain::Lookup(Keychain::Missing{}) << Keychain::AddResult(Keychain::Unavailable{});
    }
    void noKeychainAnswers_keepsTheKeyInTheFile()
    {
        QFETCH(Keychain::Lookup, lookup);
        QFETCH(Keychain::AddResult, add);
        const QString local = TestHome::makeFolder(QStringLiteral("fallback"));
        InMemoryKeychain keychain;
        keychain.lookupOutcome = lookup;
        keychain.addOutcome = add;
        RecordedLog log;

        const IntegrityKey created = IntegrityKey::live(local, bundle(), keychain);
        QVERIFY(created.isNew());
        QCOMPARE(readFile(keyFile(local)), created.key());
        QCOMPARE(permissionBits(keyFile(local)), 0600u);

        // The second run gets the same outcomes but now finds the file, so it returns that key,
        // which is no longer new.
        const IntegrityKey again = IntegrityKey::live(local, bundle(), keychain);
        QCOMPARE(again, IntegrityKey(created.key(), false));
        QVERIFY(keychain.items.isEmpty());
        QVERIFY(log.lines().isEmpty());
    }

    void noKeychainAnswers_wrongLengthFileIsReplaced()
    {
        const QString local = TestHome::makeFolder(QStringLiteral("fallback-damaged"));
        writeFile(keyFile(local), bytes('d', 31));
        // Sets mode 0604. The check for 0600 below shows that the replacement does not inherit the
        // wider permissions of the old file.
        QFile::setPermissions(keyFile(local), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        InMemoryKeychain keychain;
        keychain.lookupOutcome = Keychain::Unavailable{};

        const IntegrityKey key = IntegrityKey::live(local, bundle(), keychain);

        QVERIFY(key.isNew());
        QCOMPARE(readFile(keyFile(local)), key.key());
        QCOMPARE(permissionBits(keyFile(local)), 0600u);
    }

    void noKeychainAnswers_unwritableFile_isNotNew()
    {
        // A folder path under a regular file: the write fails even for root.
        const QString blocker =
            QDir(TestHome::makeFolder(QStringLiteral("unwritable"))).filePath(QStringLiteral("file"));
        writeFile(blocker, "x");
        InMemoryKeychain keychain;
        keychain.lookupOutcome = Keychain::Unavailable{};

        const IntegrityKey key = IntegrityKey::live(blocker, bundle(), keychain);

        // The key could be kept nowhere, so it is not new; compare
        // keyFileMode_wrongLengthOrUnwritable_givesANewKey, where the bundle asks for the file and
        // an unwritten key does count as new.
        QVERIFY(!key.isNew());
        QCOMPARE(key.key().size(), IntegrityKey::keySize);
    }

    // A valid file key is added to the keychain, with its label, when the lookup reports no item,
    // and the file is then gone. The key is not new, because earlier runs may have signed with it.
    void keyFileFromEarlierRun_movesIntoTheKeychain()
    {
        const QString local = TestHome::makeFolder(QStringLiteral("move"));
        writeFile(keyFile(local), bytes('f'));
        InMemoryKeychain keychain;
        RecordedLog log;

        QCOMPARE(IntegrityKey::live(local, bundle(), keychain), IntegrityKey(bytes('f'), false));
        const auto item = keychain.items.value({service, IntegrityKey::keychainAccount});
        QCOMPARE(item.data, bytes('f'));
        QCOMPARE(item.label, IntegrityKey::keychainLabel);
        QVERIFY(!QFile::exists(keyFile(local)));

        QCOMPARE(IntegrityKey::live(local, bundle(), keychain), IntegrityKey(bytes('f'), false));
        QCOMPARE(keychain.adds, 1);
        QVERIFY(log.lines().isEmpty());
    }

    // Four ways in which the file's key fails to reach the keychain. Only a refusal and an
    // unreadable item are logged; an unavailable keychain is silent.
    void keyFileFromEarlierRun_staysWhenTheMoveCannotHappen_data()
    {
        QTest::addColumn<Keychain::Lookup>("lookup");
        QTest::addColumn<Keychain::AddResult>("add");
        QTest::addColumn<QStringList>("logged");
        QTest::newRow("no service") << Keychain::Lookup(Keychain::Unavailable{})
                                    << Keychain::AddResult(Keychain::Added{}) << QStringList();
        QTest::newRow("no default collection")
            << Keychain::Lookup(Keychain::Missing{}) << Keychain::AddResult(Keychain::Unavailable{})
            << QStringList();
        QTest::newRow("add refused") << Keychain::Lookup(Keychain::Missing{})
                                     << Keychain::AddResult(Keychain::Refused{1002})
                                     << QStringList{
                                            integrityLine(QStringLiteral("Integrity key not stored: 1002"))};
        QTest::newRow("item unreadable")
            << Keychain::Lookup(Keychain::Unreadable{2009}) << Keychain::AddResult(Keychain::Added{})
            << QStringList{integrityLine(QStringLiteral("Integrity key unreadable: 2009"))};
    }
    void keyFileFromEarlierRun_staysWhenTheMoveCannotHappen()
    {
        QFETCH(Keychain::Lookup, lookup);
        QFETCH(Keychain::AddResult, add);
        QFETCH(QStringList, logged);
        const QString local = TestHome::makeFolder(QStringLiteral("stay"));
        writeFile(keyFile(local), bytes('f'));
        InMemoryKeychain keychain;
        keychain.lookupOutcome = lookup;
        keychain.addOutcome = add;
        RecordedLog log;

        // An existing file key takes precedence over a run-only key: the same kind of refusal or
        // unreadable item without a file gives a temporary key in refusedAdd_givesARunOnlyKey and
        // unreadableItem_givesARunOnlyKey_andLeavesTheItem.
        QCOMPARE(IntegrityKey::live(local, bundle(), keychain), IntegrityKey(bytes('f'), false));
        QCOMPARE(readFile(keyFile(local)), bytes('f'));
        QVERIFY(keychain.items.isEmpty());
        QCOMPARE(log.lines(), logged);
    }

    // A run without a keychain once left a key file behind; the item it could not reach is still the key, or
    // everything signed before would be untrusted from then on. The file is kept aside, never used again.
    void itemIsTheKey_evenBesideAnotherKeyFile()
    {
        const QString local = TestHome::makeFolder(QStringLiteral("item-wins"));
        writeFile(keyFile(local), bytes('f'));
        InMemoryKeychain keychain;
        keychain.items.insert({service, IntegrityKey::keychainAccount}, {bytes('k'), QString()});

        QCOMPARE(IntegrityKey::live(local, bundle(), keychain), IntegrityKey(bytes('k'), false));
        QVERIFY(!QFile::exists(keyFile(local)));
        // The new name ends in a part the test does not fix, hence the wildcard. Exactly one match
        // with the old bytes shows that the key was moved aside, not deleted.
        const QStringList aside =
            QDir(local).entryList({QStringLiteral("integrity-key (unused *)")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readFile(QDir(local).filePath(aside.first())), bytes('f'));
        QCOMPARE(keychain.adds, 0);
    }

    // Records signed with a key this run cannot reach: a new key file would disown them for good, so the run
    // gets a temporary key and writes no file.
    void noKeychainAnswers_afterRecordsWereSigned_givesATemporaryKey_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<Keychain::Lookup>("lookup");
        QTest::addColumn<Keychain::AddResult>("add");
        QTest::addColumn<QString>("logged");
        const Keychain::Lookup noService = Keychain::Unavailable{2002};
        const Keychain::Lookup missing = Keychain::Missing{};
        const Keychain::AddResult added = Keychain::Added{};
        const QString unreadable = QStringLiteral("Integrity key unreadable: 2002");
        QTest::newRow("routes") << QStringLiteral("routes.json") << noService << added << unreadable;
        QTest::newRow("a snapshot") << QStringLiteral("snapshots/0A.json") << noService << added
                                    << unreadable;
        // An entry in the ledger's folder counts as signed data even when the file it describes is
        // not there.
        QTest::newRow("a ledger entry")
            << QStringLiteral("integrity/web.json") << noService << added << unreadable;
        // Here the lookup reports no item, so the failure shows at the add, and the message
        // carries the add's status 1003.
        QTest::newRow("no default collection")
            << QStringLiteral("routes.json") << missing << Keychain::AddResult(Keychain::Unavailable{1003})
            << QStringLiteral("Integrity key not stored: 1003");
    }
    void noKeychainAnswers_afterRecordsWereSigned_givesATemporaryKey()
    {
        QFETCH(QString, record);
        QFETCH(Keychain::Lookup, lookup);
        QFETCH(Keychain::AddResult, add);
        QFETCH(QString, logged);
        const QString local = TestHome::makeFolder(QStringLiteral("signed-before"));
        // The content carries no signature; the presence of the file is enough to hold back a new
        // key file.
        TestHome::writeFile(QDir(local).filePath(record), "[]");
        InMemoryKeychain keychain;
        keychain.lookupOutcome = lookup;
        keychain.addOutcome = add;
        RecordedLog log;

        const IntegrityKey key = IntegrityKey::live(local, bundle(), keychain);

        QVERIFY(key.isTemporary());
        QVERIFY(!key.isNew());
        QVERIFY(!QFile::exists(keyFile(local)));
        QCOMPARE(log.lines(), QStringList{integrityLine(logged)});
    }

    // Item and file hold the same key, as when a run stopped between adding the item and removing
    // the file. The next run finishes the job without a second add.
    void keyFileAlreadyInTheKeychain_isDeleted()
    {
        const QString local = TestHome::makeFolder(QStringLiteral("moved-before"));
        writeFile(keyFile(local), bytes('f'));
        InMemoryKeychain keychain;
        keychain.items.insert({service, IntegrityKey::keychainAccount},
                              {bytes('f'), IntegrityKey::keychainLabel});

        QCOMPARE(IntegrityKey::live(local, bundle(), keychain), IntegrityKey(bytes('f'), false));
        QVERIFY(!QFile::exists(keyFile(local)));
        QCOMPARE(keychain.adds, 0);
    }

    void wrongLengthKeyFile_isNotTheKey_whileTheKeychainAnswers()
    {
        const QString local = TestHome::makeFolder(QStringLiteral("damaged"));
        writeFile(keyFile(local), bytes('f', 33));
        InMemoryKeychain keychain;
        keychain.items.insert({service, IntegrityKey::keychainAccount}, {bytes('k'), QString()});

        QCOMPARE(IntegrityKey::live(local, bundle(), keychain), IntegrityKey(bytes('k'), false));
        QCOMPARE(keychain.adds, 0);
    }

    void keyFileMode_neverTouchesTheKeychain_data()
    {
        QTest::addColumn<QVariant>("dataFolder");
        // The name, the empty text and the number must behave alike: the entry's presence decides,
        // not its value.
        QTest::newRow("name") << QVariant(QStringLiteral("Custom"));
        QTest::newRow("empty text") << QVariant(QString());
        QTest::newRow("number") << QVariant(7);
    }
    void keyFileMode_neverTouchesTheKeychain()
    {
        QFETCH(QVariant, dataFolder);
        const QString local = TestHome::makeFolder(QStringLiteral("keyfile"));
        InMemoryKeychain keychain;
        keychain.items.insert({service, IntegrityKey::keychainAccount}, {bytes('k'), QString()});

        const IntegrityKey created = IntegrityKey::live(local, keyFileBundle(dataFolder), keychain);
        QVERIFY(created.isNew());
        QVERIFY(created.key() != bytes('k'));
        QCOMPARE(readFile(keyFile(local)), created.key());
        QCOMPARE(permissionBits(keyFile(local)), 0600u);

        QCOMPARE(IntegrityKey::live(local, keyFileBundle(dataFolder), keychain),
                 IntegrityKey(created.key(), false));
        QCOMPARE(keychain.calls(), 0);
    }

    void keyFileMode_wrongLengthOrUnwritable_givesANewKey()
    {
        const QString local = TestHome::makeFolder(QStringLiteral("keyfile-damaged"));
        writeFile(keyFile(local), bytes('f', 16));
        InMemoryKeychain keychain;

        const IntegrityKey replaced = IntegrityKey::live(local, keyFileBundle(QString()), keychain);
        QVERIFY(replaced.isNew());
        QCOMPARE(readFile(keyFile(local)), replaced.key());

        // The key file just written is a regular file; used as the data folder, it makes a write
        // below it fail.
        const QString blocker = keyFile(local);
        const IntegrityKey unwritten = IntegrityKey::live(blocker, keyFileBundle(QString()), keychain);
        // In this mode the key is new even though it could not be written, and it is freshly made,
        // not the one from the first call.
        QVERIFY(unwritten.isNew());
        QVERIFY(unwritten.key() != replaced.key());
        QCOMPARE(keychain.calls(), 0);
    }

    void remove_deletesOnlyThatBundlesItem()
    {
        InMemoryKeychain keychain;
        keychain.items.insert({service, IntegrityKey::keychainAccount}, {bytes('k'), QString()});
        // Same account, other service: the pair identifies an item, so removal by account alone
        // would take this one too.
        keychain.items.insert({QStringLiteral("org.example.Other"), IntegrityKey::keychainAccount},
                              {bytes('o'), QString()});

        IntegrityKey::remove(bundle(), keychain);

        QCOMPARE(keychain.items.keys(), (QList<QPair<QString, QString>>{{QStringLiteral("org.example.Other"),
                                                                         IntegrityKey::keychainAccount}}));
    }
};

QUORVALEN_TEST_MAIN(TestIntegrityKeyHome)
#include "tst_integritykeyhome.moc"
