#pragma once

#include <QByteArray>
#include <QString>

#include <variant>

// The user's store of secrets: generic items, each found by service and account. The platform supplies the
// real one; the logic above it runs against any store that tells "not there" apart from "not handed over".
class Keychain
{
public:
    virtual ~Keychain() = default;

    struct Found
    {
        QByteArray data;
    };
    // The store is sure that no such item exists. A store that cannot tell (a locked collection hides its
    // items) answers Unreadable instead, so an item that may exist is never added over.
    struct Missing
    {};
    // The store answered but did not hand the item over (refused, locked, damaged); the status is the
    // store's.
    struct Unreadable
    {
        int status = 0;
    };
    // Nothing answers as the store: no session bus, no such service, or no usable collection to add to. The
    // status, when there is one, is why.
    struct Unavailable
    {
        int status = 0;
    };
    struct Added
    {};
    // The store answered and refused to keep the item.
    struct Refused
    {
        int status = 0;
    };

    using Lookup = std::variant<Found, Missing, Unreadable, Unavailable>;
    using AddResult = std::variant<Added, Refused, Unavailable>;

    // May block while the store answers.
    virtual Lookup lookup(const QString& service, const QString& account) = 0;
    // Adds a new item. An item that exists already is never replaced: the add is refused instead. The label
    // names the item to a person looking at the store; it is not part of any lookup.
    virtual AddResult add(const QString& service, const QString& account, const QString& label,
                          const QByteArray& data) = 0;
    // Deletes every item of that service and account; the outcome is not reported.
    virtual void remove(const QString& service, const QString& account) = 0;

protected:
    Keychain() = default;
    Keychain(const Keychain&) = default;
    Keychain& operator=(const Keychain&) = default;
};
