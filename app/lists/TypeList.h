#pragma once

#include "Popover.h"
#include "RowSelection.h"
#include "SectionHeadingView.h"
#include "TypeItemRow.h"
#include "TypeListModel.h"
#include "TypeSection.h"

#include <QHash>
#include <QListView>
#include <QPointF>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class HelpCursorTracker;
class QMenu;
class QMimeData;

// The sectioned, tickable list of the category, all-types, app and profile panes: a top view (the pane's
// header) that scrolls with the lines, then each section's heading and its item lines. Lines are painted,
// not widgets, so 10,000 of them cost no more than the few on screen; only the top view is a widget.
//
// How an owner feeds it:
//   auto* list = new TypeList;
//   list->setTop(header);                        // taken; shown above the first section
//   list->setSections(sections, TypeList::Owner<Item>{
//       .canToggle = [](const Item&) { ... },    // takes part in clicks, ranges and paints
//       .isEnabled = [](const Item&) { ... },    // the item's tick, read from the owner's model
//       .setEnabled = [](const Item&, bool) { ... },  // writes the tick; then the owner calls setSections
//       .header = [](const TypeSection<Item>&) { return SectionHeadingView{...}; },
//       .row = [](const Item&, const RowSelection& selection) { TypeItemRow r; r.selection = selection; ...
//       }});
// `Item` is any value with `QString id() const` (in the panes: Merged<TypeListRow>). Every change of the
// owner's model is answered by calling setSections again with the new sections: the list keeps its top view,
// scroll position, anchor and the lines that did not change. Headings and rows are built only when shown.
// A row's picker, web-links action, drag targets (TypeItemRow::dragTargets) and context menu
// (TypeItemRow::menu) are the owner's, set on the TypeItemRow it builds.
//
// Gestures on the lines: a click toggles a line's tick (or, outside tick mode, opens its app popover, as
// TypeItemRow decides); Ctrl-click extends the anchor's tick over the range to the clicked line; a press
// and 6 px of movement paints the opposite of the start line's tick over every line the pointer passes; a
// press on a draggable line's name starts the drag of its file types instead, after the platform's drag
// distance.
class TypeList : public QListView
{
    Q_OBJECT

public:
    template<class Item>
    struct Owner
    {
        std::function<bool(const Item&)> canToggle;
        std::function<bool(const Item&)> isEnabled;
        std::function<void(const Item&, bool)> setEnabled;
        std::function<SectionHeadingView(const TypeSection<Item>&)> header;
        // Required.
        std::function<TypeItemRow(const Item&, const RowSelection&)> row;
    };

    // Starts the drag of a line's file types; the default runs a QDrag. Tests record the payload instead.
    using DragStarter = std::function<void(std::unique_ptr<QMimeData>, const QPixmap& preview)>;

    explicit TypeList(QWidget* parent = nullptr);
    ~TypeList() override;

    // Takes the view shown above the sections; null shows none.
    void setTop(QWidget* top);
    QWidget* top() const { return m_top; }

    template<class Item>
    void setSections(const QList<TypeSection<Item>>& sections, Owner<Item> owner);

    TypeListModel* lines() const { return m_lines; }

    // Items over all sections in display order: what ranges and paints walk.
    int elementCount() const;
    QString elementId(int element) const;

    // The built views of a line; built on first use after each setSections.
    const TypeItemRow* itemRow(int element);
    const SectionHeadingView* headingView(int section);
    TypeItemRow::State rowState(int element) const;

    // A line's rectangle in the viewport ("frames" are measured there); invalid when the item has no line.
    QRect elementRect(int element) const;
    QRect headingRect(int section) const;
    // The item line under a viewport point, or -1.
    int elementAt(const QPoint& point) const;

    // The view state the gestures keep.
    const QHash<QString, QRectF>& frames() const { return m_frames; }
    std::optional<bool> dragValue() const { return m_dragValue; }
    std::optional<QString> anchor() const { return m_anchor; }
    int hoveredElement() const { return m_hovered; }

    // What a line's selection callbacks do.
    RowSelection selection(int element);
    // Collects the frames of the item lines in or near the viewport, the later of two equal ids winning.
    void collectFrames();
    // One move of a paint: from the press to the current point, both in viewport coordinates.
    void drag(const QPointF& start, const QPointF& current);
    void endDrag();

    // What a line's open popover, heading menu or context menu is, while one is open.
    Popover* picker() const { return m_picker; }
    int pickerElement() const { return m_pickerElement; }
    QMenu* openHeadingMenu(int section);
    QMenu* openContextMenu(int element, const QPoint& globalPosition);
    Popover* openPicker(int element);
    HelpCursorTracker* helpCursor() const { return m_helpCursor; }

    void setDragStarter(DragStarter starter) { m_dragStarter = std::move(starter); }

    static constexpr int paintDistance = 6;
    static constexpr int endSpace = 72;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The list's content with the item type taken out: items are known by display position.
    struct Content
    {
        QStringList elementIds;
        std::function<bool(int)> canToggle;
        std::function<bool(int)> isEnabled;
        std::function<void(int, bool)> setEnabled;
        std::function<SectionHeadingView(int)> header;
        std::function<TypeItemRow(int, const RowSelection&)> row;
    };

    enum class PressPart
    {
        None,
        Tick,
        Tag,
        Name,
        Row,
        Ellipsis
    };

    struct Press
    {
        QPoint position;
        int line = -1;
        PressPart part = PressPart::None;
        int tag = -1;
    };

    friend class TypeListDelegate;

    void setContent(std::shared_ptr<const Content> content, const QList<TypeListModel::Section>& sections);
    void tick(const std::shared_ptr<const Content>& content, int element, bool value);
    void click(const std::shared_ptr<const Content>& content, int element);
    void extend(const std::shared_ptr<const Content>& content, int element, const QString& anchor);
    void setHovered(int element);
    void updateHoverFromCursor();
    void updateElement(int element);
    bool isOverTag(const QPoint& point);
    void startFileDrag(int element);
    void release(const Press& press, const QPoint& position);

    TypeListModel* m_lines;
    QPointer<QWidget> m_top;
    std::shared_ptr<const Content> m_content;
    std::vector<std::optional<TypeItemRow>> m_rows;
    std::vector<std::optional<SectionHeadingView>> m_headings;

    QHash<QString, QRectF> m_frames;
    std::optional<bool> m_dragValue;
    std::optional<QString> m_anchor;

    std::optional<Press> m_press;
    bool m_painting = false;
    int m_hovered = -1;
    QPointer<Popover> m_picker;
    int m_pickerElement = -1;
    QString m_pickerId;
    HelpCursorTracker* m_helpCursor = nullptr;
    DragStarter m_dragStarter;
};

template<class Item>
void TypeList::setSections(const QList<TypeSection<Item>>& sections, Owner<Item> owner)
{
    struct Typed
    {
        QList<TypeSection<Item>> sections;
        QList<Item> elements;
        Owner<Item> owner;
    };
    auto typed = std::make_shared<Typed>(Typed{sections, {}, std::move(owner)});
    QList<TypeListModel::Section> lines;
    auto content = std::make_shared<Content>();
    lines.reserve(sections.size());
    for (const TypeSection<Item>& section : sections) {
        TypeListModel::Section line{section.id(), section.heading.title(), {}, {}};
        line.itemIds.reserve(section.items.size());
        for (const Item& item : section.items) {
            typed->elements.append(item);
            line.itemIds.append(item.id());
        }
        line.itemTexts = line.itemIds;
        content->elementIds.append(line.itemIds);
        lines.append(std::move(line));
    }
    content->canToggle = [typed](int e) {
        return typed->owner.canToggle && typed->owner.canToggle(typed->elements[e]);
    };
    content->isEnabled = [typed](int e) {
        return typed->owner.isEnabled && typed->owner.isEnabled(typed->elements[e]);
    };
    content->setEnabled = [typed](int e, bool value) {
        if (typed->owner.setEnabled)
            typed->owner.setEnabled(typed->elements[e], value);
    };
    content->header = [typed](int s) {
        return typed->owner.header ? typed->owner.header(typed->sections[s])
                                   : SectionHeadingView{typed->sections[s].heading, false, {}, {}};
    };
    content->row = [typed](int e, const RowSelection& selection) {
        return typed->owner.row(typed->elements[e], selection);
    };
    setContent(std::move(content), lines);
}
