#pragma once

#include "Signposts.h"

#include <QMutex>
#include <QStringList>

#include <memory>

// Records every interval as "begin:<name>" and "end:<name>", in order, from any thread.
class RecordingSignpostSink final : public SignpostSink
{
public:
    void begin(const char* name) override { record(QStringLiteral("begin:"), name); }
    void end(const char* name) override { record(QStringLiteral("end:"), name); }

    QStringList events() const
    {
        QMutexLocker lock(&m_mutex);
        return m_events;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_events.clear();
    }

private:
    void record(const QString& prefix, const char* name)
    {
        QMutexLocker lock(&m_mutex);
        m_events.append(prefix + QString::fromUtf8(name));
    }

    mutable QMutex m_mutex;
    QStringList m_events;
};

// Installs a recording sink for the life of a scope and restores the previous one afterwards.
class ScopedSignpostRecording
{
public:
    ScopedSignpostRecording()
        : m_sink(std::make_shared<RecordingSignpostSink>())
        , m_previous(Signposts::setSink(m_sink))
    {}
    ~ScopedSignpostRecording() { Signposts::setSink(m_previous); }
    ScopedSignpostRecording(const ScopedSignpostRecording&) = delete;
    ScopedSignpostRecording& operator=(const ScopedSignpostRecording&) = delete;

    QStringList events() const { return m_sink->events(); }

private:
    std::shared_ptr<RecordingSignpostSink> m_sink;
    std::shared_ptr<SignpostSink> m_previous;
};
