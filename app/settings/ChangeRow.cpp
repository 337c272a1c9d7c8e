/*
 * Shows one change of a release: a coloured capsule with the kind beside the title, and the detail
 * below. ChangeRow lays these out once from the change it copies. ChangeKindBadge paints itself
 * and takes its colours from the palette at each paint, so a new palette needs no extra step.
 */
#include "ChangeRow.h"

#include "AppCopy.h"
#include "Appearance.h"
#include "LabelStyle.h"
#include "Shape.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int horizontalInset = 6;
constexpr int verticalInset = 2;
constexpr qreal fillOpacity = 0.14;
} // namespace

ChangeKindBadge::ChangeKindBadge(Changelog::Kind kind, QWidget* parent)
    : QLabel(parent)
    , m_kind(kind)
{
    setObjectName(QStringLiteral("kind"));
    setTextFormat(Qt::PlainText);
    setText(label(kind));
    setFont(Appearance::font(Appearance::TextStyle::Caption2, QFont::Bold));
    // Fixed both ways, so a layout keeps the capsule at sizeHint() and does not stretch it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor ChangeKindBadge::color(Changelog::Kind kind, const QPalette& palette)
{
    switch (kind) {
    case Changelog::Kind::Fix:
        return Appearance::color(Appearance::NamedColor::Green, palette);
    case Changelog::Kind::Improved:
        return Appearance::color(Appearance::NamedColor::Blue, palette);
    case Changelog::Kind::New:
        // New takes the orange after the switch, as would a value outside the enum.
        break;
    }
    return Appearance::color(Appearance::NamedColor::Orange, palette);
}

QString ChangeKindBadge::label(Changelog::Kind kind)
{
    // QString's case mapping is Unicode's default one, the same in every language.
    return AppCopy::Changelog::kind(kind).toUpper();
}

QColor ChangeKindBadge::textColor() const
{
    return color(m_kind, palette());
}

QColor ChangeKindBadge::fillColor() const
{
    QColor fill = textColor();
    // Scales the alpha the colour already has: 1.0 becomes 0.14, and 0.5 becomes 0.07.
    fill.setAlphaF(fill.alphaF() * fillOpacity);
    return fill;
}

QSize ChangeKindBadge::sizeHint() const
{
    // A text 30 wide in a font 12 high gives 42 by 16.
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * horizontalInset, metrics.height() + 2 * verticalInset};
}

void ChangeKindBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side keeps the antialiased edge inside the widget, where it is not
    // clipped.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillPath(CapsuleShape().path(capsule), fillColor());
    painter.setPen(textColor());
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

ChangeRow::ChangeRow(const Changelog::Change& change, QWidget* parent)
    : QWidget(parent)
    , m_change(change)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    // Held at the top, so the badge stays beside the first line when a long title wraps.
    header->addWidget(new ChangeKindBadge(change.kind), 0, Qt::AlignTop);
    auto* title = LabelStyle::wrapping(LabelStyle::selectableLabel(
        change.title, Appearance::TextStyle::Body, Appearance::Level::Primary, QFont::DemiBold));
    title->setObjectName(QStringLiteral("title"));
    header->addWidget(title, 1);
    layout->addLayout(header);

    // A detail of spaces only is still a detail.
    if (!change.detail.isEmpty()) {
        auto* detail = LabelStyle::wrapping(LabelStyle::selectableLabel(
            change.detail, Appearance::TextStyle::Body, Appearance::Level::Secondary));
        detail->setObjectName(QStringLiteral("detail"));
        layout->addWidget(detail);
    }
}
