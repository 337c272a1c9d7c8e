/*
 * Lays out the router mode sheet from top to bottom: symbol and heading, explanatory paragraphs,
 * two links, then the buttons. The constructor does the work, and its order matters: the width is
 * fixed first, the rows are added, and the height is fitted last. The user's choice leaves through
 * the dialog's accepted or rejected result and, for the turn-on button only, through the model as
 * well.
 */
#include "RouterIntroView.h"

#include "AppCopy.h"
#include "AppModel.h"
#include "LabelStyle.h"
#include "LinkButton.h"
#include "SymbolIcons.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* paragraph(const QString& text, std::optional<QFont::Weight> weight = std::nullopt)
{
    return LabelStyle::wrapping(
        LabelStyle::label(text, Appearance::TextStyle::Body, Appearance::Level::Primary, weight));
}

LinkButton* link(const QString& text, const QUrl& address, const char* name)
{
    auto* button = new LinkButton(text);
    button->setObjectName(QString::fromLatin1(name));
    // The address is captured by value because the click comes after this call has returned; the
    // button as context ends the connection with it.
    QObject::connect(button, &LinkButton::clicked, button, [address] { QDesktopServices::openUrl(address); });
    return button;
}

} // namespace

RouterIntroView::RouterIntroView(AppModel& model, QWidget* parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("RouterIntroView"));
    setWindowTitle(AppCopy::RouterIntro::title());
    setFixedWidth(sheetWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(14);

    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    const QFont titleFont = Appearance::font(Appearance::TextStyle::Title2, QFont::DemiBold);
    auto* symbol = new QLabel;
    // The symbol is drawn as tall as a line of the heading's font, and at the widget's pixel ratio
    // so that it stays sharp on dense screens.
    const int symbolSize = QFontMetrics(titleFont).height();
    symbol->setPixmap(SymbolIcons::pixmap(QStringLiteral("lock.shield"), symbolSize,
                                          Appearance::accent(palette()), devicePixelRatioF()));
    title->addWidget(symbol);
    auto* heading =
        LabelStyle::wrapping(LabelStyle::label(AppCopy::RouterIntro::title(), Appearance::TextStyle::Title2,
                                               Appearance::Level::Primary, QFont::DemiBold));
    heading->setObjectName(QStringLiteral("title"));
    title->addWidget(heading, 1);
    layout->addLayout(title);

    layout->addWidget(paragraph(AppCopy::RouterIntro::tldr(), QFont::DemiBold));
    layout->addWidget(paragraph(AppCopy::RouterIntro::why()));
    layout->addWidget(paragraph(AppCopy::RouterIntro::solution()));

    auto* security = new QVBoxLayout;
    security->setSpacing(4);
    security->addWidget(paragraph(AppCopy::RouterIntro::security()));
    auto* links = new QHBoxLayout;
    links->setSpacing(16);
    links->addWidget(
        link(AppCopy::RouterIntro::securityLink(), AppCopy::RouterIntro::securityURL(), "security"));
    links->addWidget(link(AppCopy::App::supportAddress(), AppCopy::App::supportURL(), "support"));
    links->addStretch(1);
    security->addLayout(links);
    layout->addLayout(security);

    layout->addWidget(paragraph(AppCopy::RouterIntro::enjoy()));

    layout->addSpacing(6);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* notNow = new QPushButton(AppCopy::RouterIntro::notNow());
    notNow->setObjectName(QStringLiteral("notNow"));
    // A dialog's push buttons are auto-default unless told otherwise, and would take over Return
    // while focused; with this off, Return stays with the default button.
    notNow->setAutoDefault(false);
    // Escape rejects the dialog too; both only close it.
    connect(notNow, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(notNow);
    m_turnOn = new QPushButton(AppCopy::RouterIntro::turnOn());
    m_turnOn->setObjectName(QStringLiteral("turnOn"));
    m_turnOn->setDefault(true);
    connect(m_turnOn, &QPushButton::clicked, this, [this] {
        // The model is told before the dialog closes, so code reacting to the close runs after the
        // mode was set.
        m_model.setIsRouterMode(true);
        accept();
    });
    buttons->addWidget(m_turnOn);
    layout->addLayout(buttons);
    // Return belongs to the default button, not to a link that happens to come first.
    m_turnOn->setFocus();

    // Comes last: the height the wrapped texts need at sheetWidth is known only once all rows are
    // in the layout.
    LabelStyle::fitHeightToWidth(*this);
}
