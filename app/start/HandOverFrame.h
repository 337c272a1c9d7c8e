#pragma once

#include "OpenBatch.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// What a later start sends the running Quorvalen: one batch in one or more frames, each a 4-byte big-endian
// length, then that many bytes of a JSON object {"urls": [absolute URLs], "activationToken": text, "more":
// true}. "more" says that another frame of the same batch follows; the token comes with the first frame. No
// URLs at all means "show yourself".
//
// Then one byte each way, so that exactly one process opens the batch: the receiver acknowledges the whole
// batch, the sender confirms that it read the acknowledgement in time and leaves the batch to the receiver,
// and only then does the receiver open it. A sender that gives up first closes the connection instead, and
// the receiver drops the batch. Last, the receiver answers one more byte: its verdict once it has started the
// apps that need no question, or that it declines the batch after all.
namespace HandOverFrame {

// Far more than any launcher passes in one frame; a longer frame is refused before it is read.
constexpr qsizetype maximumPayload = 1024 * 1024;
// A batch is cut into frames of about this size, well under the limit.
constexpr qsizetype framePayload = 256 * 1024;
// All frames of one batch together; more is refused. An argument vector holds a few megabytes at most.
constexpr qsizetype maximumBatch = 64 * 1024 * 1024;
// From the receiver, once it has the whole batch: it opens it when the sender confirms.
constexpr char acknowledgement = '\x05';
// From the sender, once it has read the acknowledgement: the batch is the receiver's.
constexpr char confirmation = '\x06';
// What an earlier version answered instead of the acknowledgement: it had taken the batch at once, with its
// verdict in the next byte, and expects no confirmation.
constexpr char takenAtOnce = '\x06';
// The verdict, once the receiver has started the apps the batch goes to without a question: everything so far
// has been opened, or something cannot be (a file that does not exist, a link no app opens, an app that could
// not be started), which the receiver tells its user. A receiver that closes without a verdict (one that
// ended as it opened the batch, or an earlier version) is taken to have found nothing.
constexpr char opensEverything = '+';
constexpr char cannotOpenSome = '-';
// Instead of a verdict: the receiver took nothing after all (it is ending, or the confirmation came late).
constexpr char declined = '\x15';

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
