// Quorvalen's arguments as the desktop or a person passes them: NUL-separated arguments. Every URL read is
// absolute; a local file is named by an absolute path; an argument that is neither an option nor a link
// names the file of exactly its bytes, made absolute against the working folder; and the batch a start
// hands over for them reads back as the same URLs.

#include "CommandLine.h"
#include "FuzzSupport.h"
#include "HandOverFrame.h"

namespace {

// A folder that does not exist: no argument names a file in it, so what is read depends on the bytes alone.
const QByteArray workingFolder = QByteArrayLiteral("/nonexistent-fuzz-folder/work");

// The bytes a file URL names.
QByteArray pathBytes(const QUrl& url)
{
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

QList<QByteArray> encoded(const QList<QUrl>& urls)
{
    QList<QByteArray> texts;
    for (const QUrl& url : urls)
        texts.append(url.toEncoded());
    return texts;
}

} // namespace

QUORVALEN_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QList<QByteArray> arguments = Fuzz::bytes(data, size).split('\0');
    const CommandLine commandLine = CommandLine::parse(arguments, workingFolder);

    FUZZ_CHECK(commandLine.urls.size() <= arguments.size());
    FUZZ_CHECK((commandLine.request == CommandLine::Request::unknownOption) ==
               commandLine.unknownOption.startsWith("--"));
    for (const QUrl& url : commandLine.urls) {
        FUZZ_CHECK(url.isValid() && !url.isRelative());
        FUZZ_CHECK(!url.isLocalFile() || pathBytes(url).startsWith('/'));
    }

    // Without a colon no argument is a link: each one that is not an option is the file its bytes name.
    if (!Fuzz::bytes(data, size).contains(':')) {
        QList<QByteArray> expected;
        bool takesOptions = true;
        for (const QByteArray& argument : arguments) {
            if (argument.isEmpty())
                continue;
            if (takesOptions && argument.startsWith("--")) {
                takesOptions = argument != CommandLine::endOfOptions;
                continue;
            }
            expected.append(CommandLine::absolutePath(argument, workingFolder));
        }
        FUZZ_CHECK(commandLine.urls.size() == expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            FUZZ_CHECK(commandLine.urls.at(i).isLocalFile());
            FUZZ_CHECK(pathBytes(commandLine.urls.at(i)) == expected.at(i));
        }
    }

    // Handed over, the batch arrives as it was read.
    HandOverFrame::BatchReader reader;
    for (const QByteArray& frame : HandOverFrame::encode(OpenBatch{commandLine.urls, {}}))
        reader.add(frame);
    FUZZ_CHECK(reader.status() == HandOverFrame::Reading::Status::complete);
    FUZZ_CHECK(encoded(reader.batch().urls) == encoded(commandLine.urls));
    return 0;
}
