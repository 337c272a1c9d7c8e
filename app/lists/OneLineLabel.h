#pragma once

#include <QLabel>

// A label that keeps its text on one line: shown as typed (plain text), cut with "…" at the end when it is
// given less room than the text needs, its full text then in its tooltip.
class OneLineLabel : public QLabel
{
    Q_OBJECT

public:
    explicit OneLineLabel(const QString& text = {}, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
