// What a later start sends the running Quorvalen over its socket, as the running one reads it. A complete
// frame is no longer than what arrived and holds only absolute URLs (a local file by its absolute path); a
// batch reads the same whether its bytes arrive at once or in two pieces; and what a start sends for the
// URLs read is read back as the same URLs.

#include "FuzzSupport.h"
#include "HandOverFrame.h"

namespace {

using Status = HandOverFrame::Reading::Status;

void checkURLs(const QList<QUrl>& urls)
{
    for (const QUrl& url : urls) {
        FUZZ_CHECK(url.isValid() && !url.isRelative());
        FUZZ_CHECK(!url.isLocalFile() || url.toLocalFile().startsWith(u'/'));
    }
}

QList<QByteArray> encoded(const QList<QUrl>& urls)
{
    QList<QByteArray> texts;
    for (const QUrl& url : urls)
        texts.append(url.toEncoded());
    return texts;
}

HandOverFrame::BatchReader readAll(const QList<QByteArrayView>& pieces)
{
    HandOverFrame::BatchReader reader;
    for (const QByteArrayView piece : pieces)
        reader.add(piece);
    return reader;
}

} // namespace

QUORVALEN_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = Fuzz::bytes(data, size);

    const HandOverFrame::Reading reading = HandOverFrame::decode(input);
    if (reading.status == Status::complete) {
        FUZZ_CHECK(reading.size > 4 && reading.size <= input.size());
        checkURLs(reading.batch.urls);
    }

    const HandOverFrame::BatchReader whole = readAll({input});
    const qsizetype cut =
        input.isEmpty() ? 0 : static_cast<unsigned char>(input.front()) % (input.size() + 1);
    const HandOverFrame::BatchReader pieces =
        readAll({QByteArrayView(input).first(cut), QByteArrayView(input).sliced(cut)});
    FUZZ_CHECK(whole.status() == pieces.status());
    if (whole.status() != Status::complete)
        return 0;
    FUZZ_CHECK(whole.batch() == pieces.batch());
    checkURLs(whole.batch().urls);

    // Sent again, the batch reads back unchanged.
    HandOverFrame::BatchReader again;
    for (const QByteArray& frame : HandOverFrame::encode(whole.batch()))
        again.add(frame);
    FUZZ_CHECK(again.status() == Status::complete);
    FUZZ_CHECK(encoded(again.batch().urls) == encoded(whole.batch().urls));
    return 0;
}
