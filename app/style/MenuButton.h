#pragma once

#include <QToolButton>

class QMenu;

// A borderless button that opens its menu at once, on a click or on Space: a symbol, a text, or both, with
// the menu arrow hidden unless asked for.
class MenuButton : public QToolButton
{
    Q_OBJECT

public:
    explicit MenuButton(QWidget* parent = nullptr);

    bool showsMenuIndicator() const { return m_showsIndicator; }
    void setShowsMenuIndicator(bool shows);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_showsIndicator = false;
};
