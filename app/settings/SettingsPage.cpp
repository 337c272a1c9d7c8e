/*
 * Provides the building blocks settings pages are made of: a fixed-width column, sections that put
 * a card under an optional title, and functions that style labels and buttons. A page takes
 * sections through addSection(), and a section takes controls through content(). Text colours are
 * worked out from the widget's palette at the time of the call.
 */
#include "SettingsPage.h"

#include "Appearance.h"
#include "CardBackground.h"
#include "LabelStyle.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The settings pages draw on Linux's look, which is the one before the newest system.
constexpr bool newestSystem = false;

} // namespace

SettingsPage::SettingsPage(QWidget* parent)
    : QWidget(parent)
{
    // This sets minimum and maximum width alike, so SettingsPageController::wantedSize() gets 520
    // even when the layout's hint is, say, 480.
    setFixedWidth(pageWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->setSpacing(spacing);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SettingsPage::addSection(QWidget* section)
{
    // The cast holds because the constructor installs a QVBoxLayout; replacing that layout with
    // another kind would break it.
    static_cast<QVBoxLayout*>(layout())->addWidget(section);
}

SettingsSection::SettingsSection(const QString& title, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // With an empty title m_title stays null, which titleLabel() passes on, so callers must check
    // it.
    if (!title.isEmpty()) {
        m_title = new QLabel(title);
        // Left to itself, QLabel guesses whether its text is markup; a title with tags in it must
        // show them as typed.
        m_title->setTextFormat(Qt::PlainText);
        m_title->setFont(Appearance::font(Appearance::TextStyle::Subheadline));
        LabelStyle::setTextColor(*m_title,
                                 Appearance::foreground(Appearance::Level::Secondary, m_title->palette()));
        m_title->setContentsMargins(4, 0, 0, 0);
        layout->addWidget(m_title);
    }
    auto* controls = new QWidget;
    m_content = new QVBoxLayout(controls);
    m_content->setContentsMargins(14, 14, 14, 14);
    m_content->setSpacing(10);
    auto* card = cardBackground(controls, newestSystem);
    card->setParent(this);
    layout->addWidget(card);
}

QLabel* settingDetail(QLabel* label)
{
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Appearance::font(Appearance::TextStyle::Caption));
    LabelStyle::setTextColor(*label, Appearance::foreground(Appearance::Level::Secondary, label->palette()));
    // Setting a policy drops the height-for-width flag that word wrap set; wrapped text needs it.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLabel* settingDetail(const QString& text, QWidget* parent)
{
    return settingDetail(new QLabel(text, parent));
}

QLabel* secondaryText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    LabelStyle::setTextColor(*label, Appearance::foreground(Appearance::Level::Secondary, label->palette()));
    return label;
}

QPushButton* destructiveButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    LabelStyle::setTextColor(*button, Appearance::color(Appearance::NamedColor::Red, button->palette()));
    return button;
}
