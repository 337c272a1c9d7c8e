/*
 * Opens each batch with a dispatcher made for that call, and gathers failures from all batches in
 * one shared flag.
 */
#include "DispatcherForwarder.h"

#include "ChooserWindowController.h"

DispatcherForwarder::DispatcherForwarder(AssocEnvironment environment, ProxyDispatcher::Seams seams)
    : m_environment(std::move(environment))
    , m_seams(std::move(seams))
{}

bool DispatcherForwarder::dispatch(const OpenBatch& batch, Reveal reveal, Completion completion,
                                   Launched launched)
{
    ProxyDispatcher dispatcher(m_environment, m_seams);
    dispatcher.reveal = std::move(reveal);
    dispatcher.activationToken = batch.activationToken;
    // The callback holds its own reference to the flag, so it may fire even after this forwarder
    // is gone.
    dispatcher.notOpened = [unopened = m_leftSomethingUnopened] { *unopened = true; };
    dispatcher.launched = std::move(launched);
    return dispatcher.dispatch(batch.urls, std::move(completion));
}

bool DispatcherForwarder::isChooserShowing() const
{
    return ChooserWindowController::isShowing();
}
