/*
 * Builds the questions about associations and runners on the virtual reads a desktop's subclass
 * supplies. Questions about an association are split by scheme or content type first, and the
 * yes-or-no checks build on those answers.
 */
#include "HandlerRegistry.h"

#include <algorithm>

std::optional<AppRef> HandlerRegistry::defaultApplication(const Association& association) const
{
    return association.isScheme() ? defaultApplicationForScheme(association.text())
                                  : defaultApplicationForType(association.text());
}

QList<AppRef> HandlerRegistry::applications(const Association& association) const
{
    return association.isScheme() ? applicationsForScheme(association.text())
                                  : applicationsForType(association.text());
}

bool HandlerRegistry::isHandler(const AppRef& app, const Association& association) const
{
    const auto current = defaultApplication(association);
    // Without a current default the answer is false.
    return current && current->bundleID == app.bundleID;
}

bool HandlerRegistry::canHandle(const AppRef& app, const Association& association) const
{
    const auto candidates = applications(association);
    return std::any_of(candidates.begin(), candidates.end(),
                       [&](const AppRef& candidate) { return candidate.bundleID == app.bundleID; });
}

std::optional<AppRef> HandlerRegistry::application(const Runner& runner) const
{
    if (auto atPath = applicationAt(QUrl::fromLocalFile(runner.path)))
        return atPath;
    // Reached only when nothing was found at the recorded path, such as after the app moved.
    return application(runner.bundleID);
}
