#pragma once

#include "ShellPorts.h"

// Stand-in for forwarding until the dispatcher is built: every batch finishes at once, with nothing handled.
class StandInForwarder final : public Forwarder
{
public:
    void dispatch(const OpenBatch& batch, Reveal reveal, Completion completion) override;
    bool isChooserShowing() const override { return false; }
};
