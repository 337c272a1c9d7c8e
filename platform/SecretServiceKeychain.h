#pragma once

#include "ports/Keychain.h"

// The keychain on Linux: the Secret Service (gnome-keyring, KeePassXC, …) through libsecret. Items carry the
// attributes "service" and "account" under one schema whose name never changes; the secret is stored as raw
// bytes and added to the default collection.
//
// Statuses, as logged, identify the failure's GError: 1000 + code for the Secret Service's own errors
// (1002: the collection is locked), 2000 + code for D-Bus errors (2009: access denied, 2012/2020: timed out),
// 3000 + code for I/O errors, 4000 when libsecret itself cannot be loaded, 9000 + code for any other
// domain.
//
// Unavailable means no Secret Service answers: the session bus cannot be reached or is gone, nothing owns or
// can be started as the service, or (when adding) the default collection does not exist. A locked collection
// does answer: its refusal is reported, so an item it may hold is never replaced by a key kept elsewhere.
class SecretServiceKeychain final : public Keychain
{
public:
    Lookup lookup(const QString& service, const QString& account) override;
    AddResult add(const QString& service, const QString& account, const QString& label,
                  const QByteArray& data) override;
    void remove(const QString& service, const QString& account) override;
};
