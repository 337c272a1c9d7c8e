/*
 * Builds the four pages as new heap widgets over the shared model and hands each back as a plain
 * QWidget; no parent is passed, so the caller takes it over.
 */
#include "MainWindowPages.h"

#include "DashboardView.h"
#include "GroupDetailView.h"
#include "ProfileDetailView.h"
#include "SidebarView.h"

namespace MainWindowPages {

QWidget* sidebar(AppModel& model)
{
    return new SidebarView(model);
}

QWidget* home(AppModel& model)
{
    return new DashboardView(model);
}

QWidget* types(AppModel& model, const std::optional<FileGroup>& group, const std::optional<AppRef>& app)
{
    return new GroupDetailView(model, group, app);
}

QWidget* profile(AppModel& model, const Profile& profile)
{
    return new ProfileDetailView(model, profile);
}

} // namespace MainWindowPages
