#include "support/Changes.h"
#include "support/ModelDoubles.h"

#include "AppCopy.h"
#include "AppModel.h"
#include "AssocEnvironment.h"
#include "FileSystemFaults.h"
#include "FixtureApps.h"
#include "GioHandlerDatabase.h"
#include "GioMime.h"
#include "LinuxPlatform.h"
#include "LoginItem.h"
#include "MimeAppsFile.h"
#include "OwnBundle.h"
#include "OwnEntryFixture.h"
#include "PlistReader.h"
#include "Resources.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// Handler changes whose write of mimeapps.list fails, on the live desktop of the test home: the user is told
// the writer's own sentence, which names the list and the reason, never that the desktop put the type back.
// The config folder is a small disk of its own, so it can be made full.
class TestFailedWrites : public QObject
{
    Q_OBJECT

    const QString writerID = QStringLiteral("org.example.Writer");
    const QString notesID = QStringLiteral("org.example.Notes");
    const QString text = QStringLiteral("text/plain");
    ProxyApp m_proxy;
    std::shared_ptr<UserDefaults> m_defaults;
    std::optional<AssocEnvironment> m_env;
    std::optional<QString> m_noSmallDisk;

    static QString desktopFile(const QString& id) { return id + QStringLiteral(".desktop"); }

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

    static QString defaultOf(const QString& type) { return GioMime::query(type).defaultDesktopFile; }

private Q_SLOTS:
    void initTestCase()
    {
        QString whyNot;
        if (!FileSystemFaults::mountSmallDisk(TestHome::configHome(), 4 << 20, &whyNot))
            m_noSmallDisk = whyNot;
        OwnBundle::install(PlistReader());
        for (const QString& id : {writerID, notesID})
            FixtureApps::install({id, id.section(u'.', -1), {text}});
        FixtureApps::refreshDatabase();
        m_proxy = OwnEntryFixture::install();
        m_defaults = LinuxPlatform::standardDefaults();
    }

    void failedWrite_isToldInTheWritersWords_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("sentence"); // %1 the list, %2 its lock file

        const auto lockNotCreated = [](const QString& reason) {
            return QStringLiteral("%1 was left unchanged: its lock file %2 could not be created (") + reason +
                   QStringLiteral(").");
        };
        using FileSystemFaults::RefusingFolder;
        QTest::newRow("a read-only list") << QStringLiteral("read-only list")
                                          << QStringLiteral("%1 is read-only, so it was left unchanged.");
        QTest::newRow("a list another user owns")
            << QStringLiteral("foreign list")
            << QStringLiteral("%1 cannot be changed (") + qt_error_string(EACCES) +
                   QStringLiteral("), so it was left unchanged.");
        QTest::newRow("a full disk") << QStringLiteral("full disk")
                                     << lockNotCreated(RefusingFolder::reason(QStringLiteral("full disk")));
        QTest::newRow("a read-only config folder")
            << QStringLiteral("read-only folder")
            << lockNotCreated(RefusingFolder::reason(QStringLiteral("read-only folder")));
        QTest::newRow("a lock path that is a folder")
            << QStringLiteral("lock folder")
            << lockNotCreated(RefusingFolder::reason(QStringLiteral("lock is a folder")));
    }
    void failedWrite_isToldInTheWritersWords()
    {
        QFETCH(QString, cause);
        QFETCH(QString, sentence);
        const QString list = GioHandlerDatabase::userList();
        const QString lock = list + QStringLiteral(".lock");

        QFile::remove(list);
        QCOMPARE(
            QProcess::execute(QStringLiteral("gio"), {QStringLiteral("mime"), text, desktopFile(writerID)}),
            0);
        const auto model = start();
        const QByteArray before = *Changes::bytesOf(list);

        std::optional<FileSystemFaults::FullDisk> full;
        std::optional<FileSystemFaults::UnwritableFolder> unwritable;
        if (cause == u"read-only list") {
            QVERIFY(QFile::setPermissions(list, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        } else if (cause == u"foreign list") {
            if (!FileSystemFaults::isRoot())
                QSKIP("Only root can give the list to another user; as that user, run it as root");
            QCOMPARE(::chown(QFile::encodeName(list).constData(), 4321, 4321), 0);
            // Root may write any file: answer as an ordinary user is answered, who may write only a 0644 list
            // of their own.
            MimeAppsFile::setWriteAccessCheck([](const QString& file) {
                struct stat info
                {};
                return ::stat(QFile::encodeName(file).constData(), &info) == 0 && info.st_uid == ::geteuid()
                           ? 0
                           : EACCES;
            });
        } else if (cause == u"full disk") {
            if (m_noSmallDisk)
                QSKIP(qPrintable(*m_noSmallDisk));
            full.emplace(TestHome::configHome());
        } else if (cause == u"read-only folder") {
            unwritable.emplace(TestHome::configHome());
            if (unwritable->whyNot())
                QSKIP(qPrintable(*unwritable->whyNot()));
        } else if (cause == u"lock folder") {
            QVERIFY(QDir().mkpath(lock));
        }

        const Target txt = Target::ext(QStringLiteral("txt"));
        model->setHandler(*m_env->registry()->application(notesID), txt);
        const bool ended = Changes::waitForChange(*model, 20000);

        full.reset();
        unwritable.reset();
        MimeAppsFile::setWriteAccessCheck({});
        QDir().rmdir(lock);
        QFile::setPermissions(list,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        if (::chown(QFile::encodeName(list).constData(), ::geteuid(), ::getegid()) != 0)
            qWarning("The list could not be given back");

        QVERIFY(ended);
        QVERIFY(model->result(txt)->status.isFailed());
        QCOMPARE(
            model->message().value_or(QString()),
            AppCopy::Message::failure(
                txt.display(),
                QString(sentence).replace(QStringLiteral("%1"), list).replace(QStringLiteral("%2"), lock)));
        QCOMPARE(Changes::bytesOf(list), std::optional(before));
        QCOMPARE(defaultOf(text), desktopFile(writerID));
    }
};

QUORVALEN_TEST_MAIN_WITH_OWN_MOUNTS(TestFailedWrites)
#include "tst_failedwrites.moc"
