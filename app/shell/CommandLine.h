#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// What Quorvalen's own arguments say. The desktop starts it with the files and links to open (`%U`); a person
// may add "--no-setup-warnings", anywhere. An argument that reads as a URL with a scheme is a URL; any other
// argument that begins with "-" is a flag Quorvalen does not know and is ignored (a file of such a name is
// given as "./-name", as the desktop's absolute paths always are); everything else is a path, made absolute
// against the working folder. Nothing here ever reaches a shell.
struct CommandLine
{
    static inline const QString noSetupWarningsFlag = QStringLiteral("--no-setup-warnings");

    QList<QUrl> urls;
    bool hidesSetupWarnings = false;

    // `arguments` without the program's name.
    static CommandLine parse(const QStringList& arguments, const QString& workingFolder);

    bool operator==(const CommandLine&) const = default;
};
