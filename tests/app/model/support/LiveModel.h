#pragma once

#include "AppModel.h"
#include "AppRemains.h"
#include "AssocEnvironment.h"
#include "BundleInfo.h"
#include "JsonUserDefaults.h"
#include "LinuxPlatform.h"
#include "LoginItem.h"
#include "ModelDoubles.h"
#include "Resources.h"
#include "SanitizerSlowdown.h"

#include <QSignalSpy>

#include <memory>

// A run of the program over the live desktop of the test home: the environment the way the program builds
// it, and a model over it, with the program's own remains, whose first read of the handlers has arrived.
// The types Quorvalen declares are given where a test needs what the program does with them (Hand Back).
inline std::unique_ptr<AppModel> startLiveModel(const ProxyApp& proxy, const PlatformPorts& ports,
                                                const std::shared_ptr<JsonUserDefaults>& defaults,
                                                AppModelServices services,
                                                const QStringList& declaredTypes = {})
{
    const QString builtIn = Resources::path(QStringLiteral("groups.json"));
    const AssocEnvironment env = AssocEnvironment::live(proxy, builtIn, defaults, ports);
    services.remains = std::make_shared<AppRemains>(BundleInfo::main().identifier, services.loginItem,
                                                    ports.keychain, [defaults] { defaults->removeDomain(); });
    auto model = std::make_unique<AppModel>(env, builtIn, declaredTypes, QList<Changelog::Release>(),
                                            SelectionStore(defaults), services);
    QSignalSpy installed(model.get(), &AppModel::cacheChanged);
    if (!installed.wait(SanitizerSlowdown::scaled(20000)))
        qFatal("The first read of the handlers did not arrive");
    return model;
}

// The next start of the program over the live desktop, with its settings where it keeps them; its alerts and
// panels answer nothing.
inline std::unique_ptr<AppModel> startNextRun(const ProxyApp& proxy)
{
    const auto defaults = std::make_shared<JsonUserDefaults>(JsonUserDefaults::standardPath(proxy.bundleID));
    return startLiveModel(proxy, LinuxPlatform::ports(), defaults,
                          AppModelServices{defaults, std::make_shared<ScriptedAlerts>(),
                                           std::make_shared<ScriptedPanels>(), std::make_shared<LoginItem>(),
                                           std::make_shared<RecordingDesktopActions>()});
}
