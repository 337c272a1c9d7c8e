#include "FifoProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FifoProbe::FifoProbe(const QString& path)
    : m_path(path)
    , m_encoded(QFile::encodeName(path))
{
    QDir().mkpath(QFileInfo(path).path());
    if (::mkfifo(m_encoded.constData(), 0600) != 0)
        qFatal("cannot make the FIFO %s", m_encoded.constData());
    m_thread = std::thread([this] { watch(); });
}

FifoProbe::~FifoProbe()
{
    m_stop = true;
    m_thread.join();
}

void FifoProbe::watch()
{
    while (!m_stop) {
        // Opening the writing end without waiting succeeds only while a reader has the FIFO open.
        const int fd = ::open(m_encoded.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            struct stat info
            {};
            // What replaced the FIFO since (a regular file written there) is nobody reading it.
            if (::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode))
                ++m_opens;
            ::close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
