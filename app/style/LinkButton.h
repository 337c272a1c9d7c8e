#pragma once

#include <QAbstractButton>

// A button that reads as a link: its text in the accent colour, underlined while the pointer is over it, with
// a pointing-hand cursor. It takes the focus with Tab and clicks on Space, Return or Enter.
class LinkButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit LinkButton(const QString& text = {}, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hovered = false;
};
