#pragma once

#include "InMemoryDiscovery.h"
#include "InMemoryRegistry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

// Holds the threads that reach it while closed, so a test can keep detached work in flight. Open it before
// the test ends: nothing else lets a held thread go.
class Gate
{
public:
    void close()
    {
        QMutexLocker lock(&m_mutex);
        m_open = false;
    }
    void open()
    {
        QMutexLocker lock(&m_mutex);
        m_open = true;
        m_opened.wakeAll();
    }
    void pass() const
    {
        QMutexLocker lock(&m_mutex);
        ++m_held;
        while (!m_open)
            m_opened.wait(&m_mutex);
        --m_held;
        ++passed;
    }
    // Waits until `count` threads are held, letting the GUI thread's events run meanwhile: the model's tasks
    // start from there.
    bool waitForHeld(int count, int timeoutMs = 5000) const
    {
        QDeadlineTimer deadline(timeoutMs);
        while (true) {
            {
                QMutexLocker lock(&m_mutex);
                if (m_held >= count)
                    return true;
            }
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents();
            QThread::msleep(2);
        }
    }

    mutable std::atomic_int passed{0};

private:
    mutable QMutex m_mutex;
    mutable QWaitCondition m_opened;
    mutable int m_held = 0;
    bool m_open = true;
};

// A registry whose default-handler questions wait at a gate: a refresh of the picture waits there.
class GatedRegistry final : public InMemoryRegistry
{
public:
    Gate gate;

    std::optional<AppRef> defaultApplicationForType(const QString& type) const override
    {
        gate.pass();
        return InMemoryRegistry::defaultApplicationForType(type);
    }
    std::optional<AppRef> defaultApplicationForScheme(const QString& scheme) const override
    {
        gate.pass();
        return InMemoryRegistry::defaultApplicationForScheme(scheme);
    }
};

// An app scan that waits at a gate: a full read of the picture waits there.
class GatedDiscovery final : public TypeDiscovery
{
public:
    Gate gate;
    DiscoveredTypes found;

    DiscoveredTypes discover() const override
    {
        gate.pass();
        return found;
    }
};
