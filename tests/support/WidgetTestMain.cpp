/*
 * Gives Qt's offscreen platform one 1280x1024 screen at 96 dpi and scale 1; call it before the
 * QApplication is made, which reads QT_QPA_PLATFORM.
 */
#include "WidgetTestMain.h"

#include <QFile>

void useOffscreenScreen()
{
    const QString config = TestHome::root() + QStringLiteral("/offscreen-screens.json");
    TestHome::writeFile(config,
                        R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": 1280, "height": 1024,
                                    "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
}
