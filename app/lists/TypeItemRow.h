#pragma once

#include "AppPickerList.h"
#include "AppPickerOptions.h"
#include "DragPreview.h"
#include "HelpTag.h"
#include "RowPicker.h"
#include "RowSelection.h"
#include "Target.h"
#include "TypeListRow.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Popover;
class QMenu;
class QMimeData;
class QPainter;
class QPalette;
class QWidget;

// One line of a type list: a file type or URL scheme with its tick, name, type description, help tags,
// failure mark and web-links note. A value, not a widget: the list's delegate lays it out, paints it and
// hit-tests it, and the list keeps the line's view state (pointer over it, popover open) and passes it in.
// What a click does is decided here; the list only says where the click landed.
class TypeItemRow
{
public:
    // The list's view state of the line.
    struct State
    {
        bool isHovered = false;
        bool isShowingPicker = false;
    };

    // The parts of a laid-out line, in the line's rectangle as the list gives it.
    struct Layout
    {
        // The hit area: the line inside the list's insets.
        QRect padded;
        QRect tick;
        QRect name;
        // Empty when the line shows no description (or there is no room for one).
        QRect description;
        QList<QRect> tags;
        QRect failure;
        QRect webNote;
    };

    enum class Part
    {
        None,
        Tick,
        Name,
        Tag,
        Failure,
        Background
    };

    // What a click on the line (not on its tick or a tag) asks of the list.
    enum class TapResult
    {
        Handled,
        OpenPicker
    };

    explicit TypeItemRow(TypeListRow row_)
        : row(std::move(row_))
    {}

    TypeListRow row;
    // Tick mode: ticks always visible, clicks select.
    bool showsTick = false;
    RowSelection selection;
    RowPicker picker;
    std::function<void()> onOpenWebLinks;
    // The targets a drag of the line's name carries, asked when the drag begins; none makes the line not
    // draggable.
    std::function<QList<Target>()> dragTargets;
    // Fills the line's context menu; none shows no menu. A category pane renders its action items:
    //     row.menu = [items](QMenu& menu) { items.render(menu); };   // items: a TypeActionItems
    std::function<void(QMenu&)> menu;

    // Between the list's edges and the line's hit area; the line's own padding inside it.
    static constexpr int listInset = 20;
    static constexpr int bottomInset = 1;
    static constexpr int horizontalPadding = 8;
    static constexpr int verticalPadding = 6;
    static constexpr int spacing = 10;
    static constexpr int tickSize = 16;
    static constexpr int minimumNameWidth = 96;
    static constexpr int minimumFlexibleSpace = 8;
    static constexpr qreal unresolvedOpacity = 0.45;
    // Where the popover points, as a fraction of the line's width.
    static constexpr qreal popoverAnchor = 0.4;

    // The height of every item line for the list's font, insets included.
    static int lineHeight(const QFont& font);

    Layout layout(const QRect& line, const QFont& font) const;
    Part partAt(const QRect& line, const QFont& font, const QPoint& point) const;
    // The tag under a point, or -1.
    int tagAt(const QRect& line, const QFont& font, const QPoint& point) const;

    // The tick shows in tick mode, else only while the pointer is over the line; its space is always kept.
    bool isTickVisible(const State& state) const;
    bool isTickEnabled(const State& state) const;
    qreal opacity() const;
    std::optional<QString> toolTip() const;
    // The fill behind the line, transparent when none.
    QColor background(const QPalette& palette, const State& state) const;
    // The type description shown after the name, and as the popover's subtitle.
    std::optional<QString> description() const;
    QList<HelpTag> tags() const;

    // The tick's action: Ctrl held makes it a selection click, else it flips the line's tick.
    void pressTick() const;
    // A click anywhere else on the line.
    TapResult tap() const;

    // The popover's picker: the choices and callbacks, its heading, its current app and its details.
    AppPickerOptions pickerOptions() const;
    AppPickerList::Heading pickerHeading() const;
    std::optional<AppRef> pickerCurrent() const;
    QStringList detailLines() const;
    // The popover with the picker list, shown against the line at 40 % of its width; `dismiss` runs when it
    // closes, however it was closed.
    Popover* openPicker(QWidget* anchor, const QRect& line, std::function<void()> dismiss) const;

    // The drag's payload and preview, each asking dragTargets() anew.
    bool isDraggable() const { return bool(dragTargets); }
    std::unique_ptr<QMimeData> dragData() const;
    DragPreview dragPreview() const;

    void paint(QPainter& painter, const QRect& line, const QFont& font, const QPalette& palette,
               const State& state) const;

    static inline const QString failureSymbol = QStringLiteral("exclamationmark.octagon.fill");
    static inline const QString tickedSymbol = QStringLiteral("checkmark.circle.fill");
    static inline const QString untickedSymbol = QStringLiteral("circle");
};
