#pragma once

#include "Changelog.h"
#include "Profile.h"

#include <QList>
#include <QString>

#include <functional>

class AppModel;

// What the shell reads of, and asks of, the application model: the delegate's hooks, the flags the windows
// and menus read, and the few operations they call. The application model satisfies it through a small
// adapter; the shell never sees more of the model than this.
class ShellModel
{
public:
    // The settings window's pages, in order.
    enum class SettingsTab
    {
        general,
        webLinks
    };

    virtual ~ShellModel() = default;

    // The four callbacks through which the model reaches the shell, and the one start-up flag.
    virtual void setMessageHandler(std::function<bool(const QString&)> handler) = 0;
    virtual void setOnMenuBarVisibilityChange(std::function<void(bool)> handler) = 0;
    virtual void setOpenPreferences(std::function<void(SettingsTab)> handler) = 0;
    virtual void setOnRouterModeChange(std::function<void(bool)> handler) = 0;
    virtual void setHidesSetupWarnings(bool hides) = 0;
    // Reviews the setup files changed outside Quorvalen; may run modal alerts before it returns.
    virtual void reviewOutsideChanges() = 0;
    // A forward of this process has ended: what it recorded (a type handed back, say) joins the recent
    // changes, and the handlers it wrote are read again.
    virtual void forwardEnded() {}

    virtual bool showsMenuBarItem() const = 0;
    virtual bool isRouterMode() const = 0;
    virtual bool isApplying() const = 0;
    // In the model's own order, and by name (numbers in names by value, equal names in model order).
    virtual QList<Profile> profiles() const = 0;
    virtual QList<Profile> profilesByName() const = 0;
    // Ignored while another change runs; returns at once.
    virtual void apply(const Profile& profile) = 0;

    // Shows all types, then filters them by `filter`: selecting clears the filter, so the order is fixed.
    virtual void selectAllTypes() = 0;
    virtual void setExtensionFilter(const QString& filter) = 0;

    virtual SettingsTab preferencesTab() const = 0;
    // Re-reads the login-item state, then calls the open-preferences callback with `tab`.
    virtual void showPreferences(SettingsTab tab) = 0;

    virtual const QList<Changelog::Release>& changelog() const = 0;
    virtual void setShowingJump(bool showing) = 0;
    virtual void setShowingWhatsNew(bool showing) = 0;
    virtual void setShowingRouterIntro(bool showing) = 0;
    virtual void setWhatsNewHighlighted(bool highlighted) = 0;

    // The application model the main window's views are built over; none for a model that only plays the
    // shell's side (the shell's own tests), whose main window then has no content.
    virtual AppModel* applicationModel() { return nullptr; }
};
