/*
 * Builds the detail page widget over a running AppModel, changes that model and reads back what
 * the page shows, or acts on the page and reads back the model. A test starts a ModelWorld, takes
 * a model from it with a sidebar selection set, and then constructs a GroupDetailView for the
 * matching page. Model changes reach the widget through settle(), so list counts, rows and
 * overlays are read after it, while checks on the model itself can follow an action directly. Work
 * that finishes later is awaited through the Changes and ModelWorld helpers before the page is
 * settled.
 */
#include "support/EditorWorld.h"
#include "support/PaneLook.h"

#include "../lists/support/ActiveWindow.h"

#include "AppCopy.h"
#include "ApplyProgress.h"
#include "ClickModifiers.h"
#include "GroupDetailView.h"
#include "LinkButton.h"
#include "SelectionBar.h"
#include "TypeItemRow.h"
#include "TypeList.h"
#include "WidgetTestMain.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QTest>

using namespace EditorWorld;

// The page of a category, of all types and of an application as a widget over the real model: its list
// follows the model as it rebuilds, ticks go through the model, the bar or the progress floats over the
// list, the area under an empty list leads elsewhere, and each page looks as its reference shows.
class TestGroupPaneView : public QObject
{
    Q_OBJECT

    // Lets the pane redraw what the model told it.
    static void settle(GroupDetailView& view)
    {
        // Pending events run first, so that refresh() works from whatever state they leave behind.
        QCoreApplication::processEvents();
        view.refresh();
    }

    // Finds a line's index by its id. A line that joins several extensions goes by the first here:
    // "tif" finds the tif+tiff line. An index is good until the list rebuilds, so tests look it up
    // again after settle(). A missing key ends the whole run through qFatal, which does not
    // return; that is why callers check nothing and no return follows the loop.
    static int element(TypeList& list, const QString& key)
    {
        for (int e = 0; e < list.elementCount(); ++e)
            if (list.elementId(e) == key)
                return e;
        qFatal("No line %s", qPrintable(key));
    }

    // Turns a page name from the data table into a view. The two optional arguments decide the
    // kind of page: neither set is all types, the second set is an application, the first set is a
    // category.
    static std::unique_ptr<GroupDetailView> viewOf(AppModel& model, const QString& page)
    {
        if (page == u"allTypes")
            return std::make_unique<GroupDetailView>(model, std::nullopt, std::nullopt);
        // mid(4) drops the four characters of "app:", so "app:Viewer" looks up "Viewer".
        if (page.startsWith(u"app:"))
            return std::make_unique<GroupDetailView>(model, std::nullopt, TestApps::app(page.mid(4)));
        return std::make_unique<GroupDetailView>(model, model.group(page), std::nullopt);
    }

    // Reads the same page names as viewOf(). The two must stay in step, or the model would have
    // one page selected while the widget shows another.
    static SidebarSelection selectionOf(const QString& page)
    {
        if (page == u"allTypes")
            return SidebarSelection::allTypes();
        if (page.startsWith(u"app:"))
            return SidebarSelection::app(TestApps::app(page.mid(4)).bundleID);
        return SidebarSelection::group(page);
    }

private Q_SLOTS:
    // QtTest runs this after every test function and data row, even one that failed half way. The
    // modifier source is static, so without the reset the Ctrl set in ticksGoThroughTheModel()
    // would still hold for clicks in later tests.
    void cleanup() { ClickModifiers::setSource({}); }

    // The list's lines under the tester while a change finishes, a row is ticked, the search narrows and
    // widens, and the model reloads.
    void listFollowsTheModelUnderTheTester()
    {
        ModelWorld world;
        const auto model = start(world, SidebarSelection::group(QStringLiteral("images")));
        GroupDetailView view(*model, model->group(QStringLiteral("images")), std::nullopt);
        view.resize(640, 480);
        view.show();
        // The tester listens to the line model's signals from here on and reports an inconsistent
        // insert, removal or reset as a test failure. It is created before the first change so
        // that all the steps below run under it.
        QAbstractItemModelTester tester(view.list()->lines(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // bmp, tif+tiff, zzz: three lines.
        QCOMPARE(view.list()->elementCount(), 3);

        // The change finishes later, hence the wait before settling. It alters who opens bmp, not
        // which lines there are, so the count stays at three.
        model->setHandler(TestApps::app(QStringLiteral("Painter")), ext(QStringLiteral("bmp")));
        QVERIFY(Changes::waitForRefresh(*model));
        settle(view);
        QCOMPARE(view.list()->elementCount(), 3);

        model->setEnabled(true, ext(QStringLiteral("bmp")));
        settle(view);
        QVERIFY(view.list()->itemRow(element(*view.list(), QStringLiteral("bmp")))->row.enabled);

        // Of bmp, tif+tiff and zzz, only the joined line contains "ti", so three lines become one.
        model->setExtensionFilter(QStringLiteral("ti"));
        settle(view);
        QCOMPARE(view.list()->elementCount(), 1);
        // No extension here contains "q", so the list empties and the area under it has to appear.
        model->setExtensionFilter(QStringLiteral("q"));
        settle(view);
        QCOMPARE(view.list()->elementCount(), 0);
        QVERIFY(view.findChild<QWidget*>(QStringLiteral("elsewhere")));
        model->setExtensionFilter(QString());
        settle(view);
        QCOMPARE(view.list()->elementCount(), 3);
        // findChild() also returns hidden widgets, so the area must have left the object tree, not
        // merely be invisible.
        QVERIFY(!view.findChild<QWidget*>(QStringLiteral("elsewhere")));

        // The reload's result arrives later; settling before it is installed would check the old
        // lines once more.
        model->reload();
        ModelWorld::waitForInstall(*model);
        settle(view);
        QCOMPARE(view.list()->elementCount(), 3);
    }

    // A click ticks through the model; a Ctrl-click spreads the anchor's tick over the range.
    void ticksGoThroughTheModel()
    {
        ModelWorld world;
        const auto model = start(world, SidebarSelection::group(QStringLiteral("images")));
        model->setIsSelecting(true);
        GroupDetailView view(*model, model->group(QStringLiteral("images")), std::nullopt);
        view.resize(640, 480);
        view.show();
        TypeList& list = *view.list();
        // This plain click also sets the anchor for the Ctrl-click below.
        list.selection(element(list, QStringLiteral("bmp"))).click();
        QCOMPARE(EditorWorld::keys(model->selectedTargets()), words("bmp"));
        settle(view);
        // click() involves no keyboard, so Ctrl is supplied through this source. It stays in force
        // for the rest of the test.
        ClickModifiers::setSource([] { return Qt::KeyboardModifiers(Qt::ControlModifier); });
        list.selection(element(list, QStringLiteral("tif"))).click();
        // The range runs from the anchor bmp to the tif line, and that line stands for two
        // targets: one tick becomes three.
        QCOMPARE(EditorWorld::keys(model->selectedTargets()), words("bmp tif tiff"));
        settle(view);
        // zzz has no type: a click on it ticks nothing.
        list.selection(element(list, QStringLiteral("zzz"))).click();
        // Ctrl is still supplied here, so a range click that ends on zzz must leave the three
        // ticks as they were.
        QCOMPARE(EditorWorld::keys(model->selectedTargets()), words("bmp tif tiff"));
    }

    // A line's drag carries the targets of the moment it starts.
    void dragCarriesTheTicksOfTheMoment()
    {
        ModelWorld world;
        const auto model = start(world, SidebarSelection::group(QStringLiteral("images")));
        GroupDetailView view(*model, model->group(QStringLiteral("images")), std::nullopt);
        view.resize(640, 480);
        view.show();
        // The row is fetched once and asked twice with no settle() between, so its second answer
        // has to take in ticks made after it was fetched.
        const TypeItemRow* tif = view.list()->itemRow(element(*view.list(), QStringLiteral("tif")));
        // With nothing ticked, the line carries just its own two targets.
        QCOMPARE(EditorWorld::keys(tif->dragTargets()), words("tif tiff"));
        model->setEnabled(true, ext(QStringLiteral("tif")));
        model->setEnabled(true, ext(QStringLiteral("bmp")));
        // tif stands for every tick; tiff, unticked, for itself.
        QCOMPARE(EditorWorld::keys(tif->dragTargets()), words("bmp tif tiff"));
    }

    // The three flags are set independently; "shown" names the one overlay expected, empty for
    // none. A tick brings up the bar even outside tick mode, and in the last row the bar wins over
    // the progress.
    void overlayByState_data()
    {
        QTest::addColumn<bool>("selecting");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("applying");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nothing") << false << false << false << "";
        QTest::newRow("tick mode") << true << false << false << "bar";
        QTest::newRow("a tick") << false << true << false << "bar";
        QTest::newRow("a change") << false << false << true << "progress";
        QTest::newRow("a change in tick mode") << true << false << true << "bar";
    }

    void overlayByState()
    {
        QFETCH(bool, selecting);
        QFETCH(bool, ticked);
        QFETCH(bool, applying);
        QFETCH(QString, shown);
        ModelWorld world;
        const auto model = start(world, SidebarSelection::group(QStringLiteral("images")));
        GroupDetailView view(*model, model->group(QStringLiteral("images")), std::nullopt);
        view.resize(640, 480);
        view.show();
        model->setIsSelecting(selecting);
        if (ticked)
            model->setEnabled(true, ext(QStringLiteral("bmp")));
        // The change is deliberately not awaited before the checks, because the progress belongs
        // to a change still under way.
        if (applying)
            model->setHandler(TestApps::app(QStringLiteral("Painter")), ext(QStringLiteral("bmp")));
        settle(view);
        QCOMPARE(view.selectionBar()->isVisible(), shown == u"bar");
        QCOMPARE(view.progress()->isVisible(), shown == u"progress");
        if (shown == u"bar") {
            // When the bar takes the place of the progress, it has to report the running change
            // itself.
            QCOMPARE(view.selectionBar()->state().isApplying, applying);
            // Tick mode alone shows the bar with a count of 0; the "a tick" row gives 1.
            QCOMPARE(view.selectionBar()->state().count, ticked ? 1 : 0);
        }
        // Lets a started change finish before the model and its world are destroyed. The rows
        // without a change pass here too, so the wait must also succeed when nothing is running.
        QVERIFY(Changes::waitForChange(*model));
    }

    // Another sidebar selection leaves tick mode; Escape on the bar is Done: the shown rows lose their ticks.
    void tickModeEnds()
    {
        ModelWorld world;
        const auto model = start(world, SidebarSelection::group(QStringLiteral("images")));
        auto* view = new GroupDetailView(*model, model->group(QStringLiteral("images")), std::nullopt);
        ActiveWindow window(view);
        model->setIsSelecting(true);
        model->setEnabled(true, ext(QStringLiteral("bmp")));
        settle(*view);
        QVERIFY(view->selectionBar()->isVisible());
        // The key goes to the window, not to the bar, so Escape has to work without the test
        // having focused the bar.
        QTest::keyClick(&window.window(), Qt::Key_Escape);
        QVERIFY(!model->isSelecting());
        QVERIFY(!model->hasSelection());

        // Escape has already ended tick mode, so it is switched on again; otherwise the last check
        // would hold whatever select() did.
        model->setIsSelecting(true);
        model->select(SidebarSelection::group(QStringLiteral("docs")));
        QVERIFY(!model->isSelecting());
    }

    // The links under an empty list: eight, a line for the rest, and a click that shows the category with
    // the search kept.
    void elsewhereLinksOpenTheirCategory()
    {
        ModelWorld world;
        // "here" has no extensions, while c1 to c9 all hold md. A search for md therefore finds
        // nothing in "here" and nine categories elsewhere.
        QList<FileGroup> groups{category(QStringLiteral("here"), QStringLiteral("Here"), {})};
        for (int n = 1; n <= 9; ++n)
            groups.append(category(QStringLiteral("c%1").arg(n), QStringLiteral("Cat %1").arg(n),
                                   {ext(QStringLiteral("md"))}));
        world.writeGroups(groups);
        const auto model = world.start();
        model->select(SidebarSelection::group(QStringLiteral("here")));
        model->setExtensionFilter(QStringLiteral("md"));
        GroupDetailView view(*model, model->group(QStringLiteral("here")), std::nullopt);
        view.resize(640, 480);
        view.show();
        const QWidget* area = view.findChild<QWidget*>(QStringLiteral("elsewhere"));
        QVERIFY(area);
        const QList<LinkButton*> links = area->findChildren<LinkButton*>();
        QCOMPARE(links.size(), 8);
        // Nine categories match and eight have links, which leaves 9 - 8 = 1 for the closing line.
        QCOMPARE(area->findChild<QLabel*>(QStringLiteral("moreGroups"))->text(),
                 AppCopy::Category::moreGroups(1));
        // Index 2 is the third link, and the links are expected in the order of the groups, so it
        // leads to c3.
        links.at(2)->click();
        QTRY_COMPARE(model->selection(), std::optional(SidebarSelection::group(QStringLiteral("c3"))));
        QCOMPARE(model->extensionFilter(), QStringLiteral("md"));
    }

    // The row's tag is also the name under which the look is compared, so renaming a row changes
    // the reference it is held against.
    void pagesLookAsTheirReferences_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("selecting");
        QTest::newRow("category-page") << "images"
                                       << "" << false;
        QTest::newRow("category-page-ticking") << "images"
                                               << "" << true;
        QTest::newRow("catch-all-page") << "other"
                                        << "" << false;
        QTest::newRow("all-types-page") << "allTypes"
                                        << "" << false;
        QTest::newRow("app-page") << "app:Viewer"
                                  << "" << false;
        QTest::newRow("empty-page-elsewhere") << "archive"
                                              << "pdf" << false;
    }

    void pagesLookAsTheirReferences()
    {
        QFETCH(QString, page);
        QFETCH(QString, filter);
        QFETCH(bool, selecting);
        ModelWorld world;
        // The selection comes before tick mode because selecting another sidebar entry ends it, as
        // tickModeEnds() shows.
        const auto model = start(world, selectionOf(page));
        model->setExtensionFilter(filter);
        model->setIsSelecting(selecting);
        // One ticked row puts both a ticked and an unticked state into the picture.
        if (selecting)
            model->setEnabled(true, ext(QStringLiteral("bmp")));
        const auto view = viewOf(*model, page);
        view->resize(720, 520);
        view->show();
        // The window must be on screen and the page settled before its look is taken.
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        settle(*view);
        // An empty string means the look matches; otherwise the text says what failed and becomes
        // the test's message.
        const QString failure = lookFailure(*view, QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestGroupPaneView)
#include "tst_grouppaneview.moc"
