/*
 * Measures, paints and hit-tests a tag, and opens its help. sizeHint() and paint() share font(),
 * symbolSize() and the insets, so a rectangle of the hinted size fits the content exactly,
 * provided both get the same base font. contains() tests the same capsule path that paint() fills,
 * and showHelp() wraps helpContent() in a Popover.
 */
#include "HelpTag.h"

#include "Appearance.h"
#include "Popover.h"
#include "Shape.h"
#include "SymbolIcons.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The question mark is as tall as the word's letters.
int symbolSize(const QFontMetrics& metrics)
{
    // A cap height of 7 gives a 9 px symbol.
    return metrics.capHeight() + 2;
}

} // namespace

HelpTag::HelpTag(const QString& text, const QString& help, const std::optional<QColor>& tint)
    : m_text(text)
    , m_help(help)
    , m_tint(tint)
{}

QFont HelpTag::font(const QFont& base)
{
    QFont font = base;
    // The pixel size replaces whatever size the base font had; its family stays.
    font.setPixelSize(fontPixelSize);
    font.setWeight(QFont::DemiBold);
    return font;
}

QSize HelpTag::sizeHint(const QFont& base) const
{
    const QFontMetrics metrics(font(base));
    const int symbol = symbolSize(metrics);
    // A 40 px word with a 9 px symbol needs 7 + 40 + 3 + 9 + 7 = 66 px.
    const int width =
        horizontalInset + metrics.horizontalAdvance(m_text) + spacing + symbol + horizontalInset;
    const int height = verticalInset + std::max(metrics.height(), symbol) + verticalInset;
    return {width, height};
}

QColor HelpTag::foreground(const QPalette& palette) const
{
    return m_tint ? *m_tint : Appearance::foreground(Appearance::Level::Secondary, palette);
}

QColor HelpTag::fill(const QPalette& palette) const
{
    if (!m_tint)
        return Appearance::fill(Appearance::Level::Quaternary, palette);
    QColor fill = *m_tint;
    // The tint's own alpha is scaled, not replaced: a tint at 0.5 fills at 0.09.
    fill.setAlphaF(0.18f * m_tint->alphaF());
    return fill;
}

void HelpTag::paint(QPainter& painter, const QRect& rect, const QFont& base, const QPalette& palette) const
{
    const QFont tagFont = font(base);
    const QFontMetrics metrics(tagFont);
    const int symbol = symbolSize(metrics);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(CapsuleShape().path(rect), fill(palette));
    const QColor ink = foreground(palette);
    painter.setFont(tagFont);
    painter.setPen(ink);
    const QRect textRect(rect.left() + horizontalInset, rect.top(), metrics.horizontalAdvance(m_text),
                         rect.height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
    // QRect::right() is the last pixel inside, hence the + 1: with the tag at 0, a 40 px word
    // covers 7 to 46 and the symbol starts at 50, leaving 7 px at the end of a 66 px tag. Halves
    // are kept, so a 9 px symbol in 16 px sits 3.5 px down.
    const QRectF symbolRect(textRect.right() + 1 + spacing, rect.top() + (rect.height() - symbol) / 2.0,
                            symbol, symbol);
    // The class name is needed because the local size variable hides the static symbol name.
    SymbolIcons::paint(painter, symbolRect, HelpTag::symbol, ink);
    painter.restore();
}

bool HelpTag::contains(const QRect& rect, const QPointF& point)
{
    return CapsuleShape().path(rect).contains(point);
}

QWidget* HelpTag::helpContent(const QString& help)
{
    // Made without a parent, so the caller has to take ownership; showHelp() does so by passing it
    // to the popover.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("helpContent"));
    content->setFixedWidth(helpWidth);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(helpPadding, helpPadding, helpPadding, helpPadding);
    auto* label = new QLabel(help);
    label->setObjectName(QStringLiteral("help"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Appearance::font(Appearance::TextStyle::Callout));
    layout->addWidget(label);
    return content;
}

Popover* HelpTag::showHelp(QWidget* anchor, const QRect& rect) const
{
    // The popover deletes itself once hidden, so callers must not hold the returned pointer beyond
    // that.
    auto* popover = new Popover(helpContent(m_help), anchor);
    popover->showAt(rect);
    return popover;
}
