#pragma once

#include "Chooser.h"

#include <QAbstractListModel>

#include <optional>

// The chooser sheet's working copy of an ask-every-time rule, as the list of its apps: one row per app in the
// order the chooser offers them, each with its position label and its path rule. Nothing reaches the
// application model from here; the sheet hands the copy over on Save.
//
// Keeps the copy's two invariants: an app is listed at most once, and removing an app or using another list
// never leaves a path rule behind for an app that is no longer listed.
class ChooserAppsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        // The app's bundle identifier.
        BundleIDRole = Qt::UserRole + 1,
        // The app's path rule, "" when it has none; writable.
        PathRole,
        // "Ctrl+1", "Ctrl+2", …: the shortcut the chooser gives the row's app.
        PositionRole
    };

    explicit ChooserAppsModel(const Chooser& chooser, QObject* parent = nullptr);

    const Chooser& chooser() const { return m_chooser; }
    static QString positionLabel(int row);

    // The row of the first app with that bundle identifier (compared exactly).
    std::optional<int> row(const std::optional<QString>& bundleID) const;
    // Appends the app unless one with its bundle identifier is listed; returns whether it did.
    bool append(const Runner& app);
    // Removes every entry of the app and its path rule.
    void remove(const QString& bundleID);
    // Swaps the app at `row` with the one `offset` rows away; nothing when either is outside the list.
    void swap(int row, int offset);
    // The list becomes `apps`, in their order; only the path rules of apps still listed stay.
    void replaceApps(const QList<Runner>& apps);
    QString path(const QString& bundleID) const;
    // A text that is blank after trimming removes the rule; any other is stored as typed.
    void setPath(const QString& bundleID, const QString& text);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void positionsChanged(int first, int last);

    Chooser m_chooser;
};
