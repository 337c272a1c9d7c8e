#pragma once

#include <QWidget>

#include <functional>

class QAbstractItemModel;
class QGridLayout;
class QModelIndex;

// The roles the home page's section models answer besides the display text.
namespace HomeTileRole {
enum : int
{
    // The tile's detail line.
    Detail = Qt::UserRole + 1,
    // The profile id, change id or bundle identifier of the line.
    Id,
    // Whether the tile shows its button at all.
    HasAction,
    // Whether that button can be used now.
    CanAct
};
} // namespace HomeTileRole

// A titled card of the home page laying the lines of a list model out as tiles in a grid of equal columns,
// filled row by row, left to right. The tiles are made by the page from the model's lines and remade when
// the lines change; an empty model hides the whole section, leaving no gap.
class HomeSection final : public QWidget
{
    Q_OBJECT

public:
    using TileFactory = std::function<QWidget*(const QModelIndex&)>;

    HomeSection(const QString& title, int columnCount, QAbstractItemModel* lines, TileFactory makeTile,
                QWidget* parent = nullptr);

    int columnCount() const { return m_columnCount; }
    QAbstractItemModel* lines() const { return m_lines; }
    // The tiles in line order.
    QList<QWidget*> tiles() const { return m_tiles; }

private:
    void rebuild();

    int m_columnCount;
    QAbstractItemModel* m_lines;
    TileFactory m_makeTile;
    QGridLayout* m_grid;
    QList<QWidget*> m_tiles;
};
