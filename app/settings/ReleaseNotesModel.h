#pragma once

#include "Changelog.h"

#include <QAbstractListModel>

// The release notes as a list, one row per release in the order given (never sorted).
class ReleaseNotesModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        // The version text (also the display text).
        VersionRole = Qt::UserRole + 1,
        // The month and year the release came out, or its date text as written.
        MonthRole,
        // The number of changes.
        ChangeCountRole
    };

    explicit ReleaseNotesModel(const QList<Changelog::Release>& releases = {}, QObject* parent = nullptr);

    const QList<Changelog::Release>& releases() const { return m_releases; }
    void setReleases(const QList<Changelog::Release>& releases);
    const Changelog::Release& release(int row) const { return m_releases.at(row); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Changelog::Release> m_releases;
};
