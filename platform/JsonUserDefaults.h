#pragma once

#include "UserDefaults.h"

#include <QString>

// User defaults as one JSON object in a file (by default $XDG_CONFIG_HOME/<bundle identifier>.json). Every
// read goes to the file and every write is a locked, atomic read-modify-write, because forward-only Quorvalen
// processes share the settings with the main one.
class JsonUserDefaults final : public UserDefaults
{
public:
    explicit JsonUserDefaults(const QString& path);

    // "<identifier>.json" in the configuration home; an identifier that is not plain reverse-DNS names no
    // file, and the one Quorvalen is built with is taken instead.
    static QString standardPath(const QString& bundleIdentifier);

    std::optional<QVariant> value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;

    // Removes the whole settings file.
    void removeDomain();

    const QString& path() const { return m_path; }

    // How long a write waits for another process's lock on the file.
    static constexpr int lockTimeoutMs = 5000;

private:
    QVariantMap readAll() const;
    // The file is missing or holds settings: a write may replace it.
    bool isReadable() const;
    void modify(const QString& key, const std::optional<QVariant>& value);

    QString m_path;
};
