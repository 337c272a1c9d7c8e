/*
 * Exercises the shared widgets through simulated mouse and key input, and the colour and font
 * functions they draw with. Interactive tests put one widget into the `Window` helper, which makes
 * it active and focused, then count signals or read the widget's state after each step. Much of
 * the expected look is asked from `Appearance` with the widget's own palette instead of being
 * written as fixed colours. The appearance tests then check those functions themselves, and a
 * gallery of the widgets in several states is compared with a stored reference.
 */
#include "Appearance.h"
#include "Badge.h"
#include "CapsuleButton.h"
#include "GrabCheck.h"
#include "LinkButton.h"
#include "MenuButton.h"
#include "SegmentedControl.h"
#include "SymbolIcons.h"
#include "ToggleSwitch.h"
#include "WidgetTestMain.h"
#include "WidgetTree.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// An active offscreen window holding one widget, so keys reach it.
class Window
{
public:
    // The layout reparents `content` into the window, which then deletes it; tests hand over a
    // heap widget and must not delete it themselves. The helper has to outlive any use of that
    // widget.
    explicit Window(QWidget* content)
        : m_content(content)
    {
        auto* layout = new QVBoxLayout(&m_window);
        layout->addWidget(content);
        // Something else to take the focus from, so Tab can be tried.
        auto* other = new QLabel(QStringLiteral("other"), &m_window);
        // A QLabel takes no focus by default, so without this policy Tab would have nowhere else
        // to go.
        other->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(other);
        m_window.show();
        m_window.activateWindow();
        // Key events need an active window. QVERIFY can only return from the test function itself,
        // so a failure here ends the run instead.
        if (!QTest::qWaitForWindowActive(&m_window))
            qFatal("The test window did not become active");
        // Set last, once the window is active, so the widget really holds the focus when the
        // constructor returns.
        content->setFocus();
    }

    QWidget& window() { return m_window; }

private:
    QWidget m_window;
    QWidget* m_content;
};

// Shared rows for the keys that press a button. Enter carries the keypad modifier, as the key on
// the numeric keypad does, so a widget that accepts only unmodified keys would fail that row. Keys
// and modifiers travel as int and are cast back in the test.
void addKeys()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

// Builds the widgets side by side in fixed states. The caller owns the returned window, which has
// no parent. Texts, order, margins and object names belong to what the reference comparison sees,
// so changing them here changes its result.
QWidget* gallery()
{
    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("widgets"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    auto* title = new QLabel(QStringLiteral("Shared widgets"));
    title->setFont(Appearance::font(Appearance::TextStyle::Title3, QFont::DemiBold));
    layout->addWidget(title);

    auto* row = new QHBoxLayout;
    auto* link = new LinkButton(QStringLiteral("Learn more"));
    link->setObjectName(QStringLiteral("link"));
    row->addWidget(link);
    auto* capsule = new CapsuleButton(QStringLiteral("Choose…"));
    capsule->setObjectName(QStringLiteral("capsule"));
    capsule->setSmall(true);
    row->addWidget(capsule);
    auto* prominent = new CapsuleButton(QStringLiteral("Apply"));
    prominent->setObjectName(QStringLiteral("prominent"));
    prominent->setLook(CapsuleButton::Look::BorderedProminent);
    row->addWidget(prominent);
    auto* disabled = new CapsuleButton(QStringLiteral("Off"));
    disabled->setObjectName(QStringLiteral("disabled"));
    disabled->setEnabled(false);
    row->addWidget(disabled);
    row->addStretch();
    // The widgets in the row have no parent until now; attaching the row to the window's layout
    // reparents them, so they are deleted with the window.
    layout->addLayout(row);

    auto* segments = new SegmentedControl;
    segments->setObjectName(QStringLiteral("scopes"));
    segments->addSegment(QStringLiteral("All"));
    segments->addSegment(QStringLiteral("Changed"));
    segments->addSegment(QStringLiteral("Links"), SymbolIcons::icon(QStringLiteral("link")));
    // Adding segments selects the first one, so picking the second shows a selection that was set
    // on purpose.
    segments->setCurrentIndex(1);
    layout->addWidget(segments);

    auto* controls = new QHBoxLayout;
    auto* off = new ToggleSwitch;
    off->setObjectName(QStringLiteral("off"));
    controls->addWidget(off);
    auto* on = new ToggleSwitch;
    on->setObjectName(QStringLiteral("on"));
    on->setChecked(true);
    controls->addWidget(on);
    auto* menu = new MenuButton;
    menu->setObjectName(QStringLiteral("menu"));
    menu->setIcon(SymbolIcons::icon(QStringLiteral("ellipsis.circle")));
    // A tool button doesn't take ownership of its menu, so the button is also made its parent.
    menu->setMenu(new QMenu(menu));
    controls->addWidget(menu);
    auto* badge = new Badge(QStringLiteral("+2"), false);
    badge->setObjectName(QStringLiteral("badge"));
    controls->addWidget(badge);
    auto* strong = new Badge(QStringLiteral("New"), true);
    strong->setObjectName(QStringLiteral("strong"));
    controls->addWidget(strong);
    controls->addStretch();
    layout->addLayout(controls);

    auto* caption = new QLabel(QStringLiteral("Caption in the secondary colour"));
    caption->setFont(Appearance::font(Appearance::TextStyle::Caption));
    QPalette palette = caption->palette();
    // The secondary colour is derived from the palette's current WindowText before that entry is
    // overwritten. Running this twice on one palette would start from the already faded colour.
    palette.setColor(QPalette::WindowText, Appearance::foreground(Appearance::Level::Secondary, palette));
    caption->setPalette(palette);
    layout->addWidget(caption);
    return window;
}

} // namespace

class TestWidgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linkButton_clicksOnMouseAndKeys_data() { addKeys(); }
    void linkButton_clicksOnMouseAndKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        auto* link = new LinkButton(QStringLiteral("Learn more"));
        Window window(link);
        QSignalSpy clicked(link, &QAbstractButton::clicked);
        QTest::mouseClick(link, Qt::LeftButton);
        // The count runs through the whole test: 1 after the mouse, 2 after the key from the data
        // row, and still 2 after Ctrl+Return and after a click on the disabled link.
        QCOMPARE(clicked.size(), 1);
        QVERIFY(link->hasFocus());
        QTest::keyClick(link, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(clicked.size(), 2);
        // With a modifier, Return is someone else's shortcut.
        QTest::keyClick(link, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(clicked.size(), 2);
        link->setEnabled(false);
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(clicked.size(), 2);
    }

    void linkButton_takesTheFocusWithTab()
    {
        auto* link = new LinkButton(QStringLiteral("Learn more"));
        Window window(link);
        // The link is a button, not a QLabel, so this finds the helper's extra label.
        QWidget* other = window.window().findChild<QLabel*>();
        other->setFocus();
        // The window holds just two focusable widgets, so Tab from the label wraps round to the
        // link.
        QTest::keyClick(&window.window(), Qt::Key_Tab);
        QVERIFY(link->hasFocus());
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    }

    void capsuleButton_clicksAndDrawsItsLook()
    {
        auto* button = new CapsuleButton(QStringLiteral("Change"));
        Window window(button);
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(button, Qt::Key_Space);
        // One click from the mouse and one from Space.
        QCOMPARE(clicked.size(), 2);

        const QPalette& palette = button->palette();
        QCOMPARE(button->textColor(), Appearance::foreground(Appearance::Level::Primary, palette));
        const QSize regular = button->sizeHint();
        button->setSmall(true);
        // The small form has to shrink in both directions, so the padding must not depend on the
        // height alone.
        QVERIFY(button->sizeHint().height() < regular.height());
        QVERIFY(button->sizeHint().width() < regular.width());
        button->setLook(CapsuleButton::Look::BorderedProminent);
        QCOMPARE(button->fillColor(), Appearance::accent(palette));
        button->setEnabled(false);
        // The palette is read again, because `palette()` selects the colour group from the
        // widget's state at the time of the call and the button has just been disabled.
        QCOMPARE(button->textColor(), Appearance::disabledForeground(button->palette()));
        // `rgb()` leaves the alpha out: disabled text keeps the colour of active text and may
        // differ only in opacity. This holds for the prominent look too, which is still set here.
        QCOMPARE(button->textColor().rgb(),
                 button->palette().color(QPalette::Active, QPalette::WindowText).rgb());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicked.size(), 2);
    }

    void menuButton_opensItsMenu_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("click") << false;
        QTest::newRow("Space") << true;
    }
    void menuButton_opensItsMenu()
    {
        QFETCH(bool, byKey);
        auto* button = new MenuButton;
        button->setIcon(SymbolIcons::icon(QStringLiteral("ellipsis.circle")));
        // The menu is a child of the button and goes away with it when the window is destroyed.
        auto* menu = new QMenu(button);
        QAction* first = menu->addAction(QStringLiteral("Reload"));
        QAction* second = menu->addAction(QStringLiteral("Settings…"));
        button->setMenu(menu);
        Window window(button);
        QSignalSpy firstTriggered(first, &QAction::triggered);
        QSignalSpy secondTriggered(second, &QAction::triggered);

        // Set from inside the timer callback, since the menu is already closed again by the time
        // it can be checked below. The zero timer is armed before the click and fires once an
        // event loop runs.
        bool shown = false;
        // The menu runs its own loop: it is looked at and answered from inside it.
        QTimer::singleShot(0, menu, [&] {
            shown = QApplication::activePopupWidget() == menu;
            QTest::keyClick(menu, Qt::Key_Down);
            // The first Down selects "Reload" and the second "Settings…", so Return triggers the
            // second action only.
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        if (byKey)
            QTest::keyClick(button, Qt::Key_Space);
        else
            QTest::mouseClick(button, Qt::LeftButton);
        // Waits for the menu to close, so the signal counts are read after the callback has
        // answered it.
        QTRY_VERIFY(!menu->isVisible());
        QVERIFY(shown);
        QCOMPARE(firstTriggered.size(), 0);
        QCOMPARE(secondTriggered.size(), 1);
    }

    void menuButton_hidesTheMenuArrowUnlessAsked()
    {
        auto* button = new MenuButton;
        button->setText(QStringLiteral("Add"));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setMenu(new QMenu(button));
        Window window(button);
        // Takes the focus away from the button, so a focus mark doesn't become part of the
        // pictures.
        window.window().setFocus();
        const QImage plain = button->grab().toImage();
        button->setShowsMenuIndicator(true);
        // Only the indicator setting changed between the two grabs, so a difference means the
        // arrow is drawn when asked for.
        QVERIFY(button->grab().toImage() != plain);
        // Neither property is set in this test; both have to come from the button's own setup.
        QVERIFY(button->autoRaise());
        QCOMPARE(button->popupMode(), QToolButton::InstantPopup);
    }

    void segmentedControl_selectsByClick()
    {
        auto* segments = new SegmentedControl;
        // -1 stands for no selection and is possible only while there are no segments; adding the
        // first one selects index 0.
        QCOMPARE(segments->currentIndex(), -1);
        segments->addSegment(QStringLiteral("All"));
        segments->addSegment(QStringLiteral("Changed"));
        segments->addSegment(QStringLiteral("Links"));
        QCOMPARE(segments->currentIndex(), 0);
        Window window(segments);
        // Two signals are watched because they mean different things: one reports a change of
        // index from any source, the other only a pick by the user.
        QSignalSpy changed(segments, &SegmentedControl::currentIndexChanged);
        QSignalSpy activated(segments, &SegmentedControl::segmentActivated);

        QTest::mouseClick(segments, Qt::LeftButton, {}, segments->segmentRect(2).center());
        QCOMPARE(segments->currentIndex(), 2);
        // `takeFirst` also empties the spy, so the `isEmpty` checks further down cover only what
        // happens later.
        QCOMPARE(changed.takeFirst().at(0).toInt(), 2);
        QCOMPARE(activated.takeFirst().at(0).toInt(), 2);

        // Pressed on one segment, released on another: nothing.
        QTest::mousePress(segments, Qt::LeftButton, {}, segments->segmentRect(0).center());
        QTest::mouseRelease(segments, Qt::LeftButton, {}, segments->segmentRect(1).center());
        QCOMPARE(segments->currentIndex(), 2);
        // The selected segment again: nothing new.
        QTest::mouseClick(segments, Qt::LeftButton, {}, segments->segmentRect(2).center());
        QVERIFY(changed.isEmpty());
        QVERIFY(activated.isEmpty());

        // Set by the program: told as a change, not as the user's pick.
        segments->setCurrentIndex(1);
        QCOMPARE(changed.size(), 1);
        QVERIFY(activated.isEmpty());
        // With three segments the valid indexes are 0 to 2. An index outside them is ignored, not
        // clamped, so 1 stays selected instead of 2.
        segments->setCurrentIndex(7);
        QCOMPARE(segments->currentIndex(), 1);
        // A point outside the control belongs to no segment.
        QCOMPARE(segments->segmentAt(QPoint(-5, -5)), -1);
    }

    // `positions` holds the index expected after each key in `keys`, so both lists need the same
    // length. Each row starts at index 1 of four segments.
    void segmentedControl_keys_data()
    {
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QList<int>>("positions");
        // From 1, Right gives 2, then 3, and a third press stays at 3: the selection stops at the
        // end and doesn't wrap to 0.
        QTest::newRow("right, then past the end")
            << false << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right} << QList<int>{2, 3, 3};
        QTest::newRow("left, then past the start")
            << false << QList<int>{Qt::Key_Left, Qt::Key_Left, Qt::Key_Left} << QList<int>{0, 0, 0};
        QTest::newRow("home and end") << false << QList<int>{Qt::Key_End, Qt::Key_Home} << QList<int>{3, 0};
        // In a mirrored layout the next segment lies to the left, so Left goes from 1 to 2 and
        // Right back to 1.
        QTest::newRow("right to left") << true << QList<int>{Qt::Key_Left, Qt::Key_Right} << QList<int>{2, 1};
    }
    void segmentedControl_keys()
    {
        QFETCH(bool, rightToLeft);
        QFETCH(QList<int>, keys);
        QFETCH(QList<int>, positions);
        auto* segments = new SegmentedControl;
        for (const char* title : {"A", "B", "C", "D"})
            segments->addSegment(QString::fromLatin1(title));
        // Starting away from both ends leaves room to move in either direction.
        segments->setCurrentIndex(1);
        if (rightToLeft)
            segments->setLayoutDirection(Qt::RightToLeft);
        Window window(segments);
        QVERIFY(segments->hasFocus());
        for (qsizetype step = 0; step < keys.size(); ++step) {
            QTest::keyClick(segments, Qt::Key(keys[step]));
            // Compared after each press, so a wrong step in the middle isn't hidden by a later
            // key.
            QCOMPARE(segments->currentIndex(), positions[step]);
        }
    }

    void segmentedControl_withoutSegments_ignoresKeys()
    {
        auto* segments = new SegmentedControl;
        Window window(segments);
        // With no segments there is no index to move to or hit, and neither input may produce one.
        QTest::keyClick(segments, Qt::Key_Right);
        QTest::mouseClick(segments, Qt::LeftButton);
        QCOMPARE(segments->currentIndex(), -1);
    }

    void toggleSwitch_togglesByClickAndSpace()
    {
        auto* toggle = new ToggleSwitch;
        Window window(toggle);
        QSignalSpy toggled(toggle, &QAbstractButton::toggled);
        // Off, the track has the neutral primary fill; switched on, it takes the accent colour.
        QCOMPARE(toggle->trackColor(), Appearance::fill(Appearance::Level::Primary, toggle->palette()));
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(toggle->isChecked());
        QCOMPARE(toggle->trackColor(), Appearance::accent(toggle->palette()));
        QTest::keyClick(toggle, Qt::Key_Space);
        QVERIFY(!toggle->isChecked());
        // The click switched it on and Space switched it off, one signal each.
        QCOMPARE(toggled.size(), 2);
        // Anywhere on the switch counts, the edges too.
        QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(1, 1));
        QVERIFY(toggle->isChecked());
        toggle->setEnabled(false);
        QTest::mouseClick(toggle, Qt::LeftButton);
        // The corner click above left the switch on, so a disabled switch that still reacted would
        // show up as off.
        QVERIFY(toggle->isChecked());
    }

    void badge_data()
    {
        QTest::addColumn<bool>("prominent");
        QTest::addColumn<int>("weight");
        QTest::addColumn<int>("level");
        // Weight and level are enums passed as int and cast back in the test.
        QTest::newRow("plain") << false << int(QFont::Normal) << int(Appearance::Level::Secondary);
        QTest::newRow("prominent") << true << int(QFont::DemiBold) << int(Appearance::Level::Primary);
    }
    void badge()
    {
        QFETCH(bool, prominent);
        QFETCH(int, weight);
        QFETCH(int, level);
        // The text contains markup and an ampersand on purpose: the badge has to show them as
        // typed, which the plain text format below ensures.
        Badge badge(QStringLiteral("<b>+2</b> & more"), prominent);
        QCOMPARE(badge.font().weight(), QFont::Weight(weight));
        QCOMPARE(badge.font().pixelSize(),
                 Appearance::pixelSize(Appearance::TextStyle::Caption2, QApplication::font()));
        QCOMPARE(badge.textColor(), Appearance::foreground(Appearance::Level(level), badge.palette()));
        QCOMPARE(badge.fillColor(), Appearance::fill(Appearance::Level::Quaternary, badge.palette()));
        QCOMPARE(badge.textFormat(), Qt::PlainText);
        const QFontMetrics metrics(badge.font());
        // The hint is the text size plus 12 px in width and 4 px in height, so text measuring 80
        // by 15 gives 92 by 19.
        QCOMPARE(badge.sizeHint(), QSize(metrics.horizontalAdvance(badge.text()) + 12, metrics.height() + 4));
        badge.setProminent(!prominent);
        // Switching the look at run time must update the font as well, so each row ends with the
        // other row's weight.
        QCOMPARE(badge.font().weight(), prominent ? QFont::Normal : QFont::DemiBold);
    }

    void appearance_followsLightAndDark()
    {
        QPalette light = QApplication::palette();
        QPalette dark = light;
        dark.setColor(QPalette::Window, QColor(30, 30, 32));
        dark.setColor(QPalette::WindowText, QColor(235, 235, 240));
        QVERIFY(!Appearance::isDark(light));
        QVERIFY(Appearance::isDark(dark));
        for (const QPalette& palette : {light, dark}) {
            // One above the highest alpha, 255, so the first level passes even when fully opaque.
            // It is reset for each palette.
            int previous = 256;
            for (const auto level : {Appearance::Level::Primary, Appearance::Level::Secondary,
                                     Appearance::Level::Tertiary, Appearance::Level::Quaternary}) {
                const QColor colour = Appearance::foreground(level, palette);
                // The levels differ in opacity only: the base colour stays WindowText, and alpha
                // must fall strictly from Primary to Quaternary.
                QCOMPARE(colour.rgb(), palette.color(QPalette::WindowText).rgb());
                QVERIFY(colour.alpha() < previous);
                previous = colour.alpha();
            }
        }
        QCOMPARE(Appearance::accent(light), light.color(QPalette::Active, QPalette::Highlight));
        QVERIFY(Appearance::color(Appearance::NamedColor::Blue, light) !=
                Appearance::color(Appearance::NamedColor::Blue, dark));
        // On a dark background the faintest fill needs more opacity than on a light one.
        QVERIFY(Appearance::fill(Appearance::Level::Quaternary, light).alpha() <
                Appearance::fill(Appearance::Level::Quaternary, dark).alpha());
    }

    void appearance_contrastAsWcagMeasuresIt()
    {
        // WCAG adds 0.05 to both luminances, so white on black is (1 + 0.05) / (0 + 0.05) = 21.
        // Swapping the colours gives the same ratio, and two equal colours give 1.
        QCOMPARE(Appearance::contrast(Qt::black, Qt::white), 21.0);
        QCOMPARE(Appearance::contrast(Qt::white, Qt::black), 21.0);
        QCOMPARE(Appearance::contrast(QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77)), 1.0);
        // #767676 on white is the lightest grey that passes AA.
        QVERIFY(Appearance::contrast(QColor(0x76, 0x76, 0x76), Qt::white) >= 4.5);
        // One step lighter falls just short, at about 4.48 against 4.54 for #767676, so the pair
        // brackets the limit tightly.
        QVERIFY(Appearance::contrast(QColor(0x77, 0x77, 0x77), Qt::white) < 4.5);
    }

    // A colour as text keeps its hue and moves away from the background only as far as AA asks.
    void appearance_readable_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<bool>("changed");
        // `changed` says whether the colour fails on its background and has to move. The same kind
        // of yellow is too light for light grey or white but passes untouched on dark grey.
        QTest::newRow("yellow on light grey") << QColor(255, 204, 0) << QColor(0xec, 0xec, 0xec) << true;
        QTest::newRow("yellow on white") << QColor(255, 204, 0) << QColor(Qt::white) << true;
        QTest::newRow("yellow on dark grey") << QColor(255, 214, 10) << QColor(0x1e, 0x1e, 0x1e) << false;
        // On a dark background the colour has to get lighter instead of darker.
        QTest::newRow("blue on black") << QColor(0, 40, 160) << QColor(Qt::black) << true;
        QTest::newRow("white on light grey") << QColor(Qt::white) << QColor(0xec, 0xec, 0xec) << true;
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << false;
    }
    void appearance_readable()
    {
        QFETCH(QColor, colour);
        QFETCH(QColor, background);
        QFETCH(bool, changed);
        const QColor text = Appearance::readable(colour, background);
        const double contrast = Appearance::contrast(text, background);
        QVERIFY2(contrast >= Appearance::readableContrast, qPrintable(QString::number(contrast)));
        // A colour that already reads well must come back exactly as it was.
        QCOMPARE(text != colour, changed);
        if (!changed)
            return;
        // The upper bound keeps the change small: a result that jumped straight to black or white
        // would pass the minimum but fail here.
        QVERIFY2(contrast < Appearance::readableContrast + 0.1, qPrintable(QString::number(contrast)));
        // Greys and white have no hue to compare, so only colours with some saturation are
        // checked. The tolerance of 0.01 is 3.6 degrees on the colour circle.
        if (colour.hslSaturationF() > 0)
            QVERIFY(qAbs(text.hslHueF() - colour.hslHueF()) < 0.01);
    }

    void appearance_textStylesScaleWithTheApplicationFont()
    {
        QCOMPARE(Appearance::font(Appearance::TextStyle::Body).pixelSize(), PinnedLook::fontPixelSize);
        QCOMPARE(Appearance::font(Appearance::TextStyle::Headline).weight(), QFont::Bold);
        // An explicit weight replaces the one built into the style, which is bold for Headline.
        QCOMPARE(Appearance::font(Appearance::TextStyle::Headline, QFont::Normal).weight(), QFont::Normal);
        QCOMPARE(Appearance::font(Appearance::TextStyle::LargeTitle).pixelSize(), 26);
        QFont larger = QApplication::font();
        larger.setPixelSize(26);
        // The size follows the font passed in, not the application's: a base of 26 px gives a
        // caption of 20 px.
        QCOMPARE(Appearance::font(Appearance::TextStyle::Caption, larger).pixelSize(), 20);
        QCOMPARE(Appearance::font(Appearance::TextStyle::Callout).family(), QApplication::font().family());
    }

    void gallery_matchesItsReference()
    {
        // The gallery has no parent, so the pointer has to delete it together with its children.
        std::unique_ptr<QWidget> window(gallery());
        window->show();
        // Waits until the window is exposed, so it is laid out and shown before the picture is
        // taken.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QUORVALEN_VERIFY_GRAB(window.get(), "widgets");
        // The widget tree is compared under the same reference name as the picture, so both belong
        // to one gallery.
        QUORVALEN_COMPARE_TREE(*window, "widgets");
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
