#pragma once

#include "LoginItemService.h"

#include <QString>

// Launch at login on Linux: an XDG autostart entry, "$XDG_CONFIG_HOME/autostart/<bundle id>.desktop", that
// starts the running executable. It counts as registered while it is a regular file, reads as a desktop entry
// and is not hidden; an entry that does not read is not registered, and registering replaces it.
class LoginItem final : public LoginItemService
{
public:
    static inline const QString fileName = QStringLiteral("org.quorvalen.Quorvalen.desktop");

    // `folder`: the autostart folder; `executable`: the program the entry starts.
    LoginItem(const QString& folder = standardFolder(), const QString& executable = runningExecutable());

    // "autostart" in $XDG_CONFIG_HOME, else in ~/.config.
    static QString standardFolder();
    static QString runningExecutable();

    QString entryPath() const;
    // The entry's text: the executable quoted for the Exec key, without field codes (nothing is opened).
    QByteArray entry() const;

    bool isEnabled() const override;
    std::expected<void, QString> set(bool enabled) override;

private:
    QString m_folder;
    QString m_executable;
};
