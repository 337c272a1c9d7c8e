#pragma once

#include "AppModel.h"

#include <QDateTime>
#include <QWidget>

#include <functional>

class AppTilesModel;
class ChangeTilesModel;
class HomeSection;
class LinkButton;
class ProfileTilesModel;
class QLabel;
class QScrollArea;
class RouterModeRow;

// The home page: the setup problems the model found (each with Fix where it has one), the router-mode row,
// the profiles with Apply, the recent changes with Undo on the newest, the apps in use, and a status bar with
// where the setup lives and a link to the settings. It keeps no state: everything is read from the model and
// redrawn when it changes; every action is one model call.
class DashboardView final : public QWidget
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    explicit DashboardView(AppModel& model, QWidget* parent = nullptr);

    // The summary line of a change: its app (the "none" text for a change that cleared handlers), its first
    // two types with how many more, and how long ago it was, joined by " · ".
    static QString detail(const HandlerSnapshot& change, const QDateTime& now);
    // The status bar's text for a sync mode.
    static QString syncValue(SyncMode mode);

    // The moment "now" for the recent changes' times; the wall clock unless a test sets another.
    void setClock(Clock now);

    QScrollArea* scrollArea() const { return m_scroll; }
    QWidget* notices() const { return m_notices; }
    RouterModeRow* routerModeRow() const { return m_router; }
    HomeSection* profilesSection() const { return m_profiles; }
    HomeSection* recentChangesSection() const { return m_changes; }
    HomeSection* appsSection() const { return m_apps; }
    ProfileTilesModel* profileTiles() const { return m_profileTiles; }
    ChangeTilesModel* changeTiles() const { return m_changeTiles; }
    AppTilesModel* appTiles() const { return m_appTiles; }
    LinkButton* settingsLink() const { return m_settings; }

private:
    QWidget* header();
    QWidget* statusBar();
    void refreshNotices();
    QWidget* profileTile(const QModelIndex& line);
    QWidget* changeTile(const QModelIndex& line);
    QWidget* appTile(const QModelIndex& line);

    AppModel& m_model;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_notices = nullptr;
    // None until the first warnings are shown.
    std::optional<QList<AppModel::SetupWarning>> m_shownWarnings;
    RouterModeRow* m_router = nullptr;
    ProfileTilesModel* m_profileTiles = nullptr;
    ChangeTilesModel* m_changeTiles = nullptr;
    AppTilesModel* m_appTiles = nullptr;
    HomeSection* m_profiles = nullptr;
    HomeSection* m_changes = nullptr;
    HomeSection* m_apps = nullptr;
    QLabel* m_sync = nullptr;
    LinkButton* m_settings = nullptr;
};
