/*
 * Draws application icons into square pixmaps and remembers them in a process-wide table. image()
 * looks up the key first and only on a miss lets render() ask the installed workspace for a name,
 * falling back step by step to a painted symbol. Install the workspace before the first image():
 * entries already in the table are not drawn again.
 */
#include "AppIconCache.h"

#include "AppRef.h"
#include "Appearance.h"
#include "SymbolIcons.h"
#include "ports/Workspace.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QStandardPaths>

#include <cmath>

namespace {

std::shared_ptr<const Workspace>& installedWorkspace()
{
    // Null until install(). A function-local static is built on first use, so the construction
    // order of other statics does not matter.
    static std::shared_ptr<const Workspace> workspace;
    return workspace;
}

QHash<QString, QPixmap>& byPath()
{
    static QHash<QString, QPixmap> table;
    return table;
}

// The icon the application names, when the theme or the file system has it.
QIcon namedIcon(const AppRef& app)
{
    const auto& workspace = installedWorkspace();
    if (!workspace)
        return {};
    const auto name = workspace->iconName(app.url);
    if (!name || name->isEmpty())
        return {};
    if (QDir::isAbsolutePath(*name)) {
        if (!QFileInfo(*name).isFile())
            return {};
        QIcon icon(*name);
        // An icon may list no fixed sizes and still draw, so a trial picture is asked for too.
        // When both come up empty, the null icon sends render() on to the generic one.
        return icon.availableSizes().isEmpty() && icon.pixmap(QSize(16, 16)).isNull() ? QIcon() : icon;
    }
    return QIcon::fromTheme(*name);
}

QPixmap render(const AppRef& app, int size)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // A size of 32 at ratio 2 gives 64 × 64 real pixels, while the painting below still works in a
    // 32 × 32 area.
    QPixmap canvas(QSize(size, size) * ratio);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);
    // A pixmap without pixels cannot be painted on.
    if (size == 0)
        return canvas;
    QIcon icon = namedIcon(app);
    if (icon.isNull())
        icon = QIcon::fromTheme(AppIconCache::genericIconName);
    QPainter painter(&canvas);
    const QRect area(0, 0, size, size);
    if (!icon.isNull()) {
        // Themes may hold only smaller sizes: the icon is scaled up to fill the square.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPixmap picture = icon.pixmap(QSize(size, size), ratio);
        painter.drawPixmap(area, picture);
    } else {
        SymbolIcons::paint(painter, area, AppIconCache::fallbackSymbol,
                           Appearance::foreground(Appearance::Level::Secondary, QApplication::palette()));
    }
    return canvas;
}

} // namespace

int AppIconCache::wholeSize(double size)
{
    // Must come first: clamp passes NaN through, and converting it to int is undefined. Otherwise
    // 47.9 becomes 47, -3 becomes 0 and 5000 becomes 1024.
    if (std::isnan(size))
        return 0;
    return int(std::clamp(std::trunc(size), 0.0, double(largestSize)));
}

QString AppIconCache::key(const AppRef& app, double size)
{
    return QString::number(wholeSize(size)) + u':' + AppRef::filePathOf(app.url);
}

QPixmap AppIconCache::image(const AppRef& app, double size)
{
    const QString cacheKey = key(app, size);
    auto& table = byPath();
    if (const auto found = table.constFind(cacheKey); found != table.constEnd())
        return *found;
    const QPixmap made = render(app, wholeSize(size));
    table.insert(cacheKey, made);
    return made;
}

void AppIconCache::install(std::shared_ptr<const Workspace> workspace)
{
    installedWorkspace() = std::move(workspace);
}

void AppIconCache::installDesktop(std::shared_ptr<const Workspace> workspace)
{
    install(std::move(workspace));
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(fallbackTheme);
    // Themes live in the "icons" folder of each data folder; a platform that names no theme may not look
    // there either.
    QStringList places = QIcon::themeSearchPaths();
    // Appended, so folders already searched keep their precedence.
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = QDir(data).filePath(QStringLiteral("icons"));
        if (!places.contains(icons))
            places.append(icons);
    }
    QIcon::setThemeSearchPaths(places);
}
