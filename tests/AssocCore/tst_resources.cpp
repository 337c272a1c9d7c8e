#include "Resources.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

// The resources folder of an installation is found beside the executable, also before the application object
// exists. A copy of a small program is "installed" into a prefix of the temporary home and asked.
class TestResources : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void installedFolder_isFoundWithoutAnApplicationObject()
    {
        const QString prefix = TestHome::makeFolder(QStringLiteral("prefix"));
        const QString installed = QDir(prefix).filePath(QStringLiteral(QUORVALEN_INSTALL_RESOURCES_DIR));
        TestHome::writeFile(QDir(installed).filePath(QStringLiteral("Info.plist")), "<plist/>");
        QVERIFY(QDir().mkpath(QDir(prefix).filePath(QStringLiteral("bin"))));
        const QString probe = QDir(prefix).filePath(QStringLiteral("bin/resources_probe"));
        QVERIFY(
            QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/resources_probe"), probe));

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QUORVALEN_RESOURCES_DIR"));
        process.setProcessEnvironment(environment);
        process.start(probe, {});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
                 QFileInfo(installed).canonicalFilePath());
    }
};

QUORVALEN_TEST_MAIN(TestResources)
#include "tst_resources.moc"
