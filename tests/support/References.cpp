/*
 * Reads from the environment whether references are to be rewritten, and does the file work for
 * rewriting them.
 */
#include "References.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace References {

bool updating()
{
    return qgetenv("QUORVALEN_UPDATE_REFERENCES") == "1";
}

bool write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    // QSaveFile replaces the target only in commit(), so a failed write leaves the earlier
    // reference intact.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QString failureCopyPath(const QString& referencePath)
{
    return QDir::current().filePath(QStringLiteral("widget-check-failures/") +
                                    QFileInfo(referencePath).fileName());
}

} // namespace References
