/*
 * Turns a click into one popover at a time and follows its life through m_popover. show() sets
 * that pointer before the popover appears and the popover's closed signal clears it, so list() and
 * the showing state rest on it alone. A choice in the list first calls back here to close the
 * popover, then runs the choice's own callback.
 */
#include "AppPicker.h"

#include "AppPickerList.h"
#include "Appearance.h"
#include "Popover.h"
#include "SymbolIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionFocusRect>

AppPicker::AppPicker(const AppPickerOptions& options, QWidget* label, QWidget* parent)
    : QAbstractButton(parent)
    , m_options(options)
    , m_label(label)
{
    setFocusPolicy(Qt::TabFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // The whole stack takes the clicks, gaps included.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(label, 0, Qt::AlignVCenter);
    auto* chevron = new QLabel;
    chevron->setObjectName(QStringLiteral("chevron"));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QFont caption2 = Appearance::font(Appearance::TextStyle::Caption2);
    // Sized from the capital height of the font: 8 px capitals give a 10 px chevron.
    const int size = QFontMetrics(caption2).capHeight() + 2;
    chevron->setPixmap(SymbolIcons::pixmap(QStringLiteral("chevron.down"), size,
                                           Appearance::foreground(Appearance::Level::Secondary, palette())));
    layout->addWidget(chevron, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    // This is the class's own private show(), which hides QWidget::show().
    connect(this, &QAbstractButton::clicked, this, &AppPicker::show);
}

AppPickerList* AppPicker::list() const
{
    if (!m_popover)
        return nullptr;
    return qobject_cast<AppPickerList*>(m_popover->content());
}

QSize AppPicker::sizeHint() const
{
    return layout()->sizeHint();
}

QSize AppPicker::minimumSizeHint() const
{
    return layout()->minimumSize();
}

void AppPicker::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    // Plain: no bezel, no background; only the keyboard focus shows.
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void AppPicker::show()
{
    if (m_popover)
        return;
    auto* list = new AppPickerList(m_options, [this] {
        if (m_popover)
            m_popover->close();
    });
    m_popover = new Popover(list, this);
    // Connected before showAt(), so a popover that closes at once still clears the pointer; left
    // set, it would make later clicks return early.
    connect(m_popover, &Popover::closed, this, [this] {
        m_popover = nullptr;
        Q_EMIT showingChanged(false);
    });
    m_popover->showAt();
    Q_EMIT showingChanged(true);
}
