// A writer process of its own for the tests of several processes writing one file at once:
//   locked_writer mimeapps <list> <prefix> <count>
// sets org.example.Editor.desktop as the default of x-test/<prefix>-0 … x-test/<prefix>-<count - 1> in the
// list, one write each, through the list's editor;
//   locked_writer routes <routes.json> <prefix> <count>
// saves a route of each of those types to org.example.Editor, one save each, through the route store;
//   locked_writer settings <settings.json> <prefix> <count>
// sets each of those types as a setting whose value is org.example.Editor, one write each, through the
// settings file.
// Every write that reports success is printed as "done <type>" on its line; the first failure ends the
// process with status 1 and its sentence on standard error.
#include "FileRouteStore.h"
#include "JsonUserDefaults.h"
#include "MimeAppsFile.h"
#include "TestHome.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <cstdio>

namespace {

std::expected<void, QString> writeDefault(const QString& list, const QString& type)
{
    const auto written = MimeAppsFile::update(list, [&](MimeAppsList& parsed) {
        return parsed.setDefault(type, QStringLiteral("org.example.Editor.desktop"));
    });
    if (!written)
        return std::unexpected(written.error().sentence);
    return {};
}

std::expected<void, QString> saveRoute(FileRouteStore& store, const QString& type)
{
    const AppRef editor{
        QStringLiteral("org.example.Editor"), QStringLiteral("Editor"),
        QUrl::fromLocalFile(QStringLiteral("/usr/share/applications/org.example.Editor.desktop"))};
    auto saving = store.batch([&]() -> QCoro::Task<SaveResult> {
        store.set(editor, type);
        auto committing = store.commit();
        co_return co_await std::move(committing);
    });
    const SaveResult saved = QCoro::waitFor(std::move(saving));
    if (!saved)
        return std::unexpected(saved.error().path + u' ' + saved.error().reason);
    return {};
}

// The settings log why a write did not happen, and go on: the last line they logged.
QString lastLogged;

std::expected<void, QString> writeSetting(const QString& file, const QString& type)
{
    lastLogged.clear();
    JsonUserDefaults settings(file);
    settings.setValue(type, QStringLiteral("org.example.Editor"));
    if (settings.value(type) != QVariant(QStringLiteral("org.example.Editor")))
        return std::unexpected(lastLogged.isEmpty() ? file + QStringLiteral(" was not saved") : lastLogged);
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    // Its own throw-away home too, though it only touches the file it is given.
    TestHome::setUpProcess();
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString kind = arguments.value(1);
    if (arguments.size() != 5 || (kind != u"mimeapps" && kind != u"routes" && kind != u"settings"))
        return 2;
    const QString file = arguments[2];
    const QString prefix = arguments[3];
    const int count = arguments[4].toInt();
    // The same key in every writer, as in every Quorvalen process of one user.
    std::optional<FileRouteStore> routes;
    if (kind == u"routes")
        routes.emplace(file, IntegrityKey(QByteArray(32, 'k'), false));
    if (kind == u"settings")
        qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& message) { lastLogged = message; });
    for (int i = 0; i < count; ++i) {
        const QString type = QStringLiteral("x-test/%1-%2").arg(prefix).arg(i);
        const auto written = routes                ? saveRoute(*routes, type)
                             : kind == u"settings" ? writeSetting(file, type)
                                                   : writeDefault(file, type);
        if (!written) {
            std::fprintf(stderr, "%s\n", qPrintable(written.error()));
            return 1;
        }
        std::printf("done %s\n", qPrintable(type));
        std::fflush(stdout);
    }
    return 0;
}
