#include "MainWindowPages.h"

#include "DashboardView.h"
#include "SidebarView.h"

#include <QWidget>

namespace {

// A page whose view is not part of this build yet: empty, named for the view it stands for.
QWidget* pending(const QString& name)
{
    auto* page = new QWidget;
    page->setObjectName(name);
    return page;
}

} // namespace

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
    Q_UNUSED(model)
    Q_UNUSED(group)
    Q_UNUSED(app)
    return pending(QStringLiteral("GroupDetailView"));
}

QWidget* profile(AppModel& model, const Profile& profile)
{
    Q_UNUSED(model)
    Q_UNUSED(profile)
    return pending(QStringLiteral("ProfileDetailView"));
}

} // namespace MainWindowPages
