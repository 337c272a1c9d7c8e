#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

#include <optional>

// The one table of text styles and named colours every view draws with. Colours follow the palette they are
// asked for: its window colour decides light or dark, its text colour carries the hierarchy, and its
// highlight is the accent.
namespace Appearance {

// Text styles, from the largest; sizes scale with the application font (whose size is the body's).
enum class TextStyle
{
    LargeTitle,
    Title,
    Title2,
    Title3,
    Headline,
    Body,
    Callout,
    Subheadline,
    Footnote,
    Caption,
    Caption2
};

// Levels of emphasis for text and symbols.
enum class Level
{
    Primary,
    Secondary,
    Tertiary,
    Quaternary
};

// The named system colours, each with a light and a dark shade.
enum class NamedColor
{
    Blue,
    Orange,
    Pink,
    Purple,
    Teal,
    Green,
    Indigo,
    Red,
    Brown,
    Mint,
    Cyan,
    Yellow,
    Gray
};

bool isDark(const QPalette& palette);

// The style's font over `base` (the application font by default); a style's own weight (the headline is
// bold) applies unless `weight` names another.
QFont font(TextStyle style, std::optional<QFont::Weight> weight = std::nullopt);
QFont font(TextStyle style, const QFont& base, std::optional<QFont::Weight> weight = std::nullopt);
int pixelSize(TextStyle style, const QFont& base);

// Text and symbols at a level of emphasis: the palette's text colour, more transparent at each level.
QColor foreground(Level level, const QPalette& palette);
// Text and symbols of a disabled control: the tertiary level of the active text colour (the disabled colour
// group is faint already).
QColor disabledForeground(const QPalette& palette);
// Fills behind content at a level (the quaternary fill is the faint one under badges and cards).
QColor fill(Level level, const QPalette& palette);
QColor accent(const QPalette& palette);
// The background of a selected row.
QColor selectionFill(const QPalette& palette);
QColor separator(const QPalette& palette);
QColor color(NamedColor name, const QPalette& palette);

// The contrast of two colours as WCAG measures it, from 1 (the same) to 21 (black on white).
double contrast(const QColor& a, const QColor& b);
// What WCAG's level AA asks of text against its background.
inline constexpr double readableContrast = 4.5;
// `colour` as text on `background`: its hue and saturation kept, made just as much darker (on a light
// background) or lighter (on a dark one) as it takes to reach readableContrast; unchanged where it reads
// already.
QColor readable(const QColor& colour, const QColor& background);

} // namespace Appearance
