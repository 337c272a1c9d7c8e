#include "ShellWindowFixture.h"

#include "AddTypesField.h"
#include "ApplicationKeys.h"
#include "DetailRootView.h"
#include "JumpView.h"
#include "MainSplitViewController.h"
#include "MainToolbar.h"
#include "RunnerPicker.h"
#include "SelectionBar.h"
#include "SidebarModel.h"
#include "SidebarView.h"
#include "TypeList.h"
#include "WidgetTestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

// The whole main window built by the shell: its content per selection, its toolbar and the keys that reach
// it.
class TestWindow : public QObject
{
    Q_OBJECT

    // A click on the sidebar's line of that title.
    static void clickSidebarLine(Window& w, const QString& title)
    {
        auto* sidebar = qobject_cast<SidebarView*>(w.delegate->splitViewController()->sidebar());
        QVERIFY(sidebar);
        const QModelIndexList found = sidebar->lines()->match(
            sidebar->lines()->index(0, 0), Qt::DisplayRole, title, 1, Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!found.isEmpty());
        SidebarList* list = sidebar->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(found.first()).center());
        Window::turn();
    }

private Q_SLOTS:
    void tree_perSelection_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("golden");
        QTest::newRow("home") << QStringLiteral("dashboard") << QStringLiteral("window-home");
        QTest::newRow("all types") << QStringLiteral("allTypes") << QStringLiteral("window-alltypes");
        QTest::newRow("category") << QStringLiteral("group:notes") << QStringLiteral("window-category");
        QTest::newRow("app") << QStringLiteral("app:org.example.Editor") << QStringLiteral("window-app");
        QTest::newRow("profile") << QStringLiteral("profile:work") << QStringLiteral("window-profile");
    }
    void tree_perSelection()
    {
        QFETCH(QString, stored);
        QFETCH(QString, golden);
        Window w(stored);
        ShellWindow& window = w.window();
        auto* split = qobject_cast<MainSplitViewController*>(window.centralWidget());
        QVERIFY(split);
        QCOMPARE(w.delegate->splitViewController(), split);
        QVERIFY(window.findChild<QToolBar*>(QStringLiteral("MainToolbar")));
        const QString failure =
            WidgetTree::check(WidgetTree::dump(window), QStringLiteral(QUORVALEN_TEST_DATA_DIR "/golden/") +
                                                            golden + QStringLiteral(".txt"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void builtByTheShell()
    {
        Window w(QStringLiteral("group:notes"));
        ShellWindow& window = w.window();
        auto* split = qobject_cast<MainSplitViewController*>(window.centralWidget());
        QVERIFY(split);
        QCOMPARE(w.delegate->splitViewController(), split);
        QCOMPARE(w.delegate->mainToolbar()->toolbar()->parentWidget(), &window);
        QCOMPARE(w.delegate->mainToolbar()->window(), &window);
        QCOMPARE(w.delegate->mainToolbar()->shown(), words("record add select search"));
        QCOMPARE(split->detail()->pageKey(), QStringLiteral("group:notes"));
    }

    // The View menu's sidebar item collapses the sidebar and brings it back.
    void viewMenu_togglesTheSidebar()
    {
        Window w;
        MainSplitViewController* split = w.delegate->splitViewController();
        QVERIFY(split->sidebar()->isVisible());
        QMenu* view = w.window().menuBar()->actions()[2]->menu();
        view->actions()[0]->trigger();
        QVERIFY(!split->sidebar()->isVisible());
        view->actions()[0]->trigger();
        QVERIFY(split->sidebar()->isVisible());
        // The toolbar's own toggle does the same.
        qobject_cast<QToolButton*>(w.delegate->mainToolbar()->itemWidget(MainToolbar::fixed[0]))->click();
        QVERIFY(!split->sidebar()->isVisible());
    }

    // From home: Ctrl+P, letters of an extension, Down, Return: all types filtered to that extension, the
    // selection stored.
    void keys_jumpToAType()
    {
        Window w;
        waitUntilActive(w.window());
        QTest::keyClick(&w.window(), Qt::Key_P, Qt::ControlModifier);
        QVERIFY(w.model->isShowingJump());
        Window::turn();
        auto* jump = w.window().findChild<JumpView*>();
        QVERIFY(jump);
        QTRY_VERIFY(jump->isVisible());
        QTest::keyClicks(jump->queryField(), QStringLiteral("pd"));
        QTest::keyClick(jump->queryField(), Qt::Key_Down);
        QTest::keyClick(jump->queryField(), Qt::Key_Return);
        Window::turn();
        QVERIFY(!w.model->isShowingJump());
        QCOMPARE(w.model->selection(), std::optional(SidebarSelection::allTypes()));
        QCOMPARE(w.world.defaults->stringValue(QStringLiteral("sidebarSelection")),
                 QStringLiteral("allTypes"));
        QCOMPARE(w.model->extensionFilter(), QStringLiteral(".pdf"));
        QCOMPARE(w.delegate->mainToolbar()->searchField()->text(), QStringLiteral(".pdf"));
    }

    // A click on a profile in the sidebar leaves the focus on the sidebar (the profile page takes none);
    // Return there applies the profile, and does nothing for a profile without entries.
    void keys_returnAppliesTheProfileClickedInTheSidebar()
    {
        Window w;
        waitUntilActive(w.window());
        clickSidebarLine(w, QStringLiteral("Work"));
        QCOMPARE(w.model->selection(), std::optional(SidebarSelection::profile(QStringLiteral("work"))));
        QVERIFY(qobject_cast<QTreeView*>(QApplication::focusWidget()));
        QSignalSpy applying(w.model, &AppModel::isApplyingChanged);
        Window::press(Qt::Key_Return);
        QTRY_VERIFY(applying.size() >= 2);
        QVERIFY(!w.model->isApplying());
        QVERIFY(w.world.alerts->shown.isEmpty());

        clickSidebarLine(w, QStringLiteral("Empty"));
        QCOMPARE(w.model->selection(), std::optional(SidebarSelection::profile(QStringLiteral("empty"))));
        applying.clear();
        Window::press(Qt::Key_Return);
        Window::turn();
        QVERIFY(applying.isEmpty());
        QVERIFY(w.world.alerts->shown.isEmpty());
    }

    // The toolbar's add button opens the form with its field ready: letters typed at once land in it, and
    // Return adds them to the category, leaving the form open and empty for more.
    void keys_typedRightAfterTheAddPopoverOpens_areKept()
    {
        Window w(QStringLiteral("group:notes"));
        waitUntilActive(w.window());
        auto* add = qobject_cast<QToolButton*>(w.delegate->mainToolbar()->itemWidget(MainToolbar::addItem));
        QVERIFY(add);
        QTest::mouseClick(add, Qt::LeftButton);
        Window::type(QStringLiteral("png"));
        QVERIFY(QApplication::activePopupWidget());
        auto* field = QApplication::activePopupWidget()->findChild<AddTypesField*>();
        QVERIFY(field);
        QCOMPARE(field->field()->text(), QStringLiteral("png"));
        Window::press(Qt::Key_Return);
        QVERIFY(w.model->selectedGroup()->targets.contains(Target::ext(QStringLiteral("png"))));
        QVERIFY(field->isVisible());
        QCOMPARE(field->field()->text(), QString());
        Window::press(Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }

    // In a window at its minimum width, the selection bar of a category with one of two lines ticked (select
    // all and select none both shown) and an app of a long name keeps its items whole: the picker's caption
    // goes first, and the picker cuts its app's name rather than the bar its neighbours.
    void selectionBar_atTheMinimumWidth_keepsItsItemsReadable()
    {
        Window w(QStringLiteral("group:notes"), [](ModelWorld& world) {
            const AppRef suite = world.app(QStringLiteral("Office Suite With A Rather Long Name"));
            for (const QString& type : {QStringLiteral("text/plain"), QStringLiteral("text/markdown")})
                world.handlers(Association::contentType(type), {suite}, suite);
        });
        w.window().resize(w.window().minimumSize());
        waitUntilActive(w.window());
        QTest::mouseClick(w.delegate->mainToolbar()->itemWidget(MainToolbar::selectItem), Qt::LeftButton);
        Window::turn();
        auto* list = w.window().findChild<TypeList*>();
        QVERIFY(list);
        int line = 0;
        while (line < 8 && !list->elementRect(line).isValid())
            ++line;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->elementRect(line).center());
        Window::turn();
        auto* bar = w.window().findChild<SelectionBar*>();
        QVERIFY(bar && bar->isVisible());
        QTRY_VERIFY(bar->findChild<QWidget*>(QStringLiteral("selectNone"))->isVisible());
        QVERIFY(bar->findChild<QWidget*>(QStringLiteral("selectAll"))->isVisible());
        // The bar wants more than the pane gives it, so something has to give.
        const int room = bar->parentWidget()->width() - 32;
        QVERIFY(bar->sizeHint().width() > room);
        QTRY_COMPARE(bar->width(), room);

        QWidget* picker = bar->findChild<QWidget*>(QStringLiteral("barPicker"));
        QVERIFY(picker);
        for (QWidget* item : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (item->isVisible() && item != picker)
                QVERIFY2(item->width() >= item->sizeHint().width(), qPrintable(item->objectName()));
        }
        for (const QLabel* caption : picker->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (caption->isVisible())
                QVERIFY(caption->width() >= caption->sizeHint().width());
        }
        auto* runner = picker->findChild<RunnerPicker*>();
        QVERIFY(runner);
        QVERIFY(runner->width() >= runner->minimumSizeHint().width());
    }

    // Typed into the About panel, the application's keys work as in the main window: Ctrl+, shows the
    // settings, Ctrl+P the quick jump, Ctrl+Q quits, and Ctrl+W and Ctrl+M close and minimize the panel.
    void keys_workInTheAboutPanel_data() { addApplicationKeyRows(); }
    void keys_workInTheAboutPanel()
    {
        QFETCH(int, key);
        Window w;
        w.delegate->showAbout();
        QWidget* about = w.delegate->aboutWindow();
        QVERIFY(about);
        QVERIFY(QTest::qWaitForWindowActive(about));

        Window::press(Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(w.model->isShowingJump(), key == Qt::Key_P);
        QCOMPARE(w.app->terminated(), key == Qt::Key_Q);
        QCOMPARE(w.delegate->preferencesWindow() != nullptr, key == Qt::Key_Comma);
        QCOMPARE(about->isVisible(), key != Qt::Key_W);
        QCOMPARE(about->isMinimized(), key == Qt::Key_M);
    }

    // A second window after the first closed starts afresh: new toolbar, new content.
    void closeAndReopen_buildsAnew()
    {
        Window w;
        w.window().close();
        Window::turn();
        QVERIFY(!w.delegate->mainWindow());
        QVERIFY(!w.delegate->mainToolbar());
        w.model->setExtensionFilter(QStringLiteral("x"));
        Window::turn();
        w.delegate->showWindow();
        Window::turn();
        QVERIFY(w.delegate->splitViewController());
        QVERIFY(w.delegate->mainToolbar());
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestWindow)
#include "tst_window.moc"
