/*
 * Exercises the libsecret-backed keychain, and the integrity key kept in it, against a running
 * Secret Service. The tests go from raw keychain calls up to IntegrityKey::live(), and finally to
 * the route, snapshot and ledger stores that are built with the key it returns. CountingKeychain
 * stands between live() and the real keychain where a test has to count adds or play an
 * unreachable service. The tests share one keyring and keep apart through a random service name of
 * their own, and the one that locks the default collection has to unlock it before the stored key
 * can be read again.
 */
#include "BundleInfo.h"
#include "FileRouteStore.h"
#include "FileSnapshotStore.h"
#include "IntegrityKey.h"
#include "IntegrityLedger.h"
#include "RecordedLog.h"
#include "SecretServiceKeychain.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QUuid>

#include <libsecret/secret.h>

// Runs against the throw-away keyring of with-keyring.sh, under service names no installation uses.
namespace {

// Id128 gives the UUID as 32 hex digits without braces or dashes, so the name stays a plain dotted
// identifier and an item left by an aborted test cannot collide with the next one.
QString testService()
{
    return QStringLiteral("org.quorvalen.Quorvalen.tests.") + QUuid::createUuid().toString(QUuid::Id128);
}

// The path where keyFile_movesIntoTheSecretService() plants a key and where the other tests check
// that none was written.
QString keyFile(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("integrity-key"));
}

// The real keychain, counted; or, for one run, a keychain that does not answer at all.
class CountingKeychain final : public Keychain
{
public:
    SecretServiceKeychain real;
    // Can be flipped between two calls of live(), so one keychain object plays both a normal run
    // and a failing one.
    bool unreachable = false;
    int adds = 0;

    Lookup lookup(const QString& service, const QString& account) override
    {
        // Answers without touching the real service, so an item stored earlier survives the
        // unreachable run unchanged.
        if (unreachable)
            return Unavailable{2002};
        return real.lookup(service, account);
    }
    AddResult add(const QString& service, const QString& account, const QString& label,
                  const QByteArray& data) override
    {
        // Counted before the unreachable check and before forwarding, so an attempt that fails or
        // is refused shows up too.
        ++adds;
        if (unreachable)
            return Unavailable{2002};
        return real.add(service, account, label, data);
    }
    // Goes to the real service even while unreachable is set, and is not counted.
    void remove(const QString& service, const QString& account) override { real.remove(service, account); }
};

// Locks or unlocks the keyring's default collection, as the session does when the screen locks and when the
// user types the password. Unlocking without a prompt goes through the daemon's own interface, with the
// password with-keyring.sh gave it.
bool lockDefaultCollection()
{
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    // Without a service the collection lookup is skipped, and without a collection the lock call
    // is, so a failure at any step ends as 0 locked objects and a false result.
    SecretCollection* collection =
        service ? secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE,
                                                   nullptr, &error)
                : nullptr;
    // The list borrows the collection: g_list_free() releases the links alone, and the
    // collection's own reference is dropped separately.
    GList* objects = g_list_append(nullptr, collection);
    const int locked = collection ? secret_service_lock_sync(service, objects, nullptr, nullptr, &error) : 0;
    g_list_free(objects);
    if (collection)
        g_object_unref(collection);
    if (service)
        g_object_unref(service);
    if (error)
        g_error_free(error);
    // The call returns how many objects were locked; one collection was passed, so 1 is full
    // success.
    return locked == 1;
}

bool unlockDefaultCollection()
{
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus)
        return false;
    // The calls share one GError, which must still be null when a call starts. That holds because
    // the second call is made only after the first returned a reply. The floating arguments are
    // consumed by the call, so they are not unreferenced here.
    const auto call = [&](const char* path, const char* interface, const char* method, GVariant* arguments) {
        return g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", path, interface, method, arguments,
                                           nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    };
    // A "plain" session carries the secret unencrypted over the bus and needs no key exchange,
    // hence the empty string as input.
    GVariant* session = call("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "OpenSession",
                             g_variant_new("(sv)", "plain", g_variant_new_string("")));
    bool unlocked = false;
    if (session) {
        const char* sessionPath = nullptr;
        GVariant* output = nullptr;
        // The "&o" format borrows the path from the session reply, so the reply has to live until
        // the secret that names the path is built. The "v" output is a new reference and is
        // released on its own.
        g_variant_get(session, "(v&o)", &output, &sessionPath);
        static const char password[] = "quorvalen-test\n";
        // The four parts are the session path, the cipher parameters (empty for a plain session),
        // the password bytes and the content type. Taking sizeof minus 1 leaves out the
        // terminating zero byte but keeps the newline.
        GVariant* secret = g_variant_new(
            "(o@ay@ays)", sessionPath, g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
            g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, password, sizeof password - 1, 1), "text/plain");
        // The collection is named by its path here, while lockDefaultCollection() goes through the
        // default alias: the pair undo each other as long as the alias points to the login
        // collection.
        GVariant* reply =
            call("/org/freedesktop/secrets", "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
                 "UnlockWithMasterPassword",
                 g_variant_new("(o@(oayays))", "/org/freedesktop/secrets/collection/login", secret));
        unlocked = reply != nullptr;
        if (reply)
            g_variant_unref(reply);
        g_variant_unref(output);
        g_variant_unref(session);
    }
    if (error)
        g_error_free(error);
    g_object_unref(bus);
    return unlocked;
}

} // namespace

// Slots that lock or cut off the keychain first store a key normally, so that there is something a
// wrong add could replace.
class TestSecretService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before the other slots and skips them if it fails, so no test reaches a
    // keyring by accident.
    void initTestCase()
    {
        // Never the real session bus: only the private one this test was started in.
        QVERIFY2(qgetenv("QUORVALEN_TEST_OWN_BUS") == "1", "run through with-keyring.sh");
        QVERIFY(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
    }

    void store_lookup_delete()
    {
        SecretServiceKeychain keychain;
        const QString service = testService();
        const QString account = IntegrityKey::keychainAccount;
        QVERIFY(std::holds_alternative<Keychain::Missing>(keychain.lookup(service, account)));

        // Raw bytes, including a zero byte and bytes that are no UTF-8.
        QByteArray key = IntegrityKey::randomKeyBytes();
        key[0] = '\0';
        key[1] = '\xff';
        QVERIFY(std::holds_alternative<Keychain::Added>(
            keychain.add(service, account, IntegrityKey::keychainLabel, key)));

        const Keychain::Lookup found = keychain.lookup(service, account);
        QVERIFY(std::holds_alternative<Keychain::Found>(found));
        QCOMPARE(std::get<Keychain::Found>(found).data.size(), 32);
        QCOMPARE(std::get<Keychain::Found>(found).data, key);
        // The same service with another account must miss: an item is matched by both names
        // together.
        QVERIFY(std::holds_alternative<Keychain::Missing>(keychain.lookup(service, QStringLiteral("other"))));

        keychain.remove(service, account);
        QVERIFY(std::holds_alternative<Keychain::Missing>(keychain.lookup(service, account)));
    }

    void liveKey_isCreatedOnce_thenFound()
    {
        SecretServiceKeychain keychain;
        const BundleInfo bundle{testService(), QString(), {}};
        const QString local = TestHome::makeFolder(QStringLiteral("live"));

        const IntegrityKey created = IntegrityKey::live(local, bundle, keychain);
        QVERIFY(created.isNew());
        // The expected value reuses the first call's key bytes, so a second call that made a fresh
        // key would fail here.
        QCOMPARE(IntegrityKey::live(local, bundle, keychain), IntegrityKey(created.key(), false));
        QVERIFY(!QFile::exists(keyFile(local)));

        IntegrityKey::remove(bundle, keychain);
        // live() was given just the bundle, yet the item is looked up by bundle.identifier: the
        // identifier serves as the service name.
        QVERIFY(std::holds_alternative<Keychain::Missing>(
            keychain.lookup(bundle.identifier, IntegrityKey::keychainAccount)));
    }

    void keyFile_movesIntoTheSecretService()
    {
        SecretServiceKeychain keychain;
        const BundleInfo bundle{testService(), QString(), {}};
        const QString local = TestHome::makeFolder(QStringLiteral("move"));
        const QByteArray key = IntegrityKey::randomKeyBytes();
        {
            // The inner scope closes the file, which flushes the key to disk before live() looks
            // for it.
            QFile file(keyFile(local));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(key);
        }

        QCOMPARE(IntegrityKey::live(local, bundle, keychain), IntegrityKey(key, false));
        // The file must be gone once the key is in the keychain, so that one copy remains.
        QVERIFY(!QFile::exists(keyFile(local)));
        const Keychain::Lookup stored = keychain.lookup(bundle.identifier, IntegrityKey::keychainAccount);
        QVERIFY(std::holds_alternative<Keychain::Found>(stored));
        QCOMPARE(std::get<Keychain::Found>(stored).data, key);

        IntegrityKey::remove(bundle, keychain);
    }

    // A locked collection hands no item over and says it has none; the item is still the key. The run gets a
    // temporary key, and nothing is ever added over the item.
    void lockedCollection_givesATemporaryKey_neverAnAdd()
    {
        CountingKeychain keychain;
        const BundleInfo bundle{testService(), QString(), {}};
        const QString local = TestHome::makeFolder(QStringLiteral("locked"));
        const IntegrityKey created = IntegrityKey::live(local, bundle, keychain);
        QVERIFY(created.isNew());
        // Baseline for the check after locking: creating the key took exactly one add.
        QCOMPARE(keychain.adds, 1);

        QVERIFY(lockDefaultCollection());
        const Keychain::Lookup hidden = keychain.lookup(bundle.identifier, IntegrityKey::keychainAccount);
        QVERIFY(std::holds_alternative<Keychain::Unreadable>(hidden));
        QCOMPARE(std::get<Keychain::Unreadable>(hidden).status, 1002);
        // Starts recording after the direct lookup above, so the single expected line comes from
        // live().
        RecordedLog log;
        const IntegrityKey locked = IntegrityKey::live(local, bundle, keychain);
        QVERIFY(locked.isTemporary());
        // Still 1: even a refused attempt would have made it 2, so this shows live() never tried.
        QCOMPARE(keychain.adds, 1);
        QCOMPARE(log.lines(), QStringList{QStringLiteral(
                                  "org.quorvalen.Quorvalen.integrity: Integrity key unreadable: 1002")});
        QVERIFY(!QFile::exists(keyFile(local)));
        // Asked directly, the keychain refuses to add over an item it cannot even read.
        QVERIFY(std::holds_alternative<Keychain::Refused>(
            keychain.real.add(bundle.identifier, IntegrityKey::keychainAccount, IntegrityKey::keychainLabel,
                              QByteArray(32, 'x'))));

        QVERIFY(unlockDefaultCollection());
        // The original key comes back after unlocking, which proves that neither the temporary key
        // nor the direct add replaced the item.
        QCOMPARE(IntegrityKey::live(local, bundle, keychain), IntegrityKey(created.key(), false));
        IntegrityKey::remove(bundle, keychain);
    }

    // One run in between cannot reach the Secret Service: every record signed before still verifies after.
    void unreachableRunBetweenTwoNormalRuns_everyRecordStillVerifies()
    {
        CountingKeychain keychain;
        const BundleInfo bundle{testService(), QString(), {}};
        const QString local = TestHome::makeFolder(QStringLiteral("between"));
        const QString routes = QDir(local).filePath(QStringLiteral("routes.json"));
        const QString snapshots = QDir(local).filePath(QStringLiteral("snapshots"));
        const QString ledgerFolder = QDir(local).filePath(QStringLiteral("integrity"));
        const AppRef viewer{QStringLiteral("org.example.Viewer"), QStringLiteral("Viewer"),
                            QUrl::fromLocalFile(QStringLiteral("/apps/viewer.desktop"))};
        const HandlerSnapshot snapshot{QStringLiteral("0A000000-0000-4000-8000-000000000001"),
                                       QDateTime(QDate(2025, 1, 31), QTime(9, 5), Qt::UTC),
                                       QStringLiteral("Before"),
                                       QStringLiteral("Viewer"),
                                       {}};
        const QByteArray web = "{}";
        QVERIFY(QDir().mkpath(snapshots));

        // The first run signs one route, one snapshot and one ledger entry with the stored key.
        const IntegrityKey first = IntegrityKey::live(local, bundle, keychain);
        FileRouteStore(routes, first).set(viewer, QStringLiteral("application/pdf"));
        FileSnapshotStore(snapshots, first, 20).save(snapshot);
        IntegrityLedger(ledgerFolder, first).record(QStringLiteral("web.json"), web);

        keychain.unreachable = true;
        const IntegrityKey between = IntegrityKey::live(local, bundle, keychain);
        QVERIFY(between.isTemporary());
        // Writes to the same routes file as the first run, under a different key and for a
        // different type, so the later check can tell whether the first run's entry outlived this
        // write.
        FileRouteStore(routes, between).set(viewer, QStringLiteral("image/png"));
        // Records other content under the same name. If this replaced the first run's entry, the
        // verdict on "{}" at the end would change.
        IntegrityLedger(ledgerFolder, between).record(QStringLiteral("web.json"), "[]");
        QVERIFY(!QFile::exists(keyFile(local)));

        keychain.unreachable = false;
        const IntegrityKey third = IntegrityKey::live(local, bundle, keychain);
        // Back to the first run's key, not the temporary one and not a third.
        QCOMPARE(third, IntegrityKey(first.key(), false));
        const FileRouteStore reread(routes, third);
        QVERIFY(reread.route(QStringLiteral("application/pdf")));
        // Nothing in the file may be rejected under the first key, although the run in between
        // wrote to it with another.
        QVERIFY(reread.rejected().isEmpty());
        QCOMPARE(FileSnapshotStore(snapshots, third, 20).snapshots().size(), 1);
        // Asks about the first run's bytes, "{}", not the "[]" recorded in between.
        QCOMPARE(IntegrityLedger(ledgerFolder, third).verdict(QStringLiteral("web.json"), web),
                 IntegrityLedger::Verdict::trusted());
        IntegrityKey::remove(bundle, keychain);
    }
};

QUORVALEN_TEST_MAIN(TestSecretService)
#include "tst_secretservice.moc"
