// A second process that writes defaults into the same mimeapps.list as the test that starts it:
//   mimeapps_writer <list> <prefix> <count>
// sets org.example.Editor.desktop as the default of x-test/<prefix>-0 … x-test/<prefix>-<count - 1>.
#include "MimeAppsFile.h"
#include "TestHome.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // Its own throw-away home too, though it only touches the list it is given.
    TestHome::setUpProcess();
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4)
        return 2;
    const QString prefix = arguments[2];
    const int count = arguments[3].toInt();
    for (int i = 0; i < count; ++i) {
        const QString type = QStringLiteral("x-test/%1-%2").arg(prefix).arg(i);
        const auto written = MimeAppsFile::update(arguments[1], [&](MimeAppsList& list) {
            return list.setDefault(type, QStringLiteral("org.example.Editor.desktop"));
        });
        if (!written) {
            std::fprintf(stderr, "%s\n", qPrintable(written.error()));
            return 1;
        }
    }
    return 0;
}
