#pragma once

#include "AssocEnvironment.h"
#include "ProxyDispatcher.h"
#include "ShellPorts.h"

// Forwarding for real: a new dispatcher for every batch, over its own copy of the environment, with the
// batch's activation token for the panels it shows.
class DispatcherForwarder final : public Forwarder
{
public:
    DispatcherForwarder(AssocEnvironment environment, ProxyDispatcher::Seams seams);

    void dispatch(const OpenBatch& batch, Reveal reveal, Completion completion) override;
    bool isChooserShowing() const override;

private:
    AssocEnvironment m_environment;
    ProxyDispatcher::Seams m_seams;
};
