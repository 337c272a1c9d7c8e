#pragma once

#include "HandlerWriter.h"

#include <memory>

class HandlerDatabase;
class HandlerRegistry;

// The one writer of default handlers. Every write is awaited and then read back through the registry at once:
// the desktop's acceptance is not taken as proof.
class LaunchServicesWriter final : public HandlerWriter
{
public:
    LaunchServicesWriter(std::shared_ptr<const HandlerRegistry> registry,
                         std::shared_ptr<HandlerDatabase> database);

    QCoro::Task<HandlerResult> setDefaultApplicationForType(AppRef app, QString type) override;
    QCoro::Task<HandlerResult> setDefaultApplicationForScheme(AppRef app, QString scheme) override;
    QCoro::Task<HandlerResult> removeApplication(AppRef app) override;
    QCoro::Task<RestoreResult> restoreUserLines(ListLines lines, Association association,
                                                QStringList changedTo, PreviousDefault previous,
                                                QList<ListLines> undoneLater) override;
    QCoro::Task<HandlerResult> confirmRestored(ListLines lines, Association association, AppRef app) override;

private:
    std::shared_ptr<const HandlerRegistry> m_registry;
    std::shared_ptr<HandlerDatabase> m_database;
};
