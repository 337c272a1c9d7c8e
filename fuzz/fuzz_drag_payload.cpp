// A drop's payload under Quorvalen's own drag type: any program can put bytes there. What decodes encodes
// and decodes back to itself, through the drag's data too, and every target a drop adds reads back from its
// key as itself. Seeds: fuzz/corpus/drag_payload/.

#include "ExtensionDrag.h"
#include "FuzzSupport.h"

#include <QMimeData>

QUORVALEN_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto payload = ExtensionDrag::decoded(Fuzz::bytes(data, size));
    if (!payload)
        return 0;
    FUZZ_CHECK(ExtensionDrag::decoded(payload->encoded()) == payload);
    FUZZ_CHECK(ExtensionDrag::fromMimeData(*payload->mimeData()) == payload);
    const auto dropped = ExtensionDrag::droppedTargets({*payload});
    for (const Target& target : dropped.value_or(QList<Target>()))
        FUZZ_CHECK(Target::parse(target.key(), Target::Kind::FileExtension) == target);
    return 0;
}
