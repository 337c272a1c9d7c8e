#pragma once

#include <QImage>
#include <QString>

class QWidget;

// Checks a widget grab against a committed reference image: the grab is not blank (at least 64 colours), has
// the reference's size, and its coarse structure (the mean lightness of 8 × 8 pixel cells) matches the
// reference's within a tolerance, so a moved, missing or recoloured part fails while antialiasing noise does
// not. With QUORVALEN_UPDATE_REFERENCES=1 the grab becomes the reference.
namespace GrabCheck {

inline constexpr int minimumColours = 64;
inline constexpr int cellSize = 8;

struct Tolerance
{
    // Mean difference of cell lightness over the whole image, 0…255.
    double mean = 3.0;
    // Largest difference of any one cell.
    int worstCell = 40;
};

// Distinct colours of the image, counted up to `cap`.
int distinctColours(const QImage& image, int cap = 1 << 16);
// One grey pixel per cell: the mean lightness of the cell (cells at the right and bottom edges may be
// partial).
QImage signature(const QImage& image);

// The darkest grey (0…255) of the pixels that show `widget` in a grab of `window`, one of its ancestors: how
// dark its ink is drawn, so a text drawn in a secondary colour is told from one in full black.
int darkestGrey(QWidget& window, const QWidget& widget);

// An empty text when the grab passes, else what failed. The reference is a PNG file.
QString check(const QImage& grab, const QString& referencePath, Tolerance tolerance = {});

} // namespace GrabCheck

// Grabs the widget and checks it against the reference "<name>.png" in the test folder's "references".
#define QUORVALEN_VERIFY_GRAB(widget, name)                                                                  \
    do {                                                                                                     \
        const QString grabFailure_ = GrabCheck::check(                                                       \
            (widget)->grab().toImage(), QStringLiteral(QUORVALEN_TEST_DATA_DIR "/references/" name ".png")); \
        QVERIFY2(grabFailure_.isEmpty(), qPrintable(grabFailure_));                                          \
    } while (false)
