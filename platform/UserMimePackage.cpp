/*
 * Turns an extension into a one-type MIME package in XML, then has the user's MIME database
 * rebuilt to include it. A refused extension or a failed write returns its error before the
 * rebuild.
 */
#include "UserMimePackage.h"

#include "DesktopTools.h"
#include "MimeContentTypes.h"

#include <QDir>
#include <QFile>

#include <glib.h>

std::expected<void, QString> UserMimePackage::declare(const QString& extension)
{
    const QString& dynamicPrefix = MimeContentTypes::dynamicPrefix;
    const QString type = dynamicPrefix + extension;
    // Checked before the disk is touched, because the extension becomes part of a file name, where
    // a slash would point into another folder.
    if (!MimeContentTypes::isValidDynamicExtension(extension))
        return std::unexpected(
            QStringLiteral(
                "The type %1 was not declared: an extension may hold only letters, digits and \"+-_.\".")
                .arg(type));

    const QString mimeFolder =
        QDir(QFile::decodeName(g_get_user_data_dir())).filePath(QStringLiteral("mime"));
    const QString packages = QDir(mimeFolder).filePath(QStringLiteral("packages"));
    QDir().mkpath(packages);
    // The name depends on the extension alone, so declaring "foo" twice targets the same
    // user-extension-foo.xml.
    const QString path = QDir(packages).filePath(QStringLiteral("user-extension-%1.xml").arg(extension));
    const QString escaped = extension.toHtmlEscaped();
    const QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"%1%2\">\n"
                       "    <comment>%2 document</comment>\n"
                       "    <glob pattern=\"*.%2\"/>\n"
                       "  </mime-type>\n"
                       "</mime-info>\n")
            .arg(dynamicPrefix, escaped);
    if (auto written = DesktopTools::write(xml.toUtf8(), path); !written)
        return written;
    // The tool expects the mime folder itself and reads the packages folder beneath it, so the
    // package must already be written.
    return DesktopTools::refresh(QStringLiteral("update-mime-database"), mimeFolder);
}
