#include "support/Changes.h"
#include "support/ModelDoubles.h"

#include "AppModel.h"
#include "AssocEnvironment.h"
#include "FixtureApps.h"
#include "GioHandlerDatabase.h"
#include "GioMime.h"
#include "LinuxPlatform.h"
#include "LoginItem.h"
#include "OwnBundle.h"
#include "OwnEntryFixture.h"
#include "PlistReader.h"
#include "Resources.h"
#include "TestHome.h"
#include "UserMimeTypes.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

// Two types can each be the other's alias: the crypto types' package that comes with the keyring makes
// application/pkcs12 and application/x-pkcs12 so, and a user's package can do the same, or make a chain or a
// ring of names each the alias of the next. GIO then reads a name whose alias is an alias in turn by its own
// lines alone, and gives a file the type of the strongest pattern it matches, also where each name has an
// extension of its own. Giving such an extension to an app writes the name GIO gives its files and reads it
// back under that name, leaves the other names' lines alone, and its undo puts back every byte of both lists,
// as a GNOME session and a bare one see them; the desktop and Quorvalen itself then open the files in the
// same app.
class TestTypesWithTwoNames : public QObject
{
    Q_OBJECT

    const QString keysID = QStringLiteral("org.example.Keys");
    const QString vaultID = QStringLiteral("org.example.Vault");
    const QString safeID = QStringLiteral("org.example.Safe");
    const QString pkcs12 = QStringLiteral("application/pkcs12");
    const QString xPkcs12 = QStringLiteral("application/x-pkcs12");
    const QString otherSession = QStringLiteral("openbox");
    ProxyApp m_proxy;
    std::shared_ptr<UserDefaults> m_defaults;
    std::optional<AssocEnvironment> m_env;

    static QString desktopFile(const QString& id) { return id + QStringLiteral(".desktop"); }
    static QString gnomeList() { return GioHandlerDatabase::desktopSpecificLists().first(); }

    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }

    // The lines of both lists whose key is exactly `type`, each with its list's name.
    static QStringList linesNaming(const QString& type)
    {
        QStringList lines;
        for (const QString& list : {GioHandlerDatabase::userList(), gnomeList()}) {
            for (const QByteArray& line : bytesOf(list).split('\n')) {
                if (line.startsWith(type.toUtf8() + '='))
                    lines.append(QFileInfo(list).fileName() + QStringLiteral(": ") + QString::fromUtf8(line));
            }
        }
        return lines;
    }

    // A file of that name, in a folder of its own.
    static QString sampleFile(const QString& fileName)
    {
        const QString path = TestHome::makeFolder(QStringLiteral("files")) + u'/' + fileName;
        TestHome::writeFile(path, "no magic in here\n");
        return path;
    }

    // Opens the file with the real program, which forwards it where the desktop would open it, and waits
    // for the app to record the start.
    static bool openedByQuorvalenIn(const QString& file, const QString& appID)
    {
        const qsizetype launches = FixtureApps::recordedLaunches(appID).size();
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(QUORVALEN_BINARY), {file});
        if (!program.waitForFinished(30000) || program.exitStatus() != QProcess::NormalExit ||
            program.exitCode() != 0)
            return false;
        return FixtureApps::waitForLaunches(appID, int(launches) + 1);
    }

    QStringList seen(const QStringList& types) const
    {
        return GioMime::seenBy(types, {QStringLiteral("GNOME"), otherSession},
                               {GioHandlerDatabase::userList(), gnomeList()});
    }

    // Starts from these lists (empty: none), written behind the desktop's back, once GIO follows them.
    static void startFrom(const QByteArray& shared, const QByteArray& gnome, const QString& type,
                          const QString& expectedDefault)
    {
        for (const auto& [path, bytes] :
             {std::pair{GioHandlerDatabase::userList(), shared}, std::pair{gnomeList(), gnome}}) {
            QFile::remove(path);
            if (!bytes.isEmpty())
                TestHome::writeFile(path, bytes);
        }
        if (!GioMime::waitForDefault(type, desktopFile(expectedDefault)))
            qFatal("GIO did not follow the case's starting lists");
    }

    std::unique_ptr<AppModel> start()
    {
        m_env = AssocEnvironment::live(m_proxy, Resources::path(QStringLiteral("groups.json")), m_defaults,
                                       LinuxPlatform::ports());
        AppModelServices services{m_defaults, std::make_shared<ScriptedAlerts>(),
                                  std::make_shared<ScriptedPanels>(), std::make_shared<LoginItem>(),
                                  std::make_shared<RecordingDesktopActions>()};
        auto model =
            std::make_unique<AppModel>(*m_env, Resources::path(QStringLiteral("groups.json")), QStringList(),
                                       QList<Changelog::Release>(), SelectionStore(m_defaults), services);
        QSignalSpy installed(model.get(), &AppModel::cacheChanged);
        if (!installed.wait(20000))
            qFatal("The first read of the handlers did not arrive");
        return model;
    }

private Q_SLOTS:
    void initTestCase()
    {
        UserMimeTypes::installTwoNames();
        OwnBundle::install(PlistReader());
        for (const QString& id : {keysID, vaultID, safeID})
            FixtureApps::install(
                {id,
                 id.section(u'.', -1),
                 {pkcs12, xPkcs12, UserMimeTypes::left, UserMimeTypes::right, UserMimeTypes::ownLeft,
                  UserMimeTypes::ownRight, UserMimeTypes::chainFirst, UserMimeTypes::chainMiddle,
                  UserMimeTypes::chainLast, UserMimeTypes::ringFirst, UserMimeTypes::ringMiddle,
                  UserMimeTypes::ringLast}});
        FixtureApps::refreshDatabase();
        m_proxy = OwnEntryFixture::install();
        m_defaults = LinuxPlatform::standardDefaults();
        // The database this machine's desktop reads has the two names, each the other's alias.
        QFile aliases(QStringLiteral("/usr/share/mime/aliases"));
        QVERIFY(aliases.open(QIODevice::ReadOnly));
        const QByteArray declared = aliases.readAll();
        QVERIFY2(declared.contains("\napplication/pkcs12 application/x-pkcs12\n") &&
                     declared.contains("\napplication/x-pkcs12 application/pkcs12\n"),
                 "the system's MIME database lacks the crypto types' package (gcr)");
    }

    void applyAndUndo_writeTheNameFilesAreGiven_andPutBackEveryByte_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("named");      // the type GIO gives the extension's files
        QTest::addColumn<QStringList>("others"); // its other names whose lines the change leaves alone
        QTest::addColumn<QByteArray>("shared");
        QTest::addColumn<QByteArray>("gnome");
        QTest::addColumn<QString>("before"); // what opens the files first, in a GNOME session
        QTest::newRow("the list names the files' type")
            << QStringLiteral("p12") << xPkcs12 << QStringList{pkcs12}
            << QByteArray("[Default Applications]\napplication/x-pkcs12=org.example.Keys.desktop\n")
            << QByteArray() << keysID;
        QTest::newRow("each name its own app, in both groups")
            << QStringLiteral("p12") << xPkcs12 << QStringList{pkcs12}
            << QByteArray("# mine\n[Default Applications]\napplication/pkcs12=org.example.Vault.desktop;\n"
                          "application/x-pkcs12=org.example.Keys.desktop;\n\n[Added Associations]\n"
                          "application/pkcs12=org.example.Vault.desktop;\n"
                          "application/x-pkcs12=org.example.Keys.desktop;org.example.Vault.desktop;\n")
            << QByteArray() << keysID;
        QTest::newRow("only the other name has a default")
            << QStringLiteral("p12") << xPkcs12 << QStringList{pkcs12}
            << QByteArray("[Default Applications]\napplication/pkcs12=org.example.Keys.desktop;\n\n"
                          "[Added Associations]\napplication/x-pkcs12=org.example.Vault.desktop;\n")
            << QByteArray() << vaultID;
        QTest::newRow("GNOME's own list names both")
            << QStringLiteral("p12") << xPkcs12 << QStringList{pkcs12}
            << QByteArray("[Default Applications]\napplication/x-pkcs12=org.example.Keys.desktop;\n")
            << QByteArray("[Default Applications]\napplication/pkcs12=org.example.Keys.desktop;\n"
                          "application/x-pkcs12=org.example.Vault.desktop;\n")
            << vaultID;
        QTest::newRow("a user's own package, the list names the files' type")
            << QStringLiteral("qvtwo") << UserMimeTypes::right << QStringList{UserMimeTypes::left}
            << QByteArray("[Default Applications]\napplication/x-qv-right=org.example.Keys.desktop;\n")
            << QByteArray() << keysID;
        QTest::newRow("a user's own package, each name its own app")
            << QStringLiteral("qvtwo") << UserMimeTypes::right << QStringList{UserMimeTypes::left}
            << QByteArray("[Default Applications]\napplication/x-qv-left=org.example.Vault.desktop;\n"
                          "application/x-qv-right=org.example.Keys.desktop;\n")
            << QByteArray("[Default Applications]\napplication/x-qv-left=org.example.Keys.desktop;\n")
            << keysID;
        QTest::newRow("an extension each, the list names the other name")
            << QStringLiteral("qvl") << UserMimeTypes::ownLeft << QStringList{UserMimeTypes::ownRight}
            << QByteArray("[Default Applications]\napplication/x-qvr=org.example.Keys.desktop;\n")
            << QByteArray() << keysID;
        QTest::newRow("an extension each, no list")
            << QStringLiteral("qvl") << UserMimeTypes::ownLeft << QStringList{UserMimeTypes::ownRight}
            << QByteArray() << QByteArray() << keysID;
        QTest::newRow("an extension each, the list names the files' type")
            << QStringLiteral("qvl") << UserMimeTypes::ownLeft << QStringList{UserMimeTypes::ownRight}
            << QByteArray("[Default Applications]\napplication/x-qvl=org.example.Keys.desktop;\n")
            << QByteArray() << keysID;
        QTest::newRow("an extension each, the other extension")
            << QStringLiteral("qvr") << UserMimeTypes::ownRight << QStringList{UserMimeTypes::ownLeft}
            << QByteArray("[Default Applications]\napplication/x-qvl=org.example.Vault.desktop;\n"
                          "application/x-qvr=org.example.Keys.desktop;\n")
            << QByteArray() << keysID;
        // A chain: the first name stands for the middle one, the middle one for the last. GIO reads a .qva
        // file's default from the first name's lines alone; without one it takes the first app that opens the
        // type, whatever the other names' lines say.
        const QString first = UserMimeTypes::chainFirst;
        const QStringList chainOthers{UserMimeTypes::chainMiddle, UserMimeTypes::chainLast};
        QTest::newRow("a chain of three names, each its own app, in both groups")
            << QStringLiteral("qva") << first << chainOthers
            << QByteArray("[Default Applications]\napplication/x-qva=org.example.Keys.desktop;\n"
                          "application/x-qvb=org.example.Vault.desktop;\n"
                          "application/x-qvc=org.example.Vault.desktop;\n\n[Added Associations]\n"
                          "application/x-qva=org.example.Keys.desktop;\n"
                          "application/x-qvb=org.example.Vault.desktop;\n"
                          "application/x-qvc=org.example.Vault.desktop;\n")
            << QByteArray() << keysID;
        for (const QString& key : QStringList{first} + chainOthers)
            QTest::addRow("a chain of three names, only %s keyed", qPrintable(key))
                << QStringLiteral("qva") << first << chainOthers
                << "[Default Applications]\n" + key.toUtf8() + "=org.example.Vault.desktop;\n"
                << QByteArray() << (key == first ? vaultID : keysID);
        // A ring: each name stands for the next, the last for the first. GIO reads a .qvx file's default from
        // the first name's lines alone.
        QTest::newRow("a ring of three names, each its own app")
            << QStringLiteral("qvx") << UserMimeTypes::ringFirst
            << QStringList{UserMimeTypes::ringMiddle, UserMimeTypes::ringLast}
            << QByteArray("[Default Applications]\napplication/x-qvx=org.example.Vault.desktop;\n"
                          "application/x-qvy=org.example.Keys.desktop;\n"
                          "application/x-qvz=org.example.Keys.desktop;\n")
            << QByteArray() << vaultID;
    }
    void applyAndUndo_writeTheNameFilesAreGiven_andPutBackEveryByte()
    {
        QFETCH(QString, extension);
        QFETCH(QString, named);
        QFETCH(QStringList, others);
        QFETCH(QByteArray, shared);
        QFETCH(QByteArray, gnome);
        QFETCH(QString, before);
        const QString file = sampleFile(QStringLiteral("sample.") + extension);
        QCOMPARE(GioMime::contentTypes({file}).value(file), named);
        startFrom(shared, gnome, named, before);
        const QStringList seenBefore = seen(QStringList{named} + others);
        QStringList otherLines;
        for (const QString& other : std::as_const(others))
            otherLines += linesNaming(other);
        const auto model = start();

        model->setHandler(*m_env->registry()->application(safeID), Target::ext(extension));
        QVERIFY(Changes::waitForRefresh(*model, 20000));
        QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
        for (const QString& desktop : {QStringLiteral("GNOME"), otherSession}) {
            QCOMPARE(GioMime::query(named, desktop).defaultDesktopFile, desktopFile(safeID));
            QCOMPARE(GioMime::xdgMimeDefault(named, desktop), desktopFile(safeID));
        }
        QCOMPARE(model->recentChanges().size(), 1);
        // The other names are other types to GIO: their lines and their defaults stay as they were.
        QStringList otherLinesNow;
        for (const QString& other : std::as_const(others))
            otherLinesNow += linesNaming(other);
        QCOMPARE(otherLinesNow, otherLines);
        const qsizetype otherDefaults = 2 * others.size();
        QCOMPARE(seen(others).mid(0, otherDefaults), seenBefore.mid(2, otherDefaults));
        QVERIFY(!bytesOf(GioHandlerDatabase::userList()).contains(m_proxy.bundleID.toUtf8()));
        // A file of the extension opens in the app now, through the desktop and through Quorvalen.
        const qsizetype launches = FixtureApps::recordedLaunches(safeID).size();
        QCOMPARE(QProcess::execute(QStringLiteral("gio"), {QStringLiteral("open"), file}), 0);
        QVERIFY(FixtureApps::waitForLaunches(safeID, int(launches) + 1));
        QVERIFY(openedByQuorvalenIn(file, safeID));

        model->revertLast();
        QVERIFY(Changes::waitForRefresh(*model, 20000));
        QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
        QCOMPARE(seen(QStringList{named} + others), seenBefore);
        QVERIFY(model->recentChanges().isEmpty());
    }

    // Asking every time makes Quorvalen the default of the name GIO gives the files, so a file of the
    // extension reaches Quorvalen, which asks about it. The undo puts back every byte.
    void askEveryTime_andUndo_takeTheNameFilesAreGiven_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QByteArray>("shared");
        QTest::newRow("crypto types")
            << QStringLiteral("p12") << xPkcs12 << pkcs12
            << QByteArray("[Default Applications]\napplication/pkcs12=org.example.Vault.desktop;\n"
                          "application/x-pkcs12=org.example.Keys.desktop;\n");
        QTest::newRow("a user's own package")
            << QStringLiteral("qvtwo") << UserMimeTypes::right << UserMimeTypes::left
            << QByteArray("[Default Applications]\napplication/x-qv-left=org.example.Vault.desktop;\n"
                          "application/x-qv-right=org.example.Keys.desktop;\n");
        QTest::newRow("a user's own package, an extension each")
            << QStringLiteral("qvl") << UserMimeTypes::ownLeft << UserMimeTypes::ownRight
            << QByteArray("[Default Applications]\napplication/x-qvl=org.example.Keys.desktop;\n"
                          "application/x-qvr=org.example.Vault.desktop;\n");
    }
    void askEveryTime_andUndo_takeTheNameFilesAreGiven()
    {
        QFETCH(QString, extension);
        QFETCH(QString, named);
        QFETCH(QString, other);
        QFETCH(QByteArray, shared);
        const QString file = sampleFile(QStringLiteral("sample.") + extension);
        startFrom(shared, {}, named, keysID);
        const QStringList seenBefore = seen({named, other});
        const auto model = start();
        const Target target = Target::ext(extension);
        const QList<Runner> apps{Runner(*m_env->registry()->application(safeID)),
                                 Runner(*m_env->registry()->application(vaultID))};

        model->saveChooser(Chooser{target, apps, {}});
        QVERIFY(Changes::waitForRefresh(*model, 20000));
        QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
        for (const QString& desktop : {QStringLiteral("GNOME"), otherSession})
            QCOMPARE(GioMime::query(named, desktop).defaultDesktopFile,
                     QFileInfo(m_proxy.url.toLocalFile()).fileName());
        QCOMPARE(seen({other}).mid(0, 2), seenBefore.mid(2, 2));
        const ProxyRouter::Plan plan = m_env->router().plan({QUrl::fromLocalFile(file)}, WebRouting());
        QCOMPARE(plan.choices.size(), 1);
        QCOMPARE(plan.choices.first().chooser.target, target);

        model->revertLast();
        QVERIFY(Changes::waitForRefresh(*model, 20000));
        QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
        QVERIFY(!model->choosers().contains(target));
        QCOMPARE(seen({named, other}), seenBefore);
    }
};

QUORVALEN_TEST_MAIN_ON_DESKTOP(TestTypesWithTwoNames, QStringLiteral("GNOME"))
#include "tst_typeswithtwonames.moc"
