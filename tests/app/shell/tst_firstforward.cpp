#include "AssocEnvironment.h"
#include "FixtureApps.h"
#include "ForwardAPdf.h"
#include "LinuxPlatform.h"
#include "OwnBundle.h"
#include "OwnDesktopEntry.h"
#include "PlistReader.h"
#include "TestHome.h"

#include <QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gio/gdesktopappinfo.h>

// The real program's first start in a home where Quorvalen never ran, with a file its route sends to an app:
// the forward alone registers Quorvalen's desktop entry, naming the program it runs as, and opens the file.
// No display: a forward that needs no question loads none.
class TestFirstForward : public QObject
{
    Q_OBJECT

    const QString readerID = QStringLiteral("org.example.Reader");
    const QString pdf = QStringLiteral("application/pdf");

private Q_SLOTS:
    void firstForward_registersTheEntryNamingTheProgram()
    {
        const QString reader = FixtureApps::install({readerID, QStringLiteral("Reader"), {pdf}});
        FixtureApps::refreshDatabase();
        const QString entry = QDir(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation))
                                  .filePath(OwnDesktopEntry::fileName);
        QVERIFY(!QFileInfo::exists(entry));

        // The route, stored as Quorvalen stores it; nothing of Quorvalen's is registered yet.
        OwnBundle::install(PlistReader());
        const ProxyApp proxy{OwnDesktopEntry::bundleID, QUrl::fromLocalFile(entry)};
        AssocEnvironment environment = AssocEnvironment::live(
            proxy, std::nullopt, LinuxPlatform::standardDefaults(), LinuxPlatform::ports());
        const auto app = environment.registry()->applicationAt(QUrl::fromLocalFile(reader));
        QVERIFY(app);
        environment.routes()->set(*app, pdf);
        QVERIFY(QCoro::waitFor(environment.routes()->commit()));
        QVERIFY(!QFileInfo::exists(entry));

        forwardAPdf(readerID);
        if (QTest::currentTestFailed())
            return;

        // The desktop starts the registered entry as this very program.
        GDesktopAppInfo* registered =
            g_desktop_app_info_new_from_filename(QFile::encodeName(entry).constData());
        QVERIFY2(registered, "Quorvalen's entry was not registered");
        const QString program = QFile::decodeName(g_app_info_get_executable(G_APP_INFO(registered)));
        g_object_unref(registered);
        QCOMPARE(program, QFileInfo(QStringLiteral(QUORVALEN_BINARY)).canonicalFilePath());
    }
};

QUORVALEN_TEST_MAIN(TestFirstForward)
#include "tst_firstforward.moc"
