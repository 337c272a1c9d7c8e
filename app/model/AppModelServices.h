#pragma once

#include "Alerts.h"
#include "AppRemainsService.h"
#include "DesktopActions.h"
#include "LoginItemService.h"
#include "Panels.h"
#include "UserDefaults.h"

#include <functional>
#include <memory>

// Everything the model asks of the desktop besides the association environment. The program hands in the
// Linux implementations; a test hands in doubles whose next answers it sets. None may be null.
struct AppModelServices
{
    // The standard user defaults: "sidebarMode" and "showsMenuBarItem" live here.
    std::shared_ptr<UserDefaults> defaults;
    std::shared_ptr<Alerts> alerts;
    std::shared_ptr<Panels> panels;
    std::shared_ptr<LoginItemService> loginItem;
    std::shared_ptr<DesktopActions> desktop;
    // Quorvalen's traces outside its data folders, removed by an uninstall.
    std::shared_ptr<AppRemainsService> remains{};
    // Whether this is the newest system, where a profile that needs several prompts is confirmed first.
    // Never true on Linux, which asks for no prompts.
    std::function<bool()> isNewestSystem = [] { return false; };
};
