#include "Appearance.h"

#include <QApplication>

#include <algorithm>
#include <array>
#include <cmath>

namespace Appearance {

namespace {

struct Shades
{
    QRgb light;
    QRgb dark;
};

// In NamedColor's order.
constexpr std::array<Shades, 13> namedShades{{
    {qRgb(0, 122, 255), qRgb(10, 132, 255)},   // blue
    {qRgb(255, 149, 0), qRgb(255, 159, 10)},   // orange
    {qRgb(255, 45, 85), qRgb(255, 55, 95)},    // pink
    {qRgb(175, 82, 222), qRgb(191, 90, 242)},  // purple
    {qRgb(48, 176, 199), qRgb(64, 200, 224)},  // teal
    {qRgb(52, 199, 89), qRgb(48, 209, 88)},    // green
    {qRgb(88, 86, 214), qRgb(94, 92, 230)},    // indigo
    {qRgb(255, 59, 48), qRgb(255, 69, 58)},    // red
    {qRgb(162, 132, 94), qRgb(172, 142, 104)}, // brown
    {qRgb(0, 199, 190), qRgb(99, 230, 226)},   // mint
    {qRgb(50, 173, 230), qRgb(100, 210, 255)}, // cyan
    {qRgb(255, 204, 0), qRgb(255, 214, 10)},   // yellow
    {qRgb(142, 142, 147), qRgb(152, 152, 157)} // gray
}};

struct StyleMetrics
{
    // Size relative to the body's.
    double scale;
    QFont::Weight weight;
};

// In TextStyle's order; the body is the application font's size.
constexpr std::array<StyleMetrics, 11> styleMetrics{{
    {26.0 / 13.0, QFont::Normal}, // large title
    {22.0 / 13.0, QFont::Normal}, // title
    {17.0 / 13.0, QFont::Normal}, // title 2
    {15.0 / 13.0, QFont::Normal}, // title 3
    {1.0, QFont::Bold},           // headline
    {1.0, QFont::Normal},         // body
    {12.0 / 13.0, QFont::Normal}, // callout
    {11.0 / 13.0, QFont::Normal}, // subheadline
    {10.0 / 13.0, QFont::Normal}, // footnote
    {10.0 / 13.0, QFont::Normal}, // caption
    {10.0 / 13.0, QFont::Normal}, // caption 2
}};

// Opacity of each level over the text colour: light, then dark.
constexpr std::array<std::array<double, 2>, 4> foregroundAlpha{
    {{0.85, 0.85}, {0.5, 0.55}, {0.26, 0.25}, {0.1, 0.1}}};
constexpr std::array<std::array<double, 2>, 4> fillAlpha{
    {{0.2, 0.36}, {0.16, 0.32}, {0.12, 0.24}, {0.08, 0.18}}};

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

int shade(const QPalette& palette)
{
    return isDark(palette) ? 1 : 0;
}

// WCAG's relative luminance: the sRGB channels made linear, weighted as the eye sees them.
double relativeLuminance(const QColor& colour)
{
    const auto linear = [](float channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

} // namespace

bool isDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

int pixelSize(TextStyle style, const QFont& base)
{
    const double body = base.pixelSize() > 0 ? base.pixelSize() : base.pointSizeF() * 96.0 / 72.0;
    return qMax(1, qRound(body * styleMetrics[size_t(style)].scale));
}

QFont font(TextStyle style, std::optional<QFont::Weight> weight)
{
    return font(style, QApplication::font(), weight);
}

QFont font(TextStyle style, const QFont& base, std::optional<QFont::Weight> weight)
{
    QFont result = base;
    result.setPixelSize(pixelSize(style, base));
    result.setWeight(weight.value_or(styleMetrics[size_t(style)].weight));
    return result;
}

QColor foreground(Level level, const QPalette& palette)
{
    return withAlpha(palette.color(QPalette::WindowText),
                     foregroundAlpha[size_t(level)][size_t(shade(palette))]);
}

QColor disabledForeground(const QPalette& palette)
{
    QPalette active = palette;
    active.setCurrentColorGroup(QPalette::Active);
    return foreground(Level::Tertiary, active);
}

QColor fill(Level level, const QPalette& palette)
{
    // Fills are grey over either background, so they read the same on any window colour.
    const QColor grey = isDark(palette) ? QColor(118, 118, 128) : QColor(120, 120, 128);
    return withAlpha(grey, fillAlpha[size_t(level)][size_t(shade(palette))]);
}

QColor accent(const QPalette& palette)
{
    return palette.color(QPalette::Active, QPalette::Highlight);
}

QColor selectionFill(const QPalette& palette)
{
    return withAlpha(accent(palette), isDark(palette) ? 0.35 : 0.22);
}

QColor separator(const QPalette& palette)
{
    return withAlpha(palette.color(QPalette::WindowText), isDark(palette) ? 0.2 : 0.12);
}

QColor color(NamedColor name, const QPalette& palette)
{
    const Shades& shades = namedShades[size_t(name)];
    return QColor::fromRgb(isDark(palette) ? shades.dark : shades.light);
}

double contrast(const QColor& a, const QColor& b)
{
    const double first = relativeLuminance(a);
    const double second = relativeLuminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor readable(const QColor& colour, const QColor& background)
{
    if (contrast(colour, background) >= readableContrast)
        return colour;
    float hue = 0;
    float saturation = 0;
    float lightness = 0;
    float alpha = 1;
    colour.getHslF(&hue, &saturation, &lightness, &alpha);
    const auto at = [&](double level) { return QColor::fromHslF(hue, saturation, float(level), alpha); };
    // Towards black on a light background, towards white on a dark one; the lightness nearest the colour's
    // own that still reads is found by halving the interval between them.
    const bool darker = contrast(Qt::black, background) >= contrast(Qt::white, background);
    double reads = darker ? 0.0 : 1.0;
    double fails = lightness;
    for (int step = 0; step < 24; ++step) {
        const double middle = (reads + fails) / 2;
        (contrast(at(middle), background) >= readableContrast ? reads : fails) = middle;
    }
    return at(reads);
}

} // namespace Appearance
