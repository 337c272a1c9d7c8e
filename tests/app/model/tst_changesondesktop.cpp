#include "support/Changes.h"
#include "support/ModelDoubles.h"

#include "AppModel.h"
#include "AssocEnvironment.h"
#include "FixtureApps.h"
#include "GioHandlerDatabase.h"
#include "GioMime.h"
#include "JSONFile.h"
#include "LinuxPlatform.h"
#include "LoginItem.h"
#include "OwnBundle.h"
#include "OwnEntryFixture.h"
#include "PlistReader.h"
#include "Resources.h"
#include "TestHome.h"

#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

// Handler changes of the model on the live desktop of the test home: GIO, the system MIME database, fixture
// applications and Quorvalen's own desktop entry. What the model changed must be what `gio mime` reports.
class TestChangesOnDesktop : public QObject
{
    Q_OBJECT

    const QString writerID = QStringLiteral("org.example.Writer");
    const QString notesID = QStringLiteral("org.example.Notes");
    const QString text = QStringLiteral("text/plain");
    const QString markdown = QStringLiteral("text/markdown");
    ProxyApp m_proxy;
    std::shared_ptr<UserDefaults> m_defaults;
    std::optional<AssocEnvironment> m_env;

    static QString desktopFile(const QString& id) { return id + QStringLiteral(".desktop"); }

    // The handlers the user had before Quorvalen, set with the desktop's own tool.
    void setFirstHandlers() const
    {
        QFile::remove(GioHandlerDatabase::userList());
        QCOMPARE(
            QProcess::execute(QStringLiteral("gio"), {QStringLiteral("mime"), text, desktopFile(writerID)}),
            0);
        QCOMPARE(QProcess::execute(QStringLiteral("gio"),
                                   {QStringLiteral("mime"), markdown, desktopFile(notesID)}),
                 0);
    }

    // A model over a fresh live environment, its first read of the handlers installed.
    std::unique_ptr<AppModel> start()
    {
        m_env = AssocEnvironment::live(m_proxy, Resources::path(QStringLiteral("groups.json")), m_defaults,
                                       LinuxPlatform::ports());
        AppModelServices services{m_defaults, std::make_shared<ScriptedAlerts>(),
                                  std::make_shared<ScriptedPanels>(), std::make_shared<LoginItem>(),
                                  std::make_shared<RecordingDesktopActions>()};
        const QString builtIn = Resources::path(QStringLiteral("groups.json"));
        auto model = std::make_unique<AppModel>(*m_env, builtIn, QStringList(), QList<Changelog::Release>(),
                                                SelectionStore(m_defaults), services);
        QSignalSpy installed(model.get(), &AppModel::cacheChanged);
        if (!installed.wait(20000))
            qFatal("The first read of the handlers did not arrive");
        return model;
    }

    Runner runner(const QString& id) const { return Runner(*m_env->registry()->application(id)); }

    QString defaultOf(const QString& type) const { return GioMime::query(type).defaultDesktopFile; }

private Q_SLOTS:
    void initTestCase()
    {
        OwnBundle::install(PlistReader());
        for (const QString& id : {writerID, notesID})
            FixtureApps::install({id, id.section(u'.', -1), {text, markdown}});
        FixtureApps::refreshDatabase();
        m_proxy = OwnEntryFixture::install();
        m_defaults = LinuxPlatform::standardDefaults();
    }

    // A profile that swaps the two apps records a snapshot per app; two reverts bring the first handlers
    // back.
    void profileApplied_thenRevertedTwice()
    {
        setFirstHandlers();
        const auto model = start();
        const qsizetype before = m_env->snapshots()->snapshots().size();
        model->apply(Profile{QStringLiteral("swap"),
                             QStringLiteral("Swap"),
                             {ProfileEntry(Target::ext(QStringLiteral("txt")), runner(notesID)),
                              ProfileEntry(Target::ext(QStringLiteral("md")), runner(writerID))}});
        QVERIFY(Changes::waitForChange(*model, 20000));
        QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
        QCOMPARE(defaultOf(text), desktopFile(notesID));
        QCOMPARE(defaultOf(markdown), desktopFile(writerID));
        QCOMPARE(m_env->snapshots()->snapshots().size(), before + 2);
        QCOMPARE(model->recentChanges().first().label, QStringLiteral("Swap"));

        model->revertLast();
        QVERIFY(Changes::waitForChange(*model, 20000));
        // The newest change bound md; it is undone first.
        QCOMPARE(defaultOf(markdown), desktopFile(notesID));
        QCOMPARE(defaultOf(text), desktopFile(notesID));
        model->revertLast();
        QVERIFY(Changes::waitForChange(*model, 20000));
        QCOMPARE(defaultOf(text), desktopFile(writerID));
        QCOMPARE(defaultOf(markdown), desktopFile(notesID));
        QCOMPARE(m_env->snapshots()->snapshots().size(), before);
        QVERIFY(!model->message());
    }

    // A chooser saved for md makes Quorvalen the handler and is kept in "choosers.json".
    void chooserSaved_quorvalenTakesTheType()
    {
        setFirstHandlers();
        const auto model = start();
        const Chooser chooser{Target::ext(QStringLiteral("md")), {runner(writerID), runner(notesID)}, {}};
        model->saveChooser(chooser);
        QVERIFY(Changes::waitForChange(*model, 20000));
        QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
        QCOMPARE(defaultOf(markdown), QFileInfo(m_proxy.url.toLocalFile()).fileName());
        QCOMPARE(Changes::chooserKeysOnDisk(m_env->locations().portable), QStringList{QStringLiteral("md")});
        QCOMPARE(JSONFile::load<QList<Chooser>>(m_env->locations().choosersFile()),
                 std::optional(QList{chooser}));
    }

    // With a defaults list the desktop cannot parse, no change can be written: txt keeps asking after a
    // change to Notes failed, in the model and in its file, and the list stays as it was.
    void failedChange_keepsTheChooser()
    {
        setFirstHandlers();
        const auto model = start();
        const QByteArray unparseable =
            "[Default Applications]\ntext/plain=org.example.Writer.desktop\nno key here\n";
        TestHome::writeFile(GioHandlerDatabase::userList(), unparseable);
        // What the desktop falls back to while it cannot read the user's list: a system-wide default.
        const QString systemList = TestHome::fixtureData() + QStringLiteral("/applications/mimeapps.list");
        TestHome::writeFile(systemList, "[Default Applications]\ntext/plain=org.example.Writer.desktop\n");
        const Chooser chooser{Target::ext(QStringLiteral("txt")), {runner(writerID), runner(notesID)}, {}};
        // Saved all the same, though Quorvalen cannot take the type now.
        model->saveChooser(chooser);
        QVERIFY(Changes::waitForChange(*model, 20000));
        QVERIFY(model->result(chooser.target)->status.isFailed());
        model->setMessage(std::nullopt);

        model->setHandler(*m_env->registry()->application(notesID), chooser.target);
        QVERIFY(!model->choosers().contains(chooser.target));
        QVERIFY(Changes::waitForChange(*model, 20000));
        QVERIFY(model->result(chooser.target)->status.isFailed());
        QVERIFY(model->message());
        QCOMPARE(model->choosers().chooser(chooser.target), std::optional(chooser));
        QVERIFY(JSONFile::load<QList<Chooser>>(m_env->locations().choosersFile())->contains(chooser));
        QCOMPARE(Changes::bytesOf(GioHandlerDatabase::userList()), std::optional(unparseable));
        QFile::remove(GioHandlerDatabase::userList());
        QFile::remove(systemList);
    }
};

QUORVALEN_TEST_MAIN(TestChangesOnDesktop)
#include "tst_changesondesktop.moc"
