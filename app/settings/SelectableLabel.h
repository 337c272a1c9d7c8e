#pragma once

#include <QLabel>

// A label whose text can be selected with the mouse, then also with the keyboard, and copied. The machinery
// for that (a text document of its own) is made when the label is first pressed, so a long list of them costs
// what plain labels cost until someone selects.
class SelectableLabel : public QLabel
{
    Q_OBJECT

public:
    explicit SelectableLabel(QWidget* parent = nullptr);

    static constexpr Qt::TextInteractionFlags selection =
        Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void makeSelectable();
};
