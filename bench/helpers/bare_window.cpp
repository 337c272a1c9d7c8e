// The floor of the start-up benchmark: a bare Qt Widgets program that shows one empty window of Quorvalen's
// size and, like Quorvalen under QUORVALEN_EXIT_AFTER_FIRST_PAINT, says "painted" once it is drawn.
#include "FirstPaintProbe.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    FirstPaintProbe probe;
    application.installEventFilter(&probe);
    QWidget window;
    window.setObjectName(QStringLiteral("MainWindow"));
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(980, 712);
    window.show();
    return QApplication::exec();
}
