#pragma once

#include "AppRef.h"
#include "FileGroup.h"
#include "Profile.h"

#include <optional>

class AppModel;
class QWidget;

// The views the main window's columns show, built over the model: the sidebar, the home page and the
// editors. One place makes them, so the split view and the detail column stay apart from how each is built.
namespace MainWindowPages {

QWidget* sidebar(AppModel& model);
QWidget* home(AppModel& model);
// Every known type (neither category nor app), one category's types, or one application's.
QWidget* types(AppModel& model, const std::optional<FileGroup>& group, const std::optional<AppRef>& app);
QWidget* profile(AppModel& model, const Profile& profile);

} // namespace MainWindowPages
