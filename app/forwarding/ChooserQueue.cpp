#include "ChooserQueue.h"

#include "Async.h"

#include <deque>

namespace {

struct Turns
{
    bool taken = false;
    std::deque<Async::Completion<bool>> waiting;
};

Turns& turns()
{
    static Turns shared;
    return shared;
}

} // namespace

QCoro::Task<> ChooserQueue::waitForTurn()
{
    Turns& state = turns();
    if (!state.taken && state.waiting.empty()) {
        state.taken = true;
        co_return;
    }
    Async::Completion<bool> turn;
    state.waiting.push_back(turn);
    // Named before it is awaited: GCC 12 destroys temporaries of a co_await expression twice.
    auto handedOver = turn.wait();
    co_await std::move(handedOver);
}

void ChooserQueue::endTurn()
{
    Turns& state = turns();
    if (state.waiting.empty()) {
        state.taken = false;
        return;
    }
    // The turn passes straight to the next question; it is resumed through the event loop, never from inside
    // the panel that just closed.
    const Async::Completion<bool> next = state.waiting.front();
    state.waiting.pop_front();
    next.resume(true);
}

bool ChooserQueue::isTaken()
{
    return turns().taken;
}

int ChooserQueue::waiting()
{
    return int(turns().waiting.size());
}
