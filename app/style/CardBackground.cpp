/*
 * Puts content inside a card painted as its parent's background, so the content draws above the
 * card and the card takes its size from the content through the margin-free layout.
 */
#include "CardBackground.h"

#include "Glass.h"

#include <QPainter>
#include <QVBoxLayout>

CardBackground::CardBackground(bool newestSystem, QWidget* parent)
    : QWidget(parent)
    , m_newestSystem(newestSystem)
{}

void CardBackground::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Glass::paintCard(painter, rect(), palette(), m_newestSystem);
}

CardBackground* cardBackground(QWidget* content, bool newestSystem)
{
    // The parent is read here, before addWidget makes the content a child of the card.
    auto* card = new CardBackground(newestSystem, content->parentWidget());
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
    return card;
}
