#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// Quorvalen's own bundle: its identifier, its location and its Info values. The platform loads it from the
// installed Info.plist at start-up; tests set a fixture.
struct BundleInfo
{
    QString identifier;
    // The location of Quorvalen's own bundle (its desktop entry on Linux); may be empty before registration.
    QString bundlePath;
    QVariantMap info;

    bool contains(const QString& key) const { return info.contains(key); }
    QVariant value(const QString& key) const { return info.value(key); }

    // The identifier Quorvalen is built with, for a bundle that names none.
    static QString builtInIdentifier();

    static BundleInfo main();
    static void setMain(const BundleInfo& info);

    bool operator==(const BundleInfo&) const = default;
};
