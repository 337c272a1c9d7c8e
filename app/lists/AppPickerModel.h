#pragma once

#include "AppRef.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <optional>

// The applications an app picker shows (their names, 16 px icons, and which one is current): its choices
// narrowed by the filter typed into it, in the choices' order, the current one marked. Typing removes and
// inserts only the rows that change, so a view keeps its place.
class AppPickerModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        // The application's bundle identifier.
        BundleIDRole = Qt::UserRole + 1,
        // Whether the row is the current application.
        IsCurrentRole,
    };

    explicit AppPickerModel(QObject* parent = nullptr);

    const QList<AppRef>& choices() const { return m_choices; }
    void setChoices(const QList<AppRef>& choices);

    // The filter as typed; only its ends' spaces and tabs are ignored when matching.
    const QString& query() const { return m_query; }
    void setQuery(const QString& query);

    // The application marked as current, compared by bundle identifier alone.
    const std::optional<AppRef>& current() const { return m_current; }
    void setCurrent(const std::optional<AppRef>& current);

    QList<AppRef> matches() const;
    const AppRef& app(int row) const { return m_choices[m_matches[row]]; }
    std::optional<AppRef> firstMatch() const;

    // The height of the list in pixels: 26 per line (at least one), 4 more, held to 30…420, so up to 16
    // lines show without scrolling.
    int listHeight() const;
    static constexpr int lineHeight = 26;
    static constexpr int iconSize = 16;

    // What the list shows in place of rows when nothing matches: the caller's message (else the words for no
    // applications) when there are no choices, else the words for a filter that matched nothing, with the
    // filter as typed.
    QString emptyText(const std::optional<QString>& emptyMessage) const;

    // The indices of the choices whose names contain the query as the user's language reads it (case
    // ignored, accents not; NameMatch), after the query lost the spaces and tabs at its ends; every index for
    // a blank query.
    static QList<qsizetype> matchIndices(const QList<AppRef>& choices, const QString& query);
    static QString trimmedQuery(const QString& query);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    // After every change of the rows shown.
    void matchesChanged();

private:
    QList<AppRef> m_choices;
    QString m_query;
    std::optional<AppRef> m_current;
    // Indices into m_choices, ascending.
    QList<qsizetype> m_matches;
};
