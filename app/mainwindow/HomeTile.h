#pragma once

#include <QWidget>

class QLabel;

// One line of a home-page section: an icon, a title over a detail line (each cut to one line), and an
// optional control at its end. The whole rectangle is its hit area: a click anywhere on it, or Space or
// Return while it has the focus, is a click on the tile; a click on the control is the control's alone.
class HomeTile final : public QWidget
{
    Q_OBJECT

public:
    HomeTile(QWidget* icon, const QString& title, const QString& detail, QWidget* accessory = nullptr,
             QWidget* parent = nullptr);

    QString title() const;
    QString detail() const;
    QWidget* accessory() const { return m_accessory; }

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title;
    QLabel* m_detail;
    QWidget* m_accessory;
    bool m_pressed = false;
};

// The picture of a profile or change tile: a symbol in the secondary colour on a 36 × 36 plate with corners
// of 9.
QWidget* symbolPlate(const QString& symbol, int symbolSize);
