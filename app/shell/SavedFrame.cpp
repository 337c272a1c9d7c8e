/*
 * Converts the main window's frame to and from its saved text. format() adds the title bar to the
 * content height, and restorable() takes it off again. numbers() does the parsing for both
 * isUsable() and restorable(), and discardUnusable() drops a stored value before it is restored.
 */
#include "SavedFrame.h"

#include "UserDefaults.h"

#include <QRegularExpression>

#include <cmath>

namespace {

constexpr double minimumWidth = 820;
constexpr double minimumContentHeight = 612;
// Far beyond any screen, small enough for every integer conversion on the way to the window system.
constexpr double coordinateLimit = 1'000'000;

} // namespace

QList<double> SavedFrame::numbers(const QString& text)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    QList<double> result;
    for (const QString& piece : text.split(u' ', Qt::SkipEmptyParts)) {
        if (!decimal.match(piece).hasMatch())
            continue;
        bool ok = false;
        const double value = piece.toDouble(&ok);
        if (ok && std::isfinite(value))
            result.append(value);
    }
    return result;
}

bool SavedFrame::isUsable(const QString& text, double titleBarHeight)
{
    const QList<double> values = numbers(text);
    // With a title bar of 30 the saved height must be at least 642.
    return values.size() >= 4 && values[2] >= minimumWidth &&
           values[3] >= minimumContentHeight + titleBarHeight;
}

void SavedFrame::discardUnusable(UserDefaults& defaults, double titleBarHeight)
{
    const auto text = defaults.stringValue(key);
    if (!text) {
        // A value of another type is as unusable as bad text.
        if (defaults.value(key))
            defaults.remove(key);
        return;
    }
    if (!isUsable(*text, titleBarHeight))
        defaults.remove(key);
}

std::optional<SavedFrame::Restored> SavedFrame::restorable(const QString& text)
{
    const QList<double> values = numbers(text);
    if (values.size() < 4)
        return std::nullopt;
    const auto held = [](double value) {
        // Clamping comes before rounding, so the result fits an int.
        return static_cast<int>(std::lround(std::clamp(value, -coordinateLimit, coordinateLimit)));
    };
    // "10 20 900 650 30" gives a content size of 900 x 620; without the fifth number the height
    // stays 650.
    const int titleBar = values.size() > 4 ? std::clamp(held(values[4]), 0, held(values[3])) : 0;
    return Restored{QPoint(held(values[0]), held(values[1])),
                    QSize(std::max(held(values[2]), 1), std::max(held(values[3]) - titleBar, 1))};
}

QString SavedFrame::format(const QPoint& position, const QSize& contentSize, int titleBarHeight)
{
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(position.x())
        .arg(position.y())
        .arg(contentSize.width())
        .arg(contentSize.height() + titleBarHeight)
        .arg(titleBarHeight);
}
