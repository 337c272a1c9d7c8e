/*
 * Feeds the jump list from the app model. A new query or one of the connected app model signals
 * leads to reload(), which asks for the matching items and swaps the whole list inside a model
 * reset. The role lookups then depend on which alternative an item's variant entry holds.
 */
#include "JumpModel.h"

#include "AppIconCache.h"
#include "AppModel.h"

JumpModel::JumpModel(AppModel& model, QObject* parent)
    : QAbstractListModel(parent)
    , m_model(model)
{
    // Everything the model's list is made of: profiles, the apps in use and the known extensions with their
    // openers.
    for (const auto changed : {&AppModel::profilesChanged, &AppModel::groupsChanged, &AppModel::cacheChanged,
                               &AppModel::allTargetsChanged})
        connect(&m_model, changed, this, &JumpModel::reload);
}

void JumpModel::setQuery(const QString& query)
{
    // A null and an empty QString compare equal, so an empty query on a fresh model loads nothing;
    // the constructor does not load either.
    if (query == m_query)
        return;
    m_query = query;
    reload();
}

void JumpModel::reload()
{
    // The list may change only between these two calls: the reset makes views drop their old
    // indexes, and JumpView measures itself again when it ends.
    beginResetModel();
    m_items = m_model.jumpItems(m_query);
    endResetModel();
}

int JumpModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

JumpModel::Kind JumpModel::kind(const JumpItem& item)
{
    if (std::holds_alternative<JumpItem::Type>(item.entry))
        return Kind::Type;
    if (std::holds_alternative<AppRef>(item.entry))
        return Kind::App;
    return Kind::Profile;
}

QVariant JumpModel::data(const QModelIndex& index, int role) const
{
    // Turns away invalid, out-of-range and foreign indexes, so the at() below stays in bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const JumpItem& item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        if (const auto* type = std::get_if<JumpItem::Type>(&item.entry))
            return type->target.display();
        if (const auto* app = std::get_if<AppRef>(&item.entry))
            return app->name;
        // std::get throws on another alternative, so a new entry kind needs its own branch here
        // and in kind().
        return std::get<Profile>(item.entry).name;
    case Qt::DecorationRole:
        if (const auto* app = std::get_if<AppRef>(&item.entry))
            return AppIconCache::image(*app, iconSize);
        return {};
    case IdRole:
        return item.id();
    case KindRole:
        return static_cast<int>(kind(item));
    case OpenerRole:
        if (const auto* type = std::get_if<JumpItem::Type>(&item.entry); type && type->opener)
            return type->opener->name;
        return QString();
    case SymbolRole:
        switch (kind(item)) {
        case Kind::Type:
            return QStringLiteral("doc");
        case Kind::Profile:
            return QStringLiteral("square.stack");
        case Kind::App:
            break;
        }
        // The empty name tells the row delegate to draw the decoration pixmap instead.
        return QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> JumpModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "id");
    names.insert(KindRole, "kind");
    names.insert(OpenerRole, "opener");
    names.insert(SymbolRole, "symbol");
    return names;
}
