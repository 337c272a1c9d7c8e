/*
 * Renders the glass-style widgets in small windows and judges them by single pixels, geometry and
 * reference grabs. A flag named newest selects one of two looks, and nearly every test runs once
 * for each. Host places a widget in a red window so that translucency, strokes and shadows can be
 * read from the grabbed image; EdgeBarFixture builds on it for bars along an edge. Expected
 * colours are computed by blending the palette's material over the red, so the checks follow the
 * palette instead of fixed values.
 */
#include "Appearance.h"
#include "CapsuleButton.h"
#include "CardBackground.h"
#include "EdgeBar.h"
#include "Glass.h"
#include "GlassBackground.h"
#include "GlassGroup.h"
#include "GrabCheck.h"
#include "WidgetTestMain.h"
#include "WidgetTree.h"
#include "WindowGlass.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// A strong red, so that what shows through a translucent surface differs clearly from the
// surface's own palette colour.
const QColor hostColour(200, 40, 40);

// A plain, opaque widget of one colour.
QWidget* swatch(const QColor& colour, const QSize& size, QWidget* parent = nullptr)
{
    auto* widget = new QWidget(parent);
    // A plain QWidget does not paint its Window colour as a child unless this is on. The tests
    // turn it off again where the content has to be see-through.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setMinimumSize(size);
    return widget;
}

// A window of one colour holding `content` with room around it for a shadow.
struct Host
{
    explicit Host(QWidget* content, int margin = 24)
    {
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, hostColour);
        window.setPalette(palette);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(margin, margin, margin, margin);
        // The content keeps the application's colours; only the window around it is red.
        content->setPalette(QApplication::palette());
        // The layout makes the content a child of the window, so it is deleted together with the
        // Host and must not be deleted by the caller.
        layout->addWidget(content);
        window.show();
        // A grab is only meaningful once the window has been shown. The constructor has no result
        // to report a failure with, so the run ends here.
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("The test window did not show");
    }
    // The tests use widget coordinates directly as pixel positions in this image, which holds at a
    // device pixel ratio of 1.
    QImage grab() { return window.grab().toImage(); }

    QWidget window;
};

// Lightness is the mean of the strongest and the weakest channel. The host's 200, 40, 40 gives
// 120, so its darkness is 135; white gives 0.
int darkness(const QColor& colour)
{
    return 255 - colour.lightness();
}

// The regular material of the pinned palette, as it shows over the host's colour.
QColor over(const QColor& top, const QColor& below)
{
    // Ordinary blending by the upper colour's alpha, with the lower one taken as opaque. White at
    // half opacity over the host's red of 200 gives 255 * 0.5 + 200 * 0.5 = 227.5 in that channel.
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + below.redF() * (1 - a)),
                            float(top.greenF() * a + below.greenF() * (1 - a)),
                            float(top.blueF() * a + below.blueF() * (1 - a)));
}

// Compares each channel by itself and leaves alpha out. The small tolerance takes up rounding to 8
// bits when the material is painted.
bool near(const QColor& actual, const QColor& expected, int tolerance = 2)
{
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

// A white view with a transparent bar along one edge, in a window of its own, grabbed.
class EdgeBarFixture
{
public:
    // Neither white like the view nor red like the host, so a pixel in the bar shows which of them
    // was painted there.
    static inline const QColor background{30, 160, 90};

    EdgeBarFixture(EdgeBar::Edge edge, bool newest)
        : m_view(swatch(QColor(255, 255, 255), QSize(200, 120)))
        , m_bar(swatch(Qt::transparent, QSize(200, 30)))
    {
        // swatch() switches the fill on; the bar must paint nothing itself, so that its pixels
        // show what the EdgeBar puts behind it.
        m_bar->setAutoFillBackground(false);
        // Together with the minimum of 30 from swatch() this fixes the bar's height, and the view
        // takes the remaining space.
        m_bar->setMaximumHeight(30);
        m_host = edge == EdgeBar::Edge::Top ? ::topBar(m_view, m_bar, background, newest)
                                            : ::bottomBar(m_view, m_bar, background, newest);
        // With no margin the EdgeBar fills the window, so positions inside it are also positions
        // in the grabbed image.
        m_window = std::make_unique<Host>(m_host, 0);
        m_window->window.resize(200, 200);
        // Lets pending events run, so that the layout has followed the resize before the image is
        // taken.
        QTest::qWait(0);
        m_image = m_window->grab();
    }

    // A view into the fixture: the widgets belong to its window and image refers to its member, so
    // the fixture has to live as long as the parts are used.
    struct Parts
    {
        QWidget* view;
        QWidget* bar;
        EdgeBar* host;
        const QImage& image;
        QPoint barMiddle;
    };
    Parts parts() const
    {
        // The bar's middle is given in window coordinates, ready to be looked up in the image.
        return {m_view, m_bar, m_host, m_image, m_bar->mapTo(&m_window->window, m_bar->rect().center())};
    }

private:
    QWidget* m_view;
    QWidget* m_bar;
    EdgeBar* m_host = nullptr;
    std::unique_ptr<Host> m_window;
    QImage m_image;
};

// Adds the two rows shared by most tests here. A test using it must fetch a bool named newest.
void addBranches()
{
    QTest::addColumn<bool>("newest");
    QTest::newRow("before the newest system") << false;
    QTest::newRow("newest system") << true;
}

// Everything of the glass look in one window, for the reference grab.
QWidget* gallery(bool newest)
{
    // Returned without a parent, so the caller owns it. The layouts make the other widgets its
    // descendants, and they are deleted with it.
    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("gallery"));
    window->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(24);

    auto* title = new QLabel(QStringLiteral("Glass card"));
    title->setObjectName(QStringLiteral("title"));
    title->setFont(Appearance::font(Appearance::TextStyle::Headline));
    title->setContentsMargins(14, 10, 14, 10);
    layout->addWidget(glassBackground(title, CardShape(newest), newest));

    auto* cardContent = new QWidget;
    auto* cardLayout = new QHBoxLayout(cardContent);
    cardLayout->setContentsMargins(12, 8, 12, 8);
    cardLayout->addWidget(new QLabel(QStringLiteral("A card")));
    cardLayout->addStretch();
    auto* small = new CapsuleButton(QStringLiteral("Change"));
    small->setObjectName(QStringLiteral("change"));
    small->setSmall(true);
    cardLayout->addWidget(small);
    layout->addWidget(cardBackground(cardContent, newest));

    auto* list = swatch(QColor(255, 255, 255), QSize(260, 70));
    list->setObjectName(QStringLiteral("list"));
    auto* bar = new QWidget;
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(10, 6, 10, 6);
    barLayout->addWidget(new QLabel(QStringLiteral("3 selected")));
    barLayout->addStretch();
    auto* done = new CapsuleButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("done"));
    glassProminentButtonStyle(*done, newest);
    barLayout->addWidget(done);
    layout->addWidget(bottomBar(list, bar, QColor(246, 246, 246), newest));
    return window;
}

} // namespace

// The glass look in both branches, rendered offscreen.
class TestGlass : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Has its own rows instead of addBranches(), because the expected radius differs between the
    // two looks.
    void shapes_data()
    {
        QTest::addColumn<bool>("newest");
        QTest::addColumn<qreal>("cardRadius");
        QTest::newRow("before the newest system") << false << qreal(10);
        QTest::newRow("newest system") << true << qreal(14);
    }
    void shapes()
    {
        QFETCH(bool, newest);
        QFETCH(qreal, cardRadius);
        const QRectF rect(0, 0, 100, 40);
        QCOMPARE(CardShape(newest).cornerRadius(rect), cardRadius);
        QCOMPARE(RowShape().cornerRadius(rect), qreal(6));
        // A capsule's radius is half the shorter side, here 40 / 2 = 20.
        QCOMPARE(CapsuleShape().cornerRadius(rect), qreal(20));
        // (4, 4) lies inside a corner of radius 10 and outside one of radius 14.
        QCOMPARE(CardShape(newest).path(rect).contains(QPointF(4, 4)), !newest);
        // The corner circle of radius 6 is centred at (6, 6). The point (0.5, 0.5) is about 7.8
        // away from it and so outside, while (2.5, 2.5) is about 4.9 away and inside.
        QVERIFY(!RowShape().path(rect).contains(QPointF(0.5, 0.5)));
        QVERIFY(RowShape().path(rect).contains(QPointF(2.5, 2.5)));
        QCOMPARE(CardShape(newest).path(rect).boundingRect(), rect);
        // A radius never exceeds half the shorter side.
        QCOMPARE(CardShape(newest).cornerRadius(QRectF(0, 0, 100, 12)), qreal(6));
    }

    void glassBackground_data() { addBranches(); }
    void glassBackground()
    {
        QFETCH(bool, newest);
        auto* content = swatch(Qt::transparent, QSize(120, 48));
        content->setAutoFillBackground(false);
        // The leading :: is needed because the test method has the same name and would hide the
        // free function.
        GlassBackground* surface = ::glassBackground(content, RowShape(), newest);
        Host host(surface);
        const QImage image = host.grab();
        // The surface is a direct child of the host's window, so its geometry is already in image
        // coordinates.
        const QRect area = surface->geometry();
        const QColor inner = image.pixelColor(area.center());
        const QColor edge = image.pixelColor(area.center().x(), area.top());
        // Seven pixels below the surface is still inside the host's margin of 24, where a shadow
        // would fall. The pixel at (2, 2) serves as the plain host colour to compare with.
        const QColor below = image.pixelColor(area.center().x(), area.bottom() + 7);
        const QColor farAway = image.pixelColor(2, 2);

        // The material is translucent: the host shows through, more on the newest system.
        const QColor material =
            newest ? Glass::glass(surface->palette()) : Glass::material(surface->palette());
        // An opaque material would make the blending check below pass without the host showing
        // through at all.
        QVERIFY(material.alpha() < 255);
        QVERIFY2(near(inner, over(material, hostColour)), qPrintable(inner.name()));
        QVERIFY(inner != surface->palette().color(QPalette::Window));
        // Before the newest system: a stroke on the edge and a shadow below; on the newest, neither.
        QCOMPARE(darkness(edge) > darkness(inner) + 4, !newest);
        QCOMPARE(darkness(below) > darkness(farAway), !newest);
        QCOMPARE(surface->graphicsEffect() != nullptr, !newest);
        if (!newest) {
            // The shadow falls downwards: below the surface, not above it.
            const QColor above = image.pixelColor(area.center().x(), area.top() - 7);
            QVERIFY(darkness(below) > darkness(above));
        }
    }

    void bottomBar_data() { addBranches(); }
    void bottomBar()
    {
        QFETCH(bool, newest);
        const EdgeBarFixture f(EdgeBar::Edge::Bottom, newest);
        const auto& [view, bar, host, image, barMiddle] = f.parts();
        const QColor& background = EdgeBarFixture::background;

        QCOMPARE(host->divider() != nullptr, !newest);
        // The two looks differ in layout as well as in colour: here the view fills the whole host
        // and the bar lies over its lower end, while in the other branch view, divider and bar are
        // stacked.
        if (newest) {
            // The view runs under the bar, which has no background of its own.
            QCOMPARE(view->geometry(), host->rect());
            // The bar's lower edge, mapped into the host, has to meet the host's lower edge
            // exactly.
            QCOMPARE(bar->mapTo(host, QPoint(0, bar->height())).y(), host->height());
            // White is the view's colour, which proves that the fixture's green background was not
            // painted.
            QCOMPARE(image.pixelColor(barMiddle), QColor(255, 255, 255));
        } else {
            QVERIFY(host->divider()->isVisibleTo(host));
            const int dividerY = host->divider()->mapTo(host, QPoint(0, 0)).y();
            // Top to bottom the order must be view, divider, bar, with no overlap between them.
            QVERIFY(view->geometry().bottom() < dividerY);
            QVERIFY(dividerY < bar->mapTo(host, QPoint(0, 0)).y());
            QCOMPARE(image.pixelColor(barMiddle), background);
            // Reads the divider's row at x = 10 and needs only some darkening against white, so
            // the exact line colour is left open.
            QVERIFY(darkness(image.pixelColor(10, dividerY)) > darkness(QColor(255, 255, 255)));
        }
    }

    void topBar_data() { addBranches(); }
    void topBar()
    {
        QFETCH(bool, newest);
        const EdgeBarFixture f(EdgeBar::Edge::Top, newest);
        const auto& [view, bar, host, image, barMiddle] = f.parts();
        const QColor& background = EdgeBarFixture::background;

        // Unlike the bottom bar, a top bar has no divider in either look.
        QCOMPARE(host->divider(), nullptr);
        QCOMPARE(bar->mapTo(host, QPoint(0, 0)).y(), 0);
        if (newest) {
            QCOMPARE(view->geometry(), host->rect());
            // The background is not used; the hard edge is the window colour.
            QCOMPARE(image.pixelColor(barMiddle), host->palette().color(QPalette::Window));
        } else {
            // The view starts right where the bar ends, so nothing is hidden under the bar.
            QCOMPARE(view->geometry().top(), bar->height());
            QCOMPARE(image.pixelColor(barMiddle), background);
        }
    }

    void cardBackground_data() { addBranches(); }
    void cardBackground()
    {
        QFETCH(bool, newest);
        auto* content = swatch(Qt::transparent, QSize(100, 40));
        content->setAutoFillBackground(false);
        CardBackground* card = ::cardBackground(content, newest);
        Host host(card);
        const QImage image = host.grab();
        const QRect area = card->geometry();
        // The quaternary fill at half its opacity, the same on both systems.
        QVERIFY(near(image.pixelColor(area.center()), over(Glass::cardFill(card->palette()), hostColour)));
        // Half of the quaternary fill's alpha, rounded to a whole number, since alpha is compared
        // in 8-bit steps.
        QCOMPARE(Glass::cardFill(card->palette()).alpha(),
                 qRound(Appearance::fill(Appearance::Level::Quaternary, card->palette()).alpha() * 0.5));
        // Only the corner radius differs: the pixel (3, 3) lies wholly inside a corner of radius 10 and
        // wholly outside one of radius 14.
        const QColor corner = image.pixelColor(area.topLeft() + QPoint(3, 3));
        // For radius 10 the pixel's farthest corner, (3, 3), is about 9.9 from the circle's centre
        // and thus inside. For radius 14 its nearest corner, (4, 4), is about 14.1 away and
        // outside, so the bare host colour remains.
        QCOMPARE(corner == hostColour, newest);
    }

    void glassGroup_showsItsContentUnchanged_data() { addBranches(); }
    void glassGroup_showsItsContentUnchanged()
    {
        QFETCH(bool, newest);
        auto* title = new QLabel(QStringLiteral("Grouped"));
        // The surface is built in the older look for both rows; only glassGroup receives the flag.
        GlassBackground* surface = ::glassBackground(title, CapsuleShape(), false);
        // The group must hand back the very widget it was given, without wrapping it or giving it
        // a parent.
        QCOMPARE(glassGroup(surface, 12, newest), surface);
        QCOMPARE(surface->parentWidget(), nullptr);
        // Nothing has taken ownership of the surface, so it is deleted by hand, and the label
        // inside goes with it.
        delete surface;
    }

    void windowGlass_keepsTheActiveLook_data() { addBranches(); }
    void windowGlass_keepsTheActiveLook()
    {
        QFETCH(bool, newest);
        // A second window is needed to take the activation away from the glass window later.
        QWidget other;
        other.resize(20, 20);
        other.show();
        WindowGlass glass(newest);
        QPalette palette = glass.palette();
        // The inactive colours are set to a grey of their own, so that a window painting with them
        // once it loses focus would show a different pixel.
        palette.setColor(QPalette::Inactive, QPalette::Window, QColor(90, 90, 90));
        palette.setColor(QPalette::Inactive, QPalette::Base, QColor(90, 90, 90));
        glass.setPalette(palette);
        glass.resize(60, 30);
        glass.show();
        QVERIFY(QTest::qWaitForWindowExposed(&glass));

        glass.activateWindow();
        // Activation may arrive later than the call, so each grab waits until the window system
        // has confirmed it.
        QVERIFY(QTest::qWaitForWindowActive(&glass));
        const QColor whileActive = glass.grab().toImage().pixelColor(30, 15);
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!glass.isActiveWindow());
        const QColor whileInactive = glass.grab().toImage().pixelColor(30, 15);

        QPalette active = palette;
        // Makes colour lookups on this copy use the active group, whichever window is active at
        // the moment.
        active.setCurrentColorGroup(QPalette::Active);
        if (newest) {
            QVERIFY(Glass::glass(active).alpha() < 255);
        } else {
            QCOMPARE(whileInactive, Glass::popover(active));
            QCOMPARE(whileActive, Glass::popover(active));
        }
    }

    void prominentButton_data() { addBranches(); }
    void prominentButton()
    {
        QFETCH(bool, newest);
        CapsuleButton button(QStringLiteral("Done"));
        QCOMPARE(button.look(), CapsuleButton::Look::Bordered);
        glassProminentButtonStyle(button, newest);
        QCOMPARE(button.look(),
                 newest ? CapsuleButton::Look::GlassProminent : CapsuleButton::Look::BorderedProminent);
        const QColor fill = button.fillColor();
        // rgb() drops the alpha, so this compares the hue alone; the translucency is checked by
        // itself in the next line.
        QCOMPARE(fill.rgb(), Appearance::accent(button.palette()).rgb());
        QCOMPARE(fill.alpha() < 255, newest);
        QCOMPARE(button.textColor(), button.palette().color(QPalette::Active, QPalette::HighlightedText));
    }

    void gallery_matchesItsReference_data() { addBranches(); }
    void gallery_matchesItsReference()
    {
        QFETCH(bool, newest);
        std::unique_ptr<QWidget> window(gallery(newest));
        // The width is fixed and the height follows from the content, which keeps the grab the
        // same size as its reference as long as the content's size hint stays the same.
        window->resize(320, window->sizeHint().height());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        if (newest)
            QUORVALEN_VERIFY_GRAB(window.get(), "glass-newest");
        else
            QUORVALEN_VERIFY_GRAB(window.get(), "glass-older");
        // The widget tree is compared for the older look only, while the image is compared for
        // both.
        if (!newest)
            QUORVALEN_COMPARE_TREE(*window, "glass-older");
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestGlass)
#include "tst_glass.moc"
