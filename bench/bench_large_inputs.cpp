// Timings on large outside input, one case and size per process so that the peak memory is the case's own:
//
//   bench_large_inputs mimetype  <megabytes>   one desktop entry whose MimeType= line is that long, scanned
//   bench_large_inputs snapshots <count>       that many signed snapshot files, listed, then one more saved
//   bench_large_inputs routes    <megabytes>   a routes.json that large, read, then one route changed and
//   saved
//
// Inputs are written straight to files in the temporary home, so making them costs no memory, and flushed to
// the disk before the clock starts: otherwise the first save's own sync pays for writing them. Run each case
// at a few sizes (say a quarter, a half and all of 10 MB, 100,000 files and 200 MB) to see that time and
// memory grow linearly; build with -DCMAKE_BUILD_TYPE=Release for figures worth comparing.

#include "DesktopBundleReader.h"
#include "FileRouteStore.h"
#include "FileSnapshotStore.h"
#include "InstalledAppScanner.h"
#include "JSONFile.h"
#include "PlistReader.h"
#include "TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace {

const IntegrityKey key(QByteArray(32, 'k'), false);

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void report(const char* what, qint64 size, const QElapsedTimer& timer)
{
    std::printf("%-28s size %-10lld %9.3f s   peak memory %8.1f MB\n", what, static_cast<long long>(size),
                static_cast<double>(timer.nsecsElapsed()) / 1e9, peakMegabytes());
    std::fflush(stdout);
}

// The inputs made so far reach the disk before anything is timed.
void settle()
{
    ::sync();
}

void openForWriting(QFile& file)
{
    QDir().mkpath(QFileInfo(file.fileName()).path());
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(file.fileName()));
}

void mimeTypeLine(qint64 megabytes)
{
    const QString root = TestHome::makeFolder(QStringLiteral("applications"));
    QFile file(root + QStringLiteral("/org.example.Long.desktop"));
    openForWriting(file);
    file.write("[Desktop Entry]\nType=Application\nName=Long\nExec=true\nMimeType=");
    qint64 written = 0;
    for (qint64 i = 0; written < megabytes * 1024 * 1024; ++i) {
        const QByteArray type =
            (i % 4 == 3 ? "x-scheme-handler/s" : "application/x-long-type-") + QByteArray::number(i) + ';';
        file.write(type);
        written += type.size();
    }
    file.write("text/plain;\n");
    file.close();
    settle();

    const InstalledAppScanner scanner({root}, InstalledAppScanner::defaultMaxDepth,
                                      std::make_shared<DesktopBundleReader>(std::make_shared<PlistReader>()));
    QElapsedTimer timer;
    timer.start();
    const DiscoveredTypes found = scanner.discover();
    report("MimeType= line, scan", megabytes, timer);
    std::printf("  %lld extensions, %lld schemes\n", static_cast<long long>(found.extensions.size()),
                static_cast<long long>(found.schemes.size()));
}

void snapshotFiles(qint64 count)
{
    const QString folder = TestHome::makeFolder(QStringLiteral("snapshots"));
    const QDateTime base(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    for (qint64 i = 0; i < count; ++i) {
        const HandlerSnapshotEntry entry{Target::ext(QStringLiteral("pdf")),
                                         Association::contentType(QStringLiteral("application/pdf")),
                                         QStringLiteral("org.example.Viewer"),
                                         QStringLiteral("/usr/share/applications/org.example.Viewer.desktop"),
                                         false,
                                         std::nullopt};
        const HandlerSnapshot snapshot{QUuid::createUuid().toString(QUuid::WithoutBraces),
                                       base.addSecs(i),
                                       QStringLiteral("Work"),
                                       QStringLiteral("Viewer"),
                                       {entry}};
        QFile file(folder + u'/' + snapshot.id + QStringLiteral(".json"));
        openForWriting(file);
        file.write(JSONFile::encode(snapshot.signedWith(key)));
    }

    settle();
    FileSnapshotStore store(folder, key, 20);
    QElapsedTimer timer;
    timer.start();
    const qsizetype listed = store.snapshots().size();
    report("snapshot files, list", count, timer);
    std::printf("  %lld listed\n", static_cast<long long>(listed));

    HandlerSnapshot newest = store.snapshots().first();
    newest.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    timer.restart();
    store.save(newest);
    report("snapshot files, save+prune", count, timer);
    std::printf("  %lld files left\n", static_cast<long long>(QDir(folder).entryList(QDir::Files).size()));
}

void routesJson(qint64 megabytes)
{
    const QString path = TestHome::makeFolder(QStringLiteral("routes")) + QStringLiteral("/routes.json");
    QFile file(path);
    openForWriting(file);
    file.write("[\n");
    qint64 written = 0;
    qint64 routes = 0;
    for (; written < megabytes * 1024 * 1024; ++routes) {
        const Route route(
            QStringLiteral("application/x-type-%1").arg(routes),
            QStringLiteral("org.example.App%1").arg(routes % 1000),
            QStringLiteral("/usr/share/applications/org.example.App%1.desktop").arg(routes % 1000));
        const QByteArray bytes = (routes ? ",\n" : "") + JSONFile::encode(route.signedWith(key));
        file.write(bytes);
        written += bytes.size();
    }
    file.write("\n]");
    file.close();
    settle();

    QElapsedTimer timer;
    timer.start();
    FileRouteStore store(path, key);
    report("routes.json, read", megabytes, timer);
    std::printf("  %lld routes trusted of %lld\n", static_cast<long long>(store.all().size()),
                static_cast<long long>(routes));

    timer.restart();
    store.remove(QStringLiteral("application/x-type-0"));
    (void)QCoro::waitFor(store.commit());
    report("routes.json, change+save", megabytes, timer);
}

} // namespace

int main(int argc, char** argv)
{
    TestHome::setUpProcess();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: %s mimetype|snapshots|routes <size>\n", argv[0]);
        return 2;
    }
    const qint64 size = args.at(2).toLongLong();
    if (args.at(1) == QLatin1String("mimetype"))
        mimeTypeLine(size);
    else if (args.at(1) == QLatin1String("snapshots"))
        snapshotFiles(size);
    else if (args.at(1) == QLatin1String("routes"))
        routesJson(size);
    else
        return 2;
    return 0;
}
