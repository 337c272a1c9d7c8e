#pragma once

#include "OpenBatch.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// What a later start sends the running Quorvalen: one batch in one or more frames, each a 4-byte big-endian
// length, then that many bytes of a JSON object {"urls": [absolute URLs], "activationToken": text, "more":
// true}. "more" says that another frame of the same batch follows; the token comes with the first frame. No
// URLs at all means "show yourself". The receiver answers one byte once it has taken the whole batch, and one
// more with its verdict on it.
namespace HandOverFrame {

// Far more than any launcher passes in one frame; a longer frame is refused before it is read.
constexpr qsizetype maximumPayload = 1024 * 1024;
// A batch is cut into frames of about this size, well under the limit.
constexpr qsizetype framePayload = 256 * 1024;
// All frames of one batch together; more is refused. An argument vector holds a few megabytes at most.
constexpr qsizetype maximumBatch = 64 * 1024 * 1024;
constexpr char acknowledgement = '\x06';
// The verdict, from the plan the receiver makes as it takes the batch: everything in it has somewhere to go,
// or something cannot be opened (a file that does not exist, a link no app opens), which the receiver tells
// its user. A receiver that closes without a verdict (an earlier version) is taken to have found nothing.
constexpr char opensEverything = '+';
constexpr char cannotOpenSome = '-';

// The frames of a batch, in order.
QList<QByteArray> encode(const OpenBatch& batch);

struct Reading
{
    enum class Status
    {
        incomplete,
        complete,
        malformed
    };
    Status status = Status::incomplete;
    OpenBatch batch;
    // More frames of the same batch follow this one.
    bool more = false;
    // The frame's size, header included, once it is complete.
    qsizetype size = 0;
};

// Reads the first frame of the bytes received so far. Malformed: a length over the limit, a payload that is
// not such an object, a URL that is not absolute, or a local file that is not an absolute path. A token that
// is not printable ASCII is dropped; the batch stands.
Reading decode(QByteArrayView received);

// Puts one batch together from the bytes of its frames, in whatever pieces they arrive. Bytes after the last
// frame, a frame over the limit or a batch over its limit make it malformed, for good.
class BatchReader
{
public:
    using Status = Reading::Status;

    Status add(QByteArrayView bytes);
    Status status() const { return m_status; }
    // The whole batch, once complete.
    const OpenBatch& batch() const { return m_batch; }

private:
    QByteArray m_pending;
    OpenBatch m_batch;
    qsizetype m_received = 0;
    bool m_started = false;
    Status m_status = Status::incomplete;
};

} // namespace HandOverFrame
