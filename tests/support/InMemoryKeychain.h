#pragma once

#include "ports/Keychain.h"

#include <QMap>
#include <QPair>

#include <optional>

// A keychain in memory that counts what it is asked and can be told to fail the way a real one does.
class InMemoryKeychain : public Keychain
{
public:
    struct Item
    {
        QByteArray data;
        QString label;
    };

    // Answers every lookup or add with this outcome instead of consulting the items.
    std::optional<Lookup> lookupOutcome;
    std::optional<AddResult> addOutcome;

    QMap<QPair<QString, QString>, Item> items;
    int lookups = 0;
    int adds = 0;
    int removals = 0;

    int calls() const { return lookups + adds + removals; }

    Lookup lookup(const QString& service, const QString& account) override
    {
        ++lookups;
        if (lookupOutcome)
            return *lookupOutcome;
        const auto item = items.constFind({service, account});
        if (item == items.cend())
            return Missing{};
        return Found{item->data};
    }

    AddResult add(const QString& service, const QString& account, const QString& label,
                  const QByteArray& data) override
    {
        ++adds;
        if (addOutcome)
            return *addOutcome;
        if (items.contains({service, account}))
            return Refused{1004};
        items.insert({service, account}, Item{data, label});
        return Added{};
    }

    void remove(const QString& service, const QString& account) override
    {
        ++removals;
        items.remove({service, account});
    }
};
