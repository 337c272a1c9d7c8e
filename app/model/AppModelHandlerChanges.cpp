#include "AppModel.h"

// Handler changes: the one road every change of default handlers takes, and the operations of the type
// pages that enter it. likeliestRunner() lives with the rows, which use it for the preselected app.

void AppModel::run(const QList<Target>& /*stopAsking*/, Work /*work*/)
{}

void AppModel::setHandler(const AppRef& /*app*/, const Target& /*target*/)
{}

void AppModel::clearHandler(const Target& /*target*/)
{}

void AppModel::restoreRecordedDefault(const Target& /*target*/)
{}

void AppModel::restoreRecordedDefaultForSelectedTypes()
{}

std::optional<QString> AppModel::selectedRecordedDefaultName() const
{
    return std::nullopt;
}

bool AppModel::hasSelectedRecordedDefault() const
{
    return false;
}

void AppModel::applySelectedTypes()
{}

std::optional<AppRef> AppModel::chooseApp()
{
    return std::nullopt;
}

std::optional<QString> AppModel::chooseApplication()
{
    return std::nullopt;
}

void AppModel::chooseRunnerForSelectedTypes()
{}

std::optional<ApplyResult> AppModel::result(const Target& /*target*/) const
{
    return std::nullopt;
}

void AppModel::stopAsking(const QList<Target>& /*targets*/)
{}

void AppModel::reportFailures(const QList<ApplyResult>& /*results*/)
{}
