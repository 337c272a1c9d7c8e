/*
 * Checks the bundled symbol set from three sides: the names the windows use, the manifest that
 * records the files, and the images drawn from them. The data-driven rendering test runs once per
 * entry of `usedNames`, while the manifest tests compare names, origins and SHA-256 digests with
 * the embedded resources under `:/symbols`. Pixel helpers separate colour from coverage, so
 * tinting and shape can be judged independently. The remaining tests cover the question mark
 * fallback, palette-following and disabled icons, and sharp painting at a device pixel ratio of 2.
 */
#include "Resources.h"
#include "SymbolIcons.h"
#include "WidgetTestMain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

namespace {

// Every symbol name the windows draw: the chooser panel, the type list components, the editors, the settings
// and secondary windows, the main window, and the category icons.
const QStringList usedNames{
    // chooser panel
    QStringLiteral("doc.on.doc"), QStringLiteral("checkmark"), QStringLiteral("folder"),
    QStringLiteral("gearshape"),
    // type list components
    QStringLiteral("exclamationmark.octagon.fill"), QStringLiteral("checkmark.circle.fill"),
    QStringLiteral("circle"), QStringLiteral("chevron.down"), QStringLiteral("ellipsis"),
    QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("questionmark.bubble"),
    QStringLiteral("globe"), QStringLiteral("circle.dashed"), QStringLiteral("magnifyingglass"),
    QStringLiteral("questionmark.circle"), QStringLiteral("questionmark.circle.fill"),
    // editors, settings, main window
    QStringLiteral("square.grid.3x3"), QStringLiteral("ellipsis.circle"), QStringLiteral("square.stack"),
    QStringLiteral("safari"), QStringLiteral("lock.shield"), QStringLiteral("sparkles"),
    QStringLiteral("arrow.right.circle"), QStringLiteral("plus"), QStringLiteral("checkmark.circle"),
    QStringLiteral("house"), QStringLiteral("exclamationmark.circle"),
    QStringLiteral("clock.arrow.circlepath"), QStringLiteral("arrow.triangle.branch"), QStringLiteral("doc"),
    // category icons
    QStringLiteral("doc.plaintext"), QStringLiteral("chevron.left.forwardslash.chevron.right"),
    QStringLiteral("doc.richtext"), QStringLiteral("tablecells"), QStringLiteral("rectangle.on.rectangle"),
    QStringLiteral("photo"), QStringLiteral("music.note"), QStringLiteral("film"),
    QStringLiteral("archivebox"), QStringLiteral("app"), QStringLiteral("textformat"),
    QStringLiteral("curlybraces"), QStringLiteral("opticaldiscdrive"), QStringLiteral("ruler"),
    QStringLiteral("book"), QStringLiteral("paintbrush.pointed"),
    QStringLiteral("point.3.connected.trianglepath.dotted"), QStringLiteral("link"),
    QStringLiteral("square.grid.2x2")};

// Gives an empty object when the resource can't be opened or isn't a JSON object, so callers
// notice through missing values rather than through an error.
QJsonObject manifest()
{
    QFile file(QStringLiteral(":/symbols/manifest.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Returns the digest as lower-case hex, the form the manifest values are compared in. An
// unreadable file gives an empty array, which can't equal a real digest.
QByteArray sha256Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

// Counts a pixel as covered at any alpha above 0, so faint antialiased edges are included.
int coveredPixels(const QImage& image)
{
    int covered = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            covered += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    }
    return covered;
}

// Every covered pixel carries the tint's colour; only the coverage (alpha) varies.
bool onlyTint(const QImage& premultiplied, const QColor& tint)
{
    // Converting to plain ARGB32 divides the alpha back out, so the channels can be compared with
    // the tint directly.
    const QImage image = premultiplied.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = QColor::fromRgba(image.pixel(x, y));
            if (pixel.alpha() == 0)
                continue;
            // Premultiplied storage rounds colours, and the error grows as alpha falls. At alpha
            // 10 a red of 220 is stored as 9 and comes back near 229, while just above 40 the
            // error stays around 3. Fainter pixels are therefore not judged.
            if (pixel.alpha() > 40 &&
                (std::abs(pixel.red() - tint.red()) > 3 || std::abs(pixel.green() - tint.green()) > 3 ||
                 std::abs(pixel.blue() - tint.blue()) > 3))
                return false;
        }
    }
    return true;
}

// Drops the colour and keeps the coverage, so drawings in different tints can be compared by
// shape.
QImage alphaOf(const QImage& image)
{
    return image.convertToFormat(QImage::Format_Alpha8);
}

} // namespace

class TestSymbolIcons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void usedName_rendersTinted_data()
    {
        QTest::addColumn<QString>("name");
        // The symbol name doubles as the row label, so a failure says which glyph is affected.
        for (const QString& name : usedNames)
            QTest::newRow(qPrintable(name)) << name;
    }
    void usedName_rendersTinted()
    {
        QFETCH(QString, name);
        QVERIFY(SymbolIcons::contains(name));
        QCOMPARE(SymbolIcons::resourcePath(name),
                 QStringLiteral(":/symbols/") + name + QStringLiteral(".svg"));

        const QColor red(220, 30, 40);
        const QColor teal(40, 170, 190);
        const QImage inRed = SymbolIcons::image(name, 16, red);
        const QImage inTeal = SymbolIcons::image(name, 16, teal);
        QCOMPARE(inRed.size(), QSize(16, 16));
        // Bounds the coverage from both sides: under 12 pixels the glyph is practically invisible,
        // and all 256 would be a filled square instead of a shape.
        QVERIFY2(coveredPixels(inRed) >= 12, "the glyph draws next to nothing at 16 px");
        QVERIFY(coveredPixels(inRed) < 16 * 16);
        QVERIFY(onlyTint(inRed, red));
        QVERIFY(onlyTint(inTeal, teal));
        // A tint may change the colour only; the same name must give the same coverage in red and
        // in teal.
        QCOMPARE(alphaOf(inRed), alphaOf(inTeal));
        // A known name must not end up drawing the fallback. The question mark itself is exempt,
        // since there the two images are the same.
        QVERIFY(alphaOf(inRed) != alphaOf(SymbolIcons::image(SymbolIcons::fallbackName, 16, red)) ||
                name == QLatin1String("questionmark"));
    }

    void filledNames_useFilledGlyphs()
    {
        const QJsonArray symbols = manifest().value(QStringLiteral("symbols")).toArray();
        // Without this check an unreadable manifest would run the loop zero times and pass.
        QVERIFY(!symbols.isEmpty());
        for (const QJsonValue& entry : symbols) {
            const QString name = entry[QStringLiteral("name")].toString();
            const QString original = entry[QStringLiteral("original")].toString();
            // The ".fill" suffix decides the source folder: "checkmark.circle.fill" must come from
            // the filled icons and "checkmark.circle" from the outline ones.
            QVERIFY2(original.startsWith(name.endsWith(QLatin1String(".fill"))
                                             ? QLatin1String("icons/filled/")
                                             : QLatin1String("icons/outline/")),
                     qPrintable(name + QStringLiteral(" comes from ") + original));
        }
    }

    void manifest_matchesTheBundledFiles()
    {
        const QJsonObject recorded = manifest();
        // Also fails when the manifest could not be read, as the value is then an empty string.
        QCOMPARE(recorded.value(QStringLiteral("package")).toString(), QStringLiteral("@tabler/icons"));
        QVERIFY(!recorded.value(QStringLiteral("release")).toString().isEmpty());
        QStringList listed;
        for (const QJsonValue& entry : recorded.value(QStringLiteral("symbols")).toArray()) {
            const QString file = entry[QStringLiteral("file")].toString();
            QCOMPARE(file, entry[QStringLiteral("name")].toString() + QStringLiteral(".svg"));
            // Ties the embedded bytes to the manifest, so editing or replacing an SVG requires its
            // recorded digest to be updated too.
            QCOMPARE(sha256Of(QStringLiteral(":/symbols/") + file),
                     entry[QStringLiteral("sha256")].toString().toLatin1());
            listed.append(entry[QStringLiteral("name")].toString());
        }
        // `names()` is expected in sorted order, whatever the order of the manifest. Comparing
        // whole lists catches a bundled symbol without an entry as well as an entry without a
        // symbol.
        listed.sort();
        QCOMPARE(SymbolIcons::names(), listed);
        QCOMPARE(sha256Of(QStringLiteral(":/symbols/LICENSE")),
                 recorded.value(QStringLiteral("licenseSha256")).toString().toLatin1());
    }

    void license_travelsWithTheResources()
    {
        // This is the copy on disk in the resources directory, separate from the one embedded
        // under `:/symbols`.
        const QString copy = QDir(Resources::directory()).filePath(QStringLiteral("icons/symbols/LICENSE"));
        // Checked before the digests, so a missing copy is reported with its path instead of as a
        // digest mismatch.
        QVERIFY2(QFile::exists(copy), qPrintable(copy));
        QCOMPARE(sha256Of(copy), sha256Of(QStringLiteral(":/symbols/LICENSE")));
        QFile license(copy);
        QVERIFY(license.open(QIODevice::ReadOnly));
        QVERIFY(license.readAll().startsWith("MIT License"));
    }

    void unknownName_drawsTheQuestionMark_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown") << QStringLiteral("no.such.symbol");
        QTest::newRow("empty") << QString();
        // Lookup is case-sensitive: "doc" is a symbol, "Doc" is not.
        QTest::newRow("upper case") << QStringLiteral("Doc");
        // Pasted into the resource path, this would resolve back to `:/symbols/doc.svg`, a file
        // that exists. It must still be refused, because names are not paths.
        QTest::newRow("path") << QStringLiteral("../symbols/doc");
        // The licence lies in the same resource folder but is no symbol.
        QTest::newRow("licence file") << QStringLiteral("LICENSE");
        QTest::newRow("dots only") << QStringLiteral("..");
    }
    void unknownName_drawsTheQuestionMark()
    {
        QFETCH(QString, name);
        QVERIFY(!SymbolIcons::contains(name));
        QCOMPARE(SymbolIcons::resourcePath(name), QStringLiteral(":/symbols/questionmark.svg"));
        // Drawing an unknown name must give exactly the fallback image, not an empty one.
        QCOMPARE(SymbolIcons::image(name, 16, Qt::black),
                 SymbolIcons::image(SymbolIcons::fallbackName, 16, Qt::black));
    }

    void icon_followsThePaletteAndFadesWhenDisabled()
    {
        // No colour is given here, so the icon has to take the palette's WindowText colour when it
        // is drawn.
        const QIcon plain = SymbolIcons::icon(QStringLiteral("gearshape"));
        QVERIFY(!plain.isNull());
        const QColor text = QApplication::palette().color(QPalette::WindowText);
        QVERIFY(onlyTint(plain.pixmap(QSize(16, 16)).toImage(), text));

        const QImage normal = SymbolIcons::icon(QStringLiteral("gearshape"), Qt::red).pixmap(16).toImage();
        const QImage disabled = SymbolIcons::icon(QStringLiteral("gearshape"), Qt::red)
                                    .pixmap(QSize(16, 16), QIcon::Disabled)
                                    .toImage();
        // The highest alpha in each image stands for its strength, as edge pixels are partly
        // transparent even in the normal state.
        int strongest = 0;
        int strongestDisabled = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                strongest = std::max(strongest, qAlpha(normal.pixel(x, y)));
                strongestDisabled = std::max(strongestDisabled, qAlpha(disabled.pixel(x, y)));
            }
        }
        // The normal glyph reaches full opacity somewhere, while the disabled one stays below half
        // (128 of 255) everywhere.
        QCOMPARE(strongest, 255);
        QVERIFY(strongestDisabled < 128);
    }

    void paint_isSharpAtTheDevicePixelRatio()
    {
        // 32 device pixels at a ratio of 2 make a canvas of 16 by 16 logical units, the size
        // painted below.
        QImage canvas(QSize(32, 32), QImage::Format_ARGB32_Premultiplied);
        canvas.setDevicePixelRatio(2.0);
        // A new QImage holds uninitialised pixels, which would otherwise show up in the alpha
        // comparison.
        canvas.fill(Qt::transparent);
        {
            // The inner block ends the painter before the canvas is read.
            QPainter painter(&canvas);
            SymbolIcons::paint(painter, QRectF(0, 0, 16, 16), QStringLiteral("plus"), Qt::black);
        }
        // The reference is rendered directly at 32 px. A glyph drawn at 16 px and scaled up would
        // have blurred edges and different coverage.
        QImage expected = SymbolIcons::image(QStringLiteral("plus"), 32, Qt::black);
        expected.setDevicePixelRatio(2.0);
        QCOMPARE(alphaOf(canvas), alphaOf(expected));
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestSymbolIcons)
#include "tst_symbolicons.moc"
