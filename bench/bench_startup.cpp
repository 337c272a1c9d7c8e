// From exec to the main window's first paint, on a real display (Xvfb with openbox), against a bare Qt
// Widgets program showing an empty window, in the same run. Each program is started ten times, alternately,
// and the minimum counts; the first Quorvalen start also registers its desktop entry in the temporary home.
#include "BenchStarts.h"
#include "XvfbSession.h"

#include <QTest>

#include <algorithm>

namespace {

constexpr int runs = 10;

} // namespace

class BenchStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        qInfo("exec to first paint, minimum of %d: quorvalen %.1f ms, bare Qt Widgets window %.1f ms "
              "(medians %.1f ms and %.1f ms)",
              runs, quorvalen.first(), bare.first(), quorvalen[runs / 2], bare[runs / 2]);
    }
};

QUORVALEN_DISPLAY_TEST_MAIN(BenchStartup)
#include "bench_startup.moc"
