/*
 * Plants an app's traces under the test home and in an in-memory keychain, runs the removal steps
 * of an AppRemains on them, and checks what is gone and what is left. The path helpers build their
 * locations from the home functions of AppRemains, and Remains supplies the collaborators the
 * object is constructed with. Slots ending in _data supply the rows for the slot of the same name.
 * The tests work on one home on disk, so those that depend on the applications folder or the entry
 * clear or overwrite it before they start.
 */
#include "AppRemains.h"
#include "FixtureApps.h"
#include "InMemoryKeychain.h"
#include "IntegrityKey.h"
#include "JSONFile.h"
#include "JsonUserDefaults.h"
#include "LoginItem.h"
#include "OwnDesktopEntry.h"
#include "OwnEntryFixture.h"
#include "TestHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

// Quorvalen's traces in the test home, removed by exact name: the autostart entry, the settings file, the
// key, the cache folder, its own registration and the crash reports; nothing beside them, nothing at all for
// an identifier that is not a plain reverse-DNS name.
class TestAppRemains : public QObject
{
    Q_OBJECT

    const QString id = QStringLiteral("org.quorvalen.Quorvalen");

    static QString applications()
    {
        return QDir(AppRemains::dataHome()).filePath(QStringLiteral("applications"));
    }
    static QString crashReports()
    {
        return QDir(AppRemains::stateHome()).filePath(QStringLiteral("Quorvalen/crash-reports"));
    }
    // The entry's file name is the identifier plus ".desktop", so here
    // org.quorvalen.Quorvalen.desktop in the applications folder.
    QString entry() const { return QDir(applications()).filePath(id + QStringLiteral(".desktop")); }

    // Every file, folder and link under the home, with a file's content: what "nothing changed" compares.
    static QStringList everything()
    {
        QStringList listed;
        // Hidden brings in dot files and System brings in broken links, so neither can vanish or
        // appear unnoticed. The iterator does not descend through links to folders, because
        // FollowSymlinks is not given.
        QDirIterator it(TestHome::root(),
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QString line = path;
            // isFile() looks through a link, so the second test is what keeps a link from being
            // listed with its target's content. A link, a folder or a file that cannot be opened
            // is listed by path alone. Base64 keeps any bytes distinct once they are part of a
            // string.
            if (it.fileInfo().isFile() && !it.fileInfo().isSymLink()) {
                QFile file(path);
                if (file.open(QIODevice::ReadOnly))
                    line += u'=' + QString::fromLatin1(file.readAll().toBase64());
            }
            listed.append(line);
        }
        // The iterator promises no order, so two listings of the same tree are comparable only
        // once sorted.
        listed.sort();
        return listed;
    }

    // The collaborators of one AppRemains, kept by the test so that it can look at them after the
    // removal.
    struct Remains
    {
        std::shared_ptr<LoginItem> loginItem =
            std::make_shared<LoginItem>(LoginItem::standardFolder(), QStringLiteral("/usr/bin/quorvalen"));
        std::shared_ptr<InMemoryKeychain> keychain = std::make_shared<InMemoryKeychain>();
        // Counts the calls of the callback handed over in make(); the callback itself deletes
        // nothing.
        int settingsRemovals = 0;

        // The callback captures this, so the Remains object must stay in place and outlive every
        // AppRemains made from it.
        AppRemains make(const QString& identifier)
        {
            return AppRemains(identifier, loginItem, keychain, [this] { ++settingsRemovals; });
        }
    };

private Q_SLOTS:
    // The rejected names are mostly ones that would change meaning as part of a path or pattern:
    // "..", a slash, an empty part, a wildcard.
    void plainIdentifiers_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<bool>("plain");
        QTest::newRow("ours") << "org.quorvalen.Quorvalen" << true;
        QTest::newRow("digits, dash, underscore") << "io.x-2.my_app" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("one word") << "Quorvalen" << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("up a folder") << "../org.x" << false;
        QTest::newRow("empty part") << "org..x" << false;
        QTest::newRow("trailing dot") << "org.x." << false;
        QTest::newRow("leading dot") << ".org.x" << false;
        QTest::newRow("slash") << "org/x.y" << false;
        QTest::newRow("space") << "org.x y" << false;
        // In many regular expression dialects "$" also matches before a final line break, so this
        // row fails a check that is not anchored at the very end of the text.
        QTest::newRow("line break") << "org.x\n" << false;
        QTest::newRow("wildcard") << "org.*" << false;
        // The letter is a letter to Unicode-aware character tests, so the check has to be limited
        // to ASCII to refuse it.
        QTest::newRow("not ASCII") << QStringLiteral("org.qu\u00F6rvalen") << false;
    }
    void plainIdentifiers()
    {
        QFETCH(QString, identifier);
        QFETCH(bool, plain);
        QCOMPARE(AppRemains::isPlainIdentifier(identifier), plain);
    }

    void everyTrace_goesByItsExactName()
    {
        Remains remains;
        QVERIFY(remains.loginItem->set(true));
        QVERIFY(remains.loginItem->isEnabled());
        // Two items that differ in identifier but share the account name: a removal that went by
        // account alone would take both.
        remains.keychain->items.insert({id, IntegrityKey::keychainAccount}, {QByteArray(32, 'k'), QString()});
        remains.keychain->items.insert({QStringLiteral("org.other.App"), IntegrityKey::keychainAccount},
                                       {QByteArray(32, 'o'), QString()});

        const QString cache = QDir(AppRemains::cacheHome()).filePath(id);
        // The file lies one folder down, so the cache folder goes only if its content is removed
        // recursively.
        TestHome::writeFile(cache + QStringLiteral("/deep/file"), "cached");
        // A link in the cache folder is removed as a link: what it points to stays.
        const QString outside = TestHome::makeFolder(QStringLiteral("outside"));
        TestHome::writeFile(outside + QStringLiteral("/keep"), "mine");
        QVERIFY(QFile::link(outside, cache + QStringLiteral("/link")));
        // This folder's name begins with the full identifier, so a removal by prefix instead of
        // exact name would take it too.
        TestHome::writeFile(cache + QStringLiteral(".other/file"), "not ours");

        OwnEntryFixture::install();
        QVERIFY(QFileInfo::exists(entry()));
        TestHome::writeFile(QDir(applications()).filePath(QStringLiteral("org.example.Other.desktop")),
                            "[Desktop Entry]\nType=Application\nName=Other\nExec=other\n");
        TestHome::writeFile(crashReports() + QStringLiteral("/crash-1-2.txt"), "report");

        AppRemains appRemains = remains.make(id);
        appRemains.removeLoginItem();
        appRemains.removeDefaults();
        appRemains.removeSystemLeftovers();
        QVERIFY(!appRemains.trashBundle());

        QVERIFY(!remains.loginItem->isEnabled());
        // Looks at the autostart file itself, at the path a default LoginItem gives, and not just
        // at what isEnabled() answers.
        QVERIFY(!QFileInfo::exists(LoginItem().entryPath()));
        // One call over the whole sequence: removeDefaults() runs the callback, and the other
        // steps do not run it again.
        QCOMPARE(remains.settingsRemovals, 1);
        QVERIFY(!remains.keychain->items.contains({id, IntegrityKey::keychainAccount}));
        // The one item left is that of org.other.App.
        QCOMPARE(remains.keychain->items.size(), 1);
        QVERIFY(!QFileInfo::exists(cache));
        // exists() follows links and is false for a dangling one, so a link left at this name has
        // to be ruled out separately.
        QVERIFY(!QFileInfo(cache).isSymLink());
        QVERIFY(QFileInfo::exists(outside + QStringLiteral("/keep")));
        QVERIFY(QFileInfo::exists(cache + QStringLiteral(".other/file")));
        QVERIFY(!QFileInfo::exists(entry()));
        QVERIFY(
            QFileInfo::exists(QDir(applications()).filePath(QStringLiteral("org.example.Other.desktop"))));
        // The folder had no index for the desktop, and none is made.
        QVERIFY(!QFileInfo::exists(QDir(applications()).filePath(QStringLiteral("mimeinfo.cache"))));
        QVERIFY(!QFileInfo::exists(crashReports()));
        // The enclosing Quorvalen folder held nothing but the crash reports here, and it goes with
        // them.
        QVERIFY(!QFileInfo::exists(QFileInfo(crashReports()).path()));
    }

    // The desktop reads the folder's entries through its index (mimeinfo.cache): one that names Quorvalen's
    // entry forgets it, and one made for that entry alone goes with it; the others stay as they are.
    void desktopIndex_forgetsTheEntry_data()
    {
        QTest::addColumn<bool>("entryDeclaresTypes");
        QTest::addColumn<bool>("otherDeclaresTypes");
        QTest::addColumn<bool>("indexed");
        QTest::addColumn<QByteArrayList>("namedAfter");
        // An empty namedAfter means that no index may exist after the removal, whether there was
        // none before or the last name in it was the entry's.
        QTest::newRow("no index") << false << true << false << QByteArrayList();
        QTest::newRow("made for the entry alone") << true << false << true << QByteArrayList();
        QTest::newRow("naming another app too")
            << true << true << true << QByteArrayList{"image/png=org.example.Other.desktop;"};
        QTest::newRow("naming only another app")
            << false << true << true << QByteArrayList{"image/png=org.example.Other.desktop;"};
    }
    void desktopIndex_forgetsTheEntry()
    {
        QFETCH(bool, entryDeclaresTypes);
        QFETCH(bool, otherDeclaresTypes);
        QFETCH(bool, indexed);
        QFETCH(QByteArrayList, namedAfter);
        // Drops the entries and index left by earlier rows and tests, which would otherwise end up
        // in the index built below. Removing a folder that does not exist also counts as success.
        QVERIFY(QDir(applications()).removeRecursively());
        // Written as an earlier version registered itself, with the types it routes.
        TestHome::writeFile(
            entry(), QByteArray("[Desktop Entry]\nType=Application\nName=Quorvalen\nExec=quorvalen %U\n") +
                         (entryDeclaresTypes ? "MimeType=text/plain;\n" : "") +
                         "X-Quorvalen-Self-Registered=true\n");
        TestHome::writeFile(QDir(applications()).filePath(QStringLiteral("org.example.Other.desktop")),
                            QByteArray("[Desktop Entry]\nType=Application\nName=Other\nExec=other\n") +
                                (otherDeclaresTypes ? "MimeType=image/png;\n" : ""));
        const QString index = QDir(applications()).filePath(QStringLiteral("mimeinfo.cache"));
        if (indexed)
            FixtureApps::refreshDatabase(applications());
        // Confirms the starting point, so that a missing index later is the work of the removal
        // and not of a failed setup.
        QCOMPARE(QFileInfo::exists(index), indexed);
        const QByteArray before = indexed ? *JSONFile::read(index) : QByteArray();

        Remains remains;
        remains.make(id).removeSystemLeftovers();
        QVERIFY(!QFileInfo::exists(entry()));
        if (namedAfter.isEmpty()) {
            QVERIFY(!QFileInfo::exists(index));
            return;
        }
        const auto after = JSONFile::read(index);
        QVERIFY(after);
        // The identifier must be gone from the whole index, not just from one type's line.
        QVERIFY(!after->contains(id.toUtf8()));
        for (const QByteArray& line : std::as_const(namedAfter))
            QVERIFY2(after->contains(line), after->constData());
        // An index that never named the entry has to stay the same byte for byte; this is the row
        // "naming only another app".
        if (!entryDeclaresTypes)
            QCOMPARE(*after, before);
    }

    // Only an entry Quorvalen wrote for itself is its to remove; one the user or another installation put
    // there stays, and so does whatever a link at that name points to.
    void entryNotRegisteredByQuorvalen_stays_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("link");
        QTest::newRow("no mark") << QByteArray("[Desktop Entry]\nName=Quorvalen\nExec=quorvalen %U\n")
                                 << false;
        QTest::newRow("mark not true")
            << QByteArray("[Desktop Entry]\nName=Quorvalen\nX-Quorvalen-Self-Registered=false\n") << false;
        // The mark counts only in the [Desktop Entry] group; the same key under an action's group
        // does not make the entry Quorvalen's own.
        QTest::newRow("mark in another group")
            << QByteArray(
                   "[Desktop Entry]\nName=Quorvalen\n[Desktop Action x]\nX-Quorvalen-Self-Registered=true\n")
            << false;
        QTest::newRow("a link to a marked entry")
            << QByteArray("[Desktop Entry]\nName=Quorvalen\nX-Quorvalen-Self-Registered=true\n") << true;
    }
    void entryNotRegisteredByQuorvalen_stays()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, link);
        // QFile::link() fails when the name is taken, and writing through a link left by another
        // row would change its target. Removing a link this way takes the link and not the file
        // behind it.
        QFile::remove(entry());
        const QString target =
            TestHome::makeFolder(QStringLiteral("entry")) + QStringLiteral("/target.desktop");
        if (link) {
            TestHome::writeFile(target, content);
            QVERIFY(QFile::link(target, entry()));
        } else {
            TestHome::writeFile(entry(), content);
        }
        Remains remains;
        remains.make(id).removeSystemLeftovers();
        // exists() answers for a link's target, so the link itself is accepted through
        // isSymLink(), and the target is checked after it.
        QVERIFY(QFileInfo(entry()).isSymLink() || QFileInfo::exists(entry()));
        if (link)
            QVERIFY(QFileInfo::exists(target));
        QFile::remove(entry());
    }

    void identifierThatIsNotPlain_removesNothing_data()
    {
        QTest::addColumn<QString>("identifier");
        // Joined to the cache folder, the empty name gives that folder itself, "../.." climbs out
        // of it, and an absolute path such as "/tmp" replaces it altogether. The row with "/deep"
        // names a folder the test really creates.
        QTest::newRow("empty") << "";
        QTest::newRow("up two folders") << "../..";
        QTest::newRow("a folder of the cache") << "org.quorvalen.Quorvalen/deep";
        QTest::newRow("one word") << "Quorvalen";
        QTest::newRow("absolute") << "/tmp";
    }
    void identifierThatIsNotPlain_removesNothing()
    {
        QFETCH(QString, identifier);
        // What a plain identifier would remove is all there.
        TestHome::writeFile(QDir(AppRemains::cacheHome()).filePath(id + QStringLiteral("/deep/file")),
                            "cached");
        TestHome::writeFile(crashReports() + QStringLiteral("/crash-1-2.txt"), "report");
        TestHome::writeFile(entry(), "[Desktop Entry]\nName=Quorvalen\nX-Quorvalen-Self-Registered=true\n");
        Remains remains;
        remains.keychain->items.insert({id, IntegrityKey::keychainAccount}, {QByteArray(32, 'k'), QString()});
        // Taken after all the planting, so any difference later comes from the removal calls.
        const QStringList before = everything();

        AppRemains appRemains = remains.make(identifier);
        appRemains.removeDefaults();
        appRemains.removeSystemLeftovers();
        QCOMPARE(everything(), before);
        // The listing covers files only; the settings callback and the in-memory keychain leave no
        // trace there and are checked on their own.
        QCOMPARE(remains.settingsRemovals, 0);
        QCOMPARE(remains.keychain->removals, 0);
        QCOMPARE(remains.keychain->items.size(), 1);
    }
};

QUORVALEN_TEST_MAIN(TestAppRemains)
#include "tst_appremains.moc"
