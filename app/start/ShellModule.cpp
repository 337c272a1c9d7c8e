/*
 * Turns the start's objects into the plain pointers and numbers of a ShellStart and hands them to
 * a library opened at run time. The URLs, token and socket path stay owned by locals of run(),
 * which outlive the call. A failed load ends with status 1.
 */
#include "ShellModule.h"

#include "InstanceElection.h"
#include "Resources.h"
#include "ShellStart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <vector>

#include <dlfcn.h>

QString ShellModule::file()
{
    const QDir executableDir(Resources::executableDirectory());
    const QString beside = executableDir.filePath(QStringLiteral(QUORVALEN_SHELL_MODULE));
    if (QFileInfo(beside).isFile())
        return beside;
    // Not checked here: a missing file shows up as a failed dlopen in run(). From /usr/bin with
    // "lib/q" as the folder, cleanPath folds /usr/bin/../lib/q into /usr/lib/q.
    return QDir::cleanPath(executableDir.filePath(
        QStringLiteral("../") + QStringLiteral(QUORVALEN_INSTALL_SHELL_DIR "/" QUORVALEN_SHELL_MODULE)));
}

int ShellModule::run(const char* program, const OpenBatch& batch, bool hidesSetupWarnings,
                     InstanceElection& election)
{
    QList<QByteArray> encoded;
    std::vector<const char*> urls;
    encoded.reserve(batch.urls.size());
    for (const QUrl& url : batch.urls)
        encoded.append(url.toEncoded());
    // Pointers are taken only once the list is complete; `encoded` must not change after this.
    for (const QByteArray& url : encoded)
        urls.push_back(url.constData());
    const QByteArray token = batch.activationToken.toUtf8();
    const QByteArray socketPath = QFile::encodeName(election.ownSocketPath());

    const QByteArray path = QFile::encodeName(file());
    // Never unloaded: the module runs until the process ends.
    void* module = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    const auto main =
        module ? reinterpret_cast<ShellStart::Main>(::dlsym(module, ShellStart::entryPoint)) : nullptr;
    if (!main) {
        std::fprintf(stderr, "quorvalen: the windows cannot be shown: %s\n", ::dlerror());
        return 1;
    }
    ShellStart start;
    start.program = program;
    start.urls = urls.data();
    start.urlCount = int(urls.size());
    start.activationToken = token.constData();
    // Taken only after the entry point is found, so a failed load leaves the socket with the
    // election.
    start.listeningSocket = election.takeListeningSocket();
    start.socketPath = socketPath.constData();
    start.hidesSetupWarnings = hidesSetupWarnings;
    return main(&start);
}
