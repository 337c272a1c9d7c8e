/*
 * Shows the jump palette and drives it from the keyboard and the mouse. Text typed in the field
 * goes to the entries model, whose reset brings refresh() to pick the visible parts and the
 * height. The highlight is a plain row number kept here, which the delegate reads back while
 * painting. Open or closed is shared with the app model's flag: a cleared flag closes the dialog,
 * and a finished dialog clears the flag. The outside-click monitor lives from one show to the next
 * hide.
 */
#include "JumpView.h"

#include "AppCopy.h"
#include "AppModel.h"
#include "JumpModel.h"
#include "LabelStyle.h"
#include "OutsideClickMonitor.h"
#include "Shape.h"
#include "SymbolIcons.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr int rowSpacing = 2;
constexpr int listInset = 6;
constexpr int rowHorizontalInset = 8;
constexpr int rowVerticalInset = 5;
constexpr int columnSpacing = 10;
constexpr qreal highlightOpacity = 0.2;

// Spaces and tabs at both ends are not part of a query.
bool isBlank(const QString& text)
{
    // Holds for empty text too, since all_of is true over nothing.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

// One line of the palette: symbol or app icon, the name in medium weight, and for a file type the app that
// opens it, in the secondary colour at the trailing edge. The highlighted line sits on the accent colour.
class JumpRowDelegate final : public QStyledItemDelegate
{
public:
    // Takes a function rather than a number, so the row is read at each paint and a moved
    // highlight needs only a repaint.
    explicit JumpRowDelegate(std::function<int()> highlighted, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_highlighted(std::move(highlighted))
    {}

    static QFont nameFont(const QFont& base)
    {
        QFont font = base;
        font.setWeight(QFont::Medium);
        return font;
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // The taller of icon and text line sets the height: a 16 pixel line loses to the 20 pixel
        // icon, and with 5 above and below the row is 30 high.
        const int line = std::max(JumpModel::iconSize, QFontMetrics(nameFont(option.font)).height());
        return {option.rect.width(), line + 2 * rowVerticalInset};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF row = option.rect;
        if (index.row() == m_highlighted()) {
            QColor fill = Appearance::accent(option.palette);
            // Scales the accent's own alpha instead of replacing it, so an opaque accent ends at
            // 0.2 and a translucent one fainter still.
            fill.setAlphaF(fill.alphaF() * highlightOpacity);
            painter->fillPath(RowShape().path(row), fill);
        }
        QRect content = option.rect.adjusted(rowHorizontalInset, rowVerticalInset, -rowHorizontalInset,
                                             -rowVerticalInset);
        // The 1 makes up for QRect's centre rounding down on an even height: content from 5 to 24
        // has its centre at 14, and 14 - 10 + 1 puts the icon's top at 5 again.
        const QRect icon(content.left(), content.center().y() - JumpModel::iconSize / 2 + 1,
                         JumpModel::iconSize, JumpModel::iconSize);
        const QColor secondary = Appearance::foreground(Appearance::Level::Secondary, option.palette);
        const QString symbol = index.data(JumpModel::SymbolRole).toString();
        if (symbol.isEmpty()) {
            const QPixmap image = index.data(Qt::DecorationRole).value<QPixmap>();
            if (!image.isNull())
                painter->drawPixmap(icon, image);
        } else {
            // The symbol in a frame as wide as an icon, a little smaller than it.
            SymbolIcons::paint(*painter, QRectF(icon).adjusted(3, 3, -3, -3), symbol, secondary);
        }
        // QRect::right() is the last pixel inside, hence the 1. An icon starting at 8 ends at 27,
        // so the text starts at 38.
        content.setLeft(icon.right() + 1 + columnSpacing);

        const QString opener = index.data(JumpModel::OpenerRole).toString();
        int nameRight = content.right();
        painter->setFont(option.font);
        if (!opener.isEmpty()) {
            const QFontMetrics metrics(option.font);
            // The opener may take up to half of the width after the icon and is elided beyond
            // that, which keeps room for the name.
            const QString shown = metrics.elidedText(opener, Qt::ElideRight, content.width() / 2);
            const int openerWidth = metrics.horizontalAdvance(shown);
            painter->setPen(secondary);
            painter->drawText(
                QRect(content.right() - openerWidth + 1, content.top(), openerWidth, content.height()),
                Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, shown);
            // A 60 pixel opener takes 70 from the name, its own width and the gap; without an
            // opener the name runs to the edge.
            nameRight -= openerWidth + columnSpacing;
        }
        const QFont font = nameFont(option.font);
        painter->setFont(font);
        painter->setPen(Appearance::foreground(Appearance::Level::Primary, option.palette));
        // A very narrow row could make the difference negative, so the width stops at 0.
        const QRect nameRect(content.left(), content.top(), std::max(0, nameRight - content.left() + 1),
                             content.height());
        painter->drawText(
            nameRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
            QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight, nameRect.width()));
        painter->restore();
    }

private:
    std::function<int()> m_highlighted;
};

} // namespace

// Builds the parts from top to bottom, handing each to a layout that gives it its parent. The
// closing refresh() reads the field, the divider, the message and the list, so it has to come
// after all of them.
JumpView::JumpView(AppModel& model, QWidget* parent)
    : QDialog(parent)
    , m_model(model)
    , m_entries(new JumpModel(model, this))
{
    setObjectName(QStringLiteral("JumpView"));
    setWindowTitle(AppCopy::Jump::button());
    setFixedWidth(paletteWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_query = new QLineEdit;
    m_query->setObjectName(QStringLiteral("query"));
    m_query->setFrame(false);
    // A plain field: the palette's own background shows through.
    QPalette fieldPalette = m_query->palette();
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    m_query->setPalette(fieldPalette);
    m_query->setPlaceholderText(AppCopy::Jump::placeholder());
    m_query->setFont(Appearance::font(Appearance::TextStyle::Title3));
    m_query->setTextMargins(0, 0, 0, 0);
    m_query->setFixedWidth(paletteWidth - 28);
    // Lets eventFilter() see keys before the field does, so arrows and Return work the list while
    // the focus stays in the field.
    m_query->installEventFilter(this);
    auto* queryBox = new QWidget;
    auto* queryLayout = new QVBoxLayout(queryBox);
    queryLayout->setContentsMargins(14, 14, 14, 14);
    queryLayout->addWidget(m_query);
    layout->addWidget(queryBox);
    connect(m_query, &QLineEdit::textChanged, this, &JumpView::queryChanged);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(1);
    // A plain QFrame line is drawn in the window text colour, so setting the text colour colours
    // the divider.
    LabelStyle::setTextColor(*divider, Appearance::separator(divider->palette()));
    m_divider = divider;
    layout->addWidget(m_divider);

    m_noMatches = LabelStyle::label(AppCopy::Jump::noMatches(), Appearance::TextStyle::Body,
                                    Appearance::Level::Secondary);
    m_noMatches->setObjectName(QStringLiteral("noMatches"));
    m_noMatches->setContentsMargins(14, 14, 14, 14);
    m_noMatches->setFixedWidth(paletteWidth);
    layout->addWidget(m_noMatches);

    m_listBox = new QWidget;
    m_listBox->setFixedWidth(paletteWidth);
    auto* listLayout = new QVBoxLayout(m_listBox);
    // The view's own spacing puts half a gap around each row.
    listLayout->setContentsMargins(listInset - rowSpacing / 2, listInset - rowSpacing / 2,
                                   listInset - rowSpacing / 2, listInset - rowSpacing / 2);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("entries"));
    m_list->setModel(m_entries);
    m_list->setItemDelegate(new JumpRowDelegate([this] { return m_highlighted; }, m_list));
    // One pixel on each side of a row makes 2 between neighbours and, with the box margin of 5, 6
    // at the edges.
    m_list->setSpacing(rowSpacing / 2);
    m_list->setFrameShape(QFrame::NoFrame);
    // A click on a row must not take the focus from the field, or typing would stop reaching it.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows are equally high, which refresh() also relies on when it multiplies the first row's
    // height.
    m_list->setUniformItemSizes(true);
    // Without tracking, entered is emitted only while a mouse button is down, and hovering would
    // not move the highlight.
    m_list->setMouseTracking(true);
    m_list->viewport()->setMouseTracking(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAttribute(Qt::WA_Hover);
    listLayout->addWidget(m_list);
    layout->addWidget(m_listBox);
    connect(m_list, &QListView::entered, this,
            [this](const QModelIndex& index) { setHighlighted(index.row()); });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.model() == m_entries)
            choose(index.row());
    });
    connect(m_entries, &QAbstractItemModel::modelReset, this, &JumpView::refresh);

    // The visibility check ends the round trip with done(), which clears the flag after the dialog
    // is already hidden.
    connect(&m_model, &AppModel::isShowingJumpChanged, this, [this] {
        if (!m_model.isShowingJump() && isVisible())
            close();
    });
    refresh();
}

JumpView::~JumpView()
{
    // The monitor's callback captures this view, so one still installed goes with it. After a hide
    // the pointer is null and the delete does nothing.
    delete m_monitor.data();
}

// Qt applies a modality change only at the next show, so it is set before the base call and only
// while hidden.
void JumpView::setVisible(bool visible)
{
    // Shown over its parent as a plain dialog even when opened the way sheets are: Qt drops presses on a
    // window it blocks before anyone sees them, and the palette must see them to close.
    if (visible && !isVisible())
        setWindowModality(Qt::NonModal);
    QDialog::setVisible(visible);
}

void JumpView::done(int result)
{
    // Hides the dialog first, so that clearing the flag below finds it invisible and does not
    // close it a second time. Closing a visible dialog ends up here as well, through reject().
    QDialog::done(result);
    if (m_model.isShowingJump())
        m_model.setIsShowingJump(false);
}

void JumpView::showEvent(QShowEvent* event)
{
    // Each showing starts afresh: an empty query, the first row highlighted; that reset is not typing.
    {
        const QSignalBlocker blocker(m_query);
        m_query->clear();
    }
    // With the field's signals blocked queryChanged() did not run, so the model's query is cleared
    // by hand.
    m_entries->setQuery(QString());
    m_highlighted = 0;
    QDialog::showEvent(event);
    placeOverParent();
    m_query->setFocus();
    closeOnClickOutside();
}

void JumpView::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Removed once the press that may have closed the palette is fully delivered (its context menu too).
    if (m_monitor)
        m_monitor->deleteLater();
    // Cleared at once, although the deletion waits for the event loop: closeOnClickOutside()
    // installs nothing while this is set, and the palette may be shown again before then.
    m_monitor = nullptr;
}

void JumpView::closeOnClickOutside()
{
    // One monitor at a time, and none without a parent, as there is no window behind to watch.
    if (m_monitor || !parentWidget())
        return;
    // Closing goes by way of the model while its flag is set, so the flag and the dialog change
    // together; otherwise the dialog is closed directly.
    m_monitor = new OutsideClickMonitor(parentWidget()->window(), [this] {
        if (m_model.isShowingJump())
            m_model.setIsShowingJump(false);
        else
            close();
    });
}

void JumpView::placeOverParent()
{
    QWidget* behind = parentWidget() ? parentWidget()->window() : nullptr;
    if (!behind)
        return;
    // Centres on the window behind, 12 pixels below its top. A window at x 100 and 1000 wide has
    // its centre at 599, so a palette 440 wide goes to 379.
    const QRect area = behind->geometry();
    move(area.center().x() - frameGeometry().width() / 2, area.top() + 12);
}

bool JumpView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_query)
        return QDialog::eventFilter(watched, event);
    const auto* key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride
                          ? static_cast<QKeyEvent*>(event)
                          : nullptr;
    // Keys with a modifier stay with the field. The keypad flag is let through because keypad
    // Enter carries it, as do the arrow keys on macOS.
    if (!key || key->modifiers() & ~Qt::KeypadModifier)
        return QDialog::eventFilter(watched, event);
    const int count = m_entries->rowCount();
    const bool arrows = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down;
    // Arrows count as the palette's own only when there are rows to move among; Return and Escape
    // always do.
    const bool ownKey = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                        key->key() == Qt::Key_Escape || (arrows && count > 0);
    // Qt asks with this event before it tries shortcuts. Accepting it makes the key arrive again
    // as an ordinary press, which the switch below handles, so nothing is done yet.
    if (event->type() == QEvent::ShortcutOverride) {
        // The field's own keys come before any shortcut of the windows around it.
        if (ownKey)
            event->accept();
        return false;
    }
    switch (key->key()) {
    case Qt::Key_Down:
        return moveHighlight(1, count);
    case Qt::Key_Up:
        return moveHighlight(-1, count);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        choose(m_highlighted);
        return true;
    case Qt::Key_Escape:
        // Clearing the flag normally closes the palette through the change signal; the check below
        // catches one that is still visible.
        m_model.setIsShowingJump(false);
        if (isVisible())
            close();
        return true;
    default:
        return false;
    }
}

bool JumpView::moveHighlight(int delta, int count)
{
    if (count < 1)
        return false;
    // C++ keeps the sign of a remainder, so count is added before the last modulo. With 5 rows, up
    // from row 0 gives (0 - 1 + 5) % 5 = 4, and down from row 4 gives (4 + 1 + 5) % 5 = 0.
    setHighlighted((m_highlighted + delta % count + count) % count);
    return true;
}

void JumpView::setHighlighted(int row)
{
    if (row == m_highlighted)
        return;
    m_highlighted = row;
    // Repaints the whole viewport, since the old row and the new one both change and the view
    // knows nothing of this highlight.
    m_list->viewport()->update();
}

void JumpView::choose(int row)
{
    // Return with no matches arrives here with row 0 of an empty list and does nothing.
    if (row < 0 || row >= m_entries->rowCount())
        return;
    // A copy, because item() returns a reference into the list that a reload replaces, and a jump
    // that changes the app model would set one off.
    const JumpItem item = m_entries->item(row);
    m_model.jump(item);
}

void JumpView::queryChanged(const QString& text)
{
    // Set before the query, because setQuery() resets the model and runs refresh() before it
    // returns.
    m_highlighted = 0;
    m_entries->setQuery(text);
    m_list->viewport()->update();
}

// A blank query leaves just the field, one without matches adds the divider and the message, and
// one with matches the divider and the list. The rows in the model alone do not decide it, as it
// may list entries for an empty query.
void JumpView::refresh()
{
    const bool hasQuery = !isBlank(m_query->text());
    const int count = m_entries->rowCount();
    m_divider->setVisible(hasQuery);
    m_noMatches->setVisible(hasQuery && count == 0);
    m_listBox->setVisible(hasQuery && count > 0);
    if (count > 0) {
        // The hint leaves out the view's spacing, so it is added for each row: 30 + 2 makes 32,
        // and 12 rows take 384. The list has no scroll bars and must fit exactly.
        const int rowHeight = m_list->sizeHintForRow(0) + rowSpacing;
        m_list->setFixedHeight(count * rowHeight);
    }
    // As tall as what it shows, at once: the palette grows and shrinks with the list.
    m_listBox->adjustSize();
    // Makes the layout take in the parts just shown or hidden; otherwise the size hint read next
    // could still be the old one.
    layout()->activate();
    setFixedHeight(sizeHint().height());
}
