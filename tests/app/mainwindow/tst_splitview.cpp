/*
 * Runs the split view controller in real windows and checks where its divider lands. A Split fills
 * a world, writes a stored divider value if it is given one, starts the model and shows the
 * controller as the window's content, in that order. The tests then resize the window, drag the
 * divider or toggle the sidebar, and read back the column widths. What is remembered lives in the
 * world's defaults, so a test passes that value to a second Split to play the next window.
 */
#include "MainWindowTestSupport.h"

#include "DetailRootView.h"
#include "MainSplitViewController.h"
#include "WidgetTestMain.h"

#include <QMainWindow>

namespace {

// The split view as a window's content, the window at a given width.
struct Split
{
    // Members are destroyed in reverse order, so the window goes first and takes the controller
    // with it, before the model and the world that the controller was built from.
    ModelWorld world;
    std::unique_ptr<AppModel> model;
    QMainWindow window;
    // Owned by the window once it is the central widget, so it is never deleted here.
    MainSplitViewController* split = nullptr;

    // With nullopt the key is not written at all, which is a different case from a stored value
    // that cannot be used.
    explicit Split(const std::optional<QVariant>& stored = std::nullopt)
    {
        populateMainWindow(world);
        // Must come before the controller is built, so that the value is there when the first
        // layout places the divider.
        if (stored)
            world.defaults->setValue(MainSplitViewController::autosaveKey, *stored);
        model = world.start();
        split = new MainSplitViewController(*model, world.defaults);
        window.setCentralWidget(split);
        // 980 leaves room for the widest sidebar and the narrowest detail column together: 420 +
        // 520 = 940.
        window.resize(980, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    int detailWidth() const { return split->sizes().value(1); }

    // Drags the divider as the user does, to a sidebar width.
    void drag(int sidebarWidth)
    {
        // A splitter's handle 0 is always hidden; handle 1 is the one between the two columns.
        QSplitterHandle* handle = split->handle(1);
        const QPoint from = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, from);
        // Built by hand to state the left button as held, without which the handle does not take
        // the move for a drag. The position is the handle's centre shifted by target minus current
        // width: from 240 to 185 it is -55.
        QMouseEvent move(
            QEvent::MouseMove, QPointF(from.x() + sidebarWidth - split->sidebarWidth(), from.y()),
            handle->mapToGlobal(QPointF(from.x() + sidebarWidth - split->sidebarWidth(), from.y())),
            Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {},
                            QPoint(from.x() + sidebarWidth - split->sidebarWidth(), from.y()));
    }
};

} // namespace

// The main split view: where the divider starts, what is remembered, and the columns' limits.
class TestSplitView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Numbers from 200 to 420 are kept, a fraction as a whole number. Everything else ends at 240,
    // whether it is widened or refused.
    void divider_atTheFirstLayout_data()
    {
        QTest::addColumn<std::optional<QVariant>>("stored");
        QTest::addColumn<int>("sidebar");
        QTest::newRow("nothing stored") << std::optional<QVariant>() << 240;
        QTest::newRow("narrow is widened") << std::optional<QVariant>(qint64(190)) << 240;
        QTest::newRow("at the threshold stays") << std::optional<QVariant>(qint64(200)) << 200;
        QTest::newRow("wider stays") << std::optional<QVariant>(qint64(260)) << 260;
        QTest::newRow("a fraction") << std::optional<QVariant>(301.4) << 301;
        QTest::newRow("the maximum") << std::optional<QVariant>(qint64(420)) << 420;
        QTest::newRow("too wide: default") << std::optional<QVariant>(qint64(421)) << 240;
        QTest::newRow("below the minimum: default") << std::optional<QVariant>(qint64(100)) << 240;
        QTest::newRow("negative: default") << std::optional<QVariant>(qint64(-260)) << 240;
        // A QVariant converts this text to the number 260, so the row shows that the stored type
        // counts too.
        QTest::newRow("text: default") << std::optional<QVariant>(QStringLiteral("260")) << 240;
        QTest::newRow("a Boolean: default") << std::optional<QVariant>(true) << 240;
        // Every ordering comparison with NaN is false, so a plain check for too small or too large
        // would let it through.
        QTest::newRow("not a number: default") << std::optional<QVariant>(qQNaN()) << 240;
        QTest::newRow("a list: default") << std::optional<QVariant>(QVariantList{260}) << 240;
    }
    void divider_atTheFirstLayout()
    {
        QFETCH(std::optional<QVariant>, stored);
        QFETCH(int, sidebar);
        Split s(stored);
        QVERIFY(s.split->hasPlacedDivider());
        QCOMPARE(s.split->sidebarWidth(), sidebar);
        // The two columns and the handle must fill the controller exactly, with no gap or overlap.
        QCOMPARE(s.split->sizes().value(0) + s.split->sizes().value(1) + s.split->handleWidth(),
                 s.split->width());
    }

    // Only the detail column follows the window; the sidebar keeps its width.
    void windowResize_changesOnlyTheDetail()
    {
        Split s(qint64(260));
        const int detail = s.detailWidth();
        s.window.resize(s.window.width() + 150, s.window.height());
        QTRY_COMPARE(s.detailWidth(), detail + 150);
        QCOMPARE(s.split->sidebarWidth(), 260);
        // From 150 wider to 150 narrower than at the start. The detail column stays above its
        // minimum of 520, so the sidebar has no reason to give way.
        s.window.resize(s.window.width() - 300, s.window.height());
        QTRY_COMPARE(s.detailWidth(), detail - 150);
        QCOMPARE(s.split->sidebarWidth(), 260);
    }

    void columns_keepTheirLimits()
    {
        Split s;
        QCOMPARE(s.split->sidebar()->minimumWidth(), 180);
        QCOMPARE(s.split->sidebar()->maximumWidth(), 420);
        QCOMPARE(s.split->detail()->minimumWidth(), 520);
        // At 980 the detail column would still have room, so it is the sidebar's own maximum that
        // stops this drag.
        s.drag(500);
        QCOMPARE(s.split->sidebarWidth(), 420);
        // 185 is under the 200 that a stored width needs, yet it holds: widening applies at the
        // first layout, not to a drag.
        s.drag(185);
        QCOMPARE(s.split->sidebarWidth(), 185);
        // The detail column never goes below its minimum, however far the divider goes.
        s.window.resize(760, 700);
        // With 520 of the 760 kept for the detail column, less than 240 is left, so the sidebar
        // cannot reach 420.
        s.drag(420);
        QVERIFY(s.detailWidth() >= 520);
    }

    // A drag after the first layout stays and is remembered; the next window widens it again.
    void drag_isKeptAndWidenedByTheNextWindow()
    {
        {
            Split s;
            s.drag(185);
            QCOMPARE(s.split->sidebarWidth(), 185);
            s.window.resize(1100, 700);
            QTRY_COMPARE(s.split->sidebarWidth(), 185);
            QCOMPARE(s.world.defaults->value(MainSplitViewController::autosaveKey), QVariant(qint64(185)));
            Split next(s.world.defaults->value(MainSplitViewController::autosaveKey));
            QCOMPARE(next.split->sidebarWidth(), 240);
        }
        {
            // 333 is above the threshold, so the next window takes it over unchanged.
            Split s;
            s.drag(333);
            Split next(s.world.defaults->value(MainSplitViewController::autosaveKey));
            QCOMPARE(next.split->sidebarWidth(), 333);
        }
    }

    // The View menu's item collapses the sidebar and brings it back at its width.
    void toggle_collapsesAndRestores()
    {
        Split s(qint64(300));
        QSignalSpy widths(s.split, &MainSplitViewController::sidebarWidthChanged);
        s.split->toggleSidebar();
        QVERIFY(!s.split->sidebar()->isVisible());
        QCOMPARE(s.split->sidebarWidth(), 0);
        s.split->toggleSidebar();
        QVERIFY(s.split->sidebar()->isVisible());
        QCOMPARE(s.split->sidebarWidth(), 300);
        // One signal for each toggle, to 0 and back to 300.
        QCOMPARE(widths.size(), 2);
        // Collapsed, nothing was stored: the next window gets the width the user gave it.
        const std::optional<QVariant> stored = s.world.defaults->value(MainSplitViewController::autosaveKey);
        QVERIFY(!stored || *stored == QVariant(qint64(300)));
        s.split->toggleSidebar();
        // Collapsed again, the width of 0 must not have replaced the stored one. An absent value
        // passes as well.
        QCOMPARE(MainSplitViewController::storedWidth(*s.world.defaults).value_or(300), 300);
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestSplitView)
#include "tst_splitview.moc"
