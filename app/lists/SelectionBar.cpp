/*
 * Builds the floating bar and keeps its widgets in step with a single State. The constructor lays
 * out the fixed items, connects the buttons to the callbacks, and then puts the picker and the
 * actions into their slots. A changed state, a new picker and new actions all lead to refresh(),
 * which works out what is shown and enabled from m_state alone, so a widget put in later at once
 * matches the current state.
 */
#include "SelectionBar.h"

#include "AppCopy.h"
#include "Appearance.h"
#include "CapsuleButton.h"
#include "Glass.h"
#include "LinkButton.h"
#include "ProgressSpinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>

namespace {

void setForeground(QWidget& widget, Appearance::Level level)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, Appearance::foreground(level, palette));
    widget.setPalette(palette);
}

// A vertical hairline between the bar's groups.
QWidget* divider(const char* name)
{
    auto* line = new QWidget;
    line->setObjectName(QString::fromLatin1(name));
    line->setFixedSize(1, SelectionBar::dividerHeight);
    // A plain child widget does not paint its Window colour by itself; without this the hairline
    // would not show.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Appearance::separator(palette));
    line->setPalette(palette);
    return line;
}

} // namespace

SelectionBar::SelectionBar(Callbacks callbacks, QWidget* picker, QWidget* actions, bool newestSystem,
                           QWidget* parent)
    : GlassBackground(CapsuleShape(), newestSystem, parent)
    , m_callbacks(std::move(callbacks))
    , m_layout(new QHBoxLayout(this))
    , m_count(new QLabel)
    , m_selectAll(new LinkButton(AppCopy::Footer::selectAll()))
    , m_selectNone(new LinkButton(AppCopy::Footer::selectNone()))
    , m_pickerDivider(divider("pickerDivider"))
    , m_actionsDivider(divider("actionsDivider"))
    , m_spinner(new ProgressSpinner)
    , m_currentTarget(new QLabel)
    , m_done(new CapsuleButton(AppCopy::Footer::done()))
{
    setObjectName(QStringLiteral("selectionBar"));
    setFixedHeight(barHeight);
    m_layout->setContentsMargins(leadingPadding, 0, trailingPadding, 0);
    m_layout->setSpacing(spacing);

    m_count->setObjectName(QStringLiteral("count"));
    m_count->setTextFormat(Qt::PlainText);
    m_count->setFont(Appearance::font(Appearance::TextStyle::Body, QFont::DemiBold));
    m_selectAll->setObjectName(QStringLiteral("selectAll"));
    m_selectNone->setObjectName(QStringLiteral("selectNone"));
    m_spinner->setObjectName(QStringLiteral("spinner"));
    m_currentTarget->setObjectName(QStringLiteral("currentTarget"));
    // Left to itself, QLabel guesses the format and could show a target's text as rich text.
    m_currentTarget->setTextFormat(Qt::PlainText);
    m_currentTarget->setFont(Appearance::font(Appearance::TextStyle::Caption));
    setForeground(*m_currentTarget, Appearance::Level::Secondary);
    m_done->setObjectName(QStringLiteral("done"));
    glassProminentButtonStyle(*m_done, newestSystem);
    // Done is no default button: Return belongs to whatever has the focus.
    m_done->setAutoDefault(false);
    m_done->setDefault(false);

    const auto centred = Qt::AlignVCenter;
    // The widgets were made without a parent. The layout belongs to the bar, so adding them makes
    // them the bar's children, deleted along with it.
    m_layout->addWidget(m_count, 0, centred);
    m_layout->addWidget(m_selectAll, 0, centred);
    m_layout->addWidget(m_selectNone, 0, centred);
    m_layout->addWidget(m_pickerDivider, 0, centred);
    // The picker and the actions take the slots after their dividers.
    m_layout->addWidget(m_actionsDivider, 0, centred);
    // The spinner and the target being written stand together, 14 apart like every item.
    m_layout->addWidget(m_spinner, 0, centred);
    m_layout->addWidget(m_currentTarget, 0, centred);
    m_layout->addWidget(m_done, 0, centred);

    // Each callback is tested before the call, because calling an empty std::function throws.
    connect(m_selectAll, &LinkButton::clicked, this, [this] {
        if (m_callbacks.onSelectAll)
            m_callbacks.onSelectAll();
    });
    connect(m_selectNone, &LinkButton::clicked, this, [this] {
        if (m_callbacks.onSelectNone)
            m_callbacks.onSelectNone();
    });
    connect(m_done, &CapsuleButton::clicked, this, [this] {
        if (m_callbacks.onDone)
            m_callbacks.onDone();
    });
    // A window shortcut of the bar: it fires only while the bar is shown, and a focused field that wants
    // Escape for itself overrides it.
    m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_escape->setContext(Qt::WindowShortcut);
    // Escape clicks Done instead of calling onDone itself, so both take the same path.
    connect(m_escape, &QShortcut::activated, m_done, &CapsuleButton::click);

    // Has to follow the layout calls above, since each slot is found from the index of its
    // divider.
    setPicker(picker);
    setActions(actions);
    refresh();
}

void SelectionBar::setState(const State& state)
{
    // Repeated signals that carry the same state stop here and leave the widgets untouched.
    if (state == m_state)
        return;
    m_state = state;
    refresh();
}

void SelectionBar::setPicker(QWidget* picker)
{
    replace(m_picker, picker, m_layout->indexOf(m_pickerDivider) + 1);
    // A name the owner gave the widget is kept; only a nameless one becomes "picker".
    if (m_picker)
        m_picker->setObjectName(m_picker->objectName().isEmpty() ? QStringLiteral("picker")
                                                                 : m_picker->objectName());
    refresh();
}

void SelectionBar::setActions(QWidget* actions)
{
    // The index is looked up each time because it moves: with a picker in place the actions
    // divider is item 5 and the actions go in at 6, without one they are 4 and 5.
    replace(m_actions, actions, m_layout->indexOf(m_actionsDivider) + 1);
    if (m_actions)
        m_actions->setObjectName(m_actions->objectName().isEmpty() ? QStringLiteral("actions")
                                                                   : m_actions->objectName());
    refresh();
}

void SelectionBar::replace(QWidget*& slot, QWidget* widget, int index)
{
    // Without this return, setting the current widget again would delete it and then insert the
    // dead pointer.
    if (slot == widget)
        return;
    if (slot) {
        m_layout->removeWidget(slot);
        // Deleted at once, so an owner's own pointer to the old widget is invalid after the call.
        // The index passed in still holds, because the old widget stood after its divider.
        delete slot;
    }
    slot = widget;
    if (widget)
        m_layout->insertWidget(index, widget, 0, Qt::AlignVCenter);
}

void SelectionBar::refresh()
{
    // With 3 lines ticked and a change running, the picker is disabled while the actions stay
    // enabled; with none ticked, both are disabled.
    const bool ticked = m_state.count > 0;
    m_count->setText(AppCopy::Footer::selected(m_state.count));
    m_selectAll->setVisible(m_state.canSelectAll);
    m_selectNone->setVisible(ticked);
    if (m_picker)
        m_picker->setEnabled(ticked && !m_state.isApplying);
    // A change running does not lock the actions: only the count does.
    if (m_actions)
        m_actions->setEnabled(ticked);
    // Hidden widgets take no room in the layout, so no gap is left before Done when nothing is
    // being applied.
    m_spinner->setVisible(m_state.isApplying);
    m_currentTarget->setVisible(m_state.isApplying);
    // Between targets a running change may have none to name; the label then stays visible but
    // blank.
    m_currentTarget->setText(m_state.currentTarget ? m_state.currentTarget->display() : QString());
}
