// Every record of the stores through the stores' decoder. What decodes must encode to bytes that decode to
// the same value and encode to the same bytes again (nothing read is silently changed by a save), and a
// signed snapshot or route must still verify after a save and a read.

#include "AppGroup.h"
#include "Chooser.h"
#include "FileGroup.h"
#include "FuzzSupport.h"
#include "HandlerSnapshot.h"
#include "JSONFile.h"
#include "Profile.h"
#include "Route.h"
#include "Runner.h"
#include "WebRouting.h"

namespace {

const IntegrityKey key(QByteArray(32, 'k'), false);

template<class T>
std::optional<T> roundTrip(const QByteArray& bytes)
{
    const auto value = JSONFile::decode<T>(bytes);
    if (!value)
        return std::nullopt;
    const QByteArray encoded = JSONFile::encode(*value);
    const auto again = JSONFile::decode<T>(encoded);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == *value);
    FUZZ_CHECK(JSONFile::encode(*again) == encoded);
    return value;
}

template<class T>
void staysSigned(const T& value)
{
    const auto stored = JSONFile::decode<T>(JSONFile::encode(value.signedWith(key)));
    FUZZ_CHECK(stored.has_value());
    FUZZ_CHECK(stored->isSignedBy(key));
}

} // namespace

QUORVALEN_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = Fuzz::bytes(data, size);
    if (const auto routes = roundTrip<QList<Route>>(bytes)) {
        for (const Route& route : *routes)
            staysSigned(route);
    }
    if (const auto snapshot = roundTrip<HandlerSnapshot>(bytes))
        staysSigned(*snapshot);
    roundTrip<QMap<QString, Runner>>(bytes);
    roundTrip<QList<FileGroup>>(bytes);
    roundTrip<QList<Profile>>(bytes);
    roundTrip<QList<Chooser>>(bytes);
    roundTrip<QList<AppGroup>>(bytes);
    roundTrip<WebRouting>(bytes);
    return 0;
}
