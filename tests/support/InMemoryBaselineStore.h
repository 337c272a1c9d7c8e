#pragma once

#include "BaselineStoring.h"

// Baselines in memory with the file store's rule: the first handler recorded for an association stays.
// `saves` counts the records that added something, as the file store saves only then.
class InMemoryBaselineStore final : public BaselineStoring
{
public:
    QMap<QString, Runner> all() const override { return m_handlers; }
    std::optional<Runner> handler(const Association& association) const override
    {
        const QString key = association.key();
        if (!m_handlers.contains(key))
            return std::nullopt;
        return m_handlers.value(key);
    }
    void record(const QMap<QString, Runner>& handlers) override
    {
        bool added = false;
        for (auto it = handlers.cbegin(); it != handlers.cend(); ++it) {
            if (!m_handlers.contains(it.key())) {
                m_handlers.insert(it.key(), it.value());
                added = true;
            }
        }
        if (added)
            ++saves;
    }

    int saves = 0;

private:
    QMap<QString, Runner> m_handlers;
};
