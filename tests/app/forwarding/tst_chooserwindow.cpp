/*
 * Drives the app chooser panel with synthetic keys, clicks and hover events and checks what it
 * answers, copies, reveals and shows. `show()` opens a panel whose callbacks write into a shared
 * `Asked` record, and the tests compare that record, the controller's state and child widgets
 * found by object name. `init()` builds a fresh world for each test, and `cleanup()` waits for the
 * panel to go before it frees that world, because the panel's file-reveal callback reaches into
 * it. A test that left its panel open would time out there, so many end with an Escape.
 */
#include "AppCopy.h"
#include "ChooserView.h"
#include "ForwardingWorld.h"
#include "GrabCheck.h"
#include "ShownText.h"
#include "WidgetTestMain.h"
#include "WidgetTree.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

namespace {

// Turns an installed app into the form a chooser stores. `toLocalFile()` gives an empty string for
// anything but a file URL, so the app has to be a local one.
Runner runner(const AppRef& app)
{
    return Runner(app.bundleID, app.url.toLocalFile(), app.name);
}

// One panel and every answer it gave.
struct Asked
{
    // The tests create the controller but never delete it. This pointer turns null once the
    // controller is gone, which several tests wait for, so it must not be dereferenced after that
    // wait.
    QPointer<ChooserWindowController> controller;
    // Shared with the callbacks, so a late answer still writes into live memory. An empty list
    // means no answer yet, while an entry of `std::nullopt` is an answer that names no app.
    std::shared_ptr<QList<std::optional<AppRef>>> answers = std::make_shared<QList<std::optional<AppRef>>>();
    std::shared_ptr<QList<Target>> revealed = std::make_shared<QList<Target>>();
    // Starts as true, so a false can only have been written by the answer callback.
    std::shared_ptr<bool> showingWhenAnswered = std::make_shared<bool>(true);
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in `_data` supplies the rows for the
// slot it is named after. `init()` and `cleanup()` run around every row, so rows share no world.
class TestChooserWindow : public QObject
{
    Q_OBJECT

private:
    // Opens a panel and returns without waiting for an answer. The apps keep their order, so the
    // row numbers and indexes in the tests are positions in `apps`, as long as all of them are
    // installed. Without `withReveal` the reveal callback stays empty, and the footer test expects
    // no settings button then.
    Asked show(const QList<AppRef>& apps, const QList<QUrl>& urls, bool withReveal = true,
               const QString& extension = QStringLiteral("pdf"))
    {
        Chooser chooser{Target::ext(extension), {}, {}};
        for (const AppRef& app : apps)
            chooser.apps.append(runner(app));
        Asked asked;
        // The lambdas capture these copies by value. A reference to the local `asked` would dangle
        // as soon as this method returns, long before the panel is answered.
        auto answers = asked.answers;
        auto revealed = asked.revealed;
        auto showing = asked.showingWhenAnswered;
        ChooserWindowController::Reveal reveal;
        if (withReveal)
            reveal = [revealed, answers](const Target& target) {
                // The answer comes first, then the reveal.
                QCOMPARE(answers->size(), 1);
                // A failing QCOMPARE returns from the lambda, so a reveal that comes before the
                // answer is not recorded here.
                revealed->append(target);
            };
        asked.controller = new ChooserWindowController(
            chooser, urls, *m_world->registry, TestApps::proxy(), reveal,
            [answers, showing](const std::optional<AppRef>& app) {
                // Records the answer first, then whether a panel still counts as showing at that
                // very moment. Reading it later in the test could not tell whether the panel was
                // gone before or after the answer went out.
                answers->append(app);
                *showing = ChooserWindowController::isShowing();
            },
            [this](const QList<QUrl>& files) { (void)m_world->workspace->reveal(files); });
        asked.controller->show();
        return asked;
    }
    QList<AppRef> threeApps() const
    {
        return {m_world->app(QStringLiteral("Viewer")), m_world->app(QStringLiteral("Reader")),
                m_world->app(QStringLiteral("Painter"))};
    }

private Q_SLOTS:
    void init() { m_world = std::make_unique<ForwardingWorld>(); }
    void cleanup()
    {
        // QTRY_VERIFY keeps the event loop running, which lets a pending deletion of the panel
        // happen. If a wait times out, the macro returns before the reset, and the next `init()`
        // replaces the old world.
        QTRY_VERIFY(!openPanel());
        QTRY_VERIFY(!ChooserWindowController::isShowing());
        m_world.reset();
    }

    // Each row gives a key with its modifiers and the command it must map to. The index is -1 for
    // every action except `OpenIndex`.
    void keyTable_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("index");
        using A = ChooserWindowController::KeyAction;
        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        const int alt = Qt::AltModifier;
        QTest::newRow("Up") << int(Qt::Key_Up) << none << int(A::Previous) << -1;
        QTest::newRow("Left") << int(Qt::Key_Left) << none << int(A::Previous) << -1;
        QTest::newRow("Down") << int(Qt::Key_Down) << none << int(A::Next) << -1;
        QTest::newRow("Right") << int(Qt::Key_Right) << none << int(A::Next) << -1;
        // Shift does not change what an arrow or Return does, and Alt does not change Return
        // either.
        QTest::newRow("Shift+Down") << int(Qt::Key_Down) << shift << int(A::Next) << -1;
        QTest::newRow("Return") << int(Qt::Key_Return) << none << int(A::OpenSelected) << -1;
        // The keypad modifier accompanies keypad keys and must not hide the command. The same
        // holds for a digit with Ctrl further down.
        QTest::newRow("keypad Enter")
            << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << int(A::OpenSelected) << -1;
        QTest::newRow("Shift+Return") << int(Qt::Key_Return) << shift << int(A::OpenSelected) << -1;
        QTest::newRow("Alt+Return") << int(Qt::Key_Return) << alt << int(A::OpenSelected) << -1;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << none << int(A::Cancel) << -1;
        QTest::newRow("a letter") << int(Qt::Key_A) << none << int(A::None) << -1;
        QTest::newRow("a digit alone") << int(Qt::Key_2) << none << int(A::None) << -1;
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << int(A::CopyPaths) << -1;
        // Alt is tolerated beside Ctrl here, but Shift is not: the next row expects no command at
        // all.
        QTest::newRow("Ctrl+Alt+C") << int(Qt::Key_C) << (ctrl | alt) << int(A::CopyPaths) << -1;
        QTest::newRow("Ctrl+Shift+C") << int(Qt::Key_C) << (ctrl | shift) << int(A::None) << -1;
        // A digit maps to its value less one, so Ctrl+1 gives index 0 and Ctrl+9 gives index 8.
        // Ctrl+0 has no position to name and maps to nothing.
        QTest::newRow("Ctrl+1") << int(Qt::Key_1) << ctrl << int(A::OpenIndex) << 0;
        QTest::newRow("Ctrl+9") << int(Qt::Key_9) << ctrl << int(A::OpenIndex) << 8;
        QTest::newRow("Ctrl+keypad 2")
            << int(Qt::Key_2) << (ctrl | int(Qt::KeypadModifier)) << int(A::OpenIndex) << 1;
        QTest::newRow("Ctrl+0") << int(Qt::Key_0) << ctrl << int(A::None) << -1;
        // Ctrl takes the plain commands away: Return, Escape and Up all map to nothing while it is
        // held.
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << ctrl << int(A::None) << -1;
        QTest::newRow("Ctrl+Escape") << int(Qt::Key_Escape) << ctrl << int(A::None) << -1;
        QTest::newRow("Ctrl+Up") << int(Qt::Key_Up) << ctrl << int(A::None) << -1;
        // Where Shift+1 types an exclamation mark, Qt reports that character as the key, so the
        // mapping sees no digit.
        QTest::newRow("Ctrl+Shift+1 types !") << int(Qt::Key_Exclam) << (ctrl | shift) << int(A::None) << -1;
    }
    void keyTable()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, action);
        QFETCH(int, index);
        // The mapping depends on the key and modifiers alone, so it is tested without any panel.
        const ChooserWindowController::KeyCommand command =
            ChooserWindowController::command(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(int(command.action), action);
        QCOMPARE(command.index, index);
    }

    // Of the four runners, Quorvalen's own app and the one that is not installed drop out. Viewer
    // was listed twice and stays twice, so the offer is [viewer, viewer] with index 0 selected.
    void offeredApps_areTheInstalledOnesButQuorvalen_duplicatesKept()
    {
        const AppRef viewer = m_world->app(QStringLiteral("Viewer"));
        const AppRef gone = TestApps::app(QStringLiteral("Gone"));
        Chooser chooser{Target::ext(QStringLiteral("pdf")),
                        {runner(TestApps::app(QStringLiteral("Quorvalen"))), runner(viewer), runner(gone),
                         runner(viewer)},
                        {}};
        // This controller lives on the stack and is never shown, so the last check proves that
        // building one does not yet count as a showing panel.
        ChooserWindowController controller(chooser, {}, *m_world->registry, TestApps::proxy(), {}, {});
        QCOMPARE(controller.state().apps(), (QList<AppRef>{viewer, viewer}));
        QCOMPARE(controller.state().selected(), 0);
        // With no files to name, the name is the extension with its dot.
        QCOMPARE(controller.state().name(), QStringLiteral(".pdf"));
        QVERIFY(!ChooserWindowController::isShowing());
    }

    // With three apps the selection runs 0, Up to 2, Down to 0, Left to 2, Right to 0 and Right to
    // 1, so Return must answer with the app at index 1.
    void arrows_wrapAround_andReturnPicksTheSelected()
    {
        const QList<AppRef> apps = threeApps();
        const Asked asked = show(apps, {ForwardingWorld::file(QStringLiteral("/a/x.pdf"))});
        QVERIFY(ChooserWindowController::isShowing());
        QWidget* panel = openPanel();
        QVERIFY(panel);
        // This reference is good only as long as the controller lives, so it is not read after
        // Return has answered.
        ChooserState& state = asked.controller->state();
        QTest::keyClick(panel, Qt::Key_Up);
        QCOMPARE(state.selected(), 2);
        QTest::keyClick(panel, Qt::Key_Down);
        QCOMPARE(state.selected(), 0);
        QTest::keyClick(panel, Qt::Key_Left);
        QCOMPARE(state.selected(), 2);
        QTest::keyClick(panel, Qt::Key_Right);
        QTest::keyClick(panel, Qt::Key_Right);
        QCOMPARE(state.selected(), 1);
        QTest::keyClick(panel, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(*asked.answers, (QList<std::optional<AppRef>>{apps.at(1)}));
        // The panel had already stopped counting as showing when the answer callback ran.
        QCOMPARE(*asked.showingWhenAnswered, false);
        QTRY_VERIFY(!asked.controller);
    }

    void oneAnswerPerPanel_whateverComesAfter()
    {
        const QList<AppRef> apps = threeApps();
        // A second window that receives a key after the panel was answered. A panel still
        // listening to the application's keys would take it as a second pick.
        QWidget other;
        other.show();
        const Asked asked = show(apps, {});
        // Escape may delete the panel, so the pointer is guarded and tested before the late
        // `close()`.
        QPointer<QWidget> panel = openPanel();
        // An index without an app is swallowed without effect.
        QTest::keyClick(panel, Qt::Key_7, Qt::ControlModifier);
        // Ctrl+7 asks for index 6, while three apps have only 0 to 2. The question must stay open
        // for the Escape that follows.
        QVERIFY(asked.answers->isEmpty());
        QTest::keyClick(panel, Qt::Key_Escape);
        QCOMPARE(asked.answers->size(), 1);
        QCOMPARE(asked.answers->first(), std::nullopt);
        // Later keys, a late close and a late click reach nobody.
        if (panel)
            panel->close();
        QTest::keyClick(&other, Qt::Key_2, Qt::ControlModifier);
        // Waiting until the controller is gone gives anything still queued its chance to answer,
        // so the count after it is final.
        QTRY_VERIFY(!asked.controller);
        QCOMPARE(asked.answers->size(), 1);
    }

    void closeButton_answersNothingOnce()
    {
        const Asked asked = show(threeApps(), {});
        QWidget* panel = openPanel();
        // `close()` returns true only when the widget accepts the close event, so the panel may
        // not refuse it.
        QVERIFY(panel->close());
        QCOMPARE(*asked.answers, (QList<std::optional<AppRef>>{std::nullopt}));
        QTRY_VERIFY(!asked.controller);
        // Counted again after the controller's end, to catch a second answer given while it is
        // torn down.
        QCOMPARE(asked.answers->size(), 1);
    }

    void ctrlDigit_picksByPosition_ctrlZeroAndCtrlShiftCPassOn()
    {
        const QList<AppRef> apps = threeApps();
        const Asked asked = show(apps, {ForwardingWorld::file(QStringLiteral("/a/x.pdf"))});
        QWidget* panel = openPanel();
        // The clipboard gets a known text first, so finding it unchanged proves that Ctrl+Shift+C
        // copied nothing.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(panel, Qt::Key_0, Qt::ControlModifier);
        QTest::keyClick(panel, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        QVERIFY(asked.answers->isEmpty());
        QTest::keyClick(panel, Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(*asked.answers, (QList<std::optional<AppRef>>{apps.at(1)}));
    }

    void noApps_onlyEscapeAnswers()
    {
        // The chooser stores one runner, but its app is not installed, so the panel opens with an
        // empty offer and shows the `noApps` label.
        const Asked asked = show({TestApps::app(QStringLiteral("Gone"))}, {});
        QWidget* panel = openPanel();
        QVERIFY(panel->findChild<QLabel*>(QStringLiteral("noApps")));
        for (const int key : {int(Qt::Key_Down), int(Qt::Key_Return), int(Qt::Key_Enter)})
            QTest::keyClick(panel, Qt::Key(key));
        // Ctrl+1 asks for index 0, which an empty offer does not have either.
        QTest::keyClick(panel, Qt::Key_1, Qt::ControlModifier);
        QVERIFY(asked.answers->isEmpty());
        // The selection reads 0 even with nothing to select, so a value of 0 does not prove that
        // there is an app at that index.
        QCOMPARE(asked.controller->state().selected(), 0);
        QTest::keyClick(panel, Qt::Key_Escape);
        QCOMPARE(*asked.answers, (QList<std::optional<AppRef>>{std::nullopt}));
    }

    // The copied text: every path in order, one per line, none after the last; the panel stays open.
    void ctrlC_copiesThePaths_andLeavesThePanelOpen()
    {
        const Asked asked = show(threeApps(), {ForwardingWorld::file(QStringLiteral("/a/x.pdf")),
                                               ForwardingWorld::file(QStringLiteral("/b/y with space.pdf"))});
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(openPanel(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/a/x.pdf\n/b/y with space.pdf"));
        QVERIFY(openPanel());
        QVERIFY(asked.answers->isEmpty());
        // No files give an empty text, not a lone line break.
        QCOMPARE(ChooserState::pathsText({}), QString());
        QTest::keyClick(openPanel(), Qt::Key_Escape);
    }

    // Keys typed into the panel are its own, before any shortcut, even one of the whole application; keys
    // typed into another window that is the active one are that window's.
    void keys_areThePanelsOnlyWhileItIsTheActiveWindow()
    {
        QMainWindow main;
        main.setWindowTitle(QStringLiteral("Main"));
        auto* copy = main.menuBar()->addMenu(QStringLiteral("Edit"))->addAction(QStringLiteral("Copy"));
        copy->setShortcut(QKeySequence::Copy);
        // An application-wide shortcut can fire from any of the program's windows. With a narrower
        // context, the zero count below would prove nothing about the panel.
        copy->setShortcutContext(Qt::ApplicationShortcut);
        QSignalSpy copied(copy, &QAction::triggered);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        const Asked asked = show(threeApps(), {ForwardingWorld::file(QStringLiteral("/a/x.pdf"))});
        QWidget* panel = openPanel();
        // Which window gets the keys depends on which one is active, so the test waits for
        // activation before typing, here and again for the main window.
        QVERIFY(QTest::qWaitForWindowActive(panel));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        // Sent to the window handle instead of the widget, so that the key comes in through Qt's
        // window-system event path, as a real one does.
        QTest::keyClick(panel->windowHandle(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/a/x.pdf"));
        QCOMPARE(copied.size(), 0);

        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QTest::keyClick(main.windowHandle(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(copied.size(), 1);
        // In the panel, Down would move the selection to 1, Return would pick an app and Escape
        // would cancel. The unchanged state below shows that it saw none of them, nor the Ctrl+1.
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Return, Qt::Key_Escape})
            QTest::keyClick(main.windowHandle(), key);
        QTest::keyClick(main.windowHandle(), Qt::Key_1, Qt::ControlModifier);
        QVERIFY(asked.answers->isEmpty());
        QCOMPARE(asked.controller->state().selected(), 0);
        QVERIFY(openPanel());
        QTest::keyClick(panel, Qt::Key_Escape);
        QCOMPARE(*asked.answers, (QList<std::optional<AppRef>>{std::nullopt}));
    }

    // The settings button counts as an answer without an app. The order is checked inside the
    // reveal callback of `show()`, which demands exactly one recorded answer before it stores the
    // target.
    void settingsButton_answersNothing_thenReveals()
    {
        const Asked asked = show(threeApps(), {ForwardingWorld::file(QStringLiteral("/a/x.pdf"))});
        auto* settings = openPanel()->findChild<QToolButton*>(QStringLiteral("settings"));
        QVERIFY(settings);
        QCOMPARE(settings->toolTip(), AppCopy::Chooser::settings(QStringLiteral(".pdf")));
        // `click()` runs the connected handlers before it returns, so both results are checked
        // without a wait.
        settings->click();
        QCOMPARE(*asked.answers, (QList<std::optional<AppRef>>{std::nullopt}));
        QCOMPARE(*asked.revealed, QList<Target>{Target::ext(QStringLiteral("pdf"))});
    }

    // ---- The view.

    void rows_showIconNameAndHint_tenthWithout()
    {
        // Ten apps are one more than Ctrl+1 to Ctrl+9 can reach.
        QList<AppRef> apps;
        for (int i = 1; i <= 10; ++i)
            apps.append(m_world->app(QStringLiteral("App%1").arg(i)));
        const Asked asked = show(apps, {ForwardingWorld::file(QStringLiteral("/a/x.pdf"))});
        QWidget* panel = openPanel();
        for (int i = 0; i < 10; ++i) {
            auto* row = panel->findChild<QWidget*>(QStringLiteral("chooserRow%1").arg(i));
            QVERIFY(row);
            QCOMPARE(row->findChild<QLabel*>(QStringLiteral("name"))->text(), apps.at(i).name);
            QVERIFY(!row->findChild<QLabel*>(QStringLiteral("icon"))->pixmap().isNull());
            // Row 8 shows Ctrl+9. Row 9 has no hint label at all, not an empty one, so the lookup
            // gives null there.
            auto* hint = row->findChild<QLabel*>(QStringLiteral("hint"));
            if (i < 9)
                QCOMPARE(hint->text(), QStringLiteral("Ctrl+%1").arg(i + 1));
            else
                QVERIFY(!hint);
        }
        QCOMPARE(panel->width(), ChooserView::width);
        QTest::keyClick(panel, Qt::Key_Escape);
    }

    void hoveringARow_selectsIt_andReturnPicksIt_clickPicks()
    {
        const QList<AppRef> apps = threeApps();
        const Asked asked = show(apps, {});
        QWidget* panel = openPanel();
        auto* third = panel->findChild<QWidget*>(QStringLiteral("chooserRow2"));
        auto* first = panel->findChild<QWidget*>(QStringLiteral("chooserRow0"));
        // Taken while row 0 is selected, so this is the hint's colour in an unselected row.
        const QColor before =
            third->findChild<QLabel*>(QStringLiteral("hint"))->palette().color(QPalette::WindowText);
        // The enter event is built by hand and sent straight to the row, so the test does not
        // depend on where the real pointer is.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), third->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(third, &enter);
        QCOMPARE(asked.controller->state().selected(), 2);
        const QColor after =
            third->findChild<QLabel*>(QStringLiteral("hint"))->palette().color(QPalette::WindowText);
        // Selection shows in the hint as well: its colour becomes less transparent.
        QVERIFY(after.alphaF() > before.alphaF());
        QTest::keyClick(panel, Qt::Key_Return);
        QCOMPARE(*asked.answers, (QList<std::optional<AppRef>>{apps.at(2)}));
        Q_UNUSED(first);

        // The first panel was answered by Return, so the new one is looked up again and `panel` is
        // not reused.
        const Asked clicked = show(apps, {});
        QTest::mouseClick(openPanel()->findChild<QWidget*>(QStringLiteral("chooserRow1")), Qt::LeftButton);
        QCOMPARE(*clicked.answers, (QList<std::optional<AppRef>>{apps.at(1)}));
    }

    // The badge counts the files beyond the first, so three files give "+2", while one file or
    // none gives no badge.
    void footer_pathBadgeAndButtons_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<bool>("withReveal");
        QTest::addColumn<QString>("badge");
        QTest::newRow("no file") << QStringList() << true << QString();
        QTest::newRow("one file") << QStringList{QStringLiteral("/a/x.pdf")} << true << QString();
        QTest::newRow("three files, no settings")
            << QStringList{QStringLiteral("/a/x.pdf"), QStringLiteral("/b/y.pdf"), QStringLiteral("/c/z.pdf")}
            << false << QStringLiteral("+2");
    }
    void footer_pathBadgeAndButtons()
    {
        QFETCH(QStringList, paths);
        QFETCH(bool, withReveal);
        QFETCH(QString, badge);
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        const Asked asked = show(threeApps(), urls, withReveal);
        QWidget* panel = openPanel();
        auto* path = panel->findChild<QLabel*>(QStringLiteral("path"));
        QCOMPARE(shownToolTip(path->toolTip()), paths.isEmpty() ? QString() : paths.first());
        auto* shownBadge = panel->findChild<QLabel*>(QStringLiteral("moreFiles"));
        // A missing badge and an empty one compare alike here, both as an empty text.
        QCOMPARE(shownBadge ? shownBadge->text() : QString(), badge);
        QCOMPARE(panel->findChild<QToolButton*>(QStringLiteral("settings")) != nullptr, withReveal);
        auto* reveal = panel->findChild<QToolButton*>(QStringLiteral("revealFiles"));
        QCOMPARE(reveal->toolTip(), AppCopy::Chooser::revealInFinder());
        reveal->click();
        // One click makes exactly one call with the whole list. In the row without files that is
        // still one call, with an empty list.
        QCOMPARE(m_world->workspace->reveals, QList<QList<QUrl>>{urls});
        // Revealing the files is no answer, so the panel must still be open.
        QVERIFY(openPanel());
        // With several files the title names only the first. Without any it falls back to the
        // extension.
        QCOMPARE(panel->findChild<QLabel*>(QStringLiteral("title"))->text(),
                 AppCopy::Chooser::title(paths.isEmpty() ? QStringLiteral(".pdf") : QStringLiteral("x.pdf")));
        QTest::keyClick(panel, Qt::Key_Escape);
    }

    void longPath_isCutInTheMiddle_onOneLine()
    {
        // The path comes to 278 characters (6 + 12 × 22 + 8), far too long for the label, so its
        // middle has to go while both ends stay readable.
        const QString deep = QStringLiteral("/start") +
                             QStringLiteral("/very long folder name").repeated(12) +
                             QStringLiteral("/end.pdf");
        const Asked asked = show(threeApps(), {QUrl::fromLocalFile(deep)});
        auto* path = openPanel()->findChild<QLabel*>(QStringLiteral("path"));
        QVERIFY(path->text().startsWith(QStringLiteral("/start")));
        QVERIFY(path->text().endsWith(QStringLiteral("end.pdf")));
        // U+2026 is the ellipsis character that marks the cut. The tool tip still has to give the
        // whole path.
        QVERIFY(path->text().contains(QChar(0x2026)));
        QCOMPARE(shownToolTip(path->toolTip()), deep);
        QTest::keyClick(openPanel(), Qt::Key_Escape);
    }

    void copyButton_staysACheckMark_ctrlCLeavesIt()
    {
        const Asked asked = show(threeApps(), {QUrl::fromLocalFile(QStringLiteral("/a/x.pdf"))});
        auto* view = openPanel()->findChild<ChooserView*>();
        QTest::keyClick(openPanel(), Qt::Key_C, Qt::ControlModifier);
        QVERIFY(!view->didCopy());
        // Taken after Ctrl+C and before the click, so it is the button's ordinary icon.
        const QImage plain =
            openPanel()->findChild<QToolButton*>(QStringLiteral("copyPaths"))->icon().pixmap(16).toImage();
        // Ctrl+C has already put this same path on the clipboard. Without clearing it, the check
        // after the click would pass even if the button copied nothing.
        QGuiApplication::clipboard()->clear();
        openPanel()->findChild<QToolButton*>(QStringLiteral("copyPaths"))->click();
        QVERIFY(view->didCopy());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/a/x.pdf"));
        // QIcon has no equality operator, so the rendered pixels are compared.
        QVERIFY(
            openPanel()->findChild<QToolButton*>(QStringLiteral("copyPaths"))->icon().pixmap(16).toImage() !=
            plain);
        QVERIFY(openPanel());
        QTest::keyClick(openPanel(), Qt::Key_Escape);
    }

    void panel_looksAsItShould()
    {
        // Two files bring the count badge into the compared view, "+1" by the rule the footer test
        // checks.
        const Asked asked =
            show(threeApps(), {QUrl::fromLocalFile(QStringLiteral("/home/user/Documents/report.pdf")),
                               QUrl::fromLocalFile(QStringLiteral("/home/user/b.pdf"))});
        auto* view = openPanel()->findChild<ChooserView*>();
        QUORVALEN_COMPARE_TREE(*view, "chooser-view");
        QUORVALEN_VERIFY_GRAB(view, "chooser-view");
        QTest::keyClick(openPanel(), Qt::Key_Escape);
    }

private:
    // Replaced for each test. The callback in `show()` reaches it through `this`, so it has to
    // outlive any open panel.
    std::unique_ptr<ForwardingWorld> m_world;
};

QUORVALEN_WIDGET_TEST_MAIN(TestChooserWindow)
#include "tst_chooserwindow.moc"
