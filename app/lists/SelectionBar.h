#pragma once

#include "GlassBackground.h"
#include "Target.h"

#include <QtGlobal>

#include <functional>
#include <optional>

class CapsuleButton;
class LinkButton;
class ProgressSpinner;
class QHBoxLayout;
class QLabel;
class QShortcut;

// The floating bar of tick mode: how many lines are ticked, select all and select none, the pane's app picker
// and action menu for the ticked lines, a spinner with the target being written while a change runs, and
// Done, which leaves tick mode. Done also answers Escape while the bar is shown, unless a focused text field
// with its own Escape takes the key first.
//
// Three states, all from State: nothing ticked (no select none; picker and actions disabled), some ticked
// (picker and actions enabled), applying (picker disabled, spinner and target shown; actions follow the
// count alone).
//
// Owners (the category and profile panes) make it once with their callbacks and their picker and action
// widgets, float it over the list with BottomOverlay::attach(bar, list), show it in tick mode only, and call
// setState() from the model's signals (ticks, isApplying, currentTarget). A picker rebuilt for new choices
// goes in with setPicker(); the bar keeps the enabled state right for it.
class SelectionBar : public GlassBackground
{
    Q_OBJECT

public:
    struct State
    {
        // Ticked lines.
        qint64 count = 0;
        // Offered when at least one shown line can be ticked.
        bool canSelectAll = false;
        bool isApplying = false;
        // The target a running change writes, if any.
        std::optional<Target> currentTarget;

        bool operator==(const State&) const = default;
    };

    struct Callbacks
    {
        std::function<void()> onSelectAll;
        std::function<void()> onSelectNone;
        std::function<void()> onDone;
    };

    // Takes `picker` and `actions` (either may be null until the owner sets one).
    SelectionBar(Callbacks callbacks, QWidget* picker, QWidget* actions, bool newestSystem,
                 QWidget* parent = nullptr);

    const State& state() const { return m_state; }
    void setState(const State& state);

    QWidget* picker() const { return m_picker; }
    QWidget* actions() const { return m_actions; }
    // Replaces the picker or the actions; the old widget is deleted.
    void setPicker(QWidget* picker);
    void setActions(QWidget* actions);

    static constexpr int barHeight = 44;
    static constexpr int spacing = 14;
    static constexpr int leadingPadding = 18;
    static constexpr int trailingPadding = 7;
    static constexpr int dividerHeight = 18;

private:
    void refresh();
    void replace(QWidget*& slot, QWidget* widget, int index);

    Callbacks m_callbacks;
    State m_state;
    QHBoxLayout* m_layout;
    QLabel* m_count;
    LinkButton* m_selectAll;
    LinkButton* m_selectNone;
    QWidget* m_pickerDivider;
    QWidget* m_picker = nullptr;
    QWidget* m_actionsDivider;
    QWidget* m_actions = nullptr;
    ProgressSpinner* m_spinner;
    QLabel* m_currentTarget;
    CapsuleButton* m_done;
    QShortcut* m_escape;
};
