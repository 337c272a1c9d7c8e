/*
 * Judges a grabbed image by reducing it and a stored reference to small grey images and comparing
 * those cell by cell. check() runs its tests from cheap to costly and returns at the first
 * failure: an empty grab, a blank one, a missing reference, a wrong size, and last the cell
 * differences. Both images go through the same signature(), so they are reduced alike. A grab that
 * fails against its reference is also saved as a copy whose path is added to the message.
 */
#include "GrabCheck.h"

#include "References.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace GrabCheck {

namespace {

QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString keepFailure(const QImage& grab, const QString& referencePath, const QString& failure)
{
    const QString copy = References::failureCopyPath(referencePath);
    References::write(copy, png(grab));
    return failure + QStringLiteral(" (the grab is in %1)").arg(copy);
}

} // namespace

int darkestGrey(QWidget& window, const QWidget& widget)
{
    const QImage shown = window.grab().toImage();
    const qreal ratio = shown.devicePixelRatio();
    // Widget coordinates are logical while the grab is in device pixels, so position and size are
    // both scaled. At a ratio of 2, a widget at (10, 20) of 100×30 covers the area at (20, 40) of
    // 200×60. mapTo() needs `window` to be an ancestor of the widget.
    const QRect area(widget.mapTo(&window, QPoint(0, 0)) * ratio, widget.size() * ratio);
    // Starting at white means that a widget without any area reports 255.
    int darkest = 255;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            darkest = std::min(darkest, qGray(shown.pixel(x, y)));
    return darkest;
}

int distinctColours(const QImage& image, int cap)
{
    // ARGB32 lets each line be read as QRgb values. Alpha is part of the value, so the same colour
    // at two opacities counts twice.
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> seen;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            seen.insert(line[x]);
            // Stopping here keeps a colourful image cheap: with a cap of 64 the scan ends at the
            // 64th new colour.
            if (seen.size() >= cap)
                return cap;
        }
    }
    return int(seen.size());
}

QImage signature(const QImage& image)
{
    // Flattened onto white, so transparent parts count as background.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        // The painter must be gone before the pixels are read, so it lives in a block of its own.
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    // Rounded up, so leftover pixels get a cell of their own: a width of 100 gives (100 + 7) / 8 =
    // 13 columns, the last one 4 pixels wide.
    const int columns = (flat.width() + cellSize - 1) / cellSize;
    const int rows = (flat.height() + cellSize - 1) / cellSize;
    QImage cells(columns, rows, QImage::Format_Grayscale8);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            double sum = 0;
            int count = 0;
            // The bounds are clipped to the image and only real pixels are counted, so a partial
            // cell has a true mean. The rounding up above leaves at least one pixel in each cell,
            // so `count` is never 0 in the division.
            for (int y = row * cellSize; y < std::min((row + 1) * cellSize, flat.height()); ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(flat.constScanLine(y));
                for (int x = column * cellSize; x < std::min((column + 1) * cellSize, flat.width()); ++x) {
                    sum += qGray(line[x]);
                    ++count;
                }
            }
            cells.scanLine(row)[column] = uchar(std::lround(sum / count));
        }
    }
    return cells;
}

QString check(const QImage& grab, const QString& referencePath, Tolerance tolerance)
{
    if (grab.isNull())
        return QStringLiteral("The grab is empty");
    // The cap equals the minimum, so counting stops as soon as the grab has enough colours. This
    // test stands before the update branch, which keeps a blank grab from becoming the reference.
    const int colours = distinctColours(grab, minimumColours);
    if (colours < minimumColours)
        return keepFailure(grab, referencePath,
                           QStringLiteral("The grab looks blank: %1 colours, at least %2 expected")
                               .arg(colours)
                               .arg(minimumColours));
    if (References::updating()) {
        if (!References::write(referencePath, png(grab)))
            return QStringLiteral("Cannot write the reference %1").arg(referencePath);
        qWarning("Rewrote the reference %s: look at it before committing it", qPrintable(referencePath));
        return {};
    }
    QImage reference;
    if (!QFile::exists(referencePath) || !reference.load(referencePath))
        return keepFailure(grab, referencePath,
                           QStringLiteral("No reference image %1; run with QUORVALEN_UPDATE_REFERENCES=1 to "
                                          "make it, then look at it")
                               .arg(referencePath));
    // Equal sizes give equal cell grids, which the loop below relies on when it reads `expected`
    // with the indices of `actual`.
    if (reference.size() != grab.size())
        return keepFailure(grab, referencePath,
                           QStringLiteral("The grab is %1×%2, the reference %3×%4")
                               .arg(grab.width())
                               .arg(grab.height())
                               .arg(reference.width())
                               .arg(reference.height()));
    const QImage actual = signature(grab);
    const QImage expected = signature(reference);
    double total = 0;
    int worst = 0;
    QPoint worstAt;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const int difference =
                std::abs(int(actual.constScanLine(y)[x]) - int(expected.constScanLine(y)[x]));
            total += difference;
            // The strict comparison keeps the first of several equally bad cells. The place is
            // stored as the cell's top left pixel, so cell (3, 2) is reported as (24, 16).
            if (difference > worst) {
                worst = difference;
                worstAt = QPoint(x * cellSize, y * cellSize);
            }
        }
    }
    // The two limits catch different faults. In an 800×600 grab of 7500 cells, 20 cells off by 100
    // give a mean of only 0.27, but the worst cell exceeds 40. A shift of 5 everywhere stays far
    // below 40, but its mean exceeds 3. A value exactly at its limit passes.
    const double mean = total / (actual.width() * actual.height());
    if (mean > tolerance.mean || worst > tolerance.worstCell)
        return keepFailure(
            grab, referencePath,
            QStringLiteral("The grab differs from %1: mean cell difference %2 (at most %3), worst "
                           "%4 at (%5, %6) (at most %7)")
                .arg(referencePath)
                .arg(mean, 0, 'f', 2)
                .arg(tolerance.mean)
                .arg(worst)
                .arg(worstAt.x())
                .arg(worstAt.y())
                .arg(tolerance.worstCell));
    return {};
}

} // namespace GrabCheck
