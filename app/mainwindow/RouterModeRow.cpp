/*
 * Two widgets over the model's router mode: a row with a symbol, texts and a switch, and the
 * explanation its link opens in a popover. The switch writes the mode to the model, and the
 * model's signal brings the row's switch and symbol back in step through refresh(). The
 * explanation listens to the model for itself and rebuilds its labels on each change, so it stays
 * right while it is open.
 */
#include "RouterModeRow.h"

#include "AppCopy.h"
#include "AppModel.h"
#include "Appearance.h"
#include "CardBackground.h"
#include "LabelStyle.h"
#include "LinkButton.h"
#include "Popover.h"
#include "SymbolIcons.h"
#include "ToggleSwitch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr bool newestSystem = false;
constexpr int symbolSize = 20;

} // namespace

// ---- The explanation.

RouterModeDetail::RouterModeDetail(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("routerDetail"));
    setFixedWidth(fixedWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    connect(&model, &AppModel::isRouterModeChanged, this, &RouterModeDetail::refresh);
    // The number of routed types comes from the cache, so the text can go stale without the mode
    // changing.
    connect(&model, &AppModel::cacheChanged, this, &RouterModeDetail::refresh);
    refresh();
}

void RouterModeDetail::refresh()
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    // A layout does not own its widgets, so the label and its layout item are deleted separately.
    // Deleting at once, not later, also keeps old labels out of texts().
    while (QLayoutItem* item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    using Appearance::Level;
    const auto add = [&](const QString& text, Level level,
                         std::optional<QFont::Weight> weight = std::nullopt) {
        QLabel* label = LabelStyle::wrapping(
            LabelStyle::label(text, Appearance::TextStyle::Callout, level, weight, this));
        column->addWidget(label);
        return label;
    };
    add(AppCopy::Router::whatIsThisHelp(), Level::Primary);
    const bool on = m_model.isRouterMode();
    add(on ? AppCopy::Router::detail() : AppCopy::Router::offDetail(), Level::Secondary);
    const qsizetype routed = m_model.cache().routeTargets.size();
    // Three cases: on shows five labels; off with routes left, say 3, shows three, the last saying
    // they are kept; off with none shows only the first two.
    if (on) {
        QLabel* counts = add(AppCopy::Router::counts(routed, m_model.directlyBoundTypeCount()),
                             Level::Primary, QFont::Medium);
        counts->setObjectName(QStringLiteral("counts"));
        // Digits of equal width: the interface fonts' digits are tabular already (Qt 6.4 cannot ask for it).
        add(AppCopy::Router::takesEffectOnNextChange(), Level::Secondary);
        add(AppCopy::Router::caveats(), Level::Secondary);
    } else if (routed > 0) {
        add(AppCopy::Router::offKeepsRoutes(), Level::Secondary);
    }
    // The width is fixed, so it is the height that follows the new number of labels.
    adjustSize();
}

QStringList RouterModeDetail::texts() const
{
    QStringList shown;
    // Children are found in the order they were added, so the texts come out from top to bottom.
    for (const QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        shown.append(label->text());
    return shown;
}

// ---- The row.

RouterModeRow::RouterModeRow(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("routerModeRow"));
    // Made without a parent, as cardBackground() takes it below and the row's own layout holds
    // only the card.
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);

    m_symbol = new QLabel;
    m_symbol->setObjectName(QStringLiteral("routerSymbol"));
    m_symbol->setFixedWidth(28);
    m_symbol->setAlignment(Qt::AlignCenter);
    row->addWidget(m_symbol);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(LabelStyle::label(AppCopy::Router::title(), Appearance::TextStyle::Body,
                                       Appearance::Level::Primary, QFont::Medium));
    auto* summary = new QHBoxLayout;
    summary->setSpacing(6);
    summary->addWidget(LabelStyle::label(AppCopy::Home::routerSummary(), Appearance::TextStyle::Callout,
                                         Appearance::Level::Secondary));
    m_howItWorks = new LinkButton(AppCopy::Home::howItWorks());
    m_howItWorks->setObjectName(QStringLiteral("howItWorks"));
    m_howItWorks->setFont(Appearance::font(Appearance::TextStyle::Callout));
    summary->addWidget(m_howItWorks);
    summary->addStretch(1);
    texts->addLayout(summary);
    // The texts take all the spare width, which pushes the switch to the far end.
    row->addLayout(texts, 1);
    row->addSpacing(12);

    m_switch = new ToggleSwitch;
    m_switch->setObjectName(QStringLiteral("routerSwitch"));
    // The switch carries no text of its own; a screen reader would not link it to the title label
    // beside it.
    m_switch->setAccessibleName(AppCopy::Router::title());
    row->addWidget(m_switch, 0, Qt::AlignVCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cardBackground(content, newestSystem));

    // toggled also fires when refresh() sets the switch from the model. The comparison stops that
    // echo from being written back, so only a change that differs from the model reaches it.
    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) {
        if (on != m_model.isRouterMode())
            m_model.setIsRouterMode(on);
    });
    connect(m_howItWorks, &QAbstractButton::clicked, this, &RouterModeRow::showDetail);
    connect(&model, &AppModel::isRouterModeChanged, this, &RouterModeRow::refresh);
    refresh();
}

QColor RouterModeRow::symbolColor() const
{
    // Read from the palette on each call, so the colour fits the palette in force when refresh()
    // draws the symbol.
    return m_model.isRouterMode() ? Appearance::accent(palette())
                                  : Appearance::foreground(Appearance::Level::Secondary, palette());
}

void RouterModeRow::refresh()
{
    m_switch->setChecked(m_model.isRouterMode());
    // The pixmap has its colour baked in and must be drawn anew for each mode; the pixel ratio
    // keeps it sharp on dense screens.
    m_symbol->setPixmap(SymbolIcons::pixmap(QStringLiteral("arrow.triangle.branch"), symbolSize,
                                            symbolColor(), devicePixelRatioF()));
}

void RouterModeRow::showDetail()
{
    // One popover at a time: another click on the link while it exists does nothing.
    if (m_popover)
        return;
    m_isShowingDetail = true;
    // The explanation is built afresh for each popover, so its constructor reads the mode and
    // counts of that moment.
    m_popover = new Popover(new RouterModeDetail(m_model), m_howItWorks);
    m_popover->setObjectName(QStringLiteral("routerPopover"));
    connect(m_popover, &Popover::closed, this, [this] { m_isShowingDetail = false; });
    m_popover->showAt();
}
