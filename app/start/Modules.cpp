/*
 * Loads the forward and shell modules with dlopen and calls one C-style entry point in each.
 * Arguments cross as a struct of raw pointers and numbers, with every string and array owned by
 * the calling function here, so these locals must outlive the call. What the forward leaves comes
 * back as lists of URLs; a module that cannot be loaded leaves every URL to the shell, or gives
 * status 1 for the shell itself.
 */
#include "Modules.h"

#include "ForwardStart.h"
#include "InstanceElection.h"
#include "Resources.h"
#include "ShellStart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <vector>

#include <dlfcn.h>

namespace {

// Fully encoded URLs, and pointers to them that stay valid as long as the list does.
class EncodedURLs
{
public:
    explicit EncodedURLs(const QList<QUrl>& urls)
    {
        m_bytes.reserve(urls.size());
        for (const QUrl& url : urls)
            m_bytes.append(url.toEncoded());
        // Pointers are taken only once the list is complete; they point into its byte arrays, not
        // into the caller's URLs.
        for (const QByteArray& url : m_bytes)
            m_pointers.push_back(url.constData());
    }
    const char* const* data() const { return m_pointers.data(); }
    int size() const { return int(m_pointers.size()); }

private:
    QList<QByteArray> m_bytes;
    std::vector<const char*> m_pointers;
};

// The module's entry point; never unloaded, as the module runs until the process ends.
template<class Main>
Main entryPoint(const char* module, const char* symbol)
{
    const QByteArray path = QFile::encodeName(Modules::file(module));
    // RTLD_NOW makes an unresolved symbol fail here, where it is reported, instead of in the
    // middle of a run. RTLD_LOCAL keeps the module's symbols from being used to resolve those of
    // libraries loaded later.
    void* handle = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    const auto main = handle ? reinterpret_cast<Main>(::dlsym(handle, symbol)) : nullptr;
    if (!main)
        std::fprintf(stderr, "quorvalen: %s cannot be loaded: %s\n", module, ::dlerror());
    return main;
}

} // namespace

QString Modules::file(const char* name)
{
    const QDir executableDir(Resources::executableDirectory());
    const QString beside = executableDir.filePath(QString::fromLatin1(name));
    if (QFileInfo(beside).isFile())
        return beside;
    // Not checked for existence: a wrong path shows when dlopen fails.
    return QDir::cleanPath(executableDir.filePath(QStringLiteral("../" QUORVALEN_INSTALL_MODULE_DIR "/") +
                                                  QString::fromLatin1(name)));
}

Modules::Forwarded Modules::forwardWithoutQuestions(const QList<QUrl>& urls)
{
    const auto main = entryPoint<ForwardStart::Main>(QUORVALEN_FORWARD_MODULE, ForwardStart::entryPoint);
    if (!main)
        return {urls, {}, {}, {}};
    const EncodedURLs encoded(urls);
    // Starts as left, so a URL whose fate the module never writes goes to the shell.
    std::vector<unsigned char> fates(std::size_t(urls.size()), ForwardStart::left);
    Forwarded forwarded;
    struct Told
    {
        const QList<QUrl>& urls;
        Forwarded& forwarded;
    } told{urls, forwarded};
    ForwardStart start;
    start.urls = encoded.data();
    start.urlCount = encoded.size();
    start.fates = fates.data();
    start.tellNotStartedContext = &told;
    // Captures nothing, so that it converts to a plain function pointer; its state comes through
    // the context. Both texts are copied during the call.
    start.tellNotStarted = [](void* context, int url, const char* appName, const char* reason) {
        auto* into = static_cast<Told*>(context);
        into->forwarded.notStarted.append(
            {into->urls.at(url), QString::fromUtf8(appName), QString::fromUtf8(reason)});
    };
    // Failure discards the fates and reasons gathered so far, and the shell gets the whole batch.
    if (main(&start) != 0)
        return {urls, {}, {}, {}};
    for (qsizetype i = 0; i < urls.size(); ++i) {
        // With the fates opened, missing, left for three URLs, the second and third end up in left
        // and the second also in missing; needsAWindow() then compares 2 with 1 and is true.
        const unsigned char fate = fates[std::size_t(i)];
        if (fate == ForwardStart::opened)
            continue;
        forwarded.left.append(urls.at(i));
        if (fate == ForwardStart::missing)
            forwarded.missing.append(urls.at(i));
        else if (fate == ForwardStart::noApp)
            forwarded.noApp.append(urls.at(i));
    }
    return forwarded;
}

int Modules::runShell(char* program, const OpenBatch& batch, bool hidesSetupWarnings,
                      InstanceElection& election, bool runningDoesNotAnswer)
{
    const auto main = entryPoint<ShellStart::Main>(QUORVALEN_SHELL_MODULE, ShellStart::entryPoint);
    if (!main)
        return 1;
    const EncodedURLs encoded(batch.urls);
    const QByteArray token = batch.activationToken.toUtf8();
    const QByteArray socketPath = QFile::encodeName(election.ownSocketPath());
    ShellStart start;
    start.program = program;
    start.urls = encoded.data();
    start.urlCount = encoded.size();
    start.activationToken = token.constData();
    // From here the election no longer closes the socket or removes its file, but it still holds
    // the lock. Taken only after the module has loaded, so that a failed load leaves the cleanup
    // to the election.
    start.listeningSocket = election.takeListeningSocket();
    start.socketPath = socketPath.constData();
    start.hidesSetupWarnings = hidesSetupWarnings;
    start.runningDoesNotAnswer = runningDoesNotAnswer;
    return main(&start);
}

int Modules::tellRunningDoesNotAnswer(char* program, const QString& activationToken)
{
    const auto main = entryPoint<ShellStart::Main>(QUORVALEN_SHELL_MODULE, ShellStart::entryPoint);
    if (!main)
        return 1;
    const QByteArray token = activationToken.toUtf8();
    ShellStart start;
    start.program = program;
    start.activationToken = token.constData();
    start.runningDoesNotAnswer = true;
    return main(&start);
}
