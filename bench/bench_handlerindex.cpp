// The full handler-cache read through the live environment (the handler index) against the bare GIO loop
// over the same associations, at 50, 200 and 1,000 fixture applications over the system MIME database:
// a cold (first) read, a warm one (median of five), and one after a single change of mimeapps.list (median of
// five changes, each read once). GIO reads the desktop's folders once per process, so each size runs in a
// process of its own with its own temporary home:
//   bench_handlerindex              all three sizes, one line each
//   bench_handlerindex --apps N     one size
#include "AssocEnvironment.h"
#include "BenchApps.h"
#include "GioHandlerDatabase.h"
#include "LinuxPlatform.h"
#include "MimeBridge.h"
#include "OwnEntryFixture.h"
#include "Resources.h"
#include "TestHome.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gio/gio.h>

#include <algorithm>
#include <cstdio>

namespace {

double millis(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

double medianOf(QList<double> times)
{
    std::ranges::sort(times);
    return times[times.size() / 2];
}

double median(const std::function<void()>& work, int runs)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i)
        times.append(millis(work));
    return medianOf(std::move(times));
}

std::optional<QString> gioDefault(const QString& type)
{
    GAppInfo* info = g_app_info_get_default_for_type(type.toUtf8().constData(), FALSE);
    if (!info)
        return std::nullopt;
    QString id = QString::fromUtf8(g_app_info_get_id(info));
    g_object_unref(info);
    return id;
}

int measure(int apps)
{
    BenchApps::install(apps);
    const ProxyApp proxy = OwnEntryFixture::install();
    const AssocEnvironment env =
        LinuxPlatform::environment(proxy, Resources::path(QStringLiteral("groups.json")));
    QList<Target> targets;
    for (const FileGroup& group : env.groupStore().load())
        targets += group.targets;
    const auto read = [&] {
        auto reading = env.readCache(targets, {}, {});
        return QCoro::waitFor(std::move(reading));
    };

    HandlerCache cache;
    const double indexCold = millis([&] { cache = read(); });
    const double indexWarm = median([&] { read(); }, 5);

    // The same associations in GIO's own names.
    const GioHandlerDatabase names(BundleReading::installed());
    QStringList types;
    for (const QString& key : cache.candidates.keys()) {
        const Association association = Association::fromKey(key);
        const auto type = association.isScheme() ? std::optional(MimeBridge::schemeType(association.text()))
                                                 : names.systemType(association.text());
        if (type)
            types.append(*type);
    }
    const double gioCold = millis([&] { BenchApps::bareGioQueries(types); });
    const double gioWarm = median([&] { BenchApps::bareGioQueries(types); }, apps >= 1000 ? 3 : 5);

    // One default changed behind everyone's back, the way another program writes it; then the other way back,
    // and so on, each change followed by one read of each side.
    const QString text = QStringLiteral("text/plain");
    const QList<AppRef> others = cache.candidates.value(text);
    if (others.size() < 2)
        qFatal("fewer than two applications for text/plain");
    QList<double> indexChanges;
    QList<double> gioChanges;
    for (int change = 0; change < 5; ++change) {
        const QString chosen = others.at(change % 2 == 0 ? others.size() - 1 : 0).url.fileName();
        TestHome::writeFile(GioHandlerDatabase::userList(),
                            "[Default Applications]\ntext/plain=" + chosen.toUtf8() + '\n');
        indexChanges.append(millis([&] { cache = read(); }));
        if (!cache.handlersByAssociation.contains(text) ||
            cache.handlersByAssociation.value(text).url.fileName() != chosen)
            qFatal("the read after the change does not show it");
        QDeadlineTimer deadline(10000);
        while (gioDefault(text) != chosen && !deadline.hasExpired())
            QThread::msleep(5);
        gioChanges.append(millis([&] { BenchApps::bareGioQueries(types); }));
    }
    const double indexChanged = medianOf(indexChanges);
    const double gioChanged = medianOf(gioChanges);

    std::printf("%5d apps, %4lld associations | index: cold %7.1f ms, warm %7.1f ms, after a change %7.1f ms"
                " | GIO loop: cold %7.1f ms, warm %7.1f ms, after a change %7.1f ms"
                " | ratio: cold %.2f, warm %.3f, after a change %.3f\n",
                apps, qlonglong(types.size()), indexCold, indexWarm, indexChanged, gioCold, gioWarm,
                gioChanged, indexCold / gioCold, indexWarm / gioWarm, indexChanged / gioChanged);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--apps") {
        TestHome::setUpProcess();
        QCoreApplication app(argc, argv);
        return measure(QByteArray(argv[2]).toInt());
    }
    QCoreApplication app(argc, argv);
    for (const int apps : {50, 200, 1000}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--apps"), QString::number(apps)});
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            return 1;
    }
    return 0;
}
