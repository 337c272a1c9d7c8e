#pragma once

#include <QMargins>
#include <QObject>

class QWidget;

// Keeps a capsule floating over the bottom edge of another widget: the capsule becomes a child of the host,
// above the host's other children, centred at its size hint (never wider than the host allows), its bottom
// `margins.bottom()` above the host's bottom. It follows the host's resizes and the capsule's own size
// changes; hiding and showing the capsule is the owner's.
//
// Owners attach once, e.g. a pane's selection bar over its list:
//     BottomOverlay::attach(bar, list);            // 16 px from the sides and the bottom
// Only the capsule takes clicks: nothing transparent lies over the host beside it. A capsule's shadow is
// drawn into the host around it.
class BottomOverlay : public QObject
{
    Q_OBJECT

public:
    static constexpr int inset = 16;

    // The helper lives as long as the capsule.
    static BottomOverlay* attach(QWidget* capsule, QWidget* host,
                                 QMargins margins = {inset, 0, inset, inset});

    // Lays the capsule out again now.
    void place();

    QWidget* capsule() const { return m_capsule; }
    QWidget* host() const { return m_host; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BottomOverlay(QWidget* capsule, QWidget* host, QMargins margins);

    QWidget* m_capsule;
    QWidget* m_host;
    QMargins m_margins;
};
