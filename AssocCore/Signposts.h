#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// Receives the begin and end of named intervals. The process has one; it records nothing unless a test (or a
// trace build) installs one that does.
class SignpostSink
{
public:
    virtual ~SignpostSink() = default;
    virtual void begin(const char* name) = 0;
    virtual void end(const char* name) = 0;
};

// The one place every interval goes through: "Forward", "Forward plan", "Rows", "Cache read",
// "Cache refresh", "App scan", "Apply", "Revert" and "Routes save". Intervals carry only their name and
// change nothing about behaviour.
class Signposts
{
public:
    Signposts() = delete;

    // What an interval spanning asynchronous work hands back to end it.
    struct IntervalState
    {
        const char* name = nullptr;
    };

    static IntervalState beginInterval(const char* name);
    static void endInterval(const IntervalState& state);

    // Runs the body inside an interval. When the body throws, the exception passes through and no end is
    // emitted.
    template<class Body>
    static auto interval(const char* name, Body&& body) -> std::invoke_result_t<Body>
    {
        const IntervalState state = beginInterval(name);
        if constexpr (std::is_void_v<std::invoke_result_t<Body>>) {
            std::forward<Body>(body)();
            endInterval(state);
        } else {
            auto result = std::forward<Body>(body)();
            endInterval(state);
            return result;
        }
    }

    // Replaces the process-wide sink (nullptr restores the silent one); returns the previous one.
    static std::shared_ptr<SignpostSink> setSink(std::shared_ptr<SignpostSink> sink);
    static std::shared_ptr<SignpostSink> sink();
};
