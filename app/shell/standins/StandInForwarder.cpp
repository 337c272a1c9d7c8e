#include "StandInForwarder.h"

#include <QCoreApplication>
#include <QTimer>

void StandInForwarder::dispatch(const OpenBatch&, Reveal, Completion completion)
{
    // Finishes on a later turn of the event loop, as a real forward does.
    QTimer::singleShot(0, qApp, [completion = std::move(completion)] { completion(false); });
}
