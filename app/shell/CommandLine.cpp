#include "CommandLine.h"

#include <QDir>
#include <QRegularExpression>

namespace {

// A scheme as URLs spell it: a letter, then letters, digits, "+", "-" or ".", then ":". One letter alone is
// not taken for a scheme, so that nothing that looks like a drive-letter path becomes a link.
bool hasScheme(const QString& argument)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(argument).hasMatch();
}

QUrl fileURL(const QString& path, const QString& workingFolder)
{
    return QUrl::fromLocalFile(QDir::cleanPath(QDir(workingFolder).absoluteFilePath(path)));
}

} // namespace

CommandLine CommandLine::parse(const QStringList& arguments, const QString& workingFolder)
{
    CommandLine result;
    for (const QString& argument : arguments) {
        if (argument.isEmpty())
            continue;
        if (argument.startsWith(u'-')) {
            if (argument == noSetupWarningsFlag)
                result.hidesSetupWarnings = true;
            continue;
        }
        if (hasScheme(argument)) {
            const QUrl url(argument, QUrl::StrictMode);
            if (url.isValid() && !url.scheme().isEmpty()) {
                // A file URL is a path like any other: a relative one is made absolute.
                result.urls.append(url.isLocalFile() ? fileURL(url.toLocalFile(), workingFolder) : url);
                continue;
            }
        }
        result.urls.append(fileURL(argument, workingFolder));
    }
    return result;
}
