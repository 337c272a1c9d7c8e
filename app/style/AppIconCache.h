#pragma once

#include <QPixmap>
#include <QString>

#include <memory>

struct AppRef;
class Workspace;

// Every view's application icons, made once per size and bundle location and kept for the life of the
// process. An icon is the one the application's bundle names (an icon theme name or an image file), else the
// theme's generic application icon, else the "app" symbol: there is always an image. Main thread only.
class AppIconCache
{
public:
    AppIconCache() = delete;

    // The icon of the application at `size` × `size` device-independent pixels, drawn for the application's
    // device pixel ratio. Repeated requests for one key give the very same pixmap.
    static QPixmap image(const AppRef& app, double size);

    // The cache key: the size cut to a whole number (toward zero), ":", and the bundle's path. A size that is
    // not a number counts as 0 and sizes are held to 0…1024 before they become integers.
    static QString key(const AppRef& app, double size);
    static int wholeSize(double size);

    // The workspace that names icons; without one every application gets the generic icon.
    static void install(std::shared_ptr<const Workspace> workspace);
    // The running program's icons: the desktop's workspace names them, and where the platform names no icon
    // theme (a bare window manager names none, and Qt then finds no themed icon at all) they are looked up
    // in "hicolor", the theme every application installs its icons into, in the data folders' "icons".
    static void installDesktop(std::shared_ptr<const Workspace> workspace);

    // The theme icon used when an application names none the theme or the file system has.
    static inline const QString genericIconName = QStringLiteral("application-x-executable");
    static inline const QString fallbackSymbol = QStringLiteral("app");
    static inline const QString fallbackTheme = QStringLiteral("hicolor");
    static constexpr int largestSize = 1024;
};
