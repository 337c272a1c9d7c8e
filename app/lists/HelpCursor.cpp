/*
 * Switches a widget's cursor between its usual one and a shared question mark. Mouse events come
 * in through the event filter, model and scroll signals through recompute(), and both end in
 * apply(), the one place that changes m_showing and the cursor.
 */
#include "HelpCursor.h"

#include "Appearance.h"
#include "SymbolIcons.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace {
constexpr int cursorSize = 16;
const QString cursorSymbol = QStringLiteral("questionmark.circle.fill");
} // namespace

const QCursor& HelpCursor::shared()
{
    // Built on the first call, because a pixmap needs the running application. The palette colour
    // read then stays for good; a later palette change does not recolour the cursor.
    static const QCursor cursor = [] {
        if (!SymbolIcons::contains(cursorSymbol))
            return QCursor(Qt::ArrowCursor);
        const QPixmap image =
            SymbolIcons::pixmap(cursorSymbol, cursorSize,
                                Appearance::foreground(Appearance::Level::Primary, QApplication::palette()));
        if (image.isNull())
            return QCursor(Qt::ArrowCursor);
        return QCursor(image, cursorSize / 2, cursorSize / 2);
    }();
    return cursor;
}

HelpCursorTracker::HelpCursorTracker(QWidget* area, std::function<bool(const QPoint&)> isOverTag)
    : QObject(area)
    , m_area(area)
    , m_isOverTag(std::move(isOverTag))
{
    // Without tracking, Qt reports moves only while a button is held, and plain hovering would go
    // unnoticed.
    area->setMouseTracking(true);
    area->installEventFilter(this);
}

// Delegating to the area constructor sets up tracking and the filter on the viewport, which is
// also where isOverTag's coordinates start.
HelpCursorTracker::HelpCursorTracker(QAbstractItemView* view, std::function<bool(const QPoint&)> isOverTag)
    : HelpCursorTracker(view->viewport(), std::move(isOverTag))
{
    auto connectModel = [this, view] {
        QAbstractItemModel* model = view->model();
        if (!model)
            return;
        const auto recompute = [this] { this->recompute(); };
        connect(model, &QAbstractItemModel::modelReset, this, recompute);
        connect(model, &QAbstractItemModel::layoutChanged, this, recompute);
        connect(model, &QAbstractItemModel::rowsInserted, this, recompute);
        connect(model, &QAbstractItemModel::rowsRemoved, this, recompute);
        connect(model, &QAbstractItemModel::dataChanged, this, recompute);
    };
    connectModel();
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &HelpCursorTracker::recompute);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &HelpCursorTracker::recompute);
}

void HelpCursorTracker::recompute()
{
    // Rows can move under a resting pointer without a mouse event, so the position is asked for
    // globally. The test order matters: isOverTag is called only for a point inside a visible
    // area.
    const QPoint position = m_area->mapFromGlobal(QCursor::pos());
    apply(m_area->isVisible() && m_area->rect().contains(position) && m_isOverTag(position));
}

bool HelpCursorTracker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area) {
        switch (event->type()) {
        case QEvent::MouseMove:
            apply(m_isOverTag(static_cast<QMouseEvent*>(event)->position().toPoint()));
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            apply(false);
            break;
        default:
            break;
        }
    }
    // The event is observed, not consumed, so the area still gets its own moves and clicks.
    return QObject::eventFilter(watched, event);
}

void HelpCursorTracker::apply(bool overTag)
{
    // Moves arrive in quick succession; the cursor is touched only when the answer changes.
    if (overTag == m_showing)
        return;
    m_showing = overTag;
    if (overTag)
        m_area->setCursor(HelpCursor::shared());
    else
        m_area->unsetCursor();
}
