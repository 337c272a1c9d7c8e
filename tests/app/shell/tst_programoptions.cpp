#include "TestHome.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTest>

// The real program asked what it is: "--help" and "--version" answer on standard output with status 0, an
// option it does not know gets the usage on standard error and status 2. None of them builds the graphical
// application (there is no display: building it would end the process otherwise), registers Quorvalen's
// desktop entry, takes part in the single-instance election or forwards a file named beside it.
class TestProgramOptions : public QObject
{
    Q_OBJECT

    struct Ended
    {
        int status = -1;
        QByteArray output;
        QByteArray errors;
    };

    static Ended run(const QStringList& arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QUORVALEN_BINARY), arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return {};
        return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    }

    // What a start leaves in the home: entries, the runtime folder's socket and lock, settings.
    static QStringList traces()
    {
        QStringList found;
        for (const QString& folder :
             {TestHome::dataHome(), TestHome::configHome(), qEnvironmentVariable("XDG_RUNTIME_DIR")}) {
            QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                found.append(it.next());
        }
        found.sort();
        return found;
    }

private Q_SLOTS:
    void answers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QByteArray>("errors");
        const QByteArray usage = "Usage: quorvalen [OPTION...] [FILE... | URL...]";
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << usage << QByteArray();
        QTest::newRow("help with a file")
            << QStringList{QStringLiteral("/tmp/a.pdf"), QStringLiteral("--help")} << 0 << usage
            << QByteArray();
        QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0
                                 << QByteArray("Quorvalen " QUORVALEN_TEST_VERSION "\n") << QByteArray();
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("--frobnicate"), QStringLiteral("/tmp/a.pdf")} << 2 << QByteArray()
            << QByteArray("quorvalen: unknown option --frobnicate");
    }
    void answers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, output);
        QFETCH(QByteArray, errors);
        const QStringList before = traces();
        const Ended ended = run(arguments);
        QCOMPARE(ended.status, status);
        QVERIFY2(ended.output.startsWith(output), ended.output.constData());
        QVERIFY2(ended.errors.startsWith(errors), ended.errors.constData());
        if (status != 0)
            QVERIFY(ended.errors.contains("Usage: quorvalen"));
        QCOMPARE(traces(), before);
    }
};

QUORVALEN_TEST_MAIN(TestProgramOptions)
#include "tst_programoptions.moc"
