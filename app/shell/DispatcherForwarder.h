#pragma once

#include "AssocEnvironment.h"
#include "ProxyDispatcher.h"
#include "ShellPorts.h"

// Forwarding for real: a new dispatcher for every batch, over its own copy of the environment, with the
// batch's activation token for the panels it shows. It remembers whether any batch left something unopened,
// for the exit status of a process that only forwards.
class DispatcherForwarder final : public Forwarder
{
public:
    DispatcherForwarder(AssocEnvironment environment, ProxyDispatcher::Seams seams);

    bool dispatch(const OpenBatch& batch, Reveal reveal, Completion completion, Launched launched) override;
    bool isChooserShowing() const override;

    // A batch finished with a file that does not exist, a link no app opens or an app that could not be
    // started.
    bool leftSomethingUnopened() const { return *m_leftSomethingUnopened; }

private:
    AssocEnvironment m_environment;
    ProxyDispatcher::Seams m_seams;
    std::shared_ptr<bool> m_leftSomethingUnopened = std::make_shared<bool>(false);
};
