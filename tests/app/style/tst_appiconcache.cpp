/*
 * Checks how an app's icon is found, scaled and cached, using a small icon theme and image files
 * written to the test folders. initTestCase runs before the other tests: it writes the images,
 * selects the theme and installs a FakeWorkspace that gives an icon name for an app's location.
 * The tests then share one cache, one current theme and one question counter. An app whose
 * requests are counted, or whose result depends on the theme, therefore has an id of its own, so
 * that no earlier test has filled its entry.
 */
#include "AppIconCache.h"
#include "AppRef.h"
#include "FakeWorkspace.h"
#include "SymbolIcons.h"
#include "WidgetTestMain.h"

#include <QDir>
#include <QIcon>

#include <limits>

namespace {

// The location is derived from the id alone, so two calls with the same id give the same URL. The
// tests rely on this to reach the icon names that initTestCase stored by URL.
AppRef app(const QString& id, const QString& name = QStringLiteral("App"))
{
    return AppRef{id, name,
                  QUrl::fromLocalFile(TestHome::fixtureData() + QStringLiteral("/applications/") + id +
                                      QStringLiteral(".desktop"))};
}

void writeImage(const QString& path, const QColor& color, int size = 48)
{
    // QImage::save does not create folders, so the path has to exist first.
    QDir().mkpath(QFileInfo(path).path());
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    // QVERIFY leaves the function with a plain return, so this helper has to stay void.
    QVERIFY(image.save(path));
}

void writeTheme(const QString& name, const QStringList& icons)
{
    const QString folder = TestHome::fixtureData() + QStringLiteral("/icons/") + name;
    // The Directories entry, the section name and the folder the images are written to must agree,
    // or the theme lookup finds none of them.
    TestHome::writeFile(folder + QStringLiteral("/index.theme"),
                        "[Icon Theme]\nName=" + name.toUtf8() +
                            "\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
    // The generic icon is blue and other theme icons are green, so a test can tell from one pixel
    // which of them was used.
    for (const QString& icon : icons)
        writeImage(folder + QStringLiteral("/48x48/apps/") + icon + QStringLiteral(".png"),
                   icon == AppIconCache::genericIconName ? QColor(Qt::blue) : QColor(Qt::green));
}

// Takes the middle pixel, away from the edges where scaling may blend colours.
QColor centre(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

class TestAppIconCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        writeTheme(QStringLiteral("Fixture"),
                   {QStringLiteral("org.example.Themed"), AppIconCache::genericIconName});
        // A theme without any icons, so that even the generic one cannot be found.
        writeTheme(QStringLiteral("Bare"), {});
        // The spaces in the folder and file name make sure the path is taken as a whole.
        m_iconFile = TestHome::root() + QStringLiteral("/icon files/red icon.png");
        writeImage(m_iconFile, Qt::red, 64);
        // Replaces the search paths, so that icons from themes installed on the machine do not
        // decide the result.
        QIcon::setThemeSearchPaths({TestHome::fixtureData() + QStringLiteral("/icons")});
        QIcon::setThemeName(QStringLiteral("Fixture"));

        m_workspace = std::make_shared<FakeWorkspace>();
        m_workspace->iconNames.insert(app(QStringLiteral("themed")).url,
                                      QStringLiteral("org.example.Themed"));
        m_workspace->iconNames.insert(app(QStringLiteral("file")).url, m_iconFile);
        m_workspace->iconNames.insert(app(QStringLiteral("unknown-name")).url,
                                      QStringLiteral("no-such-icon"));
        m_workspace->iconNames.insert(app(QStringLiteral("no-icon")).url, QString());
        m_workspace->iconNames.insert(app(QStringLiteral("broken-file")).url,
                                      TestHome::root() + QStringLiteral("/nothing.png"));
        m_workspace->iconNames.insert(app(QStringLiteral("bare")).url, QStringLiteral("no-such-icon"));
        m_workspace->iconNames.insert(app(QStringLiteral("keys")).url, QStringLiteral("org.example.Themed"));
        // The cache and the test hold the same workspace object, which lets the tests read its
        // question counter afterwards.
        AppIconCache::install(m_workspace);
    }

    // The size is cut to a whole number between 0 and 1024 before it goes into the key: 16.7 gives
    // 16, -3.5 and NaN give 0, and 1e12 gives 1024. The limits matter because converting a double
    // outside the range of int is undefined.
    void key_cutsTheSizeTowardZero_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("whole") << 16.0 << QStringLiteral("16:");
        QTest::newRow("fraction") << 16.7 << QStringLiteral("16:");
        QTest::newRow("larger") << 18.0 << QStringLiteral("18:");
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << QStringLiteral("0:");
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << QStringLiteral("1024:");
        QTest::newRow("minus infinite") << -std::numeric_limits<double>::infinity() << QStringLiteral("0:");
        QTest::newRow("negative") << -3.5 << QStringLiteral("0:");
        QTest::newRow("beyond int") << 1e12 << QStringLiteral("1024:");
    }
    void key_cutsTheSizeTowardZero()
    {
        QFETCH(double, size);
        QFETCH(QString, prefix);
        const AppRef named = app(QStringLiteral("keys"));
        QCOMPARE(AppIconCache::key(named, size), prefix + named.url.toLocalFile());
    }

    void repeatedRequests_shareOneImage()
    {
        const AppRef first = app(QStringLiteral("keys"), QStringLiteral("Keys"));
        // The counter is shared with the other tests, so only its growth from here on is compared.
        const int asked = m_workspace->iconQuestions;
        const QPixmap sixteen = AppIconCache::image(first, 16.0);
        QCOMPARE(sixteen.size(), QSize(16, 16));
        QCOMPARE(sixteen.devicePixelRatio(), 1.0);
        // Copies of one QPixmap have the same cacheKey, while a newly drawn one gets another, even
        // if it looks the same.
        QCOMPARE(AppIconCache::image(first, 16.7).cacheKey(), sixteen.cacheKey());
        QCOMPARE(AppIconCache::image(first, 16.0).cacheKey(), sixteen.cacheKey());
        // The path is the key: another name or identifier at the same location shares the entry.
        AppRef renamed = first;
        renamed.name = QStringLiteral("Other name");
        renamed.bundleID = QStringLiteral("org.example.Other");
        QCOMPARE(AppIconCache::image(renamed, 16).cacheKey(), sixteen.cacheKey());
        // Four requests so far and one question: the other three were answered from the cache.
        QCOMPARE(m_workspace->iconQuestions, asked + 1);

        // Another whole size is another key, so the workspace is asked a second time.
        const QPixmap eighteen = AppIconCache::image(first, 18);
        QVERIFY(eighteen.cacheKey() != sixteen.cacheKey());
        QCOMPARE(eighteen.size(), QSize(18, 18));
        QCOMPARE(m_workspace->iconQuestions, asked + 2);
    }

    void nonFiniteSize_isGuarded()
    {
        const AppRef named = app(QStringLiteral("keys"));
        QCOMPARE(AppIconCache::image(named, std::numeric_limits<double>::quiet_NaN()).size(), QSize(0, 0));
        QCOMPARE(AppIconCache::image(named, -std::numeric_limits<double>::infinity()).size(), QSize(0, 0));
        QCOMPARE(AppIconCache::image(named, std::numeric_limits<double>::infinity()).size(),
                 QSize(1024, 1024));
    }

    void icon_comesFromTheBundleElseGeneric_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("theme name") << QStringLiteral("themed") << QColor(Qt::green);
        QTest::newRow("image file") << QStringLiteral("file") << QColor(Qt::red);
        QTest::newRow("name the theme lacks") << QStringLiteral("unknown-name") << QColor(Qt::blue);
        QTest::newRow("no icon named") << QStringLiteral("no-icon") << QColor(Qt::blue);
        QTest::newRow("image file gone") << QStringLiteral("broken-file") << QColor(Qt::blue);
        // This id was never given to the workspace, unlike the row above, whose app is known but
        // whose image file does not exist.
        QTest::newRow("not installed") << QStringLiteral("gone") << QColor(Qt::blue);
    }
    void icon_comesFromTheBundleElseGeneric()
    {
        QFETCH(QString, id);
        QFETCH(QColor, colour);
        // All three sizes are below the 48 and 64 pixels of the source images, so the icon has to
        // be scaled to exactly the size asked for.
        for (const double size : {16.0, 30.0, 36.0}) {
            const QPixmap icon = AppIconCache::image(app(id), size);
            QCOMPARE(icon.size(), QSize(int(size), int(size)));
            QCOMPARE(centre(icon), colour);
        }
    }

    void withoutAGenericIcon_theAppSymbolIsDrawn()
    {
        QIcon::setThemeName(QStringLiteral("Bare"));
        const QPixmap icon = AppIconCache::image(app(QStringLiteral("bare")), 16);
        // The theme is put back before the first check. A failing check returns at once and would
        // otherwise leave the empty theme to the tests that follow.
        QIcon::setThemeName(QStringLiteral("Fixture"));
        QCOMPARE(icon.size(), QSize(16, 16));
        // The glyph's shape, drawn in the secondary colour.
        const QImage glyph = SymbolIcons::image(AppIconCache::fallbackSymbol, 16, Qt::black);
        const QImage drawn = icon.toImage();
        // Only whether a pixel is covered is compared, since the glyph is drawn in black here and
        // the icon in another colour.
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x)
                QCOMPARE(qAlpha(drawn.pixel(x, y)) > 0, qAlpha(glyph.pixel(x, y)) > 0);
        }
    }

private:
    std::shared_ptr<FakeWorkspace> m_workspace;
    QString m_iconFile;
};

QUORVALEN_WIDGET_TEST_MAIN(TestAppIconCache)
#include "tst_appiconcache.moc"
