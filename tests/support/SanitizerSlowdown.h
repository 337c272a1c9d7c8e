#pragma once

// The sanitized build (make sanitize) runs everything several times slower, and the tests that talk to the
// keyring slower still (their allocations are unwound slowly to match the suppressions). A wait that only
// bounds a hang is stretched by this much there, so a busy machine cannot make it run out.
namespace SanitizerSlowdown {

#ifdef __SANITIZE_ADDRESS__
inline constexpr int factor = 5;
#else
inline constexpr int factor = 1;
#endif

constexpr int scaled(int milliseconds)
{
    return milliseconds * factor;
}

} // namespace SanitizerSlowdown
