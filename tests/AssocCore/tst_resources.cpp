#include "ProgramCopy.h"
#include "Resources.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

// The resources folder of an installation is found beside the executable, also before the application object
// exists. A copy of a small program is "installed" into a prefix of the temporary home and asked. What the
// program's place says about who removes it.
class TestResources : public QObject
{
    Q_OBJECT

    int m_copies = 0;

private Q_SLOTS:
    // Built: in the nearest folder above it that holds a CMake cache. Installed: beside the installed
    // resources, under its prefix. Packaged: installed, and named by a file list of dpkg for a package named
    // after it.
    void programCopy_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("packageList");
        QTest::addColumn<bool>("listsThisProgram");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("folder");
        const QString info = QStringLiteral("/" QUORVALEN_INSTALL_RESOURCES_DIR "/Info.plist");
        const QString noList;
        QTest::newRow("a build folder")
            << QStringLiteral("build/app/quorvalen") << QStringLiteral("build/CMakeCache.txt") << noList
            << false << int(ProgramCopy::Kind::Built) << QStringLiteral("build");
        QTest::newRow("a copy with no build folder: its own folder")
            << QStringLiteral("loose/quorvalen") << QString() << noList << false
            << int(ProgramCopy::Kind::Built) << QStringLiteral("loose");
        QTest::newRow("make install")
            << QStringLiteral("local/bin/quorvalen") << QStringLiteral("local") + info << noList << false
            << int(ProgramCopy::Kind::Installed) << QStringLiteral("local");
        QTest::newRow("make install beside a package of another program")
            << QStringLiteral("local/bin/quorvalen") << QStringLiteral("local") + info
            << QStringLiteral("quorvalen.list") << false << int(ProgramCopy::Kind::Installed)
            << QStringLiteral("local");
        QTest::newRow("a package") << QStringLiteral("usr/bin/quorvalen") << QStringLiteral("usr") + info
                                   << QStringLiteral("quorvalen.list") << true
                                   << int(ProgramCopy::Kind::Packaged) << QString();
        QTest::newRow("a package of one architecture")
            << QStringLiteral("usr/bin/quorvalen") << QStringLiteral("usr") + info
            << QStringLiteral("quorvalen:amd64.list") << true << int(ProgramCopy::Kind::Packaged)
            << QString();
    }
    void programCopy()
    {
        QFETCH(QString, executable);
        QFETCH(QString, marker);
        QFETCH(QString, packageList);
        QFETCH(bool, listsThisProgram);
        const QDir root(TestHome::makeFolder(QStringLiteral("copies/") + QString::number(m_copies++)));
        TestHome::writeFile(root.filePath(executable), "program");
        const QString program = QFileInfo(root.filePath(executable)).canonicalFilePath();
        if (!marker.isEmpty())
            TestHome::writeFile(root.filePath(marker), "");
        // A package's list names its folders and files, one a line.
        if (!packageList.isEmpty())
            TestHome::writeFile(root.filePath(QStringLiteral("lists/") + packageList),
                                QStringLiteral("/.\n/usr\n/usr/bin\n%1\n")
                                    .arg(listsThisProgram ? program : QStringLiteral("/usr/bin/quorvalen"))
                                    .toUtf8());

        const ProgramCopy copy = ProgramCopy::of(program, root.filePath(QStringLiteral("lists")));
        QFETCH(int, kind);
        QFETCH(QString, folder);
        QCOMPARE(int(copy.kind), kind);
        QCOMPARE(copy.folder,
                 folder.isEmpty() ? QString() : QFileInfo(root.filePath(folder)).canonicalFilePath());
    }

    // This test runs from the build folder.
    void programCopy_ofTheRunningProgram()
    {
        QCOMPARE(int(ProgramCopy::running().kind), int(ProgramCopy::Kind::Built));
        QVERIFY(QFileInfo::exists(
            QDir(ProgramCopy::running().folder).filePath(QStringLiteral("CMakeCache.txt"))));
    }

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
