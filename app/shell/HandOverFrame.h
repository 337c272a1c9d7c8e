#pragma once

#include "ShellPorts.h"

#include <QByteArray>

// The one message a later start sends the running Quorvalen: a 4-byte big-endian length, then that many bytes
// of a JSON object {"urls": [absolute URLs], "activationToken": text}. No URLs means "show yourself". The
// receiver answers one byte once it has taken the batch.
namespace HandOverFrame {

// Far more than any launcher passes; a longer frame is refused before it is read.
constexpr qsizetype maximumPayload = 1024 * 1024;
constexpr char acknowledgement = '\x06';

QByteArray encode(const OpenBatch& batch);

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
};

// Reads a frame from the bytes received so far. Malformed: a length over the cap, bytes after the frame, a
// payload that is not such an object, a URL that is not absolute, or a local file that is not an absolute
// path. A token that is not printable ASCII is dropped; the batch stands.
Reading decode(const QByteArray& received);

} // namespace HandOverFrame
