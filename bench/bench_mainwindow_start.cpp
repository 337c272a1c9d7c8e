// From exec to the main window's first paint with 200 fixture applications installed in the temporary home,
// on a real display (Xvfb with openbox), against a bare Qt Widgets program showing an empty window, in the
// same run. Each program is started ten times, alternately, and the minimum counts.
#include "BenchStarts.h"
#include "FixtureApps.h"
#include "XvfbSession.h"

#include <QTest>

#include <algorithm>

namespace {

constexpr int runs = 10;
constexpr int applications = 200;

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
            quorvalen << BenchStarts::timeToFirstPaint(QStringLiteral(QUORVALEN_BINARY),
                                                       XvfbSession::shared().environment());
            bare << BenchStarts::timeToFirstPaint(QStringLiteral(QUORVALEN_BARE_WINDOW),
                                                  XvfbSession::shared().environment());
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
