/*
 * Passes interval begins and ends to one process-wide sink, held in an atomic shared pointer so
 * setSink() can swap it while other threads report. The sink is looked up again at the end, so an
 * interval spanning a swap ends in the new one.
 */
#include "Signposts.h"

#include <atomic>

namespace {

class SilentSink final : public SignpostSink
{
public:
    void begin(const char*) override {}
    void end(const char*) override {}
};

std::shared_ptr<SignpostSink> silentSink()
{
    static const auto sink = std::make_shared<SilentSink>();
    return sink;
}

// Created once, thread-safely, on first use from any thread.
std::atomic<std::shared_ptr<SignpostSink>>& currentSink()
{
    static std::atomic<std::shared_ptr<SignpostSink>> sink{silentSink()};
    return sink;
}

} // namespace

Signposts::IntervalState Signposts::beginInterval(const char* name)
{
    currentSink().load()->begin(name);
    return IntervalState{name};
}

void Signposts::endInterval(const IntervalState& state)
{
    currentSink().load()->end(state.name);
}

std::shared_ptr<SignpostSink> Signposts::setSink(std::shared_ptr<SignpostSink> sink)
{
    // Null is replaced here, which lets the other functions dereference load() unchecked.
    return currentSink().exchange(sink ? std::move(sink) : silentSink());
}

std::shared_ptr<SignpostSink> Signposts::sink()
{
    return currentSink().load();
}
