#pragma once

#include <QLabel>

// A small capsule label, such as the count of further files: caption-2 type on the quaternary fill; a
// prominent badge is semibold in the primary colour, a plain one regular in the secondary colour. The text
// shows as typed (plain text).
class Badge : public QLabel
{
    Q_OBJECT

public:
    Badge(const QString& text, bool prominent, QWidget* parent = nullptr);

    bool isProminent() const { return m_prominent; }
    void setProminent(bool prominent);

    QColor textColor() const;
    QColor fillColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_prominent;
};
