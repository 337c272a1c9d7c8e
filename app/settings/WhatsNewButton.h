#pragma once

#include "CapsuleButton.h"

#include <functional>

// The button that asks for the release notes: the sparkles symbol and "What's New". Its size and what it
// does belong to the view that places it.
class WhatsNewButton : public CapsuleButton
{
    Q_OBJECT

public:
    explicit WhatsNewButton(std::function<void()> action, QWidget* parent = nullptr);
};
