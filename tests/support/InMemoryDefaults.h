#pragma once

#include "UserDefaults.h"

#include <QMutex>
#include <QVariantMap>

// User defaults held in memory, for tests that do not need the settings file.
class InMemoryDefaults final : public UserDefaults
{
public:
    // An injected failure: while set, writes and removals are dropped, as a settings file that cannot be
    // written drops them (file permissions cannot make a write fail for root).
    bool refusesWrites = false;

    std::optional<QVariant> value(const QString& key) const override
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_values.constFind(key);
        if (it == m_values.constEnd())
            return std::nullopt;
        return *it;
    }
    void setValue(const QString& key, const QVariant& value) override
    {
        QMutexLocker lock(&m_mutex);
        if (!refusesWrites)
            m_values.insert(key, value);
    }
    void remove(const QString& key) override
    {
        QMutexLocker lock(&m_mutex);
        if (!refusesWrites)
            m_values.remove(key);
    }

private:
    mutable QMutex m_mutex;
    QVariantMap m_values;
};
