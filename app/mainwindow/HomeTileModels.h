#pragma once

#include "AppUse.h"
#include "HandlerSnapshot.h"
#include "Profile.h"

#include <QAbstractListModel>
#include <QDateTime>

#include <functional>

class AppModel;

// The lines of the home page's three sections, each following the application model. Display text is the
// tile's title; HomeTileRole (HomeSection.h) gives the detail line, the identity and the button's state.

// Every profile by name; its button applies it, usable while no change runs and the profile has entries.
class ProfileTilesModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit ProfileTilesModel(AppModel& model, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    std::optional<Profile> profile(int row) const;

private:
    AppModel& m_model;
    QList<Profile> m_profiles;
};

// The recent changes, newest first; only the newest has a button (Undo), usable while no change runs.
class ChangeTilesModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    ChangeTilesModel(AppModel& model, Clock now, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void setClock(Clock now);

private:
    AppModel& m_model;
    Clock m_now;
    QList<HandlerSnapshot> m_changes;
};

// The apps in use, in the model's order, at most the first ten.
class AppTilesModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int limit = 10;

    explicit AppTilesModel(AppModel& model, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    std::optional<AppUse> app(int row) const;

private:
    void reload();

    AppModel& m_model;
    QList<AppUse> m_apps;
};
