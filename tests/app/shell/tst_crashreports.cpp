/*
 * Checks that crash reports leave out the user's home folder and URL queries, at three levels. The
 * first cases call the filters on single breadcrumbs and events in memory, and run the same home
 * texts through the byte-buffer function, so that both must agree. The next ones cover the limits:
 * output capacity and the number of reports kept. The last ones start a helper program as a
 * separate process, because a real crash ends the process it happens in, and then inspect the
 * folder and report it leaves. HOME is changed only for the length of a case here, or in the
 * helper's own environment.
 */
#include "CrashFilters.h"
#include "CrashReporter.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace {

// Sets HOME for one case and puts it back afterwards.
struct HomeScope
{
    // The member initializer runs before the constructor body, so this holds the value from before
    // HOME is overwritten.
    QByteArray saved = qgetenv("HOME");
    explicit HomeScope(const QByteArray& home) { qputenv("HOME", home); }
    ~HomeScope() { qputenv("HOME", saved); }
};

} // namespace

class TestCrashReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void breadcrumbURL_data()
    {
        QTest::addColumn<QVariant>("url");
        QTest::addColumn<QVariant>("filtered");
        QTest::newRow("query and fragment") << QVariant(QStringLiteral("https://example.org/a?b=1#c"))
                                            << QVariant(QStringLiteral("https://example.org/a"));
        // The cut is made at the question mark, not at the hash sign: without a query the fragment
        // stays.
        QTest::newRow("no question mark") << QVariant(QStringLiteral("https://example.org/a#c"))
                                          << QVariant(QStringLiteral("https://example.org/a#c"));
        // A cut at position 0 leaves an empty string, and the key stays in the map.
        QTest::newRow("begins with one") << QVariant(QStringLiteral("?x=1")) << QVariant(QString());
        // A value that is not text must keep its type as well as its value.
        QTest::newRow("number") << QVariant(42) << QVariant(42);
        QTest::newRow("file in the home folder")
            << QVariant(QStringLiteral("file:///home/ann/Documents/a.pdf?x"))
            << QVariant(QStringLiteral("file://~/Documents/a.pdf"));
        QTest::newRow("home only after the cut") << QVariant(QStringLiteral("https://x.org/?next=/home/ann"))
                                                 << QVariant(QStringLiteral("https://x.org/"));
    }
    void breadcrumbURL()
    {
        QFETCH(QVariant, url);
        QFETCH(QVariant, filtered);
        // The filter is not told the home folder by its caller, so HOME has to be set before the
        // call.
        const HomeScope home("/home/ann");
        Breadcrumb breadcrumb;
        breadcrumb.data = QVariantMap{{QStringLiteral("url"), url},
                                      {QStringLiteral("other"), QStringLiteral("/home/ann?x")}};
        Breadcrumb& result = CrashFilters::filterBreadcrumb(breadcrumb);
        // The filter edits its argument in place and returns a reference to that same object, not
        // to a copy.
        QCOMPARE(&result, &breadcrumb);
        QCOMPARE(breadcrumb.data->value(QStringLiteral("url")), filtered);
        // Other data values are left alone.
        QCOMPARE(breadcrumb.data->value(QStringLiteral("other")), QVariant(QStringLiteral("/home/ann?x")));
        // A missing message must stay missing rather than turn into an empty one.
        QVERIFY(!breadcrumb.message);
    }

    void homeReplacement_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("filtered");
        QTest::newRow("a file") << QStringLiteral("/home/ann")
                                << QStringLiteral("open /home/ann/a.txt failed")
                                << QStringLiteral("open ~/a.txt failed");
        // Replacement is by plain text, not by path component: in "/home/ann2/x" the first nine
        // characters match and "2/x" is left behind the tilde.
        QTest::newRow("no boundary check")
            << QStringLiteral("/home/ann") << QStringLiteral("/home/ann2/x") << QStringLiteral("~2/x");
        QTest::newRow("every occurrence")
            << QStringLiteral("/h") << QStringLiteral("/h/a /h/b") << QStringLiteral("~/a ~/b");
        QTest::newRow("case matters")
            << QStringLiteral("/home/ann") << QStringLiteral("/HOME/ann") << QStringLiteral("/HOME/ann");
        // An empty search text would match at every position, so an empty home has to be treated
        // as nothing to replace.
        QTest::newRow("empty home replaces nothing")
            << QString() << QStringLiteral("/home/ann/x") << QStringLiteral("/home/ann/x");
        QTest::newRow("non-ASCII") << QStringLiteral("/home/zoë") << QStringLiteral("→ /home/zoë/é")
                                   << QStringLiteral("→ ~/é");
    }
    void homeReplacement()
    {
        QFETCH(QString, home);
        QFETCH(QString, text);
        QFETCH(QString, filtered);
        const HomeScope scope(home.toUtf8());
        QCOMPARE(CrashFilters::withoutHome(text, home), filtered);

        Breadcrumb breadcrumb;
        breadcrumb.message = text;
        CrashFilters::filterBreadcrumb(breadcrumb);
        QCOMPARE(breadcrumb.message, filtered);

        CrashEvent event;
        event.message = text;
        // The exception without a value sits between two with text, so skipping it must not end
        // the loop over the rest.
        event.exceptions = {
            {QStringLiteral("A"), text}, {QStringLiteral("B"), std::nullopt}, {QStringLiteral("C"), text}};
        CrashEvent& result = CrashFilters::filterEvent(event);
        QCOMPARE(&result, &event);
        QCOMPARE(event.message, filtered);
        QCOMPARE(event.exceptions[0].value, filtered);
        QVERIFY(!event.exceptions[1].value);
        QCOMPARE(event.exceptions[2].value, filtered);

        // The byte-level twin used at the moment of a crash agrees.
        char out[256];
        // The view passed below does not own its bytes, so this array must outlive the call.
        const QByteArray bytes = text.toUtf8();
        const std::size_t length = CrashReporter::withoutHome(
            std::string_view(bytes.constData(), bytes.size()), home.toUtf8().toStdString(), out, sizeof(out));
        // The text is taken by the returned length, not by looking for a terminator.
        QCOMPARE(QString::fromUtf8(out, static_cast<qsizetype>(length)), filtered);
    }

    void emptyItems_passUnchanged()
    {
        Breadcrumb breadcrumb;
        breadcrumb.category = QStringLiteral("log");
        // The filter returns its own argument, so comparing with that argument would always
        // succeed; the copy keeps the earlier state.
        const Breadcrumb before = breadcrumb;
        QCOMPARE(CrashFilters::filterBreadcrumb(breadcrumb), before);
        CrashEvent event;
        QCOMPARE(CrashFilters::filterEvent(event), CrashEvent());
    }

    void byteLevel_cutsAtCapacity()
    {
        char out[5];
        // One byte of the capacity goes to the terminator: 5 bytes hold "abcd" and a zero.
        QCOMPARE(CrashReporter::withoutHome("abcdefgh", "/h", out, sizeof(out)), std::size_t(4));
        // This constructor reads up to the first zero byte, so it also checks that the cut text is
        // terminated.
        QCOMPARE(QByteArray(out), QByteArray("abcd"));
        QCOMPARE(CrashReporter::withoutHome("abc", "", out, 0), std::size_t(0));
    }

    void prune_keepsTheNewest()
    {
        const QString folder = TestHome::makeFolder(QStringLiteral("reports"));
        // The numbers are padded to 12 digits so that sorting by name is also sorting by number.
        for (int i = 1; i <= 8; ++i)
            TestHome::writeFile(
                QStringLiteral("%1/crash-%2-1.txt").arg(folder).arg(i, 12, 10, QLatin1Char('0')), "x");
        TestHome::writeFile(folder + QStringLiteral("/notes.txt"), "mine");
        CrashReporter::prune(folder, CrashReporter::keptReports);
        const QStringList left = QDir(folder).entryList(QDir::Files, QDir::Name);
        // Five reports, 4 to 8, and the notes file: a file not named like a report is neither
        // removed nor counted.
        QCOMPARE(left.size(), 6);
        QCOMPARE(left.first(), QStringLiteral("crash-000000000004-1.txt"));
        QVERIFY(left.contains(QStringLiteral("notes.txt")));
    }

    // The folder for reports is made by the first crash, not by every start; a start that ends normally
    // leaves the state folder as it found it.
    void startWithoutCrash_makesNoFolder()
    {
        const QString home = TestHome::makeFolder(QStringLiteral("quiet-home"));
        QProcess helper;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        // The state folder lies inside the home folder, so the one listing below would show
        // anything made in either.
        environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/state"));
        helper.setProcessEnvironment(environment);
        helper.start(QStringLiteral(QUORVALEN_CRASH_HELPER), {QStringLiteral("exit")});
        QVERIFY(helper.waitForFinished(20000));
        QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
        QCOMPARE(helper.exitCode(), 0);
        // Hidden entries are included because a folder such as ".local" would otherwise go
        // unnoticed.
        QCOMPARE(QDir(home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    // A real crash in another process, run from inside its home folder the way a program in ~/.local/bin
    // runs: one report, every line of it (the backtrace's frames too) written with the filters applied.
    void crash_writesAFilteredReport_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("event");
        QTest::newRow("segmentation fault")
            << QStringLiteral("segv") << QStringLiteral("event: Fatal signal 11 (SIGSEGV)");
        QTest::newRow("abort") << QStringLiteral("abort")
                               << QStringLiteral("event: Fatal signal 6 (SIGABRT)");
        // An uncaught exception normally ends in an abort too, yet the report has to name the
        // exception as the event.
        QTest::newRow("uncaught exception")
            << QStringLiteral("throw") << QStringLiteral("event: Terminated by an uncaught exception");
    }
    void crash_writesAFilteredReport()
    {
        QFETCH(QString, mode);
        QFETCH(QString, event);
        const QString home = TestHome::makeFolder(QStringLiteral("crash-home"));
        const QString reports = home + QStringLiteral("/state/Quorvalen/crash-reports");
        const QString program = home + QStringLiteral("/.local/bin/crash_helper");
        QVERIFY(QDir().mkpath(home + QStringLiteral("/.local/bin")));
        // QFile::copy refuses to overwrite, so each row needs a home without an earlier copy. The
        // copy keeps the permissions, so it can be run.
        QVERIFY(QFile::copy(QStringLiteral(QUORVALEN_CRASH_HELPER), program));
        QProcess helper;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/state"));
        helper.setProcessEnvironment(environment);
        helper.start(program, {mode});
        QVERIFY(helper.waitForFinished(20000));
        // Writing the report must not turn the crash into a normal exit: the parent still sees a
        // process ended by a signal.
        QCOMPARE(helper.exitStatus(), QProcess::CrashExit);

        const QStringList files = QDir(reports).entryList({QStringLiteral("crash-*.txt")}, QDir::Files);
        // Exactly one, also for the exception, where terminating and aborting could each have led
        // to a report.
        QCOMPARE(files.size(), 1);
        QFile file(QDir(reports).filePath(files.first()));
        QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        // The crash made the folder, for the user alone.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFileInfo(reports).permissions() & others, QFile::Permissions());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString report = QString::fromUtf8(file.readAll());
        QVERIFY2(!report.contains(home), qPrintable(report));
        QVERIFY(report.startsWith(QStringLiteral("Quorvalen crash report\n")));
        QVERIFY2(report.contains(event), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("log: Could not open ~/Documents/secret.txt")),
                 qPrintable(report));
        // The line break right after "report.pdf" shows that nothing of a query follows it.
        QVERIFY2(report.contains(QStringLiteral("navigation: opened url=file://~/report.pdf\n")),
                 qPrintable(report));
        QVERIFY(!report.contains(QStringLiteral("token=abc")));
        if (mode == QLatin1String("throw"))
            QVERIFY2(report.contains(QStringLiteral("runtime_error: ~/broken.json is unreadable")),
                     qPrintable(report));
        // The frames name the program by its path, home folder written as "~".
        const qsizetype backtrace = report.indexOf(QStringLiteral("backtrace:\n"));
        QVERIFY(backtrace >= 0);
        // The search starts at the backtrace heading, so a mention of the program earlier in the
        // report does not count.
        QVERIFY2(report.indexOf(QStringLiteral("~/.local/bin/crash_helper("), backtrace) > 0,
                 qPrintable(report));
    }
};

QUORVALEN_TEST_MAIN(TestCrashReports)
#include "tst_crashreports.moc"
