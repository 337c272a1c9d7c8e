#pragma once

#include "GlassBackground.h"
#include "Target.h"

#include <optional>

class QLabel;

// The small capsule a pane shows outside tick mode while a change is written: a spinner and the target being
// written (an empty text when there is none).
//
// Owners float it with BottomOverlay::attach(progress, list), show it while the model's isApplying holds and
// pass currentTarget() on each of its changes.
class ApplyProgress : public GlassBackground
{
    Q_OBJECT

public:
    explicit ApplyProgress(bool newestSystem, QWidget* parent = nullptr);

    const std::optional<Target>& currentTarget() const { return m_target; }
    void setCurrentTarget(const std::optional<Target>& target);

    static constexpr int capsuleHeight = 32;
    static constexpr int spacing = 8;
    static constexpr int padding = 14;

private:
    std::optional<Target> m_target;
    QLabel* m_label;
};
