#include "UserMimePackage.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>

#include <glib.h>

bool UserMimePackage::isValidExtension(const QString& extension)
{
    if (extension.isEmpty())
        return false;
    return std::all_of(extension.begin(), extension.end(), [](QChar c) {
        return c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'_' || c == u'.';
    });
}

std::expected<void, QString> UserMimePackage::declare(const QString& extension)
{
    const QString type = dynamicPrefix + extension;
    if (!isValidExtension(extension))
        return std::unexpected(
            QStringLiteral("The type %1 was not declared: an extension may hold only letters, digits and \"+-_.\".").arg(type));

    const QString mimeFolder = QDir(QFile::decodeName(g_get_user_data_dir())).filePath(QStringLiteral("mime"));
    const QString packages = QDir(mimeFolder).filePath(QStringLiteral("packages"));
    QDir().mkpath(packages);
    const QString path = QDir(packages).filePath(QStringLiteral("user-extension-%1.xml").arg(extension));
    const QString escaped = extension.toHtmlEscaped();
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                                       "  <mime-type type=\"%1%2\">\n"
                                       "    <comment>%2 document</comment>\n"
                                       "    <glob pattern=\"*.%2\"/>\n"
                                       "  </mime-type>\n"
                                       "</mime-info>\n")
                            .arg(dynamicPrefix, escaped);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(xml.toUtf8()) < 0 || !file.commit())
        return std::unexpected(QStringLiteral("%1 could not be written: %2").arg(path, file.errorString()));

    QProcess update;
    update.start(QStringLiteral("update-mime-database"), {mimeFolder});
    if (!update.waitForFinished(60000) || update.exitStatus() != QProcess::NormalExit || update.exitCode() != 0)
        return std::unexpected(QStringLiteral("update-mime-database could not refresh %1.").arg(mimeFolder));
    return {};
}
