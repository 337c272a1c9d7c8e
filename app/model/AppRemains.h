#pragma once

#include "AppRemainsService.h"
#include "LoginItemService.h"
#include "ports/Keychain.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Quorvalen's traces on a Linux desktop. Every path is built from the bundle identifier of Quorvalen's own
// Info.plist, which a resources folder named by the environment can replace: only a plain reverse-DNS
// identifier (two or more parts of ASCII letters, digits, "-" and "_", joined by ".") names anything, and
// with any other identifier the steps that build paths from it remove nothing.
class AppRemains final : public AppRemainsService
{
public:
    // `removeSettings` removes the whole settings file, `keychain` holds the integrity key, `loginItem` is
    // launch at login: the platform's, as the program uses them.
    AppRemains(const QString& bundleIdentifier, std::shared_ptr<LoginItemService> loginItem,
               std::shared_ptr<Keychain> keychain, std::function<void()> removeSettings);

    static bool isPlainIdentifier(const QString& identifier);

    void removeLoginItem() override;
    // Nothing without a plain identifier.
    void removeDefaults() override;
    // "$XDG_CACHE_HOME/<identifier>"; "<identifier>.desktop" in "$XDG_DATA_HOME/applications" when Quorvalen
    // registered it there itself (then that folder's desktop database forgets it); the crash reports in
    // "$XDG_STATE_HOME/Quorvalen/crash-reports". Each is removed by its exact name, a link as a link. Nothing
    // without a plain identifier. The content types Quorvalen added for the user stay: restored defaults may
    // name them.
    void removeSystemLeftovers() override;
    // A Linux program has no bundle of its own to move: the package manager removes it.
    bool trashBundle() override { return false; }

    // The folders the steps work in, read from the environment at each call.
    static QString cacheHome();
    static QString dataHome();
    static QString stateHome();

private:
    std::optional<QString> m_identifier;
    std::shared_ptr<LoginItemService> m_loginItem;
    std::shared_ptr<Keychain> m_keychain;
    std::function<void()> m_removeSettings;
};
