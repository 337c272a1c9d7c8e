/*
 * Fixes the process environment and then the application's appearance. `prepareProcess` has to
 * come first, because Qt reads the platform and scaling variables while the application object is
 * being built; `apply` needs that object to load fonts and set style, palette and font. The
 * outcome is checked last.
 */
#include "PinnedLook.h"

#include "TestHome.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStyleFactory>

namespace PinnedLook {

namespace {

// Used both for the request in `font` and for the check in `apply`, so the two stay in step.
const QString family = QStringLiteral("DejaVu Sans");
const QString fontFolder = QStringLiteral("/usr/share/fonts/truetype/dejavu/");

} // namespace

void prepareProcess()
{
    // One 1280 x 1024 screen at 96 dpi, whatever the offscreen platform's default: windows that fit themselves
    // to their screen open at the same size everywhere.
    const QString screens = TestHome::root() + QStringLiteral("/offscreen-screens.json");
    TestHome::writeFile(screens, R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": 1280, "height": 1024,
                                     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    // The platform plugin takes the screen from this file, which is why the file is written first.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens));
    qputenv("QT_SCALE_FACTOR", "1");
    qputenv("QT_FONT_DPI", "96");
    // Each of these could bring in another scale, theme or style beside the values set above, so
    // whatever the calling shell had is dropped.
    for (const char* variable :
         {"QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING",
          "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_SCALE_FACTOR_ROUNDING_POLICY"})
        qunsetenv(variable);
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
}

QPalette palette()
{
    QPalette colors;
    // Inactive gets the active color, so a grab does not depend on which window has the focus. A
    // role given no disabled color keeps the active one there too: Window is ececec in all three
    // groups, while Text turns from 1d1d1f to a0a0a0.
    const auto set = [&colors](QPalette::ColorRole role, QColor active, QColor disabled = {}) {
        colors.setColor(QPalette::Active, role, active);
        colors.setColor(QPalette::Inactive, role, active);
        colors.setColor(QPalette::Disabled, role, disabled.isValid() ? disabled : active);
    };
    set(QPalette::Window, QColor(0xec, 0xec, 0xec));
    set(QPalette::WindowText, QColor(0x1d, 0x1d, 0x1f), QColor(0xa0, 0xa0, 0xa0));
    set(QPalette::Base, QColor(0xff, 0xff, 0xff), QColor(0xf4, 0xf4, 0xf4));
    set(QPalette::AlternateBase, QColor(0xf5, 0xf5, 0xf5));
    set(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xdc));
    set(QPalette::ToolTipText, QColor(0x00, 0x00, 0x00));
    set(QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x93));
    set(QPalette::Text, QColor(0x1d, 0x1d, 0x1f), QColor(0xa0, 0xa0, 0xa0));
    set(QPalette::Button, QColor(0xf6, 0xf6, 0xf6));
    set(QPalette::ButtonText, QColor(0x1d, 0x1d, 0x1f), QColor(0xa0, 0xa0, 0xa0));
    set(QPalette::BrightText, QColor(0xff, 0xff, 0xff));
    set(QPalette::Light, QColor(0xff, 0xff, 0xff));
    set(QPalette::Midlight, QColor(0xf0, 0xf0, 0xf0));
    set(QPalette::Mid, QColor(0xb8, 0xb8, 0xb8));
    set(QPalette::Dark, QColor(0x9f, 0x9f, 0x9f));
    set(QPalette::Shadow, QColor(0x76, 0x76, 0x76));
    set(QPalette::Highlight, QColor(0x00, 0x7a, 0xff), QColor(0xc8, 0xc8, 0xc8));
    set(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
    set(QPalette::Link, QColor(0x00, 0x68, 0xda));
    set(QPalette::LinkVisited, QColor(0x7b, 0x3f, 0xe4));
    return colors;
}

QFont font()
{
    // Sized in pixels rather than points, so the height does not follow the screen's dpi.
    QFont pinned(family);
    pinned.setPixelSize(fontPixelSize);
    pinned.setStyleHint(QFont::SansSerif);
    return pinned;
}

void apply()
{
    for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
        // A negative id means that the file could not be loaded.
        if (QFontDatabase::addApplicationFont(fontFolder + QLatin1String(file)) < 0)
            qFatal("The pinned test look needs %s (Debian package fonts-dejavu-core)", file);
    }
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(palette());
    QApplication::setFont(font());
    // Zero stops the text cursor from blinking, and without the effects below menus and tooltips
    // appear at once, so a grab does not depend on its moment.
    QApplication::setCursorFlashTime(0);
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
    QApplication::setEffectEnabled(Qt::UI_FadeMenu, false);
    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
    QApplication::setEffectEnabled(Qt::UI_FadeTooltip, false);
    // QFontInfo tells which font was really matched; QFont would only repeat the request, even
    // after a fallback to another family.
    if (QFontInfo(QApplication::font()).family() != family)
        qFatal("The pinned test font resolved to %s", qPrintable(QFontInfo(QApplication::font()).family()));
    if (qApp->devicePixelRatio() != 1.0)
        qFatal("The pinned test look needs a device pixel ratio of 1");
}

} // namespace PinnedLook
