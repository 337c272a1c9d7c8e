#include "ProcessEnd.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

// A process that ends right after its work leaves no inotify watch for the kernel to take apart while it
// ends, and its threads run where the last of them is woken at once. What is read here is what the kernel
// itself lists, so a kernel that lists it differently fails the test instead of slowing every forward.
class TestProcessEnd : public QObject
{
    Q_OBJECT

private:
    static int watchesOf(int instance)
    {
        QFile info(QStringLiteral("/proc/self/fdinfo/%1").arg(instance));
        if (!info.open(QIODevice::ReadOnly))
            return -1;
        int watches = 0;
        for (const QByteArray& line : info.readAll().split('\n'))
            watches += line.startsWith("inotify wd:") ? 1 : 0;
        return watches;
    }

    static QList<int> cpusOf(pid_t thread)
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (::sched_getaffinity(thread, sizeof set, &set) != 0)
            return {};
        QList<int> cpus;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &set))
                cpus.append(cpu);
        }
        return cpus;
    }

private Q_SLOTS:
    void watchesAreRemovedAndThreadsShareOneCpu()
    {
        const int instance = ::inotify_init1(IN_CLOEXEC);
        QVERIFY(instance >= 0);
        for (const QString& name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
            const QByteArray folder = QFile::encodeName(TestHome::makeFolder(name));
            QVERIFY(::inotify_add_watch(instance, folder.constData(), IN_CREATE | IN_DELETE) > 0);
        }
        QCOMPARE(watchesOf(instance), 3);
        const int other = ::eventfd(0, EFD_CLOEXEC);

        std::atomic<pid_t> helper{0};
        std::atomic<bool> done{false};
        std::thread waiting([&] {
            helper = ::gettid();
            while (!done)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        while (helper == 0)
            std::this_thread::yield();

        ProcessEnd::prepare();

        QCOMPARE(watchesOf(instance), 0);
        // Still an instance: only its watches went.
        QVERIFY(::fcntl(instance, F_GETFD) >= 0);
        QVERIFY(::fcntl(other, F_GETFD) >= 0);
        const QList<int> own = cpusOf(::gettid());
        QCOMPARE(own.size(), 1);
        QCOMPARE(cpusOf(helper), own);

        done = true;
        waiting.join();
        ::close(other);
        ::close(instance);
    }
};

QUORVALEN_TEST_MAIN(TestProcessEnd)
#include "tst_processend.moc"
