/*
 * Tests the settings window at three levels: the arithmetic of WindowFit::fit on plain values, one
 * SettingsPageController around a made-up page, and the whole tabbed window over a model and fake
 * screens. In the whole window, selecting another tab writes it to the model and to the window
 * title, and the window is then fitted to the size the page wants. Tests that compare geometry
 * after a selection call settle() or wait, because a new size reaches the page only once the
 * layout has run. A window that has not been shown keeps an empty title, so the title tests
 * activate it first.
 */
#include "SettingsTestSupport.h"

#include "AppCopy.h"
#include "GeneralSettings.h"
#include "PreferencesTabController.h"
#include "SettingsPageController.h"
#include "WebRoutingView.h"
#include "WidgetTestMain.h"
#include "WindowFit.h"

#include <QLayout>
#include <QMainWindow>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>

namespace {

// The settings window as the shell builds it: a window whose content is the tab controller.
struct SettingsWindow
{
    // The order of these members matters. The model is started from the world, and the tabs are
    // built on the model, so each must come after what it uses. Destruction runs backwards: the
    // window goes before the model and deletes the tabs, which it owns once they are its central
    // widget.
    ModelWorld world;
    std::unique_ptr<AppModel> model = world.start();
    std::shared_ptr<FakeScreens> screens = std::make_shared<FakeScreens>();
    QMainWindow window;
    PreferencesTabController* tabs = new PreferencesTabController(*model);

    SettingsWindow()
    {
        window.setObjectName(QStringLiteral("SettingsWindow"));
        window.resize(520, 420);
        // Set before a tab is selected or the window is shown, so no fit depends on the machine's
        // real display. The pointer is shared, so a test can still change the area or the placing
        // flag later.
        tabs->setScreens(screens);
        window.setCentralWidget(tabs);
    }

    // The window's layout applied, as it is before the next paint.
    void settle()
    {
        // Activating the layout applies a pending geometry at once, and processing events delivers
        // what was posted meanwhile. Without this a test could read the page's size from before
        // the fit.
        window.layout()->activate();
        QCoreApplication::processEvents();
    }

    SettingsPageController* page(PreferencesTab tab) const { return tabs->pageController(tab); }
};

// A page of a fixed preferred size (height 0: a page that reports none) and a fixed smallest size.
class SizedPage : public QWidget
{
public:
    // Both sizes are only hints: the page never resizes itself, so the size it ends up with is the
    // controller's doing.
    SizedPage(QSize preferred, QSize smallest)
        : m_preferred(preferred)
        , m_smallest(smallest)
    {}
    QSize sizeHint() const override { return m_preferred; }
    QSize minimumSizeHint() const override { return m_smallest; }

private:
    QSize m_preferred;
    QSize m_smallest;
};

} // namespace

// The settings window: its tabs, what selecting one writes, fitting the window to the page, and the pages'
// scroll areas.
class TestSettingsWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tabs_inOrderWithSymbolsAndLabels()
    {
        SettingsWindow settings;
        QCOMPARE(settings.tabs->count(), 2);
        QCOMPARE(settings.tabs->tabText(0), AppCopy::Preferences::general());
        QCOMPARE(settings.tabs->tabText(1), AppCopy::Preferences::webLinks());
        QVERIFY(!settings.tabs->tabIcon(0).isNull());
        QVERIFY(!settings.tabs->tabIcon(1).isNull());
        // The casts tie each tab to the kind of page inside its controller, which the labels alone
        // would not prove.
        QVERIFY(qobject_cast<GeneralSettings*>(settings.page(PreferencesTab::General)->page()));
        QVERIFY(qobject_cast<WebRoutingView*>(settings.page(PreferencesTab::WebLinks)->page()));
        // The tab widget holds the scrolling controller, not the bare page.
        QCOMPARE(settings.tabs->widget(1), settings.page(PreferencesTab::WebLinks));
        // Building the tabs wrote nothing.
        QCOMPARE(settings.model->preferencesTab(), PreferencesTab::General);
        QVERIFY(settings.window.windowTitle().isEmpty());
    }

    void firstShow_titlesTheWindowAfterItsTab()
    {
        // The shell selects the tab before it shows a new window; that tab is already the visible one.
        SettingsWindow settings;
        settings.tabs->select(PreferencesTab::General);
        QVERIFY(settings.window.windowTitle().isEmpty());
        // Showing the window is what brings the title, as the selection before it left the title
        // empty.
        activate(settings.window);
        QCOMPARE(settings.window.windowTitle(), AppCopy::Preferences::general());
    }

    void selectingTheVisibleTab_refitsAndWritesNothing()
    {
        SettingsWindow settings;
        activate(settings.window);
        // A made-up title and a size that does not suit the page tell the two effects apart:
        // selecting the visible tab again must leave the first and correct the second.
        settings.window.setWindowTitle(QStringLiteral("Left alone"));
        settings.window.resize(300, 200);
        // Attached after the window is shown, so that a write made while showing it would not be
        // counted here.
        QSignalSpy tabWrites(settings.model.get(), &AppModel::preferencesTabChanged);

        settings.tabs->select(PreferencesTab::General);
        settings.settle();
        QCOMPARE(settings.window.windowTitle(), QStringLiteral("Left alone"));
        QCOMPARE(tabWrites.size(), 0);
        // Refitted: the page shows whole, with no room to spare.
        QCOMPARE(settings.page(PreferencesTab::General)->size(),
                 settings.page(PreferencesTab::General)->wantedSize());
    }

    void selectingAnotherTab_writesTheTabAndTheTitle()
    {
        SettingsWindow settings;
        activate(settings.window);
        settings.tabs->select(PreferencesTab::WebLinks);
        QCOMPARE(settings.model->preferencesTab(), PreferencesTab::WebLinks);
        QCOMPARE(settings.window.windowTitle(), AppCopy::Preferences::webLinks());
        QCOMPARE(settings.tabs->selected(), std::optional(PreferencesTab::WebLinks));
    }

    void clickingATab_writesTheTabAndTheTitleAndFits()
    {
        SettingsWindow settings;
        activate(settings.window);
        QTabBar* bar = settings.tabs->tabBar();
        // tabRect() is in the tab bar's own coordinates, which is what mouseClick expects for the
        // widget it is given.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        QCOMPARE(settings.model->preferencesTab(), PreferencesTab::WebLinks);
        QCOMPARE(settings.window.windowTitle(), AppCopy::Preferences::webLinks());
        settings.settle();
        QCOMPARE(settings.page(PreferencesTab::WebLinks)->size(),
                 settings.page(PreferencesTab::WebLinks)->wantedSize());

        // Going back shows that the tab and the title follow each change, not just the first one
        // away from General.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
        QCOMPARE(settings.model->preferencesTab(), PreferencesTab::General);
        QCOMPARE(settings.window.windowTitle(), AppCopy::Preferences::general());
    }

    void controlTab_movesBetweenTabs()
    {
        SettingsWindow settings;
        activate(settings.window);
        // With two tabs both directions wrap around: forward goes from General to Web links and
        // from there to General again, and backward from General lands on Web links. Qt reports
        // Shift+Tab as Key_Backtab, so that key is sent together with the Shift modifier.
        QTest::keyClick(&settings.window, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(settings.tabs->selected(), std::optional(PreferencesTab::WebLinks));
        QCOMPARE(settings.window.windowTitle(), AppCopy::Preferences::webLinks());
        QTest::keyClick(&settings.window, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(settings.tabs->selected(), std::optional(PreferencesTab::General));
        QTest::keyClick(&settings.window, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(settings.tabs->selected(), std::optional(PreferencesTab::WebLinks));
    }

    // The fit over screens the test makes up. Offscreen windows have no frame, so frame and content agree.
    void fitWindow_data()
    {
        // An empty area stands for a window that is on no known screen.
        QTest::addColumn<std::optional<QRect>>("area");
        QTest::addColumn<bool>("places");
        QTest::addColumn<QPoint>("start");
        QTest::addColumn<bool>("capped");
        // The expected top edge: -1 stands for "the area's bottom less the window's height".
        QTest::addColumn<int>("top");

        const QRect screen(0, 0, 1280, 1024);
        QTest::newRow("room enough: left and top kept")
            << std::optional(screen) << true << QPoint(100, 150) << false << 150;
        // This row needs a General page that wants more than 240 pixels of height; otherwise
        // nothing is capped and the scroll bar has no range.
        QTest::newRow("a page taller than the area: as tall as the area")
            << std::optional(QRect(0, 30, 1280, 240)) << true << QPoint(100, 30) << true << 30;
        QTest::newRow("above the area's top: moved down to it")
            << std::optional(QRect(0, 60, 1280, 964)) << true << QPoint(100, 10) << false << 60;
        // From 900 there are 124 pixels left above the bottom at 1024, so the window has to move
        // as long as it is taller than that.
        QTest::newRow("below the area's bottom: moved up to it")
            << std::optional(screen) << true << QPoint(100, 900) << false << -1;
        QTest::newRow("no screen: the top edge stays")
            << std::optional<QRect>() << true << QPoint(100, 900) << false << 900;
        QTest::newRow("no placing windows (Wayland): the size only")
            << std::optional(screen) << false << QPoint(100, 900) << false << 900;
    }

    void fitWindow()
    {
        QFETCH(std::optional<QRect>, area);
        QFETCH(bool, places);
        QFETCH(QPoint, start);
        QFETCH(bool, capped);
        QFETCH(int, top);
        SettingsWindow settings;
        activate(settings.window);
        // The position and the screen are set after the window is active, so the selection below
        // is the fit under test and starts from this place.
        settings.window.move(start);
        settings.screens->area = area;
        settings.screens->places = places;

        settings.tabs->select(PreferencesTab::General);
        settings.settle();
        SettingsPageController* page = settings.page(PreferencesTab::General);
        const QSize wanted = page->wantedSize();
        // The width is the wanted one in capped rows too: a page that has to scroll does not make
        // the window wider.
        QCOMPARE(page->width(), wanted.width());
        if (capped) {
            QCOMPARE(settings.window.frameGeometry().height(), area->height());
            // Capping must leave the page shorter than it wants and the rest reachable by
            // scrolling.
            QVERIFY(page->height() < wanted.height());
            QVERIFY(page->verticalScrollBar()->maximum() > 0);
        } else {
            QCOMPARE(page->height(), wanted.height());
        }
        // QRect::bottom() is the last row inside, hence the + 1. On the 1024 high screen a frame
        // 400 high would be expected at 1023 + 1 - 400 = 624.
        const int expectedTop =
            top >= 0 ? top : area->bottom() + 1 - settings.window.frameGeometry().height();
        // The left edge stays where it started in each row; the fit moves a window up or down
        // only.
        QCOMPARE(settings.window.frameGeometry().topLeft(), QPoint(start.x(), expectedTop));
    }

    // Choosing a sync folder adds the folder's row to the General page: the window grows with the page, so
    // nothing scrolls and its last row is not cut. Going back to no sync shrinks it again.
    void pageGrowing_refitsTheWindow()
    {
        SettingsWindow settings;
        settings.tabs->select(PreferencesTab::General);
        activate(settings.window);
        settings.settle();
        SettingsPageController* page = settings.page(PreferencesTab::General);
        const int before = page->height();
        QCOMPARE(before, page->wantedSize().height());

        // The folder the fake panel will answer with has to be there before the click, because
        // choosing the custom folder asks for one.
        settings.world.panels->folders = {TestHome::makeFolder(QStringLiteral("sync-grows"))};
        // The click goes near the top left corner, onto the radio button's indicator. A radio
        // button reacts only on its indicator and text, so the middle of a stretched one could
        // miss.
        QTest::mouseClick(child<QRadioButton>(*page->page(), "syncCustom"), Qt::LeftButton, {}, QPoint(6, 6));
        QTRY_COMPARE(settings.model->syncMode(), SyncMode::custom);
        // Waiting for the wanted size to grow comes first: before the new row is added, the old
        // height still equals the old wanted height, and the next comparison would pass too early.
        QTRY_VERIFY(page->wantedSize().height() > before);
        QTRY_COMPARE(page->height(), page->wantedSize().height());
        QCOMPARE(page->verticalScrollBar()->maximum(), 0);

        QTest::mouseClick(child<QRadioButton>(*page->page(), "syncOff"), Qt::LeftButton, {}, QPoint(6, 6));
        QTRY_COMPARE(settings.model->syncMode(), SyncMode::off);
        // Compared with the height from the start, so a window that only ever grows fails here.
        QTRY_COMPARE(page->height(), before);
    }

    void windowFit_data()
    {
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QSize>("content");
        QTest::addColumn<std::optional<QRect>>("area");
        QTest::addColumn<bool>("places");
        QTest::addColumn<std::optional<WindowFit>>("expected");

        const QRect screen(0, 0, 1000, 800);
        // A framed window: 30 of title bar, no side borders.
        const QRect framed(50, 100, 400, 330);
        const QSize content(400, 300);
        // A wanted size with no width or no height gives no fit at all, not a fit with an empty
        // size.
        QTest::newRow("no width leaves the window")
            << QSize(0, 300) << framed << content << std::optional(screen) << true
            << std::optional<WindowFit>();
        QTest::newRow("no height leaves the window")
            << QSize(500, 0) << framed << content << std::optional(screen) << true
            << std::optional<WindowFit>();
        QTest::newRow("fits: keeps left and top")
            << QSize(500, 400) << framed << content << std::optional(screen) << true
            << std::optional(WindowFit{QSize(500, 400), QPoint(50, 100)});
        // The title bar takes 30 of the 800, leaving 770 for the content. The frame then fills the
        // whole height, so its top moves from 100 to 0.
        QTest::newRow("capped to the area less the title bar")
            << QSize(500, 2000) << framed << content << std::optional(screen) << true
            << std::optional(WindowFit{QSize(500, 770), QPoint(50, 0)});
        // The top moves from -40 to 25, and the frame of 430 then ends at 455, well inside the
        // area, so the bottom asks for no further move.
        QTest::newRow("above the top: its top at the area's top")
            << QSize(500, 400) << QRect(50, -40, 400, 330) << content
            << std::optional(QRect(0, 25, 1000, 775)) << true
            << std::optional(WindowFit{QSize(500, 400), QPoint(50, 25)});
        // The frame becomes 400 + 30 = 430 high, so its top has to be at 800 - 430 = 370.
        QTest::newRow("below the bottom: its bottom at the area's bottom")
            << QSize(500, 400) << QRect(50, 600, 400, 330) << content << std::optional(screen) << true
            << std::optional(WindowFit{QSize(500, 400), QPoint(50, 370)});
        // An area of 20 less a title bar of 30 leaves nothing to cap to, so the content keeps its
        // 400. The bottom edge decides the position even though the top ends above the area: 20 -
        // 430 = -410.
        QTest::newRow("an area smaller than the title bar: no cap")
            << QSize(500, 400) << framed << content << std::optional(QRect(0, 0, 1000, 20)) << true
            << std::optional(WindowFit{QSize(500, 400), QPoint(50, -410)});
        // Without an area there is neither a cap nor a move: the 2000 stays although it would be
        // cut to 770 on the usual screen.
        QTest::newRow("no screen: nothing moves but the size")
            << QSize(500, 2000) << framed << content << std::optional<QRect>() << true
            << std::optional(WindowFit{QSize(500, 2000), QPoint(50, 100)});
        // The cap to 770 still applies; only the position is left out, so that the caller does not
        // try to move the window.
        QTest::newRow("no placing: no position")
            << QSize(500, 2000) << framed << content << std::optional(screen) << false
            << std::optional(WindowFit{QSize(500, 770), std::nullopt});
    }

    void windowFit()
    {
        QFETCH(QSize, wanted);
        QFETCH(QRect, frame);
        QFETCH(QSize, content);
        QFETCH(std::optional<QRect>, area);
        QFETCH(bool, places);
        QFETCH(std::optional<WindowFit>, expected);
        const std::optional<WindowFit> fit = WindowFit::fit(wanted, frame, content, area, places);
        // Compared first, because the block below reads expected whenever a fit came back.
        QCOMPARE(fit.has_value(), expected.has_value());
        if (fit) {
            QCOMPARE(fit->contentSize, expected->contentSize);
            QCOMPARE(fit->framePosition, expected->framePosition);
        }
    }

    void pageStretching_data()
    {
        QTest::addColumn<QSize>("page");
        // The expected size of the widget around the page. Its width is checked only where nothing
        // scrolls, since a scroll bar takes a part of the 600 that depends on the style.
        QTest::addColumn<QSize>("host");
        QTest::addColumn<bool>("scrolls");
        // The page keeps its 100 while the widget around it fills the 400 high viewport, so the
        // space below the page belongs to the host.
        QTest::newRow("short page: stretched to the viewport") << QSize(520, 100) << QSize(600, 400) << false;
        // Here the host is as tall as the page, and about 600 of the 1000 lie outside the
        // viewport.
        QTest::newRow("tall page: its own height, scrolling") << QSize(520, 1000) << QSize(600, 1000) << true;
    }

    void pageStretching()
    {
        QFETCH(QSize, page);
        QFETCH(QSize, host);
        QFETCH(bool, scrolls);
        SettingsPageController controller(new SizedPage(page, QSize(10, 10)));
        controller.resize(600, 400);
        controller.show();
        // The viewport has its final size only once the controller is shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&controller));
        QCOMPARE(controller.host()->size(), QSize(controller.viewport()->width(), host.height()));
        QCOMPARE(controller.page()->size(), page);
        QCOMPARE(controller.page()->pos(), QPoint(0, 0));
        QCOMPARE(controller.verticalScrollBar()->maximum() > 0, scrolls);
        if (!scrolls)
            QCOMPARE(controller.viewport()->width(), host.width());
    }

    void wantedSize_data()
    {
        QTest::addColumn<QSize>("preferred");
        QTest::addColumn<QSize>("smallest");
        QTest::addColumn<QSize>("wanted");
        QTest::newRow("the preferred size") << QSize(520, 300) << QSize(100, 100) << QSize(520, 300);
        // The smallest size replaces the preferred one as a whole: the result is 300 by 200, not
        // the preferred width of 520 with the smallest height.
        QTest::newRow("no preferred height: the smallest size")
            << QSize(520, 0) << QSize(300, 200) << QSize(300, 200);
        // An empty result is allowed here, and a size without width or height is what
        // WindowFit::fit answers with no fit.
        QTest::newRow("neither: empty") << QSize(0, 0) << QSize(0, 0) << QSize(0, 0);
    }

    void wantedSize()
    {
        QFETCH(QSize, preferred);
        QFETCH(QSize, smallest);
        QFETCH(QSize, wanted);
        const SettingsPageController controller(new SizedPage(preferred, smallest));
        QCOMPARE(controller.wantedSize(), wanted);
    }

    void looks_data()
    {
        QTest::addColumn<PreferencesTab>("tab");
        QTest::addColumn<QString>("name");
        QTest::newRow("General") << PreferencesTab::General << QStringLiteral("settings-general");
        QTest::newRow("Web links") << PreferencesTab::WebLinks << QStringLiteral("settings-weblinks");
    }

    void looks()
    {
        QFETCH(PreferencesTab, tab);
        QFETCH(QString, name);
        SettingsWindow settings;
        // Selected before the window is shown, so the window comes up on the wanted tab with its
        // title and no other tab is drawn first.
        settings.tabs->select(tab);
        activate(settings.window);
        // The picture is compared at the fitted size, so the fit has to be finished before it is
        // taken.
        settings.settle();
        const QString failure = lookFailure(settings.window, name);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"
