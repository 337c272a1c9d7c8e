#pragma once

#include <QCoroTask>
#include <QCoroTimer>

#include <chrono>

// A task the model starts runs from the event loop, never inside the call that started it: even work that is
// over at once reaches the model's fields only after its caller has returned, as a started task does.
inline QCoro::Task<> nextTurn()
{
    auto sleeping = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await std::move(sleeping);
}
