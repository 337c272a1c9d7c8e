/*
 * Lays out a card with a symbol, a notice and a button to the web links preferences, and keeps it
 * in step with the model. The constructor builds the card once; after that webRoutingChanged and
 * cacheChanged both lead to refresh(), which rereads the text and lets isDue() decide whether the
 * card shows.
 */
#include "BrowserSlotBanner.h"

#include "AppCopy.h"
#include "AppModel.h"
#include "CardBackground.h"
#include "LabelStyle.h"
#include "SymbolIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr int symbolSize = 16;
} // namespace

BrowserSlotBanner::BrowserSlotBanner(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_notice(LabelStyle::wrapping(LabelStyle::label({}, Appearance::TextStyle::Subheadline)))
{
    setObjectName(QStringLiteral("browserSlotBanner"));
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(14, 10, 14, 10);
    rowLayout->setSpacing(10);
    auto* symbol = new QLabel;
    symbol->setObjectName(QStringLiteral("symbol"));
    symbol->setPixmap(SymbolIcons::pixmap(QStringLiteral("safari"), symbolSize,
                                          Appearance::foreground(Appearance::Level::Secondary, palette()),
                                          devicePixelRatioF()));
    rowLayout->addWidget(symbol, 0, Qt::AlignVCenter);
    m_notice->setObjectName(QStringLiteral("notice"));
    rowLayout->addWidget(m_notice, 1, Qt::AlignVCenter);
    rowLayout->addSpacing(12);
    auto* button = new QPushButton(AppCopy::List::webLinksButton());
    button->setObjectName(QStringLiteral("webLinks"));
    connect(button, &QPushButton::clicked, this,
            [this] { m_model.showPreferences(PreferencesTab::WebLinks); });
    rowLayout->addWidget(button, 0, Qt::AlignVCenter);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 8, 20, 0);
    outer->setSpacing(0);
    outer->addWidget(cardBackground(row, false));

    // Hidden explicitly first, because refresh() leaves the visibility alone while there is no
    // parent. An explicit hide also keeps the banner hidden when its parent is shown.
    setVisible(false);
    connect(&model, &AppModel::webRoutingChanged, this, &BrowserSlotBanner::refresh);
    connect(&model, &AppModel::cacheChanged, this, &BrowserSlotBanner::refresh);
    refresh();
}

bool BrowserSlotBanner::isDue(const AppModel& model)
{
    // One named app is enough: with a link runner, no file runner and the slot not held the result
    // is true, and once the slot is held it is false whatever the runners are.
    const WebRouting& routing = model.webRouting();
    return (routing.linkRunner.has_value() || routing.fileRunner.has_value()) && !model.holdsBrowserSlot();
}

void BrowserSlotBanner::refresh()
{
    // Set even while the banner is hidden, so the text is already current when it appears.
    m_notice->setText(m_model.browserSlotNotice());
    // Built inside the column, so showing it never makes a window of its own.
    if (parentWidget())
        setVisible(isDue(m_model));
}
