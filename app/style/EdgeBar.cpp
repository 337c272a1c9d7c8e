/*
 * Joins a view and a bar in one host widget, in one of two arrangements fixed at construction.
 * Before the newest system a vertical layout stacks the view and a painted panel holding the bar.
 * On the newest system the layout holds the view alone, and the panel lies over it as a child
 * placed by hand on each resize. The size hints branch the same way, since the host's layout knows
 * nothing of a floating panel.
 */
#include "EdgeBar.h"

#include "Appearance.h"

#include <QFrame>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The bar's panel: its background (the window colour when none is given), the divider of a bottom bar, then
// the bar.
class BarPanel : public QWidget
{
public:
    BarPanel(const QBrush& background, QWidget* parent)
        : QWidget(parent)
        , m_background(background)
    {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // A brush without a style means "no background given" and falls back to the window colour,
        // read at paint time so that it follows the palette.
        painter.fillRect(rect(), m_background.style() == Qt::NoBrush ? palette().window() : m_background);
    }

private:
    QBrush m_background;
};

QFrame* dividerLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("divider"));
    line->setFixedHeight(1);
    line->setFrameShape(QFrame::NoFrame);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    // Auto-fill paints a widget with its Window role, so recolouring that role is what draws the
    // line.
    palette.setColor(QPalette::Window, Appearance::separator(parent->palette()));
    line->setPalette(palette);
    return line;
}

} // namespace

EdgeBar::EdgeBar(Edge edge, QWidget* view, QWidget* bar, const QBrush& background, bool newestSystem,
                 QWidget* parent)
    : QWidget(parent)
    , m_edge(edge)
    , m_newestSystem(newestSystem)
    , m_view(view)
    , m_bar(bar)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The given background plays no part in this branch: a top bar gets the window colour, and a
    // bottom bar a plain widget that paints nothing, so the view shows through.
    if (newestSystem) {
        layout->addWidget(view);
        if (edge == Edge::Top) {
            // The hard edge: an opaque strip of the window colour behind the bar.
            m_panel = new BarPanel(Qt::NoBrush, this);
        } else {
            m_panel = new QWidget(this);
        }
        auto* panelLayout = new QVBoxLayout(m_panel);
        panelLayout->setContentsMargins(0, 0, 0, 0);
        panelLayout->addWidget(bar);
        m_panel->raise();
        return;
    }
    m_panel = new BarPanel(background, this);
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    if (edge == Edge::Bottom) {
        m_divider = dividerLine(m_panel);
        panelLayout->addWidget(m_divider);
    }
    panelLayout->addWidget(bar);
    if (edge == Edge::Top) {
        layout->addWidget(m_panel);
        // The stretch gives spare height to the view, while the panel stays at the height the bar
        // asks for.
        layout->addWidget(view, 1);
    } else {
        layout->addWidget(view, 1);
        layout->addWidget(m_panel);
    }
}

QSize EdgeBar::sizeHint() const
{
    if (!m_newestSystem)
        return QWidget::sizeHint();
    const QSize view = m_view->sizeHint();
    const QSize bar = m_panel->sizeHint();
    // View and panel overlap, so the larger of each dimension is enough: a 300 by 200 view with a
    // 340 by 44 panel gives 340 by 200, not a height of 244.
    return {std::max(view.width(), bar.width()), std::max(view.height(), bar.height())};
}

QSize EdgeBar::minimumSizeHint() const
{
    if (!m_newestSystem)
        return QWidget::minimumSizeHint();
    return m_panel->minimumSizeHint();
}

void EdgeBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_newestSystem)
        placeFloatingBar();
}

void EdgeBar::placeFloatingBar()
{
    // The height is capped at the host's, so the top never goes negative. In a host 300 high a 44
    // px bottom panel starts at 256; in one 30 high it shrinks to 30 and starts at 0.
    const int height = std::min(m_panel->sizeHint().height(), this->height());
    const int top = m_edge == Edge::Top ? 0 : this->height() - height;
    m_panel->setGeometry(0, top, width(), height);
    m_panel->raise();
}

EdgeBar* bottomBar(QWidget* view, QWidget* bar, const QBrush& background, bool newestSystem)
{
    // The view's parent is read before the constructor moves the view into the host. The host
    // becomes a child of that parent, but adding it to a layout is left to the caller.
    return new EdgeBar(EdgeBar::Edge::Bottom, view, bar, background, newestSystem, view->parentWidget());
}

EdgeBar* topBar(QWidget* view, QWidget* bar, const QBrush& background, bool newestSystem)
{
    return new EdgeBar(EdgeBar::Edge::Top, view, bar, background, newestSystem, view->parentWidget());
}
