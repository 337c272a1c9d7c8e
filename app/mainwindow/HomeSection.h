#pragma once

#include <QWidget>

#include <functional>
#include <optional>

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
    // Where the focus was among the tiles while the section itself holds it.
    struct HeldFocus
    {
        int row;
        bool onAccessory;
    };

    void rebuild();
    // A focused control that is disabled, or a focused tile that goes, hands the focus to the next widget,
    // and the scroll area around the page scrolls to show that one: the page would move under the pointer.
    // The section takes the focus first, without scrolling, and gives it back to the same place once that
    // can take it again.
    void holdFocus();
    void returnFocus();

    int m_columnCount;
    QAbstractItemModel* m_lines;
    TileFactory m_makeTile;
    QGridLayout* m_grid;
    QList<QWidget*> m_tiles;
    std::optional<HeldFocus> m_heldFocus;
};
