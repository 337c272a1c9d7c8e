#include "BottomOverlay.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

BottomOverlay::BottomOverlay(QWidget* capsule, QWidget* host, QMargins margins)
    : QObject(capsule)
    , m_capsule(capsule)
    , m_host(host)
    , m_margins(margins)
{
    // Reparenting hides a widget; a capsule the owner hid stays hidden, any other shows with the host.
    const bool hiddenByOwner =
        capsule->testAttribute(Qt::WA_WState_ExplicitShowHide) && capsule->testAttribute(Qt::WA_WState_Hidden);
    capsule->setParent(host);
    capsule->setVisible(!hiddenByOwner);
    host->installEventFilter(this);
    capsule->installEventFilter(this);
    place();
}

BottomOverlay* BottomOverlay::attach(QWidget* capsule, QWidget* host, QMargins margins)
{
    return new BottomOverlay(capsule, host, margins);
}

void BottomOverlay::place()
{
    // The size hint within the capsule's own limits (a fixed height wins over its layout's hint).
    const QSize hint =
        m_capsule->sizeHint().expandedTo(m_capsule->minimumSize()).boundedTo(m_capsule->maximumSize());
    const int room = std::max(0, m_host->width() - m_margins.left() - m_margins.right());
    const int width = std::min(hint.width(), room);
    const int height = hint.height();
    const int x = m_margins.left() + (room - width) / 2;
    const int y = m_host->height() - m_margins.bottom() - height;
    m_capsule->setGeometry(x, y, width, height);
    m_capsule->raise();
}

bool BottomOverlay::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_host && (type == QEvent::Resize || type == QEvent::Show || type == QEvent::ChildAdded))
        place();
    else if (watched == m_capsule && (type == QEvent::LayoutRequest || type == QEvent::Show))
        place();
    return QObject::eventFilter(watched, event);
}
