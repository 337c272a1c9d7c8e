/*
 * Maps row scopes to the segments of a control and back. Segment i stands for m_options[i]:
 * setScope() turns a scope into an index, and an activated segment turns its index into a scope
 * for the callback.
 */
#include "ScopeChips.h"

#include "AppCopy.h"
#include "Appearance.h"
#include "SegmentedControl.h"

#include <QHBoxLayout>

ScopeChips::ScopeChips(QList<Option> options, RowScope scope, std::function<void(RowScope)> writeScope,
                       QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_setScope(std::move(writeScope))
    , m_control(new SegmentedControl)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The control keeps its own width; the label names it for assistive tools only.
    layout->addWidget(m_control, 0, Qt::AlignLeft);
    m_control->setAccessibleName(AppCopy::Menu::view());
    // The small control size.
    m_control->setFont(Appearance::font(Appearance::TextStyle::Subheadline, font()));
    // Added in option order, which the index mapping relies on.
    for (const Option& option : m_options)
        m_control->addSegment(option.title);
    // Selected before the connection is made, so construction cannot call writeScope.
    setScope(scope);
    connect(m_control, &SegmentedControl::segmentActivated, this, [this](int index) {
        // An index outside the options or an empty callback is ignored.
        if (index >= 0 && index < m_options.size() && m_setScope)
            m_setScope(m_options[index].scope);
    });
}

void ScopeChips::setScope(RowScope scope)
{
    // The first match wins if two options share a scope.
    for (qsizetype i = 0; i < m_options.size(); ++i) {
        if (m_options[i].scope == scope) {
            m_control->setCurrentIndex(int(i));
            return;
        }
    }
    // No option has this scope, so the index is set to one that matches none of them.
    m_control->setCurrentIndex(-1);
}
