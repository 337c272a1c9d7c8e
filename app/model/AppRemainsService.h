#pragma once

// Quorvalen's own traces outside its data folders, removed at the end of an uninstall, in the order declared.
// None of the steps reports a failure: an item that cannot be removed stays, and the next step still runs.
class AppRemainsService
{
public:
    virtual ~AppRemainsService() = default;

    // Quorvalen no longer starts at login.
    virtual void removeLoginItem() = 0;
    // The settings file, then the integrity key.
    virtual void removeDefaults() = 0;
    // What the desktop keeps for Quorvalen elsewhere: its cache, its own registration, crash reports.
    virtual void removeSystemLeftovers() = 0;
    // Moves the program itself away; false when it stays for the package manager to remove.
    virtual bool trashBundle() = 0;

protected:
    AppRemainsService() = default;
    AppRemainsService(const AppRemainsService&) = default;
    AppRemainsService& operator=(const AppRemainsService&) = default;
};
