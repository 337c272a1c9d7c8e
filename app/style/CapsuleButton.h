#pragma once

#include <QPushButton>

// A push button drawn as a capsule: the small bordered buttons of cards and tiles, and the prominent buttons
// of bars and sheets (see glassProminentButtonStyle). Keys and clicks are QPushButton's.
class CapsuleButton : public QPushButton
{
    Q_OBJECT

public:
    enum class Look
    {
        // A faint grey fill with text in the primary colour.
        Bordered,
        // An accent fill with text in the highlighted-text colour.
        BorderedProminent,
        // A translucent accent fill with a light rim.
        GlassProminent
    };

    explicit CapsuleButton(const QString& text = {}, QWidget* parent = nullptr);

    Look look() const { return m_look; }
    void setLook(Look look);
    // The small control size: smaller type and padding.
    bool isSmall() const { return m_small; }
    void setSmall(bool small);

    // The colours the button paints with in its current state.
    QColor fillColor() const;
    QColor textColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    Look m_look = Look::Bordered;
    bool m_small = false;
};
