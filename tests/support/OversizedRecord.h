#pragma once

#include <QByteArray>
#include <QString>

// A stored record larger than Quorvalen reads: the record as written, then blanks up to the size (JSON reads
// past them), so anything that read it whole would find the record in it.
namespace OversizedRecord {

void write(const QString& path, const QByteArray& record, qint64 size);
// The record already at `path`, padded in place to `size`.
void pad(const QString& path, qint64 size);
// How many bytes this process has read from files and pipes so far, as the kernel counts them.
qint64 bytesRead();

} // namespace OversizedRecord
