/*
 * Builds a row of icon, two stacked text lines and an optional accessory, and turns mouse and key
 * input into the one signal clicked(). A mouse click takes two steps: the press handler notes a
 * left press in m_pressed, and the release handler emits only if that note is set and the pointer
 * is still inside. The tile paints nothing itself but a focus frame. symbolPlate() supplies a
 * ready picture that can serve as the icon.
 */
#include "HomeTile.h"

#include "Appearance.h"
#include "LabelStyle.h"
#include "OneLineLabel.h"
#include "Shape.h"
#include "SymbolIcons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

namespace {

class SymbolPlate final : public QWidget
{
public:
    SymbolPlate(const QString& symbol, int symbolSize)
        : m_symbol(symbol)
        , m_symbolSize(symbolSize)
    {
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Shape::rounded(9).path(QRectF(rect())), palette().color(QPalette::Base));
        // Centres the glyph: a symbol size of 18 leaves (36 - 18) / 2 = 9 px on each side.
        const QRectF glyph((width() - m_symbolSize) / 2.0, (height() - m_symbolSize) / 2.0, m_symbolSize,
                           m_symbolSize);
        SymbolIcons::paint(painter, glyph, m_symbol,
                           Appearance::foreground(Appearance::Level::Secondary, palette()));
    }

private:
    QString m_symbol;
    int m_symbolSize;
};

} // namespace

QWidget* symbolPlate(const QString& symbol, int symbolSize)
{
    auto* plate = new SymbolPlate(symbol, symbolSize);
    plate->setObjectName(QStringLiteral("plate"));
    return plate;
}

HomeTile::HomeTile(QWidget* icon, const QString& title, const QString& detail, QWidget* accessory,
                   QWidget* parent)
    : QWidget(parent)
    , m_accessory(accessory)
{
    setObjectName(QStringLiteral("tile"));
    // Strong focus lets both Tab and a click bring the keyboard focus here.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(12);
    row->addWidget(icon, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new OneLineLabel(title);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setFont(Appearance::font(Appearance::TextStyle::Body, QFont::Medium));
    m_detail = new OneLineLabel(detail);
    m_detail->setObjectName(QStringLiteral("detail"));
    m_detail->setFont(Appearance::font(Appearance::TextStyle::Callout));
    LabelStyle::setTextColor(*m_detail, Appearance::foreground(Appearance::Level::Secondary, palette()));
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    // The texts take the spare width, which pushes the accessory to the end of the row.
    row->addLayout(texts, 1);
    row->addSpacing(8);
    if (accessory)
        row->addWidget(accessory, 0, Qt::AlignVCenter);
}

QString HomeTile::title() const
{
    return m_title->text();
}

QString HomeTile::detail() const
{
    return m_detail->text();
}

void HomeTile::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    // An accepted press stops here instead of travelling on to the parent widgets.
    event->accept();
}

void HomeTile::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    // The signal goes last, with the state already reset, because a slot may cause the section to
    // replace this very tile.
    if (click)
        Q_EMIT clicked();
}

void HomeTile::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        Q_EMIT clicked();
        return;
    default:
        // QWidget ignores keys it has no use for, so they travel on to the parent.
        QWidget::keyPressEvent(event);
    }
}

void HomeTile::paintEvent(QPaintEvent*)
{
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}
