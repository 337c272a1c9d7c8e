/*
 * Builds MIME packages as XML text and has update-mime-database compile them into a user's
 * database. The three fixed shapes (loops, a chain, types that are each other's aliases) differ
 * only in the elements they assemble; install() wraps the elements in a mime-info document, writes
 * it under the data home and runs the tool. It returns only once the database is updated, so a
 * caller can go straight on to questions about the types. A failed update ends the process, so no
 * test runs against a database that lacks them.
 */
#include "UserMimeTypes.h"

#include "TestHome.h"

#include <QProcess>

// installTwoNames() builds its elements from these constants, so a changed name changes in the
// declared types too. The extensions are spelled out there separately.
const QString UserMimeTypes::left = QStringLiteral("application/x-qv-left");
const QString UserMimeTypes::right = QStringLiteral("application/x-qv-right");
const QString UserMimeTypes::ownLeft = QStringLiteral("application/x-qvl");
const QString UserMimeTypes::ownRight = QStringLiteral("application/x-qvr");
const QString UserMimeTypes::chainFirst = QStringLiteral("application/x-qva");
const QString UserMimeTypes::chainMiddle = QStringLiteral("application/x-qvb");
const QString UserMimeTypes::chainLast = QStringLiteral("application/x-qvc");
const QString UserMimeTypes::ringFirst = QStringLiteral("application/x-qvx");
const QString UserMimeTypes::ringMiddle = QStringLiteral("application/x-qvy");
const QString UserMimeTypes::ringLast = QStringLiteral("application/x-qvz");

namespace {

// A type with one extension of its own, and the names it stands for besides its own.
QByteArray typeWithAliases(const QString& type, const QByteArray& comment, const QByteArray& extension,
                           const QStringList& aliases)
{
    // The arguments go into the XML unescaped, so they must hold no markup characters such as & or
    // <. The extension comes without its dot: "qvl" gives the pattern "*.qvl".
    QByteArray element = "<mime-type type=\"" + type.toUtf8() + "\"><comment>" + comment +
                         "</comment><glob pattern=\"*." + extension + "\"/>";
    // An alias element names another name for the type that encloses it, so the direction is from
    // the alias to this type. An empty list leaves a type with only its own name.
    for (const QString& alias : aliases)
        element += "<alias type=\"" + alias.toUtf8() + "\"/>";
    return element + "</mime-type>\n";
}

} // namespace

void UserMimeTypes::install(const QString& name, const QByteArray& mimeTypes, const QString& dataHome)
{
    // The tool is given this folder rather than "packages" below it: it reads the packages from
    // there and writes the compiled files beside that subfolder. A null and an empty `dataHome`
    // both mean the test home.
    const QString mime = (dataHome.isEmpty() ? TestHome::dataHome() : dataHome) + QStringLiteral("/mime");
    TestHome::writeFile(mime + QStringLiteral("/packages/") + name + QStringLiteral(".xml"),
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n" +
                            mimeTypes + "</mime-info>\n");
    QProcess update;
    // The tool's own complaints go straight to the test's error output, where they explain the
    // fatal message below.
    update.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    update.start(QStringLiteral("update-mime-database"), {mime});
    // waitForFinished() is also false when the tool could not be started, so a missing program
    // ends here as well as a run of over two minutes, a crash or a non-zero status.
    if (!update.waitForFinished(120000) || update.exitStatus() != QProcess::NormalExit ||
        update.exitCode() != 0)
        qFatal("update-mime-database did not take the package %s", qPrintable(name));
}

void UserMimeTypes::installLoops()
{
    // Some extensions have two claimants, so a lookup by file name has a looping type among
    // several candidates: "*.qvping" belongs to both ping and also-ping. In the alias loop, near
    // names its parent "faraway", which is far under another name, and far leads back to near; the
    // loop shows only once the alias is resolved.
    install(QStringLiteral("qv-loops"),
            // Its own parent.
            "<mime-type type=\"application/x-qv-self\"><comment>Self</comment>"
            "<sub-class-of type=\"application/x-qv-self\"/><glob pattern=\"*.qvself\"/></mime-type>\n"
            // Each the other's parent; another type claims the same files.
            "<mime-type type=\"application/x-qv-ping\"><comment>Ping</comment>"
            "<sub-class-of type=\"application/x-qv-pong\"/><glob pattern=\"*.qvping\"/></mime-type>\n"
            "<mime-type type=\"application/x-qv-pong\"><comment>Pong</comment>"
            "<sub-class-of type=\"application/x-qv-ping\"/><glob pattern=\"*.qvpong\"/></mime-type>\n"
            "<mime-type type=\"application/x-qv-also-ping\"><comment>Also ping</comment>"
            "<glob pattern=\"*.qvping\"/></mime-type>\n"
            // A loop of three under plain text, and another text type that claims the same files.
            "<mime-type type=\"text/x-qv-one\"><comment>One</comment><sub-class-of type=\"text/x-qv-two\"/>"
            "<sub-class-of type=\"text/plain\"/><glob pattern=\"*.qvone\"/></mime-type>\n"
            "<mime-type type=\"text/x-qv-two\"><comment>Two</comment><sub-class-of type=\"text/x-qv-three\"/>"
            "<glob pattern=\"*.qvtwo3\"/></mime-type>\n"
            "<mime-type type=\"text/x-qv-three\"><comment>Three</comment>"
            "<sub-class-of type=\"text/x-qv-one\"/><glob pattern=\"*.qvthree\"/></mime-type>\n"
            "<mime-type type=\"text/x-qv-also-one\"><comment>Also one</comment>"
            "<glob pattern=\"*.qvone\"/></mime-type>\n"
            // A loop through a parent named by its alias.
            "<mime-type type=\"application/x-qv-near\"><comment>Near</comment>"
            "<sub-class-of type=\"application/x-qv-faraway\"/><glob pattern=\"*.qvnear\"/></mime-type>\n"
            "<mime-type type=\"application/x-qv-far\"><comment>Far</comment>"
            "<alias type=\"application/x-qv-faraway\"/><sub-class-of type=\"application/x-qv-near\"/>"
            "<glob pattern=\"*.qvfar\"/></mime-type>\n"
            // Its own alias.
            "<mime-type type=\"application/x-qv-itself\"><comment>Itself</comment>"
            "<alias type=\"application/x-qv-itself\"/><glob pattern=\"*.qvitself\"/></mime-type>\n");
}

void UserMimeTypes::installChain(int count, const QString& dataHome)
{
    QByteArray types;
    for (int i = 0; i < count; ++i) {
        // With a count of 3, type 0 gets parent 1, type 1 gets parent 2, and type 2 gets
        // text/plain. With a count of 1, type 0 sits directly under text/plain; with 0 the package
        // is written without types.
        const QByteArray parent = i + 1 < count ? "application/x-qv-chain-" + QByteArray::number(i + 1)
                                                : QByteArrayLiteral("text/plain");
        // Only type 0 has a glob, so a "*.qvchain" file starts at the far end and a walk to
        // text/plain has to pass through the whole chain.
        types += "<mime-type type=\"application/x-qv-chain-" + QByteArray::number(i) + "\"><comment>Chain " +
                 QByteArray::number(i) + "</comment><sub-class-of type=\"" + parent + "\"/>" +
                 (i == 0 ? QByteArrayLiteral("<glob pattern=\"*.qvchain\"/>") : QByteArray()) +
                 "</mime-type>\n";
    }
    install(QStringLiteral("qv-chain"), types, dataHome);
}

void UserMimeTypes::installTwoNames()
{
    // Both of the first two types match "*.qvtwo", and the higher weight wins a lookup by name, so
    // 75 against 50 makes `right` the answer. Each also lists the other as an alias although both
    // are declared, so following aliases alone goes from one to the other and back.
    install(QStringLiteral("qv-two-names"),
            "<mime-type type=\"" + right.toUtf8() +
                "\"><comment>Right</comment><glob weight=\"75\" pattern=\"*.qvtwo\"/>"
                "<alias type=\"" +
                left.toUtf8() + "\"/></mime-type>\n<mime-type type=\"" + left.toUtf8() +
                "\"><comment>Left</comment><glob weight=\"50\" pattern=\"*.qvtwo\"/><alias type=\"" +
                right.toUtf8() + "\"/></mime-type>\n" +
                typeWithAliases(ownLeft, "Own left", "qvl", {ownRight}) +
                typeWithAliases(ownRight, "Own right", "qvr", {ownLeft}) +
                // Each type lists the names that stand for it.
                typeWithAliases(chainFirst, "Chain first", "qva", {}) +
                typeWithAliases(chainMiddle, "Chain middle", "qvb", {chainFirst}) +
                typeWithAliases(chainLast, "Chain last", "qvc", {chainMiddle}) +
                typeWithAliases(ringFirst, "Ring first", "qvx", {ringLast}) +
                typeWithAliases(ringMiddle, "Ring middle", "qvy", {ringFirst}) +
                typeWithAliases(ringLast, "Ring last", "qvz", {ringMiddle}));
}
