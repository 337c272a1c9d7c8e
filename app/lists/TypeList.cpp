/*
 * Shows the lines of a type list and turns mouse events into ticks, range clicks, tick painting,
 * drags, popovers and menus. setContent() hands over the content and its sections; the row and
 * heading views are then built on first use and kept until the next setContent(), and the delegate
 * paints from them. A line number counts what the model lists, while an element indexes the
 * content's ids; elementAt() and elementRect() translate between elements and viewport positions.
 * mousePressEvent() records what was hit, mouseMoveEvent() may turn that into a file drag or a
 * painting stroke, and otherwise mouseReleaseEvent() completes the click through release().
 */
#include "TypeList.h"

#include "ClickModifiers.h"
#include "HelpCursor.h"
#include "PlainText.h"
#include "Popover.h"

#include <QApplication>
#include <QDrag>
#include <QLineF>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

// Paints every line from the list's built views and gives each kind of line its fixed height.
class TypeListDelegate : public QStyledItemDelegate
{
public:
    explicit TypeListDelegate(TypeList* list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {}

    // A list without wrapping stretches its lines to the viewport, so a width of 1 is enough and
    // cannot widen the contents.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        Q_UNUSED(option)
        const TypeListModel::Line& line = m_list->lines()->line(index.row());
        const QFont& font = m_list->font();
        // Heights are fixed per kind of line: measured once per font, not per line.
        if (m_itemHeight < 0 || font != m_measuredFont) {
            // The test for a negative height covers the first call, when the list's font may
            // happen to equal the default m_measuredFont.
            m_measuredFont = font;
            m_itemHeight = TypeItemRow::lineHeight(font);
            m_firstHeadingHeight = SectionHeadingView::lineHeight(font, true);
            m_headingHeight = SectionHeadingView::lineHeight(font, false);
        }
        switch (line.kind) {
        case TypeListModel::LineKind::Top:
            // Read from the widget every time, so a new layout picks up a changed size hint. A
            // plain widget without a layout reports -1, which is raised to 0.
            if (const QWidget* top = m_list->top())
                return {1, std::max(0, top->sizeHint().height())};
            return {1, 0};
        case TypeListModel::LineKind::Heading:
            return {1, line.firstSection ? m_firstHeadingHeight : m_headingHeight};
        case TypeListModel::LineKind::Item:
            return {1, m_itemHeight};
        case TypeListModel::LineKind::End:
            return {1, TypeList::endSpace};
        }
        return {};
    }

    // The base class is not called, so the style draws no item background, selection or focus. The
    // top line is drawn by its own widget and the end line is just space.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const TypeListModel::Line& line = m_list->lines()->line(index.row());
        if (line.kind == TypeListModel::LineKind::Heading) {
            if (const SectionHeadingView* heading = m_list->headingView(line.section))
                heading->paint(*painter, SectionHeadingView::contentRect(option.rect, line.firstSection),
                               m_list->font(), m_list->palette());
        } else if (line.kind == TypeListModel::LineKind::Item) {
            if (const TypeItemRow* row = m_list->itemRow(line.element))
                row->paint(*painter, option.rect, m_list->font(), m_list->palette(),
                           m_list->rowState(line.element));
        }
    }

private:
    TypeList* m_list;
    mutable QFont m_measuredFont;
    mutable int m_itemHeight = -1;
    mutable int m_firstHeadingHeight = -1;
    mutable int m_headingHeight = -1;
};

TypeList::TypeList(QWidget* parent)
    : QListView(parent)
    , m_lines(new TypeListModel(this))
{
    setModel(m_lines);
    setItemDelegate(new TypeListDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tracking delivers moves without a pressed button, which mouseMoveEvent() needs to follow the
    // hovered line.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_Hover, false);

    m_helpCursor = new HelpCursorTracker(this, [this](const QPoint& point) { return isOverTag(point); });
    // Scrolling moves the lines under a resting pointer without a mouse move, so the hovered line
    // is looked up again.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateHoverFromCursor(); });

    m_dragStarter = [this](std::unique_ptr<QMimeData> data, const QPixmap& preview) {
        auto* drag = new QDrag(viewport());
        // QDrag takes ownership of the MIME data, hence release().
        drag->setMimeData(data.release());
        drag->setPixmap(preview);
        // The pixmap's size is in device pixels and the hot spot in logical ones: a pixmap 200
        // wide at ratio 2 gives 100 / 2 = 50, its middle.
        drag->setHotSpot(QPoint(preview.width() / 2, preview.height() / 2) / preview.devicePixelRatio());
        drag->exec(Qt::CopyAction);
    };
}

TypeList::~TypeList() = default;

void TypeList::setTop(QWidget* top)
{
    if (m_top == top)
        return;
    if (m_top) {
        m_top->removeEventFilter(this);
        // The view owns its index widgets and deletes one that is replaced, so the former top
        // widget must not be used after this.
        setIndexWidget(m_lines->index(0), nullptr);
    }
    m_top = top;
    if (top) {
        setIndexWidget(m_lines->index(0), top);
        // The top view is no item editor: its fields keep Return, Escape, Tab and focus to themselves.
        top->removeEventFilter(itemDelegate());
        // Lets eventFilter() see the widget's layout requests.
        top->installEventFilter(this);
    }
    scheduleDelayedItemsLayout();
}

void TypeList::setContent(std::shared_ptr<const Content> content,
                          const QList<TypeListModel::Section>& sections)
{
    // The content must not be null, as it is read at once. It and the emptied caches are in place
    // before setSections(), so that anything asked while the lines change is answered from the new
    // content.
    m_content = std::move(content);
    m_rows.assign(size_t(m_content->elementIds.size()), std::nullopt);
    m_headings.assign(size_t(sections.size()), std::nullopt);
    m_lines->setSections(sections);

    // The popover stays with its line as long as a line of that id is shown.
    if (m_pickerElement >= 0) {
        // The index is found again by id: a popover on element 5 stays open when its id moves to
        // element 3. An id that is gone gives -1 and closes it.
        m_pickerElement = int(m_content->elementIds.indexOf(m_pickerId));
        if (m_pickerElement < 0 && m_picker)
            m_picker->close();
    }
    // The old index means nothing in the new content, and the full repaint below covers the old
    // line, so it is cleared without setHovered().
    m_hovered = -1;
    updateHoverFromCursor();
    viewport()->update();
}

int TypeList::elementCount() const
{
    return m_content ? int(m_content->elementIds.size()) : 0;
}

QString TypeList::elementId(int element) const
{
    return m_content ? m_content->elementIds.value(element) : QString();
}

// Builds the row on first use. The pointer leads into m_rows and holds until the next setContent()
// replaces the slots, which is why release() works on a copy. An index of -1 gives null, so a
// result of elementAt() can be passed straight in.
const TypeItemRow* TypeList::itemRow(int element)
{
    if (!m_content || element < 0 || size_t(element) >= m_rows.size())
        return nullptr;
    std::optional<TypeItemRow>& row = m_rows[size_t(element)];
    if (!row)
        row.emplace(m_content->row(element, selection(element)));
    return &*row;
}

// Built on first use and replaced by setContent(), like the rows of itemRow().
const SectionHeadingView* TypeList::headingView(int section)
{
    if (!m_content || section < 0 || size_t(section) >= m_headings.size())
        return nullptr;
    std::optional<SectionHeadingView>& heading = m_headings[size_t(section)];
    if (!heading)
        heading.emplace(m_content->header(section));
    return &*heading;
}

TypeItemRow::State TypeList::rowState(int element) const
{
    return TypeItemRow::State{element == m_hovered, element == m_pickerElement && m_picker};
}

QRect TypeList::elementRect(int element) const
{
    const int line = m_lines->lineOfElement(element);
    return line < 0 ? QRect() : visualRect(m_lines->index(line));
}

QRect TypeList::headingRect(int section) const
{
    const int line = m_lines->lineOfSection(section);
    return line < 0 ? QRect() : visualRect(m_lines->index(line));
}

int TypeList::elementAt(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return -1;
    return m_lines->line(index.row()).element;
}

RowSelection TypeList::selection(int element)
{
    // The callbacks act on the content the line was built from, also when a newer one replaced it.
    const std::weak_ptr<const Content> content = m_content;
    // The weak reference keeps a stored row from holding on to old content. lock() gives a strong
    // one for the length of the call, so the content survives even if its owner drops it
    // meanwhile. When the content or the list is gone, the callback does nothing.
    QPointer<TypeList> list(this);
    return RowSelection{[list, content, element](bool value) {
                            if (const auto shown = content.lock(); shown && list)
                                list->tick(shown, element, value);
                        },
                        [list, content, element] {
                            if (const auto shown = content.lock(); shown && list)
                                list->click(shown, element);
                        }};
}

// The anchor is stored as an id, so it still names the same line after setContent() reorders the
// elements.
void TypeList::tick(const std::shared_ptr<const Content>& content, int element, bool value)
{
    m_anchor = content->elementIds.value(element);
    content->setEnabled(element, value);
}

// With a selecting modifier held and an anchor on another line, the click extends from the anchor.
// Otherwise, also on the anchor itself, it flips this element and makes it the anchor. Elements
// that cannot be toggled ignore the click and leave the anchor alone.
void TypeList::click(const std::shared_ptr<const Content>& content, int element)
{
    if (!content->canToggle(element))
        return;
    if (ClickModifiers::isSelecting(ClickModifiers::current()) && m_anchor &&
        *m_anchor != content->elementIds.value(element)) {
        extend(content, element, *m_anchor);
        return;
    }
    tick(content, element, !content->isEnabled(element));
}

void TypeList::extend(const std::shared_ptr<const Content>& content, int element, const QString& anchor)
{
    const QString clickedId = content->elementIds.value(element);
    const qsizetype from = content->elementIds.indexOf(anchor);
    const qsizetype to = content->elementIds.indexOf(clickedId);
    // An anchor that is no longer in the content turns this into a plain click.
    if (from < 0 || to < 0) {
        tick(content, element, !content->isEnabled(element));
        return;
    }
    // The range takes the anchor's state, not the opposite of the clicked line's. With a ticked
    // anchor at 5 and a click at 2, elements 2 to 5 are ticked, except those that cannot be
    // toggled.
    const bool value = content->isEnabled(int(from));
    for (qsizetype i = std::min(from, to); i <= std::max(from, to); ++i)
        if (content->canToggle(int(i)))
            content->setEnabled(int(i), value);
    // Set last: click() passes the string inside m_anchor by reference as `anchor`, so assigning
    // earlier would change the parameter too.
    m_anchor = clickedId;
}

// The frames are in viewport coordinates and hold only for the present scroll position, so drag()
// collects them again at each call.
void TypeList::collectFrames()
{
    m_frames.clear();
    const int height = viewport()->height();
    // Lines laid out within one viewport's height above and below the visible part count as near.
    QModelIndex first = indexAt(QPoint(viewport()->width() / 2, -height));
    int line = first.isValid() ? first.row() : 0;
    for (; line < m_lines->lineCount(); ++line) {
        const QRect rect = visualRect(m_lines->index(line));
        // Lines run from top to bottom, so the first one past the lower limit ends the search.
        // With a viewport 400 high, lines touching y -400 to 800 are kept.
        if (rect.top() > 2 * height)
            break;
        if (rect.bottom() < -height)
            continue;
        const TypeListModel::Line& shown = m_lines->line(line);
        if (shown.kind == TypeListModel::LineKind::Item)
            m_frames.insert(shown.id, QRectF(rect.x(), rect.y(), rect.width(), rect.height()));
    }
}

// Called for the moves of a stroke with an unchanged start point, so the full span is covered
// again each time and lines the pointer jumped over are not missed. Lines already painted keep
// their value when the pointer moves back, since nothing here restores them.
void TypeList::drag(const QPointF& start, const QPointF& current)
{
    if (!m_content)
        return;
    // This reference keeps the content and its indexes steady even if setEnabled() leads the owner
    // to call setContent().
    const std::shared_ptr<const Content> content = m_content;
    collectFrames();
    const QHash<QString, QRectF> frames = m_frames;
    const qreal lo = std::min(start.y(), current.y());
    const qreal hi = std::max(start.y(), current.y());
    const int count = int(content->elementIds.size());

    // The first toggleable line under the start point fixes the value to paint, the opposite of
    // its own state, and becomes the anchor for a later range click. If there is no such line,
    // this call paints nothing.
    if (!m_dragValue) {
        for (int e = 0; e < count; ++e) {
            if (!content->canToggle(e))
                continue;
            const auto frame = frames.constFind(content->elementIds[e]);
            if (frame == frames.cend() || frame->top() > start.y() ||
                start.y() > frame->top() + frame->height())
                continue;
            m_dragValue = !content->isEnabled(e);
            m_anchor = content->elementIds[e];
            break;
        }
        if (!m_dragValue)
            return;
    }

    const bool value = *m_dragValue;
    for (int e = 0; e < count; ++e) {
        if (!content->canToggle(e) || content->isEnabled(e) == value)
            continue;
        const auto frame = frames.constFind(content->elementIds[e]);
        if (frame == frames.cend())
            continue;
        if (frame->top() + frame->height() >= lo && frame->top() <= hi)
            content->setEnabled(e, value);
    }
}

// Forgets the value fixed by drag(), so that its next call takes one from the line under the start
// point.
void TypeList::endDrag()
{
    m_dragValue.reset();
}

bool TypeList::isOverTag(const QPoint& point)
{
    const int element = elementAt(point);
    if (element < 0)
        return false;
    const TypeItemRow* row = itemRow(element);
    return row && row->tagAt(elementRect(element), font(), point) >= 0;
}

void TypeList::setHovered(int element)
{
    if (element == m_hovered)
        return;
    const int before = m_hovered;
    m_hovered = element;
    updateElement(before);
    updateElement(element);
}

// Serves changes that come without a mouse move. A pointer outside a row's padded area hovers
// nothing, the same rule as in mouseMoveEvent().
void TypeList::updateHoverFromCursor()
{
    const QPoint position = viewport()->mapFromGlobal(QCursor::pos());
    if (!viewport()->underMouse() || !viewport()->rect().contains(position)) {
        setHovered(-1);
        return;
    }
    const int element = elementAt(position);
    const TypeItemRow* row = itemRow(element);
    const bool inside = row && row->layout(elementRect(element), font()).padded.contains(position);
    setHovered(inside ? element : -1);
}

void TypeList::updateElement(int element)
{
    const QRect rect = elementRect(element);
    if (rect.isValid())
        viewport()->update(rect);
}

// The base class is not called, so the view neither selects nor starts drags. The press is just
// recorded; the move or release decides what becomes of it.
void TypeList::mousePressEvent(QMouseEvent* event)
{
    m_press.reset();
    m_painting = false;
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    Press press;
    press.position = event->position().toPoint();
    const QModelIndex index = indexAt(press.position);
    if (index.isValid()) {
        press.line = index.row();
        const TypeListModel::Line& line = m_lines->line(index.row());
        if (line.kind == TypeListModel::LineKind::Item) {
            const TypeItemRow* row = itemRow(line.element);
            const QRect rect = visualRect(index);
            switch (row->partAt(rect, font(), press.position)) {
            case TypeItemRow::Part::None:
                break;
            case TypeItemRow::Part::Tick:
                // A tick that is hidden or disabled is part of the line's background.
                press.part = row->isTickEnabled(rowState(line.element)) ? PressPart::Tick : PressPart::Row;
                break;
            case TypeItemRow::Part::Tag:
                press.part = PressPart::Tag;
                // Kept so that release() shows the help of the tag that was pressed, wherever on
                // the line the button comes up.
                press.tag = row->tagAt(rect, font(), press.position);
                break;
            case TypeItemRow::Part::Name:
                press.part = PressPart::Name;
                break;
            case TypeItemRow::Part::Failure:
            case TypeItemRow::Part::Background:
                press.part = PressPart::Row;
                break;
            }
        } else if (line.kind == TypeListModel::LineKind::Heading) {
            if (const SectionHeadingView* heading = headingView(line.section)) {
                const QRect content = SectionHeadingView::contentRect(visualRect(index), line.firstSection);
                // The hit area reaches 4 pixels past the ellipsis on every side: a drawn width of
                // 16 accepts 24.
                if (heading->layout(content, font()).ellipsis.adjusted(-4, -4, 4, 4).contains(press.position))
                    press.part = PressPart::Ellipsis;
            }
        }
    }
    // A press that hit no part is recorded as well, so the moves that follow count as part of a
    // press and not as hovering.
    m_press = press;
    event->accept();
}

void TypeList::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    if (!(event->buttons() & Qt::LeftButton) || !m_press) {
        const int element = elementAt(position);
        const TypeItemRow* row = itemRow(element);
        setHovered(row && row->layout(elementRect(element), font()).padded.contains(position) ? element : -1);
        event->accept();
        return;
    }

    const Press press = *m_press;
    const int element = press.line >= 0 ? m_lines->line(press.line).element : -1;
    // A press on a draggable name is reserved for the file drag: below the start distance it
    // waits, and it does not turn into painting. A name that cannot be dragged falls through to
    // painting.
    if (!m_painting && press.part == PressPart::Name && element >= 0 && itemRow(element)->isDraggable()) {
        if ((position - press.position).manhattanLength() >= QApplication::startDragDistance()) {
            // Cleared first, so that a release after the drag is not taken for a click.
            m_press.reset();
            startFileDrag(element);
        }
        event->accept();
        return;
    }
    // The flag stays set when the pointer comes back near the start point, so a stroke does not
    // turn into a click again.
    if (!m_painting && QLineF(press.position, position).length() >= paintDistance)
        m_painting = true;
    if (m_painting)
        drag(press.position, position);
    event->accept();
}

void TypeList::mouseReleaseEvent(QMouseEvent* event)
{
    // The state is copied and cleared before anything runs, so callbacks and menus reached from
    // release() find no press in progress.
    const std::optional<Press> press = m_press;
    const bool painted = m_painting;
    m_press.reset();
    m_painting = false;
    if (painted)
        endDrag();
    else if (press && event->button() == Qt::LeftButton)
        release(*press, event->position().toPoint());
    event->accept();
}

void TypeList::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A second click counts as another click: two quick clicks toggle twice.
    mousePressEvent(event);
}

// The click counts only if the button comes up on the line it went down on. Within that line the
// pressed part decides: a press on the tick released over the name still ticks.
void TypeList::release(const Press& press, const QPoint& position)
{
    const QModelIndex index = indexAt(position);
    if (press.line < 0 || !index.isValid() || index.row() != press.line)
        return;
    const TypeListModel::Line& line = m_lines->line(press.line);
    if (line.kind == TypeListModel::LineKind::Heading) {
        if (press.part == PressPart::Ellipsis)
            openHeadingMenu(line.section);
        return;
    }
    if (line.kind != TypeListModel::LineKind::Item)
        return;
    const int element = line.element;
    // The row is copied: its callbacks may make the owner rebuild the list.
    const TypeItemRow row = *itemRow(element);
    switch (press.part) {
    case PressPart::Tick:
        row.pressTick();
        break;
    case PressPart::Tag: {
        const QList<HelpTag> tags = row.tags();
        const QList<QRect> rects = row.layout(elementRect(element), font()).tags;
        // The index dates from the press while both lists are taken anew, so it is checked against
        // each.
        if (press.tag >= 0 && press.tag < tags.size() && press.tag < rects.size())
            tags[press.tag].showHelp(viewport(), rects[press.tag]);
        break;
    }
    case PressPart::Name:
    case PressPart::Row:
        // tap() returns OpenPicker only where it has run no callback, so `element` still refers to
        // the pressed line.
        if (row.tap() == TypeItemRow::TapResult::OpenPicker)
            openPicker(element);
        break;
    case PressPart::None:
    case PressPart::Ellipsis:
        break;
    }
}

Popover* TypeList::openPicker(int element)
{
    const TypeItemRow* row = itemRow(element);
    if (!row)
        return nullptr;
    // The old popover is closed before the new line is stored: its dismiss callback sets
    // m_pickerElement to -1 and would erase the new index if it ran after the assignment.
    if (m_picker)
        m_picker->close();
    m_pickerElement = element;
    m_pickerId = elementId(element);
    QPointer<TypeList> list(this);
    m_picker = row->openPicker(viewport(), elementRect(element), [list] {
        if (TypeList* shown = list.data()) {
            const int before = shown->m_pickerElement;
            // Cleared before the repaint, so that rowState() no longer reports an open picker for
            // the line.
            shown->m_pickerElement = -1;
            shown->updateElement(before);
        }
    });
    updateElement(element);
    return m_picker;
}

QMenu* TypeList::openHeadingMenu(int section)
{
    const SectionHeadingView* heading = headingView(section);
    if (!heading)
        return nullptr;
    // popup() returns at once, so the menu lives on the heap and deletes itself when closed.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    heading->fillMenu(*menu);
    // Has to match the rectangle used for painting and for the press test, or the menu would open
    // away from the drawn ellipsis.
    const QRect content = SectionHeadingView::contentRect(headingRect(section), section == 0);
    const QRect ellipsis = heading->layout(content, font()).ellipsis;
    menu->popup(viewport()->mapToGlobal(ellipsis.bottomLeft() + QPoint(0, 2)));
    return menu;
}

QMenu* TypeList::openContextMenu(int element, const QPoint& globalPosition)
{
    const TypeItemRow* row = itemRow(element);
    if (!row || !row->menu)
        return nullptr;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    row->menu(*menu);
    // A menu left without entries is not shown. It would then never close, so it is deleted by
    // hand.
    if (menu->isEmpty()) {
        delete menu;
        return nullptr;
    }
    menu->popup(globalPosition);
    return menu;
}

void TypeList::contextMenuEvent(QContextMenuEvent* event)
{
    // Pointer menus arrive through the viewport, keyboard ones through the list: the global position suits
    // both.
    const QPoint position = viewport()->mapFromGlobal(event->globalPos());
    const int element = elementAt(position);
    if (element >= 0 && itemRow(element)->layout(elementRect(element), font()).padded.contains(position))
        openContextMenu(element, event->globalPos());
    event->accept();
}

void TypeList::startFileDrag(int element)
{
    const TypeItemRow* row = itemRow(element);
    if (!row || !row->isDraggable())
        return;
    // Both ask the line's drag targets now, so the drag carries the targets of this moment.
    std::unique_ptr<QMimeData> data = row->dragData();
    const QPixmap preview = row->dragPreview().pixmap(palette());
    // Without a starter nothing is dragged, and the unique pointer frees the data.
    if (m_dragStarter)
        m_dragStarter(std::move(data), preview);
}

void TypeList::leaveEvent(QEvent* event)
{
    setHovered(-1);
    QListView::leaveEvent(event);
}

bool TypeList::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Leave:
        setHovered(-1);
        break;
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        const int element = elementAt(help->pos());
        std::optional<QString> text;
        QRect area;
        if (const TypeItemRow* row = element >= 0 ? itemRow(element) : nullptr) {
            const TypeItemRow::Layout parts = row->layout(elementRect(element), font());
            // The failure reason comes before the row's general help. Qt hides the tip once the
            // pointer leaves the given area, so moving from the mark to the rest of the line asks
            // for the other text.
            if (parts.failure.contains(help->pos()) && row->row.failureReason) {
                text = row->row.failureReason;
                area = parts.failure;
            } else if (parts.padded.contains(help->pos())) {
                text = row->toolTip();
                area = parts.padded;
            }
        }
        if (text)
            QToolTip::showText(help->globalPos(), PlainText::toolTip(*text), viewport(), area);
        else
            QToolTip::hideText();
        // Handled here, so the base class does not look for a tooltip in the model.
        return true;
    }
    default:
        break;
    }
    return QListView::viewportEvent(event);
}

bool TypeList::eventFilter(QObject* watched, QEvent* event)
{
    // The top line's height comes from this widget's size hint, so a layout request in it may move
    // the lines below.
    if (watched == m_top && event->type() == QEvent::LayoutRequest)
        scheduleDelayedItemsLayout();
    return QListView::eventFilter(watched, event);
}

// QListView's handling is skipped, so arrow keys and type-ahead search do nothing here; QWidget's
// version ignores the event, which passes it on to the parent.
void TypeList::keyPressEvent(QKeyEvent* event)
{
    // The lines take no keys: the pane's fields and bars have them.
    QWidget::keyPressEvent(event);
}
