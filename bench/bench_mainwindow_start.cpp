// From exec to the main window's first paint with 200 fixture applications installed in the temporary home,
// on a real display (Xvfb with openbox), against a bare Qt Widgets program showing an empty window, in the
// same run. Each program is started ten times, alternately, and the minimum counts.
#include "FixtureApps.h"
#include "XvfbSession.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>

namespace {

constexpr int runs = 10;
constexpr int applications = 200;

// Milliseconds from starting `program` to its "painted" line; negative when it never came.
double timeToFirstPaint(const QString& program)
{
    QProcess process;
    QProcessEnvironment environment = XvfbSession::shared().environment();
    environment.insert(QStringLiteral("QUORVALEN_EXIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program);
    while (!process.canReadLine() && process.waitForReadyRead(20000)) {
    }
    const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    const bool painted = process.readLine().trimmed() == "painted";
    if (!process.waitForFinished(10000))
        process.kill();
    return painted ? elapsed : -1;
}

} // namespace

class BenchMainWindowStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Each app opens a type of its own and one of a few shared ones, as installed desktops do.
        const QStringList shared = {QStringLiteral("text/plain"), QStringLiteral("image/png"),
                                    QStringLiteral("application/pdf"), QStringLiteral("text/html")};
        for (int i = 0; i < applications; ++i) {
            const QString id = QStringLiteral("org.example.Bench%1").arg(i, 3, 10, QLatin1Char('0'));
            FixtureApps::install(
                {id,
                 QStringLiteral("Bench App %1").arg(i),
                 {QStringLiteral("application/x-bench-%1").arg(i), shared[i % shared.size()]}});
        }
        FixtureApps::refreshDatabase();
    }

    void execToFirstPaint()
    {
        QList<double> quorvalen;
        QList<double> bare;
        for (int run = 0; run < runs; ++run) {
            quorvalen << timeToFirstPaint(QStringLiteral(QUORVALEN_BINARY));
            bare << timeToFirstPaint(QStringLiteral(QUORVALEN_BARE_WINDOW));
        }
        QVERIFY(std::ranges::all_of(quorvalen, [](double ms) { return ms >= 0; }));
        QVERIFY(std::ranges::all_of(bare, [](double ms) { return ms >= 0; }));
        std::ranges::sort(quorvalen);
        std::ranges::sort(bare);
        qInfo(
            "exec to main window first paint with %d apps, minimum of %d: quorvalen %.1f ms, bare Qt Widgets "
            "window %.1f ms (medians %.1f ms and %.1f ms)",
            applications, runs, quorvalen.first(), bare.first(), quorvalen[runs / 2], bare[runs / 2]);
    }
};

QUORVALEN_DISPLAY_TEST_MAIN(BenchMainWindowStart)
#include "bench_mainwindow_start.moc"
