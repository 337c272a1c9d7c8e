/*
 * Works out where the parts of one type-list line go, how they look, and what a click, a tick
 * press or a drag on them does. layout() is the source of the geometry: paint(), partAt() and
 * tagAt() call it afresh with a line rectangle and font, so drawing and hit-testing agree while
 * callers pass the same two values. tap() either handles a click through the row's callbacks or
 * asks for the picker, which openPicker() builds from the options, heading, current app and detail
 * lines gathered here. The methods are const and keep no results between calls.
 */
#include "TypeItemRow.h"

#include "AppCopy.h"
#include "Appearance.h"
#include "ClickModifiers.h"
#include "ExtensionDrag.h"
#include "Popover.h"
#include "Shape.h"
#include "SymbolIcons.h"
#include "TypeDescription.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// layout() measures the web-links note with this font and paint() draws it with the same one; a
// different font in either place would cut the text or leave a gap.
QFont calloutFont(const QFont& base)
{
    return Appearance::font(Appearance::TextStyle::Callout, base);
}

// The text whole when its advance fits (eliding at exactly its own width may cut it), else cut at its tail.
QString fitted(const QString& text, const QFontMetrics& metrics, int width)
{
    // layout() makes the description rectangle exactly as wide as the text when there is room, so
    // equality is a regular case here and has to return the text whole.
    return metrics.horizontalAdvance(text) <= width ? text : metrics.elidedText(text, Qt::ElideRight, width);
}

QString webHelp(const TypeListRow& row)
{
    return row.isScheme ? AppCopy::List::webManagedSchemeHelp() : AppCopy::List::webManagedHelp();
}

// Plain text format shows names containing "<" as typed instead of reading them as markup. The
// label has no parent until it is added to a layout.
QLabel* plainLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The tallest of the tick, the text and a help tag decides the height; the tag "X" is just a
// probe. A tallest part of 20 gives 6 + 20 + 6 + 1 = 33, and layout() takes the same paddings off
// again, leaving 20 for the content.
int TypeItemRow::lineHeight(const QFont& font)
{
    const int content = std::max(
        {tickSize, QFontMetrics(font).height(), HelpTag(QStringLiteral("X"), {}).sizeHint(font).height()});
    return verticalPadding + content + verticalPadding + bottomInset;
}

TypeItemRow::Layout TypeItemRow::layout(const QRect& line, const QFont& font) const
{
    Layout parts;
    parts.padded = line.adjusted(listInset, 0, -listInset, -bottomInset);
    const QRect content =
        parts.padded.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    const int middle = content.center().y();
    const auto centred = [middle](int x, QSize size) {
        return QRect(QPoint(x, middle - size.height() / 2), size);
    };

    // Fixed parts from the leading edge: the tick and the name, never cut short.
    parts.tick = centred(content.left(), QSize(tickSize, tickSize));
    const QFontMetrics metrics(font);
    const int nameWidth = metrics.horizontalAdvance(row.display);
    // QRect::right() is the last pixel inside the rectangle, hence the + 1 before the gap. In the
    // example the tick covers 28 to 43 and the name starts at 54. A name narrower than 96 still
    // reserves 96, so descriptions after short names line up.
    parts.name = QRect(parts.tick.right() + 1 + spacing, content.top(), nameWidth, content.height());
    int leading = parts.tick.right() + 1 + spacing + std::max(nameWidth, minimumNameWidth);

    // Fixed parts from the trailing edge: the web-links note, then the failure mark before it.
    int trailing = content.right() + 1;
    // The note and the failure mark are placed from right to left, each moving `trailing` to 10
    // pixels before itself. Without a note the mark takes the right edge.
    if (row.isWebManaged) {
        const QFontMetrics note(calloutFont(font));
        const int width = note.horizontalAdvance(AppCopy::List::webLinksButton());
        parts.webNote = QRect(trailing - width, content.top(), width, content.height());
        trailing = parts.webNote.left() - spacing;
    }
    if (row.failureReason) {
        parts.failure = centred(trailing - tickSize, QSize(tickSize, tickSize));
        trailing = parts.failure.left() - spacing;
    }

    // The tags follow the description; the description takes what is left and is cut at its tail.
    const QList<HelpTag> shownTags = tags();
    // The tags' full widths are set aside first, because tags are not shortened and the
    // description is the part that gives way.
    int tagsWidth = 0;
    for (const HelpTag& tag : shownTags)
        tagsWidth += spacing + tag.sizeHint(font).width();
    // Adding the spacing back undoes the gap taken off above, leaving the minimum of 8 before the
    // note or mark. With a note starting at 512, trailing is 502 and spaceEnd 504; with leading at
    // 150 and a single tag 50 wide, the description gets 504 - 60 - 160 = 284.
    const int spaceEnd = trailing + spacing - minimumFlexibleSpace;
    int x = leading;
    if (const std::optional<QString> words = description()) {
        const int room = spaceEnd - tagsWidth - (x + spacing);
        const int wanted = metrics.horizontalAdvance(*words);
        // With no room left the rectangle stays empty and x does not move, so the tags follow the
        // name directly.
        if (room > 0) {
            parts.description = QRect(x + spacing, content.top(), std::min(room, wanted), content.height());
            x = parts.description.right() + 1;
        }
    }
    for (const HelpTag& tag : shownTags) {
        const QRect rect = centred(x + spacing, tag.sizeHint(font));
        parts.tags.append(rect);
        x = rect.right() + 1;
    }
    return parts;
}

// The first match wins. What no part claims inside the padded area, such as the web-links note, is
// Background.
TypeItemRow::Part TypeItemRow::partAt(const QRect& line, const QFont& font, const QPoint& point) const
{
    const Layout parts = layout(line, font);
    if (!parts.padded.contains(point))
        return Part::None;
    if (parts.tick.contains(point))
        return Part::Tick;
    if (tagAt(line, font, point) >= 0)
        return Part::Tag;
    if (parts.name.contains(point))
        return Part::Name;
    if (parts.failure.contains(point))
        return Part::Failure;
    return Part::Background;
}

int TypeItemRow::tagAt(const QRect& line, const QFont& font, const QPoint& point) const
{
    const Layout parts = layout(line, font);
    for (qsizetype i = 0; i < parts.tags.size(); ++i)
        if (HelpTag::contains(parts.tags[i], point))
            return int(i);
    return -1;
}

bool TypeItemRow::isTickVisible(const State& state) const
{
    return showsTick || state.isHovered;
}

// Same condition as isTickVisible() except for unresolved and web-managed rows, whose tick can be
// seen but not pressed; paint() then draws it in the disabled colour.
bool TypeItemRow::isTickEnabled(const State& state) const
{
    if (row.isUnresolved || row.isWebManaged)
        return false;
    return showsTick || state.isHovered;
}

qreal TypeItemRow::opacity() const
{
    return row.isUnresolved ? unresolvedOpacity : 1.0;
}

std::optional<QString> TypeItemRow::toolTip() const
{
    if (row.isUnresolved)
        return AppCopy::List::unresolvedHelp();
    if (row.isWebManaged)
        return webHelp(row);
    return std::nullopt;
}

// The tint of a ticked line in tick mode wins over the hover fill, so pointing at such a line does
// not change its background. The hover fill scales its own alpha: 0.10 becomes 0.06. The
// transparent result has alpha 0, which paint() takes as nothing to fill.
QColor TypeItemRow::background(const QPalette& palette, const State& state) const
{
    if (showsTick && row.enabled) {
        QColor accent = Appearance::accent(palette);
        accent.setAlphaF(0.07f);
        return accent;
    }
    if (state.isShowingPicker || state.isHovered) {
        QColor fill = Appearance::fill(Appearance::Level::Quaternary, palette);
        fill.setAlphaF(fill.alphaF() * 0.6f);
        return fill;
    }
    return Qt::transparent;
}

std::optional<QString> TypeItemRow::description() const
{
    if (!row.typeIdentifier || row.isScheme)
        return std::nullopt;
    return TypeDescription::of(*row.typeIdentifier);
}

// The order here is the order on the line, and callers pair tag i with rectangle i of the layout.
QList<HelpTag> TypeItemRow::tags() const
{
    QList<HelpTag> shown;
    if (row.isUndeclared)
        shown.append(HelpTag(AppCopy::List::unknownTag(), row.isScheme ? AppCopy::List::unknownSchemeHelp()
                                                                       : AppCopy::List::unknownHelp()));
    if (row.isChooser && row.chooserLostTo)
        shown.append(HelpTag(AppCopy::Chooser::lostTag(), AppCopy::Chooser::lostHelp(*row.chooserLostTo)));
    return shown;
}

// toggle gets the opposite of the state this row was built with, while a selection click passes no
// value and leaves the decision to its receiver.
void TypeItemRow::pressTick() const
{
    if (ClickModifiers::isSelecting(ClickModifiers::current())) {
        if (selection.click)
            selection.click();
        return;
    }
    if (selection.toggle)
        selection.toggle(!row.enabled);
}

// The order of the tests matters: in tick mode or with a selecting modifier a click selects, even
// on a web-managed or unresolved row, and a web-managed row opens its links even when unresolved.
TypeItemRow::TapResult TypeItemRow::tap() const
{
    if (showsTick || ClickModifiers::isSelecting(ClickModifiers::current())) {
        if (selection.click)
            selection.click();
        return TapResult::Handled;
    }
    if (row.isWebManaged) {
        if (onOpenWebLinks)
            onOpenWebLinks();
        return TapResult::Handled;
    }
    if (row.isUnresolved)
        return TapResult::Handled;
    return TapResult::OpenPicker;
}

AppPickerOptions TypeItemRow::pickerOptions() const
{
    AppPickerOptions options;
    options.choices = row.candidates;
    options.onSelect = picker.onSelect;
    options.onChoose = picker.onChoose;
    options.onClear = picker.onClear;
    options.restoreDefault = picker.restoreDefault;
    options.onAskEveryTime = picker.onAskEveryTime;
    if (row.isScheme)
        options.emptyMessage = AppCopy::Message::schemeNotDeclared();
    return options;
}

AppPickerList::Heading TypeItemRow::pickerHeading() const
{
    return AppPickerList::Heading{row.display, description()};
}

std::optional<AppRef> TypeItemRow::pickerCurrent() const
{
    // A chooser that still holds the type marks no app: every app is asked for.
    if (row.isChooser && !row.chooserLostTo)
        return std::nullopt;
    return row.app;
}

QStringList TypeItemRow::detailLines() const
{
    QStringList lines;
    if (row.typeIdentifier && !row.isScheme)
        lines.append(AppCopy::Picker::contentType() + QStringLiteral(": ") + *row.typeIdentifier);
    if (!row.categories.isEmpty())
        lines.append(AppCopy::Picker::filedUnder() + QStringLiteral(": ") +
                     row.categories.join(QStringLiteral(", ")));
    lines.append(row.statusNotes());
    return lines;
}

Popover* TypeItemRow::openPicker(QWidget* anchor, const QRect& line, std::function<void()> dismiss) const
{
    auto* details = new QWidget;
    details->setObjectName(QStringLiteral("details"));
    auto* detailsLayout = new QVBoxLayout(details);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    const QStringList lines = detailLines();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QLabel* label = plainLabel(lines[i]);
        // The content type is the one line worth copying.
        if (i == 0 && row.typeIdentifier && !row.isScheme)
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        detailsLayout->addWidget(label);
    }

    // The unused widget has no parent, so it is deleted by hand.
    if (lines.isEmpty()) {
        delete details;
        details = nullptr;
    }

    // The list's close callback needs the popover, but the popover is built around the finished
    // list. The shared slot starts as null and is filled once both exist; until then the callback
    // does nothing.
    auto popover = std::make_shared<Popover*>(nullptr);
    auto* list = new AppPickerList(
        pickerOptions(),
        [popover] {
            if (*popover)
                (*popover)->close();
        },
        pickerHeading(), pickerCurrent(), details);
    *popover = new Popover(list, anchor);
    // The anchor is the connection's context, so dismiss is no longer called once the anchor is
    // destroyed.
    QObject::connect(*popover, &Popover::closed, anchor, [dismiss = std::move(dismiss)] {
        if (dismiss)
            dismiss();
    });
    // A line at x 0 with width 600 gives x = 240.
    const int x = line.left() + int(line.width() * popoverAnchor);
    (*popover)->showAt(QRect(x, line.top(), 1, line.height()));
    return *popover;
}

std::unique_ptr<QMimeData> TypeItemRow::dragData() const
{
    ExtensionDrag payload;
    if (dragTargets)
        for (const Target& target : dragTargets())
            payload.targets.append(target.key());
    return payload.mimeData();
}

DragPreview TypeItemRow::dragPreview() const
{
    QStringList shown;
    if (dragTargets)
        for (const Target& target : dragTargets())
            shown.append(target.display());
    return DragPreview(shown);
}

void TypeItemRow::paint(QPainter& painter, const QRect& line, const QFont& font, const QPalette& palette,
                        const State& state) const
{
    const Layout parts = layout(line, font);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Applies to everything drawn until restore(), so an unresolved line fades as a whole.
    painter.setOpacity(opacity());

    const QColor fill = background(palette, state);
    if (fill.alpha() > 0)
        painter.fillPath(RowShape().path(parts.padded), fill);

    if (isTickVisible(state)) {
        QColor ink = row.enabled ? Appearance::accent(palette)
                                 : Appearance::foreground(Appearance::Level::Tertiary, palette);
        if (!isTickEnabled(state))
            ink = Appearance::disabledForeground(palette);
        SymbolIcons::paint(painter, parts.tick, row.enabled ? tickedSymbol : untickedSymbol, ink);
    }

    painter.setFont(font);
    painter.setPen(Appearance::foreground(Appearance::Level::Primary, palette));
    painter.drawText(parts.name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, row.display);

    // layout() gives a non-empty rectangle only if description() had a value, which the
    // dereference below relies on.
    if (!parts.description.isEmpty()) {
        painter.setPen(Appearance::foreground(Appearance::Level::Secondary, palette));
        const QString words = fitted(*description(), QFontMetrics(font), parts.description.width());
        painter.drawText(parts.description, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, words);
    }

    const QList<HelpTag> shownTags = tags();
    for (qsizetype i = 0; i < shownTags.size() && i < parts.tags.size(); ++i)
        shownTags[i].paint(painter, parts.tags[i], font, palette);

    if (!parts.failure.isEmpty())
        SymbolIcons::paint(painter, parts.failure, failureSymbol,
                           Appearance::color(Appearance::NamedColor::Red, palette));

    if (!parts.webNote.isEmpty()) {
        painter.setFont(calloutFont(font));
        painter.setPen(Appearance::accent(palette));
        painter.drawText(parts.webNote, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         AppCopy::List::webLinksButton());
    }
    painter.restore();
}
