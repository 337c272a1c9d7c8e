#include "AppModel.h"

#include "AppCopy.h"
#include "CacheTask.h"
#include "NextTurn.h"
#include "ProgramCopy.h"

// Uninstalling: counting what a reset would change, restoring the first recorded handlers, removing
// Quorvalen's data and traces, and ending the application.

void AppModel::countResetPrompts()
{
    setResetPromptCount(std::nullopt);
    // Each count stores its own result when it is done; a later one does not cancel an earlier one.
    const auto count = [](QPointer<AppModel> model, Uninstaller uninstaller, AppRef self) -> QCoro::Task<> {
        auto turn = nextTurn();
        co_await std::move(turn);
        auto counting = uninstaller.changedAssociationCount(std::move(self));
        const int changed = co_await std::move(counting);
        if (model)
            model->setResetPromptCount(changed);
    };
    count(this, m_env.uninstaller(), m_env.proxy().ref());
}

void AppModel::uninstall(bool restoringConfiguration, bool removingSyncedSetup)
{
    if (m_isUninstalling)
        return;
    setIsUninstalling(true);

    // The services are the task's own copies: once the data is gone, the last steps run whatever happens to
    // the model meanwhile.
    const auto run = [](QPointer<AppModel> model, Uninstaller uninstaller, AppModelServices services,
                        ProxyApp self, QList<Route> routes, bool restoring,
                        bool removingSynced) -> QCoro::Task<> {
        auto turn = nextTurn();
        co_await std::move(turn);
        if (restoring) {
            auto restoringBaselines = uninstaller.restoreBaselines([model](const QString& association) {
                if (model)
                    model->setUninstallStep(association);
            });
            const UninstallReport report = co_await std::move(restoringBaselines);
            if (!model)
                co_return;
            model->setUninstallStep(std::nullopt);
            // Nothing is removed before the user has agreed to go on without what could not be restored.
            if (!report.isClean() && !model->confirmIncomplete(report)) {
                if (model)
                    model->setIsUninstalling(false);
                co_return;
            }
        }
        // The types Quorvalen holds would go to another app, or to none, with its entry: kept, each goes to
        // the app its route names first. What is left to the desktop is told in the last message.
        KeepReport kept;
        if (!restoring) {
            auto keeping = uninstaller.keepRoutedTypes(std::move(routes), self);
            kept = co_await std::move(keeping);
        }
        // Whichever way the types went, Quorvalen's own lines leave the user's lists: no default names it and
        // no association lists it any more. Like every removal, one that fails does not stop the others.
        auto forgetting = uninstaller.removeFromHandlers(self.ref());
        co_await std::move(forgetting);
        // A read of the handlers still under way would record them again, into the folder about to go.
        if (AppModel* const live = model.data(); live && live->m_cacheTask)
            live->m_cacheTask->cancel();
        uninstaller.removeFiles(removingSynced);
        services.remains->removeLoginItem();
        services.remains->removeDefaults();
        services.remains->removeSystemLeftovers();
        // The program is not Quorvalen's to move: that is how an uninstall ends here, told as information,
        // with who removes the copy that runs. A warning is for types that no longer open where they did.
        QStringList paragraphs;
        if (!services.remains->trashBundle())
            paragraphs.append(AppCopy::Uninstall::bundleNotTrashed(ProgramCopy::running()));
        if (!kept.isClean())
            paragraphs.append(AppCopy::Uninstall::keptIncomplete(kept));
        if (!paragraphs.isEmpty())
            services.alerts->inform({kept.isClean() ? Alert::Style::Informational : Alert::Style::Warning,
                                     AppCopy::Uninstall::doneTitle(),
                                     paragraphs.join(QStringLiteral("\n\n")),
                                     {}});
        services.desktop->terminate();
    };
    run(this, m_env.uninstaller(), m_services, m_env.proxy(), m_env.routes()->all(), restoringConfiguration,
        removingSyncedSetup);
}

bool AppModel::confirmIncomplete(const UninstallReport& report)
{
    return m_services.alerts->decide({Alert::Style::Warning,
                                      AppCopy::Uninstall::incompleteTitle(),
                                      AppCopy::Uninstall::incomplete(report.missingApps, report.failed),
                                      {AppCopy::Uninstall::incompleteContinue(), AppCopy::Common::cancel()}});
}
