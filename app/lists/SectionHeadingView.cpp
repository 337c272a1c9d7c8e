/*
 * Measures, lays out and paints the heading line of a section, and fills the menu behind its
 * ellipsis. A line as tall as lineHeight() says is cut down by contentRect(), layout() divides the
 * remainder into icon, title, note and ellipsis, and paint() draws into those rectangles.
 * Hit-testing has to pass layout() the same content rectangle and font as painting does, or the
 * ellipsis would answer somewhere other than where it is drawn.
 */
#include "SectionHeadingView.h"

#include "AppCopy.h"
#include "AppIconCache.h"
#include "Appearance.h"
#include "GroupIcon.h"
#include "PlainText.h"
#include "SymbolIcons.h"

#include <QFontMetrics>
#include <QMenu>
#include <QPainter>

namespace {

// Both layout() and paint() take the title's font from here, so the width measured is the width
// drawn.
QFont headlineFont(const QFont& base)
{
    return Appearance::font(Appearance::TextStyle::Headline, base);
}

QFont calloutFont(const QFont& base)
{
    return Appearance::font(Appearance::TextStyle::Callout, base);
}

// The text whole when its advance fits (eliding at exactly its own width may cut it), else cut at its tail.
QString fitted(const QString& text, const QFontMetrics& metrics, int width)
{
    return metrics.horizontalAdvance(text) <= width ? text : metrics.elidedText(text, Qt::ElideRight, width);
}

} // namespace

int SectionHeadingView::contentHeight(const QFont& font)
{
    // The taller of icon and title decides: a headline font 15 high gives 18, one 22 high gives
    // 22.
    return std::max(iconSize, QFontMetrics(headlineFont(font)).height());
}

int SectionHeadingView::lineHeight(const QFont& font, bool firstSection)
{
    // With a content height of 18, the first section's line is 8 + 18 + 4 = 30 high and a later
    // one 26 + 18 + 4 = 48.
    return (firstSection ? firstTopInset : topInset) + contentHeight(font) + bottomInset;
}

QRect SectionHeadingView::contentRect(const QRect& line, bool firstSection)
{
    // Needs the same firstSection value as lineHeight(), or the content no longer has the height
    // that contentHeight() gave.
    return line.adjusted(listInset, firstSection ? firstTopInset : topInset, -listInset, -bottomInset);
}

SectionHeadingView::Layout SectionHeadingView::layout(const QRect& content, const QFont& font) const
{
    // QRect::right() is the last pixel inside, hence the + 1 wherever a neighbour is placed. For
    // content starting at x = 28 and 244 wide, the icon covers 28 to 45, the ellipsis starts at
    // 256, the text must end before 248 and the title starts at 54, with at most 194 pixels.
    Layout parts;
    const int middle = content.center().y();
    parts.icon = QRect(content.left(), middle - iconSize / 2, iconSize, iconSize);
    parts.ellipsis =
        QRect(content.right() + 1 - ellipsisSize, middle - ellipsisSize / 2, ellipsisSize, ellipsisSize);
    const int end = parts.ellipsis.left() - minimumFlexibleSpace;
    int x = parts.icon.right() + 1 + spacing;
    const int titleWidth = QFontMetrics(headlineFont(font)).horizontalAdvance(heading.title());
    // The title takes its room first and the note gets what is left. The lower bound of 0 keeps a
    // very narrow line from producing a negative width.
    parts.title = QRect(x, content.top(), std::max(0, std::min(titleWidth, end - x)), content.height());
    x = parts.title.right() + 1 + spacing;
    if (showsNote()) {
        const int noteWidth =
            QFontMetrics(calloutFont(font)).horizontalAdvance(AppCopy::Sections::notInstalled());
        parts.note = QRect(x, content.top(), std::max(0, std::min(noteWidth, end - x)), content.height());
    }
    return parts;
}

SectionHeadingView::MenuEntry SectionHeadingView::menuEntry() const
{
    if (isAllSelected)
        return {AppCopy::Sections::deselectAll(), onDeselectAll};
    return {AppCopy::Footer::selectAll(), onSelectAll};
}

void SectionHeadingView::fillMenu(QMenu& menu) const
{
    const MenuEntry entry = menuEntry();
    QAction* action = menu.addAction(PlainText::menuText(entry.text));
    // The callback is copied into the connection, so the menu works even after this value is gone.
    // An unset callback leaves the entry in place, but choosing it does nothing.
    QObject::connect(action, &QAction::triggered, &menu, [action = entry.action] {
        if (action)
            action();
    });
}

void SectionHeadingView::paint(QPainter& painter, const QRect& content, const QFont& font,
                               const QPalette& palette) const
{
    const Layout parts = layout(content, font);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    switch (heading.kind()) {
    case SectionHeading::Kind::App:
        // The dereference relies on an app heading carrying an AppRef; the category case below
        // relies on its group in the same way.
        painter.drawPixmap(parts.icon, AppIconCache::image(*heading.appRef(), iconSize));
        break;
    case SectionHeading::Kind::Missing:
        SymbolIcons::paint(painter, parts.icon, QStringLiteral("exclamationmark.triangle.fill"),
                           Appearance::color(Appearance::NamedColor::Yellow, palette));
        break;
    case SectionHeading::Kind::Category:
        SymbolIcons::paint(painter, parts.icon, GroupIcon::symbol(*heading.group()),
                           GroupIcon::tint(heading.group()->name, palette));
        break;
    case SectionHeading::Kind::Asks:
        SymbolIcons::paint(painter, parts.icon, QStringLiteral("questionmark.bubble"),
                           Appearance::accent(palette));
        break;
    case SectionHeading::Kind::WebLinks:
        SymbolIcons::paint(painter, parts.icon, QStringLiteral("globe"), Appearance::accent(palette));
        break;
    case SectionHeading::Kind::NoApp:
    case SectionHeading::Kind::NotSet:
    case SectionHeading::Kind::Unfiled:
        SymbolIcons::paint(painter, parts.icon, QStringLiteral("circle.dashed"),
                           Appearance::foreground(Appearance::Level::Secondary, palette));
        break;
    }

    const QFont title = headlineFont(font);
    painter.setFont(title);
    painter.setPen(Appearance::foreground(Appearance::Level::Primary, palette));
    painter.drawText(parts.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fitted(heading.title(), QFontMetrics(title), parts.title.width()));

    // Empty both for a heading without a note, whose rectangle was never set, and for a missing
    // app whose title left no room.
    if (!parts.note.isEmpty()) {
        const QFont note = calloutFont(font);
        painter.setFont(note);
        painter.setPen(Appearance::foreground(Appearance::Level::Secondary, palette));
        painter.drawText(parts.note, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         fitted(AppCopy::Sections::notInstalled(), QFontMetrics(note), parts.note.width()));
    }

    SymbolIcons::paint(painter, parts.ellipsis, ellipsisSymbol,
                       Appearance::foreground(Appearance::Level::Secondary, palette));
    painter.restore();
}
