#include "FileLock.h"
#include "TestHome.h"

#include <QDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// One take and release of a free lock, as every write of a list, the routes or the settings makes, against
// the floor of the same file made, locked, written and removed with bare system calls in the same folder.
class BenchFileLock : public QObject
{
    Q_OBJECT

    QString m_folder;

private Q_SLOTS:
    void initTestCase() { m_folder = TestHome::makeFolder(QStringLiteral("bench")); }

    void takeAndRelease()
    {
        const QString lockPath = QDir(m_folder).filePath(QStringLiteral("mimeapps.list.lock"));
        QBENCHMARK
        {
            const auto lock = FileLock::take(lockPath, 0);
            if (!lock)
                QFAIL(qPrintable(lock.error().reason));
        }
    }

    void bareCallsFloor()
    {
        const QByteArray path = QFile::encodeName(QDir(m_folder).filePath(QStringLiteral("bare.lock")));
        const QByteArray lines = "12345\nquorvalen\nhost\n";
        QBENCHMARK
        {
            const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
                ::pwrite(fd, lines.constData(), size_t(lines.size()), 0) != lines.size())
                QFAIL("the bare lock could not be made");
            ::unlink(path.constData());
            ::close(fd);
        }
    }
};

QUORVALEN_TEST_MAIN(BenchFileLock)
#include "bench_filelock.moc"
