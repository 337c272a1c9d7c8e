#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// What Quorvalen's own arguments say. The desktop starts it with the files and links to open (`%U`); a person
// may add "--no-setup-warnings", anywhere, or ask for "--help" or "--version", which answer on the terminal
// and end the process before anything else happens, as an option Quorvalen does not know does (usage to
// standard error, status 2). Only the options Quorvalen knows are options, and "--" ends them:
// every other argument names a file or a link, also one that begins with "-". An argument with a scheme is a
// link (spaces and other bytes a URL may not hold are escaped), unless it names a file that exists in the
// working folder; a "file:" URL is the file its decoded bytes name. Everything else is a path, made absolute
// against the working folder. Arguments are taken as the bytes they are, so a name that is not UTF-8 reaches
// the app that opens it unchanged. Nothing here ever reaches a shell.
struct CommandLine
{
    static inline const QByteArray noSetupWarningsFlag = QByteArrayLiteral("--no-setup-warnings");
    static inline const QByteArray helpFlag = QByteArrayLiteral("--help");
    static inline const QByteArray versionFlag = QByteArrayLiteral("--version");
    static inline const QByteArray endOfOptions = QByteArrayLiteral("--");

    // What the process is asked to do; the first of "--help", "--version" or an unknown option decides.
    enum class Request
    {
        run,
        help,
        version,
        unknownOption
    };

    Request request = Request::run;
    // The option that was not understood, for the message.
    QByteArray unknownOption;
    QList<QUrl> urls;
    bool hidesSetupWarnings = false;

    // `arguments` without the program's name; `workingFolder` absolute. Both are the bytes the system gave.
    static CommandLine parse(const QList<QByteArray>& arguments, const QByteArray& workingFolder);
    // The process's arguments without the program's name, and its working folder (empty when it has none).
    static QList<QByteArray> arguments(int argc, const char* const* argv);
    static QByteArray workingFolder();

    // What "--help" prints: how to start Quorvalen, its options and what it does with files and links.
    static QByteArray usage();
    // What "--version" prints.
    static QByteArray version();

    // The URL of a local file, from the bytes of its absolute path.
    static QUrl fileURL(const QByteArray& path);
    // `path` absolute against `folder`, with ".", ".." and repeated "/" taken out as text.
    static QByteArray absolutePath(const QByteArray& path, const QByteArray& folder);

    bool operator==(const CommandLine&) const = default;
};
