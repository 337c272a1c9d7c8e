#include "GioHandlerDatabase.h"
#include "GioMime.h"
#include "LinuxPlatform.h"
#include "OwnDesktopEntry.h"
#include "OwnEntryFixture.h"
#include "Resources.h"
#include "TestHome.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

QString registeredPath()
{
    return QDir(TestHome::dataHome())
        .filePath(QStringLiteral("applications/org.quorvalen.Quorvalen.desktop"));
}

QString userDatabase()
{
    return QDir(TestHome::dataHome()).filePath(QStringLiteral("applications/mimeinfo.cache"));
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void rebuildUserDatabase()
{
    QProcess tool;
    tool.start(QStringLiteral("update-desktop-database"), {QFileInfo(userDatabase()).path()});
    QVERIFY(tool.waitForFinished(30000) && tool.exitCode() == 0);
}

} // namespace

class TestOwnDesktopEntry : public QObject
{
    Q_OBJECT

    QByteArray m_registered;

private Q_SLOTS:
    void missingEntry_isRegisteredForTheUser()
    {
        const ProxyApp proxy = OwnEntryFixture::install();
        QCOMPARE(proxy.bundleID, QStringLiteral("org.quorvalen.Quorvalen"));
        QCOMPARE(proxy.url, QUrl::fromLocalFile(registeredPath()));
        // The installed entry, but started through this very executable, which the desktop can find. Its path
        // holds no reserved character, so it is written unquoted, as xdg-open needs it.
        QString text = QString::fromUtf8(contentOf(Resources::path(OwnDesktopEntry::fileName)));
        text.replace(QRegularExpression(QStringLiteral("^Exec=.*$"), QRegularExpression::MultilineOption),
                     QStringLiteral("Exec=%1 %U").arg(QCoreApplication::applicationFilePath()));
        // Marked as Quorvalen's own registration, the one entry uninstalling may remove.
        while (text.endsWith(u'\n'))
            text.chop(1);
        text += u'\n' + ProxyApp::selfRegisteredKey + QStringLiteral("=true\n");
        m_registered = contentOf(registeredPath());
        QCOMPARE(QString::fromUtf8(m_registered), text);
        // It declares nothing, so there is no database to build: no type's default changed.
        QVERIFY(!QFile::exists(userDatabase()));
        QCOMPARE(GioHandlerDatabase(nullptr).applicationLocation(proxy.bundleID), proxy.url);
        // Registered once: asking again finds it and writes nothing.
        QCOMPARE(OwnDesktopEntry::ensureRegistered(), registeredPath());
        QCOMPARE(contentOf(registeredPath()), m_registered);
    }

    // An earlier Quorvalen registered an entry that declared the types it routes, and the folder's database
    // made it the default of every one of them without an explicit default. The next start writes the entry
    // anew without them and rebuilds the database.
    void earlierRegistration_isWrittenAnewWithoutTypes()
    {
        QVERIFY(!m_registered.isEmpty());
        const QString earlier =
            QStringLiteral("[Desktop Entry]\nType=Application\nName=Quorvalen\nExec=\"%1\" %U\n"
                           "MimeType=image/gif;image/webp;\n%2=true\n")
                .arg(QCoreApplication::applicationFilePath(), ProxyApp::selfRegisteredKey);
        TestHome::writeFile(registeredPath(), earlier.toUtf8());
        rebuildUserDatabase();
        QCOMPARE(GioMime::query(QStringLiteral("image/gif")).defaultDesktopFile, OwnDesktopEntry::fileName);

        QCOMPARE(OwnDesktopEntry::ensureRegistered(), registeredPath());
        QCOMPARE(contentOf(registeredPath()), m_registered);
        QVERIFY(!contentOf(userDatabase()).contains(OwnDesktopEntry::fileName.toUtf8()));
        const GioMime gif = GioMime::query(QStringLiteral("image/gif"));
        QCOMPARE(gif.defaultDesktopFile, QString());
        QVERIFY(!gif.registered.contains(OwnDesktopEntry::fileName));
        // Written anew once: the next start finds it as it is.
        QCOMPARE(OwnDesktopEntry::ensureRegistered(), registeredPath());
        QCOMPARE(contentOf(registeredPath()), m_registered);
    }

    // A forwarding process asks the desktop through the handler index it reads anyway: the same entry is
    // found, and registered when missing, as through GIO.
    void throughTheHandlerIndex_theSameEntry()
    {
        QVERIFY(!m_registered.isEmpty());
        QVERIFY(QFile::remove(registeredPath()));
        const PlatformPorts ports = LinuxPlatform::ports();
        const auto proxy = OwnDesktopEntry::proxyApp(*ports.handlers);
        QVERIFY(proxy);
        QCOMPARE(proxy->bundleID, OwnDesktopEntry::bundleID);
        QCOMPARE(proxy->url, QUrl::fromLocalFile(registeredPath()));
        QCOMPARE(contentOf(registeredPath()), m_registered);
        QCOMPARE(GioHandlerDatabase(nullptr).applicationLocation(proxy->bundleID), proxy->url);

        // Found as it is, by a fresh reader too: nothing is written again.
        {
            QFile entry(registeredPath());
            QVERIFY(entry.open(QIODevice::ReadWrite));
            QVERIFY(entry.setFileTime(QDateTime::fromSecsSinceEpoch(1000000000),
                                      QFileDevice::FileModificationTime));
        }
        QCOMPARE(OwnDesktopEntry::proxyApp(*LinuxPlatform::ports().handlers)->url, proxy->url);
        QCOMPARE(QFileInfo(registeredPath()).lastModified(), QDateTime::fromSecsSinceEpoch(1000000000));
    }

    // An entry the user or a package put there is theirs, whatever it declares.
    void entryNotWrittenByQuorvalen_isLeftAlone()
    {
        const QByteArray theirs = "[Desktop Entry]\nType=Application\nName=Quorvalen\nExec=" +
                                  QFile::encodeName(QCoreApplication::applicationFilePath()) +
                                  " %U\nMimeType=image/gif;\n";
        TestHome::writeFile(registeredPath(), theirs);
        rebuildUserDatabase();
        const QByteArray database = contentOf(userDatabase());

        QCOMPARE(OwnDesktopEntry::ensureRegistered(), registeredPath());
        QCOMPARE(contentOf(registeredPath()), theirs);
        QCOMPARE(contentOf(userDatabase()), database);
    }
};

QUORVALEN_TEST_MAIN(TestOwnDesktopEntry)
#include "tst_owndesktopentry.moc"
