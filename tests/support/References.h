#pragma once

#include <QByteArray>
#include <QString>

// Committed references of widget tests (reference images, golden listings). They are rewritten only when the
// run is started with QUORVALEN_UPDATE_REFERENCES=1; a rewritten reference must be looked at before it is
// committed.
namespace References {

bool updating();
// Writes the file, making its folder; false when it cannot be written.
bool write(const QString& path, const QByteArray& bytes);
// Where a failing check leaves what it saw: the test's working folder, under "widget-check-failures".
QString failureCopyPath(const QString& referencePath);

} // namespace References
