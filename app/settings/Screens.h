#pragma once

#include <QRect>

#include <memory>
#include <optional>

class QWidget;

// What a window may know of the screens: the area a window of it may cover (the screen less panels and
// docks), and whether the application may place its windows at all. The desktop answers through QScreen; a
// test hands in screens of its own.
class Screens
{
public:
    virtual ~Screens() = default;

    // The visible area of the window's screen, else of the primary screen; none without any screen.
    virtual std::optional<QRect> visibleArea(const QWidget& window) const = 0;
    // X11 lets an application place its windows; Wayland does not, so only sizes are set there.
    virtual bool placesWindows() const = 0;

    // The desktop's screens.
    static std::shared_ptr<const Screens> desktop();

protected:
    Screens() = default;
    Screens(const Screens&) = default;
    Screens& operator=(const Screens&) = default;
};
