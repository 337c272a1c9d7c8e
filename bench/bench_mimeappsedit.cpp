#include "MimeAppsFile.h"
#include "TestHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <sys/resource.h>

namespace {

long peakResidentMegabytes()
{
    struct rusage usage
    {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

// The editor on an outsized mimeapps.list: 50 MB whose edited key is repeated two million times, as a broken
// tool might leave it. One update locks, reads, parses, folds the repeats, writes, checks and renames; it
// must stay linear. Prints the peak resident memory before and after.
class BenchMimeAppsEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void repeatedKey_50MB()
    {
        const QString list = QDir(TestHome::configHome()).filePath(QStringLiteral("mimeapps.list"));
        {
            QFile file(list);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("# written by a tool that appends\n[Default Applications]\n");
            const QByteArray repeat("text/plain=old.desktop;\n");
            QByteArray chunk;
            for (int i = 0; i < 1000; ++i)
                chunk += repeat;
            for (int i = 0; i < 2000; ++i)
                file.write(chunk);
            file.write("[Added Associations]\n");
            const QByteArray filler = QByteArray("x-test/filler=") + QByteArray(200, 'a') + ".desktop;\n";
            while (file.size() < 50 * 1000 * 1000)
                file.write(filler);
        }
        qInfo("list: %lld bytes; peak memory before the edit: %ld MB", QFileInfo(list).size(),
              peakResidentMegabytes());
        // Timed once by hand: a second run would find the repeats gone.
        QElapsedTimer timer;
        timer.start();
        const auto written = MimeAppsFile::update(list, [](MimeAppsList& parsed) {
            return parsed.setDefault(QStringLiteral("text/plain"), QStringLiteral("org.example.New.desktop"));
        });
        QVERIFY(written);
        qInfo("edit: %lld ms; peak memory after it: %ld MB; list now %lld bytes", timer.elapsed(),
              peakResidentMegabytes(), QFileInfo(list).size());
    }
};

QUORVALEN_TEST_MAIN(BenchMimeAppsEdit)
#include "bench_mimeappsedit.moc"
