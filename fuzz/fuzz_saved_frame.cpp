// The main window's saved frame, a text in the settings file that anything may have written. A usable frame
// is one that restores; a restored frame lies within the coordinates a window can take, and written back it
// restores as itself; a settings file left with an unusable frame holds none after the check. Seeds:
// fuzz/corpus/saved_frame/.

#include "FuzzSupport.h"
#include "InMemoryDefaults.h"
#include "SavedFrame.h"

#include <cstdlib>

QUORVALEN_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(Fuzz::bytes(data, size));
    constexpr double titleBar = 28;
    const auto restored = SavedFrame::restorable(text);
    FUZZ_CHECK(restored.has_value() == (SavedFrame::numbers(text).size() >= 4));
    if (SavedFrame::isUsable(text, titleBar))
        FUZZ_CHECK(restored);
    if (restored) {
        constexpr int limit = 1'000'000;
        FUZZ_CHECK(std::abs(restored->position.x()) <= limit && std::abs(restored->position.y()) <= limit);
        FUZZ_CHECK(restored->contentSize.width() >= 1 && restored->contentSize.width() <= limit);
        FUZZ_CHECK(restored->contentSize.height() >= 1 && restored->contentSize.height() <= limit);
        // The frame's height holds the title bar too: past the limit, it is held there like any other.
        for (const int bar : {0, 28}) {
            if (restored->contentSize.height() + bar <= limit)
                FUZZ_CHECK(SavedFrame::restorable(SavedFrame::format(
                               restored->position, restored->contentSize, bar)) == restored);
        }
    }
    InMemoryDefaults defaults;
    defaults.setValue(SavedFrame::key, text);
    SavedFrame::discardUnusable(defaults, titleBar);
    const auto kept = defaults.stringValue(SavedFrame::key);
    FUZZ_CHECK(!kept || SavedFrame::isUsable(*kept, titleBar));
    return 0;
}
