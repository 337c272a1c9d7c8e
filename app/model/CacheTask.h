#pragma once

#include "AppModel.h"
#include "Async.h"
#include "CancellationToken.h"

#include <memory>

// One read or refresh of the handler picture. A refresh waits for the task before it; cancelling a waiting
// refresh cancels that predecessor too, so a new full read stops the whole chain behind it.
struct AppModel::CacheTask
{
    CancellationToken cancellation;
    // Set while a refresh waits for it.
    std::shared_ptr<CacheTask> predecessor;
    Async::Completion<bool> done;

    void cancel()
    {
        cancellation.cancel();
        if (predecessor)
            predecessor->cancel();
    }
    void finish()
    {
        predecessor.reset();
        done.resume(true);
    }
};
