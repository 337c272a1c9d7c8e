/*
 * Lays the rows of a list model out as tiles in a grid and replaces all of them when the rows
 * change. A dataChanged that names just CanAct takes a lighter path, which switches the existing
 * accessories on or off. Both paths run between holdFocus() and returnFocus(), which share
 * m_heldFocus: the section takes the keyboard focus before the tiles change and hands it back to
 * the same row afterwards, or keeps it until that place can take it.
 */
#include "HomeSection.h"

#include "Appearance.h"
#include "CardBackground.h"
#include "HomeTile.h"
#include "LabelStyle.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr bool newestSystem = false;

} // namespace

HomeSection::HomeSection(const QString& title, int columnCount, QAbstractItemModel* lines,
                         TileFactory makeTile, QWidget* parent)
    : QWidget(parent)
    , m_columnCount(std::max(1, columnCount))
    , m_lines(lines)
    , m_makeTile(std::move(makeTile))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    QLabel* heading =
        LabelStyle::label(title, Appearance::TextStyle::Title3, Appearance::Level::Primary, QFont::DemiBold);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    layout->addWidget(heading);

    auto* gridHolder = new QWidget;
    m_grid = new QGridLayout(gridHolder);
    m_grid->setContentsMargins(14, 6, 14, 6);
    m_grid->setHorizontalSpacing(28);
    m_grid->setVerticalSpacing(0);
    for (int column = 0; column < m_columnCount; ++column) {
        m_grid->setColumnStretch(column, 1);
        m_grid->setColumnMinimumWidth(column, 10);
    }
    CardBackground* card = cardBackground(gridHolder, newestSystem);
    card->setObjectName(QStringLiteral("card"));
    layout->addWidget(card);

    const auto again = [this] { rebuild(); };
    connect(lines, &QAbstractItemModel::modelReset, this, again);
    connect(lines, &QAbstractItemModel::rowsInserted, this, again);
    connect(lines, &QAbstractItemModel::rowsRemoved, this, again);
    connect(lines, &QAbstractItemModel::rowsMoved, this, again);
    connect(lines, &QAbstractItemModel::layoutChanged, this, again);
    // A change of the buttons' state alone keeps the tiles (and the keyboard focus on them).
    connect(
        lines, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
            // An empty role list, by which Qt means that anything may have changed, also ends in a
            // full rebuild.
            if (roles != QList<int>{HomeTileRole::CanAct}) {
                rebuild();
                return;
            }
            holdFocus();
            for (int row = from.row(); row <= to.row() && row < m_tiles.size(); ++row)
                if (const auto* tile = qobject_cast<HomeTile*>(m_tiles.at(row)); tile && tile->accessory())
                    tile->accessory()->setEnabled(m_lines->index(row, 0).data(HomeTileRole::CanAct).toBool());
            returnFocus();
        });
    rebuild();
}

void HomeSection::rebuild()
{
    holdFocus();
    // The old tiles may be in the middle of their own click: they go on the next turn.
    for (QWidget* tile : std::as_const(m_tiles)) {
        // Until the event loop deletes it the old tile is still a child of the grid's holder, so
        // it has to leave the grid and be hidden now.
        m_grid->removeWidget(tile);
        tile->hide();
        tile->deleteLater();
    }
    m_tiles.clear();
    const int count = m_lines->rowCount();
    for (int row = 0; row < count; ++row) {
        QWidget* tile = m_makeTile(m_lines->index(row, 0));
        m_grid->addWidget(tile, row / m_columnCount, row % m_columnCount, Qt::AlignVCenter);
        m_tiles.append(tile);
    }
    // Shown again only inside a page: shown on its own it would be a window.
    if (count == 0) {
        // Hidden with the focus, the section would hand it on and scroll: the page around it keeps it.
        if (hasFocus() && parentWidget())
            parentWidget()->setFocus(Qt::OtherFocusReason);
        m_heldFocus.reset();
        hide();
    } else if (parentWidget()) {
        show();
    }
    returnFocus();
}

void HomeSection::holdFocus()
{
    QWidget* focused = QApplication::focusWidget();
    // When the section itself has the focus, the place noted earlier is kept, so several changes
    // in a row still lead back to it.
    if (!focused || focused == this || !isAncestorOf(focused))
        return;
    m_heldFocus.reset();
    for (int row = 0; row < m_tiles.size(); ++row) {
        QWidget* tile = m_tiles.at(row);
        if (tile == focused || tile->isAncestorOf(focused)) {
            m_heldFocus = HeldFocus{row, tile != focused};
            break;
        }
    }
    setFocus(Qt::OtherFocusReason);
}

void HomeSection::returnFocus()
{
    if (!m_heldFocus)
        return;
    // Someone else took the focus meanwhile: it stays there.
    if (!hasFocus()) {
        m_heldFocus.reset();
        return;
    }
    // Too few lines for now: the note stays, and a later rebuild with enough of them can still use
    // it.
    if (m_heldFocus->row >= m_tiles.size())
        return;
    QWidget* tile = m_tiles.at(m_heldFocus->row);
    const auto* homeTile = qobject_cast<HomeTile*>(tile);
    QWidget* place = m_heldFocus->onAccessory ? (homeTile ? homeTile->accessory() : nullptr) : tile;
    // A button that is still disabled, as Undo is while a change runs, leaves focus and note with
    // the section until a later call finds it enabled.
    if (!place || !place->isEnabled())
        return;
    m_heldFocus.reset();
    place->setFocus(Qt::OtherFocusReason);
}
