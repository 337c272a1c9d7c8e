// Starts Quorvalen's crash client exactly as the application does, leaves two breadcrumbs that carry the
// home folder and a URL query, then dies the way its argument says: "segv", "abort" or "throw"; "exit" ends
// it normally.
#include "CrashReporter.h"
#include "ProcessEntry.h"

#include <QDir>
#include <QString>
#include <QVariantMap>

#include <csignal>
#include <cstring>
#include <stdexcept>

int main(int argc, char** argv)
{
    ProcessEntry::startCrashReporter();
    const QString home = QDir::homePath();
    qWarning("Could not open %s", qPrintable(home + QStringLiteral("/Documents/secret.txt")));
    Breadcrumb opened;
    opened.category = QStringLiteral("navigation");
    opened.message = QStringLiteral("opened");
    opened.data = QVariantMap{
        {QStringLiteral("url"), QStringLiteral("file://") + home + QStringLiteral("/report.pdf?token=abc")}};
    CrashReporter::addBreadcrumb(opened);

    const char* mode = argc > 1 ? argv[1] : "segv";
    if (std::strcmp(mode, "exit") == 0)
        return 0;
    if (std::strcmp(mode, "abort") == 0)
        std::abort();
    if (std::strcmp(mode, "throw") == 0)
        // Nothing catches it: the runtime calls std::terminate.
        throw std::runtime_error((home + QStringLiteral("/broken.json is unreadable")).toStdString());
    std::raise(SIGSEGV);
    return 0;
}
