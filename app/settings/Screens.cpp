/*
 * Answers window placement questions from Qt's screen data, through one stateless object shared by
 * all callers of desktop().
 */
#include "Screens.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

class DesktopScreens final : public Screens
{
public:
    std::optional<QRect> visibleArea(const QWidget& window) const override
    {
        QScreen* screen = window.screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return std::nullopt;
        return screen->availableGeometry();
    }

    bool placesWindows() const override
    {
        // Matches by prefix because Qt's Wayland platforms have several names, such as "wayland"
        // and "wayland-egl".
        return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    }
};

} // namespace

std::shared_ptr<const Screens> Screens::desktop()
{
    static const auto screens = std::make_shared<const DesktopScreens>();
    return screens;
}
