#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <thread>

// A FIFO where a program expects a file, as another program may leave one, and a probe that notes whether
// anything opened it for reading. A reader that opens it as a file would wait for a writer for ever; the
// probe is that writer (it opens the FIFO and closes it at once, so the reader sees an empty file), so code
// that still opens it fails its test instead of hanging it.
class FifoProbe
{
public:
    // Makes the FIFO (and its folders); a FIFO that cannot be made ends the test run.
    explicit FifoProbe(const QString& path);
    ~FifoProbe();
    FifoProbe(const FifoProbe&) = delete;
    FifoProbe& operator=(const FifoProbe&) = delete;

    const QString& path() const { return m_path; }
    bool wasOpened() const { return m_opens.load() > 0; }

private:
    void watch();

    QString m_path;
    QByteArray m_encoded;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_opens{0};
    std::thread m_thread;
};
