#pragma once

#include "JumpItem.h"

#include <QAbstractListModel>

class AppModel;

// The quick jump's entries for the typed query, as the model lists them: profiles, apps, then file types,
// twelve at most. Follows the query and every model change that can change the list; keeps nothing else.
class JumpModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        // "type:…", "app:…" or "profile:…".
        IdRole = Qt::UserRole + 1,
        // 0 a file type, 1 an app, 2 a profile.
        KindRole,
        // The name of the app that opens a file type now; empty when none does.
        OpenerRole,
        // The name of the symbol drawn for a file type or a profile; empty for an app (its icon is drawn).
        SymbolRole
    };

    enum class Kind
    {
        Type,
        App,
        Profile
    };

    static constexpr int iconSize = 20;

    explicit JumpModel(AppModel& model, QObject* parent = nullptr);

    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    // The entry of a row.
    const JumpItem& item(int row) const { return m_items.at(row); }
    const QList<JumpItem>& items() const { return m_items; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    static Kind kind(const JumpItem& item);

private:
    void reload();

    AppModel& m_model;
    QString m_query;
    QList<JumpItem> m_items;
};
