#include "CommandLine.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include <sys/stat.h>

namespace {

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A scheme as URLs spell it: a letter, then letters, digits, "+", "-" or ".", then ":". One letter alone is
// not taken for a scheme, so that nothing that looks like a drive-letter path becomes a link.
bool hasScheme(const QByteArray& argument)
{
    const qsizetype colon = argument.indexOf(':');
    if (colon < 2 || !isAsciiLetter(argument.front()))
        return false;
    for (qsizetype i = 1; i < colon; ++i) {
        const char c = argument.at(i);
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

// A link as a person types it may hold spaces and bytes that are not ASCII; a URL holds them escaped.
QByteArray escapedLink(const QByteArray& argument)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    QByteArray escaped;
    escaped.reserve(argument.size());
    for (const char c : argument) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte > 0x20 && byte < 0x7f) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += hex[byte >> 4];
            escaped += hex[byte & 0xf];
        }
    }
    return escaped;
}

bool exists(const QByteArray& path)
{
    struct stat info
    {};
    return ::lstat(path.constData(), &info) == 0;
}

std::optional<QUrl> file(const QByteArray& path, const QByteArray& workingFolder)
{
    // No file is named with a NUL byte, and a relative name means nothing without a working folder.
    if (path.contains('\0') || (!path.startsWith('/') && workingFolder.isEmpty()))
        return std::nullopt;
    return CommandLine::fileURL(CommandLine::absolutePath(path, workingFolder));
}

// The bytes a file URL names, as QUrl::toLocalFile() reads a host, but without decoding them as text.
QByteArray localPath(const QUrl& url)
{
    QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    const QString host = url.host(QUrl::FullyEncoded);
    if (!host.isEmpty() && host != u"localhost")
        path = "//" + host.toLatin1() + path;
    return path;
}

std::optional<QUrl> named(const QByteArray& argument, const QByteArray& workingFolder)
{
    // A file of that name beats a link that nobody types on purpose ("notes: draft.txt").
    const auto isFileHere = [&] {
        return !workingFolder.isEmpty() && exists(CommandLine::absolutePath(argument, workingFolder));
    };
    if (hasScheme(argument) && !isFileHere()) {
        const QUrl url(QString::fromLatin1(escapedLink(argument)), QUrl::TolerantMode);
        if (url.isValid() && !url.scheme().isEmpty()) {
            if (!url.isLocalFile())
                return url;
            // A file URL is a path like any other: a relative one is made absolute.
            return file(localPath(url), workingFolder);
        }
    }
    return file(argument, workingFolder);
}

} // namespace

CommandLine CommandLine::parse(const QList<QByteArray>& arguments, const QByteArray& workingFolder)
{
    CommandLine result;
    bool takesOptions = true;
    for (const QByteArray& argument : arguments) {
        if (argument.isEmpty())
            continue;
        if (takesOptions && argument.startsWith("--")) {
            if (argument == endOfOptions) {
                takesOptions = false;
            } else if (argument == noSetupWarningsFlag) {
                result.hidesSetupWarnings = true;
            } else if (result.request == Request::run) {
                result.request = argument == helpFlag      ? Request::help
                                 : argument == versionFlag ? Request::version
                                                           : Request::unknownOption;
                if (result.request == Request::unknownOption)
                    result.unknownOption = argument;
            }
            continue;
        }
        if (const auto url = named(argument, workingFolder))
            result.urls.append(*url);
    }
    return result;
}

QByteArray CommandLine::usage()
{
    return QByteArrayLiteral(
        "Usage: quorvalen [OPTION...] [FILE... | URL...]\n"
        "Choose which application opens each kind of file and link.\n"
        "\n"
        "Without files or links, shows Quorvalen's window (the one already running, when there is one).\n"
        "Files and links are handed to the running Quorvalen, or forwarded to the applications your routes\n"
        "name when none runs. A name that begins with \"-\" is a file; write \"--\" before such names when\n"
        "one of them is also an option.\n"
        "\n"
        "Options:\n"
        "  --no-setup-warnings  show no setup warnings on the home page for this run\n"
        "  --help               show this help and end\n"
        "  --version            show the version and end\n"
        "  --                   take every later argument as a file or link\n");
}

QByteArray CommandLine::version()
{
    return QByteArrayLiteral("Quorvalen " QUORVALEN_VERSION "\n");
}

QList<QByteArray> CommandLine::arguments(int argc, const char* const* argv)
{
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    return arguments;
}

QByteArray CommandLine::workingFolder()
{
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    return error ? QByteArray() : QByteArray::fromStdString(current.native());
}

QUrl CommandLine::fileURL(const QByteArray& path)
{
    // What a path may hold as it is stays so, as in QUrl::fromLocalFile(); the rest is escaped byte by byte.
    return QUrl(QString::fromLatin1("file://" + path.toPercentEncoding("/!$&'()*+,;=:@[]")),
                QUrl::StrictMode);
}

QByteArray CommandLine::absolutePath(const QByteArray& path, const QByteArray& folder)
{
    QList<QByteArray> kept;
    const QByteArray joined = path.startsWith('/') ? path : folder + '/' + path;
    for (const QByteArray& part : joined.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept.append(part);
    }
    return '/' + kept.join('/');
}
