#pragma once

#include <QWidget>

// A card behind its content (laid out inside it): the faint fill in the card shape, the same on every system
// except for the corner radius.
class CardBackground : public QWidget
{
    Q_OBJECT

public:
    explicit CardBackground(bool newestSystem, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_newestSystem;
};

// Wraps `content` in a card without margins; returns the card.
CardBackground* cardBackground(QWidget* content, bool newestSystem);
