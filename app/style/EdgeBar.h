#pragma once

#include <QBrush>
#include <QWidget>

class QFrame;

// A view with a bar along its top or bottom edge. Before the newest system the bar sits beside the view on
// the given background, a bottom bar below a divider line (a top bar has none). On the newest system the view
// fills the whole host and the bar floats over its edge without background, so the content runs under it; a
// top bar gets a hard edge behind it.
class EdgeBar : public QWidget
{
    Q_OBJECT

public:
    enum class Edge
    {
        Top,
        Bottom
    };

    EdgeBar(Edge edge, QWidget* view, QWidget* bar, const QBrush& background, bool newestSystem,
            QWidget* parent = nullptr);

    Edge edge() const { return m_edge; }
    QWidget* view() const { return m_view; }
    QWidget* bar() const { return m_bar; }
    // The divider line above a bottom bar; none for a top bar or on the newest system.
    QFrame* divider() const { return m_divider; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeFloatingBar();

    Edge m_edge;
    bool m_newestSystem;
    QWidget* m_view;
    QWidget* m_bar;
    QWidget* m_panel = nullptr;
    QFrame* m_divider = nullptr;
};

// The view with `bar` attached along its bottom (or top) edge; returns the host that takes the view's place.
EdgeBar* bottomBar(QWidget* view, QWidget* bar, const QBrush& background, bool newestSystem);
EdgeBar* topBar(QWidget* view, QWidget* bar, const QBrush& background, bool newestSystem);
