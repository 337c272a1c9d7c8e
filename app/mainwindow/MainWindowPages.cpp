#include "MainWindowPages.h"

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
    Q_UNUSED(model)
    return pending(QStringLiteral("SidebarView"));
}

QWidget* home(AppModel& model)
{
    Q_UNUSED(model)
    return pending(QStringLiteral("DashboardView"));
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
