/*
 * Drives the quick jump palette through key presses, pointer moves and clicks, and checks both
 * what it shows and what it leaves in the app model. Most tests build a Palette, which fills a
 * ModelWorld, starts an AppModel from it, and opens a JumpView over a window that counts the
 * clicks reaching it. A jump is read back from the model's selection and extension filter, and an
 * open palette from its isShowingJump flag. A closing palette may delete itself at any turn of the
 * event loop, so tests that close one check the pointer before they touch the view.
 */
#include "SettingsTestSupport.h"

#include "AppCopy.h"
#include "JumpModel.h"
#include "JumpView.h"
#include "WidgetTestMain.h"

#include <QAbstractItemModelTester>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// A widget that counts the presses and context menus that reach it.
class PressRecorder : public QWidget
{
public:
    int presses = 0;
    int contextMenus = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        // Accepting ends the event here, so it does not travel on to the parent widget.
        event->accept();
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        ++contextMenus;
        event->accept();
    }
};

// A window made of one recorder.
class RecordingWindow : public QWidget
{
public:
    // Made without a parent; addWidget in the constructor hands it to this window, which then
    // deletes it.
    PressRecorder* area = new PressRecorder;

    RecordingWindow()
    {
        auto* layout = new QVBoxLayout(this);
        // Without margins the recorder fills the window, so a click anywhere inside lands on it
        // and is counted.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(area);
        resize(900, 650);
    }
};

// Profiles, apps and file types to jump to: "Work", "Home", "Workshop"; Editor (txt, xyz), Viewer (pdf),
// Writer (md, routed through Quorvalen); txt, pdf, md, png, xyz known.
void populate(ModelWorld& world)
{
    world.type(QStringLiteral("text/plain"), {QStringLiteral("txt")});
    world.type(QStringLiteral("application/pdf"), {QStringLiteral("pdf")});
    world.type(QStringLiteral("text/markdown"), {QStringLiteral("md")});
    world.type(QStringLiteral("image/png"), {QStringLiteral("png")});
    world.type(QStringLiteral("application/x-xyz"), {QStringLiteral("xyz")});
    const AppRef editor = world.app(QStringLiteral("Editor"));
    const AppRef viewer = world.app(QStringLiteral("Viewer"));
    const AppRef writer = world.app(QStringLiteral("Writer"));
    const AppRef self = world.app(QStringLiteral("Quorvalen"));
    using A = Association;
    world.handlers(A::contentType(QStringLiteral("text/plain")), {editor}, editor);
    world.handlers(A::contentType(QStringLiteral("application/x-xyz")), {editor}, editor);
    world.handlers(A::contentType(QStringLiteral("application/pdf")), {viewer}, viewer);
    // Both apps can open markdown and Quorvalen is the default, while the route below names
    // Writer. The .md entry is therefore expected to show Writer as its opener, not the default
    // handler.
    world.handlers(A::contentType(QStringLiteral("text/markdown")), {writer, self}, self);
    world.routes->set(writer, QStringLiteral("text/markdown"));
    // These five extensions are the rows the tests count on for the query ".", though not in this
    // order: md is third here and first in the list.
    world.discovery->found = {{QStringLiteral("txt"), QStringLiteral("pdf"), QStringLiteral("md"),
                               QStringLiteral("png"), QStringLiteral("xyz")},
                              {}};
    world.writeGroups(
        {category(QStringLiteral("notes"), QStringLiteral("Notes"),
                  {ext(QStringLiteral("txt")), ext(QStringLiteral("md"))}),
         category(QStringLiteral("docs"), QStringLiteral("Docs"),
                  {ext(QStringLiteral("pdf")), ext(QStringLiteral("xyz"))}),
         category(QStringLiteral("images"), QStringLiteral("Images"), {ext(QStringLiteral("png"))})});
    // "work" matches both Work and Workshop, which gives the tests a query with two rows. The ids
    // matter too, as a jump to Workshop is checked against p3.
    world.writeProfiles({Profile{QStringLiteral("p1"), QStringLiteral("Work"), {}},
                         Profile{QStringLiteral("p2"), QStringLiteral("Home"), {}},
                         Profile{QStringLiteral("p3"), QStringLiteral("Workshop"), {}}});
}

// The palette over a main window, presented while the model's flag is set, as the detail root presents it.
struct Palette
{
    // Members are destroyed in reverse order, so the main window goes before the model, and the
    // model before the world it was started from. Keep that order when adding members.
    ModelWorld world;
    std::unique_ptr<AppModel> model;
    RecordingWindow mainWindow;
    // A closed palette deletes itself once the event loop turns.
    QPointer<JumpView> view;

    Palette()
    {
        populate(world);
        model = world.start();
        activate(mainWindow);
        show();
    }

    // Also called a second time by a test that reopens the palette, so it must build everything a
    // showing needs: the flag, a new view and the wait. open() returns at once, unlike exec(),
    // which leaves the test free to send keys.
    void show()
    {
        model->setIsShowingJump(true);
        view = new JumpView(*model, &mainWindow);
        // The connection belongs to this one view, so an earlier palette still deletes itself
        // after a second show() has pointed the member at a new one.
        QObject::connect(view, &QDialog::finished, view, &QObject::deleteLater);
        view->open();
        waitUntilActive(*view);
    }

    // The palette still open: keys typed after it closed are a fault of the test.
    JumpView& openView() const
    {
        // QVERIFY returns from the function it stands in, which cannot work here because a
        // reference has to be returned. qFatal ends the program instead of letting a null view be
        // used.
        JumpView* open = view.data();
        if (!open)
            qFatal("The palette closed before a key was typed");
        return *open;
    }
    // Keys are sent to the query field, also the arrows, Return and Escape, because that is where
    // the focus is while the palette is in use.
    void type(const QString& text) { QTest::keyClicks(openView().queryField(), text); }
    void key(Qt::Key key) { QTest::keyClick(openView().queryField(), key); }
    QStringList ids() const
    {
        QStringList found;
        for (const JumpItem& item : view->entries()->items())
            found.append(item.id());
        return found;
    }
    // Moves the pointer over a row of the list.
    void hover(int row) const
    {
        QListView* list = view->list();
        // Lets the list finish its layout for the latest query; otherwise the row's rectangle
        // could be out of date.
        QCoreApplication::processEvents();
        // visualRect is in the viewport's coordinates, so the point is mapped to the palette
        // before it is sent to the palette's window.
        const QPoint inRow = list->visualRect(list->model()->index(row, 0)).center();
        // Through the window system: a move with no button pressed reaches a widget only that way.
        QTest::mouseMove(view->windowHandle(), list->viewport()->mapTo(view, inRow));
    }
};

} // namespace

// The quick jump palette: typing, the highlight, Return, Escape, the pointer, and clicks outside it.
class TestJump : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void model_underTheTesterWhileTyping()
    {
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        JumpModel entries(*model);
        // Made before the first query, so that it checks the model's signals and row counts
        // through every change below and reports a breach as a test failure.
        QAbstractItemModelTester tester(&entries, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The queries narrow a list, clear it, fill it with another kind of entry and end with no
        // match and with blanks, so rows come and go in different ways under the tester.
        for (const char* query : {"w", "wo", "work", "workshop", "", ".", ".p", "zzz", " \t"})
            entries.setQuery(QString::fromLatin1(query));
        entries.setQuery(QStringLiteral("."));
        QCOMPARE(entries.rowCount(), 5);
        QCOMPARE(entries.data(entries.index(0, 0)).toString(), QStringLiteral(".md"));
        QCOMPARE(entries.data(entries.index(0, 0), JumpModel::OpenerRole).toString(),
                 QStringLiteral("Writer"));
        QCOMPARE(entries.data(entries.index(0, 0), JumpModel::SymbolRole).toString(), QStringLiteral("doc"));
        QCOMPARE(entries.data(entries.index(0, 0), JumpModel::IdRole).toString(), QStringLiteral("type:md"));
        // A profile comes before an app even when the app is the closer match: Home only contains
        // the "e", while Editor begins with it.
        entries.setQuery(QStringLiteral("e"));
        QCOMPARE(entries.data(entries.index(0, 0)).toString(), QStringLiteral("Home"));
        QCOMPARE(entries.data(entries.index(0, 0), JumpModel::SymbolRole).toString(),
                 QStringLiteral("square.stack"));
        QCOMPARE(entries.data(entries.index(1, 0)).toString(), QStringLiteral("Editor"));
        QVERIFY(!entries.data(entries.index(1, 0), Qt::DecorationRole).value<QPixmap>().isNull());
        // A model change the list depends on reaches it.
        world.writeProfiles({Profile{QStringLiteral("p9"), QStringLiteral("Everything"), {}}});
        // The query is still "e" and is not set again. Row 0 can change from Home to Everything
        // only if the entries follow the reload on their own.
        model->reload();
        QCOMPARE(entries.data(entries.index(0, 0)).toString(), QStringLiteral("Everything"));
    }

    void typing_showsTheListOrNoMatches_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("divider");
        QTest::addColumn<bool>("noMatches");
        QTest::addColumn<int>("rows");
        QTest::newRow("nothing typed") << QString() << false << false << 0;
        // Blanks count as nothing typed: no divider and no message, unlike a real query without a
        // match.
        QTest::newRow("blanks only") << QStringLiteral(" \t ") << false << false << 0;
        QTest::newRow("matches") << QStringLiteral("work") << true << false << 2;
        QTest::newRow("no match") << QStringLiteral("zzz") << true << true << 0;
        QTest::newRow("markup as typed") << QStringLiteral("<b>") << true << true << 0;
    }

    void typing_showsTheListOrNoMatches()
    {
        QFETCH(QString, query);
        QFETCH(bool, divider);
        QFETCH(bool, noMatches);
        QFETCH(int, rows);
        Palette palette;
        // Set as a whole, since a tab sent as a key press would move the focus rather than enter
        // text.
        palette.view->queryField()->setText(query);
        QCOMPARE(palette.view->entries()->rowCount(), rows);
        QCOMPARE(child<QLabel>(*palette.view, "noMatches")->isVisible(), noMatches);
        QCOMPARE(palette.view->list()->isVisible(), rows > 0);
        // Labels and lists are frames as well, so findChildren returns more than dividers; only
        // visible horizontal lines are counted, and one is enough.
        int dividers = 0;
        for (const QFrame* frame : palette.view->findChildren<QFrame*>())
            dividers += frame->frameShape() == QFrame::HLine && frame->isVisible();
        QCOMPARE(dividers > 0, divider);
        // The list is exactly as tall as its rows, each taking its size hint plus 2. For "work",
        // with a hint of h, that is 2h + 4.
        if (rows > 0)
            QCOMPARE(palette.view->list()->height(), rows * (palette.view->list()->sizeHintForRow(0) + 2));
    }

    void arrows_wrapAround()
    {
        Palette palette;
        palette.type(QStringLiteral("."));
        QCOMPARE(palette.view->entries()->rowCount(), 5);
        // Five rows are numbered 0 to 4, so Up from row 0 must land on 4 and Down from 4 on 0.
        palette.key(Qt::Key_Up);
        QCOMPARE(palette.view->highlighted(), 4);
        palette.key(Qt::Key_Down);
        QCOMPARE(palette.view->highlighted(), 0);
        for (int step = 0; step < 4; ++step)
            palette.key(Qt::Key_Down);
        QCOMPARE(palette.view->highlighted(), 4);
        palette.key(Qt::Key_Down);
        QCOMPARE(palette.view->highlighted(), 0);
    }

    void arrows_withoutEntries_areLeftToOthers()
    {
        Palette palette;
        int seen = 0;
        // Counts the Down presses that the query field did not use and that went up to the
        // palette. With an empty list the press gets there; once "w" has entries it is used for
        // the highlight and the count stays at 1.
        struct Counter : QObject
        {
            int* seen;
            explicit Counter(int* counter)
                : seen(counter)
            {}
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::KeyPress &&
                    static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down)
                    ++*seen;
                // False passes the event on, so counting does not change how the palette behaves.
                return false;
            }
        } counter(&seen);
        palette.view->installEventFilter(&counter);
        palette.key(Qt::Key_Down);
        QCOMPARE(seen, 1);
        QCOMPARE(palette.view->highlighted(), 0);
        palette.type(QStringLiteral("w"));
        palette.key(Qt::Key_Down);
        QCOMPARE(seen, 1);
    }

    void return_jumpsToTheHighlightedEntry_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("downs");
        QTest::addColumn<SidebarSelection>("selection");
        QTest::addColumn<QString>("filter");
        // A file type has no sidebar entry of its own here: the jump selects all types and narrows
        // them with the extension filter.
        QTest::newRow("a file type: all types, filtered")
            << QStringLiteral("pd") << 0 << SidebarSelection::allTypes() << QStringLiteral(".pdf");
        QTest::newRow("an app") << QStringLiteral("view") << 0
                                << SidebarSelection::app(QStringLiteral("org.example.Viewer")) << QString();
        // Work is row 0 and Workshop row 1, so one Down before Return reaches p3.
        QTest::newRow("the second profile")
            << QStringLiteral("work") << 1 << SidebarSelection::profile(QStringLiteral("p3")) << QString();
    }

    void return_jumpsToTheHighlightedEntry()
    {
        QFETCH(QString, query);
        QFETCH(int, downs);
        QFETCH(SidebarSelection, selection);
        QFETCH(QString, filter);
        Palette palette;
        QPointer<JumpView> view = palette.view;
        palette.type(query);
        for (int step = 0; step < downs; ++step)
            palette.key(Qt::Key_Down);
        palette.key(Qt::Key_Return);
        QCOMPARE(palette.model->selection(), std::optional(selection));
        QCOMPARE(palette.model->extensionFilter(), filter);
        QVERIFY(!palette.model->isShowingJump());
        // The flag is cleared by the time the key press returns, but the view may take longer to
        // hide or go. The null check comes first because the view can be deleted while this waits.
        QTRY_VERIFY(view.isNull() || !view->isVisible());
    }

    void return_withNothingHighlighted_staysOpen()
    {
        Palette palette;
        palette.type(QStringLiteral("zzz"));
        palette.key(Qt::Key_Return);
        QVERIFY(palette.view->isVisible());
        QVERIFY(palette.model->isShowingJump());
    }

    void escape_closes()
    {
        Palette palette;
        palette.type(QStringLiteral("w"));
        palette.key(Qt::Key_Escape);
        QVERIFY(!palette.model->isShowingJump());
        QVERIFY(!palette.view || !palette.view->isVisible());
        // Escape must not jump, although "w" had entries to jump to.
        QCOMPARE(palette.model->selection(), std::optional(SidebarSelection::dashboard()));
    }

    void hoverThenTyping_highlightsTheFirstRowAgain()
    {
        Palette palette;
        palette.type(QStringLiteral("."));
        palette.hover(2);
        QCOMPARE(palette.view->highlighted(), 2);
        // The query is now ".p", which leaves rows 0 and 1 only, so a highlight kept at row 2
        // would point past the end. It goes back to 0 although the pointer has not moved.
        palette.type(QStringLiteral("p"));
        QCOMPARE(palette.view->highlighted(), 0);
        QCOMPARE(palette.ids(), QStringList({QStringLiteral("type:pdf"), QStringLiteral("type:png")}));
    }

    void click_jumpsToTheRow()
    {
        Palette palette;
        palette.type(QStringLiteral("."));
        QListView* list = palette.view->list();
        // Row 1 of the "." list is .pdf. It is clicked without being highlighted first, so the
        // jump must follow the clicked row.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(1, 0)).center());
        QCOMPARE(palette.model->selection(), std::optional(SidebarSelection::allTypes()));
        QCOMPARE(palette.model->extensionFilter(), QStringLiteral(".pdf"));
        QVERIFY(!palette.model->isShowingJump());
    }

    // Clicks go through the window system, as a real pointer's do.
    void clickInTheWindowBehind_closesAndReachesNothing_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("left") << Qt::LeftButton;
        QTest::newRow("right: no context menu either") << Qt::RightButton;
    }

    void clickInTheWindowBehind_closesAndReachesNothing()
    {
        QFETCH(Qt::MouseButton, button);
        Palette palette;
        QVERIFY(palette.view->isMonitoringClicks());
        // In the main window's coordinates: inside its 900 by 650 area, near the lower edge and
        // clear of the palette.
        const QPoint below(450, 600);
        QTest::mouseClick(palette.mainWindow.windowHandle(), button, {}, below);
        QVERIFY(!palette.model->isShowingJump());
        QVERIFY(!palette.view || !palette.view->isVisible());
        // The click that closes the palette is used up by it, so the window behind sees neither a
        // press nor a context menu.
        QCOMPARE(palette.mainWindow.area->presses, 0);
        QCOMPARE(palette.mainWindow.area->contextMenus, 0);
        // Once the palette is gone the window takes its clicks again.
        QTRY_VERIFY(!palette.view || !palette.view->isMonitoringClicks());
        QCoreApplication::processEvents();
        QTest::mouseClick(palette.mainWindow.windowHandle(), button, {}, below);
        // The recorder counts presses of either button, so one is expected in both data rows.
        QCOMPARE(palette.mainWindow.area->presses, 1);
    }

    void clickInThePalette_keepsItOpen()
    {
        Palette palette;
        QTest::mouseClick(palette.view->windowHandle(), Qt::LeftButton, {},
                          palette.view->queryField()->geometry().center());
        QVERIFY(palette.view->isVisible());
        QVERIFY(palette.model->isShowingJump());
    }

    void clickInAnotherWindowsSheet_passesOn()
    {
        Palette palette;
        RecordingWindow other;
        other.move(1000, 0);
        other.show();
        // Declared after its parent window, so it is destroyed first and takes itself off the
        // parent's list of children. The other way round, the parent would delete an object on the
        // stack.
        QDialog sheet(&other);
        auto* layout = new QVBoxLayout(&sheet);
        auto* area = new PressRecorder;
        area->setMinimumSize(200, 120);
        layout->addWidget(area);
        sheet.open();
        // The sheet must be on screen before a click is sent to its window handle.
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QTest::mouseClick(sheet.windowHandle(), Qt::LeftButton, {}, area->geometry().center());
        QCOMPARE(area->presses, 1);
        QVERIFY(palette.view->isVisible());
        QVERIFY(palette.model->isShowingJump());
    }

    void secondShowing_startsAfresh()
    {
        Palette palette;
        palette.type(QStringLiteral("."));
        palette.key(Qt::Key_Down);
        palette.key(Qt::Key_Escape);
        // The closed palette had a query and a highlight on row 1. None of it may carry over to
        // the new view, which also has to take the focus without a click.
        palette.show();
        QVERIFY(palette.view->queryField()->text().isEmpty());
        QCOMPARE(palette.view->highlighted(), 0);
        QVERIFY(!palette.view->list()->isVisible());
        QVERIFY(palette.view->queryField()->hasFocus());
        QCOMPARE(palette.view->queryField()->placeholderText(), AppCopy::Jump::placeholder());
    }

    void looks()
    {
        Palette palette;
        palette.type(QStringLiteral("e"));
        // Moves the highlight from Home to Editor, so the look is checked with a row other than
        // the first highlighted.
        palette.key(Qt::Key_Down);
        // An empty string means the look passed; otherwise the text is shown as the test's failure
        // message.
        const QString failure = lookFailure(*palette.view, QStringLiteral("jump"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

// TestJump uses Q_OBJECT inside a .cpp file, so the moc file has to be included after the class
// for its slots to be found and run.
QUORVALEN_WIDGET_TEST_MAIN(TestJump)
#include "tst_jump.moc"
