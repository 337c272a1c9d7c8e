// Whether Qt's main thread stays a process's own when another thread uses Qt before the application object is
// made, as a forward's reads do before a window is shown: with "begin" the process begins as every Quorvalen
// process does, with "bare" it does not. One thread of its own then makes a Qt object that outlives the
// thread, and the process makes its application object and ends at once. Qt warns on standard error when the
// application object is not made on its main thread.
#include "ProcessEntry.h"

#include <QCoreApplication>
#include <QObject>

#include <cstring>
#include <thread>

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "begin") == 0)
        ProcessEntry::begin();
    QObject* outlivesItsThread = nullptr;
    std::thread([&outlivesItsThread] { outlivesItsThread = new QObject; }).join();
    QCoreApplication application(argc, argv);
    ProcessEntry::endNow(outlivesItsThread ? 0 : 1);
}
