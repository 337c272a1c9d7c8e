#pragma once

#include "AppDelegate.h"
#include "AppModelProbe.h"
#include "AppModelShellAdapter.h"
#include "LinuxPlatform.h"
#include "LiveModel.h"
#include "LoginItem.h"
#include "ModelDoubles.h"
#include "ShellDoubles.h"
#include "ShellWindow.h"
#include "SidebarClick.h"
#include "UninstallSheet.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

// The shell as the program builds it over a live model of the test home, its main window shown, with the
// alerts and the desktop's actions a test reads afterwards.
class LiveShell
{
public:
    explicit LiveShell(const ProxyApp& proxy, const QStringList& declaredTypes = {})
    {
        const PlatformPorts ports = LinuxPlatform::ports();
        const auto defaults =
            std::make_shared<JsonUserDefaults>(JsonUserDefaults::standardPath(proxy.bundleID));
        AppDelegate::Services services;
        services.makeModel = [this, proxy, ports, defaults, declaredTypes] {
            auto adapter = std::make_unique<AppModelShellAdapter>(startLiveModel(
                proxy, ports, defaults,
                AppModelServices{defaults, alerts, panels, std::make_shared<LoginItem>(), desktop},
                declaredTypes));
            m_model = &adapter->model();
            return adapter;
        };
        services.forwarder = std::make_shared<ManualForwarder>();
        services.scheduler = std::make_shared<ManualScheduler>();
        services.app = std::make_shared<RecordingAppActions>();
        services.defaults = defaults;
        services.bundle = BundleInfo{proxy.bundleID, {}, {}};
        m_delegate = std::make_unique<AppDelegate>(std::move(services));
        m_delegate->showWindow();
    }

    // None until the window has made it.
    AppModel* model() const { return m_model; }
    AppDelegate& delegate() const { return *m_delegate; }
    AppRef app(const QString& bundleID) const
    {
        return AppModelProbe::env(*m_model).registry()->application(bundleID).value_or(AppRef{});
    }

    // A click on the main window's sidebar line of that title.
    void clickSidebarLine(const QString& title) const { ::clickSidebarLine(*m_delegate, title); }

    // Settings ▸ Uninstall, then the sheet's button of that name, once it can be pressed, as a person clicks
    // them. False when one of them is not there.
    bool uninstallWith(const QString& button)
    {
        m_delegate->showPreferences(ShellModel::SettingsTab::general);
        ShellWindow* settings = m_delegate->preferencesWindow();
        if (!settings || !QTest::qWaitForWindowExposed(settings))
            return false;
        auto* uninstall = settings->findChild<QPushButton*>(QStringLiteral("uninstall"));
        if (!uninstall)
            return false;
        QTest::mouseClick(uninstall, Qt::LeftButton);
        auto* sheet = settings->findChild<UninstallSheet*>();
        if (!sheet || !QTest::qWaitForWindowExposed(sheet))
            return false;
        auto* chosen = sheet->findChild<QPushButton*>(button);
        if (!chosen || !QTest::qWaitFor([chosen] { return chosen->isEnabled(); }, 10000))
            return false;
        if (auto* warning = sheet->findChild<QLabel*>(QStringLiteral("resetWarning")))
            resetWarning = warning->text();
        QTest::mouseClick(chosen, Qt::LeftButton);
        return true;
    }

    // What the sheet said a restore would change, when uninstallWith() pressed its button.
    QString resetWarning;
    const std::shared_ptr<ScriptedAlerts> alerts = std::make_shared<ScriptedAlerts>();
    const std::shared_ptr<RecordingDesktopActions> desktop = std::make_shared<RecordingDesktopActions>();
    // The files the window's file panels answer, in turn; none once they are used up.
    const std::shared_ptr<ScriptedPanels> panels = std::make_shared<ScriptedPanels>();

private:
    AppModel* m_model = nullptr;
    std::unique_ptr<AppDelegate> m_delegate;
};
