#include "ShellWindowFixture.h"

#include "AddTypesField.h"
#include "AppCopy.h"
#include "AppDelegate.h"
#include "AppIconCache.h"
#include "AppModelShellAdapter.h"
#include "AppPickerList.h"
#include "AppPickerModel.h"
#include "Appearance.h"
#include "ApplicationKeys.h"
#include "ApplicationPanel.h"
#include "ChooserSheet.h"
#include "DashboardView.h"
#include "DesktopWorkspace.h"
#include "DetailRootView.h"
#include "FileDialogPanels.h"
#include "FixtureApps.h"
#include "GrabCheck.h"
#include "GroupDetailView.h"
#include "HomeSection.h"
#include "HomeTile.h"
#include "JumpModel.h"
#include "JumpView.h"
#include "LinuxPlatform.h"
#include "MainSplitViewController.h"
#include "MainToolbar.h"
#include "MenuButton.h"
#include "PickerItem.h"
#include "Popover.h"
#include "RunnerPicker.h"
#include "SelectionBar.h"
#include "ShellDoubles.h"
#include "ShellWindow.h"
#include "SidebarClick.h"
#include "SidebarModel.h"
#include "SidebarView.h"
#include "TypeList.h"
#include "WebRoutingView.h"
#include "WhenShown.h"
#include "WidgetTestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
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
        ::clickSidebarLine(*w.delegate, title);
        Window::turn();
    }

    // A click on the app of the type line whose id holds `type`, as a person opens its app picker; the list,
    // or none when the page or the line is not there.
    static TypeList* clickAppOfLine(Window& w, const QString& type)
    {
        auto* page = w.window().findChild<GroupDetailView*>();
        if (!page)
            return nullptr;
        TypeList* list = page->list();
        int element = 0;
        while (element < list->elementCount() && !list->elementId(element).contains(type))
            ++element;
        const QRect line = list->elementRect(element);
        if (!line.isValid())
            return nullptr;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(line.right() - 40, line.center().y()));
        return list;
    }

    // A click on the app of the type line whose id holds `type`, and the picker that opens, once it has the
    // keyboard; none when the line or the picker is not there.
    static Popover* openPicker(Window& w, const QString& type)
    {
        TypeList* list = clickAppOfLine(w, type);
        if (!list || !list->picker() || !QTest::qWaitForWindowActive(list->picker()))
            return nullptr;
        return list->picker();
    }

    // `count` apps named "Reader 0" and on that open PDF files, the last of them the default.
    static QList<AppRef> readers(ModelWorld& world, int count)
    {
        QList<AppRef> apps;
        for (int i = 0; i < count; ++i)
            apps.append(world.app(QStringLiteral("Reader %1").arg(i)));
        world.handlers(Association::contentType(QStringLiteral("application/pdf")), apps, apps.last());
        return apps;
    }

    // The app lines of an open picker that are drawn highlighted, as the screen shows them: a line's
    // highlight lies 4 px inside the list's edges, so a highlighted line differs there from the list's own
    // edge.
    static QList<int> highlightedRows(Popover& popover, AppPickerList& picker)
    {
        const QImage shown = popover.grab().toImage();
        QList<int> rows;
        for (int row = 0; row < picker.model()->rowCount(); ++row) {
            const QRect line = picker.listView()->visualRect(picker.model()->index(row));
            const QPoint centre = picker.listView()->viewport()->mapTo(&popover, line.center());
            const QPoint edge = picker.listView()->viewport()->mapTo(&popover, QPoint(line.left() + 1, 0));
            const QPoint inside = picker.listView()->viewport()->mapTo(&popover, QPoint(line.left() + 7, 0));
            const qreal ratio = shown.devicePixelRatio();
            const auto at = [&](int x) { return shown.pixel(QPoint(x, centre.y()) * ratio); };
            if (at(inside.x()) != at(edge.x()))
                rows.append(row);
        }
        return rows;
    }

    // How much one point of a grab stands out from another, as WCAG measures contrast.
    static double contrastAt(const QImage& shown, const QPoint& a, const QPoint& b)
    {
        const qreal ratio = shown.devicePixelRatio();
        return Appearance::contrast(QColor(shown.pixel(a * ratio)), QColor(shown.pixel(b * ratio)));
    }

    // How much an entry of an open picker stands out inside its rounded row from the list's own edge: 1 when
    // it is not drawn highlighted.
    static double entryHighlight(Popover& popover, const QWidget& entry)
    {
        const QPoint edge = entry.mapTo(&popover, QPoint(1, entry.height() / 2));
        return contrastAt(popover.grab().toImage(), edge + QPoint(PickerItem::outerHorizontal + 2, 0), edge);
    }

    // The entries under the apps of an open picker, in their order.
    static QList<PickerItem*> entries(const AppPickerList& picker)
    {
        QList<PickerItem*> shown;
        for (PickerItem* item : picker.findChildren<PickerItem*>())
            if (item->isVisibleTo(&picker))
                shown.append(item);
        std::sort(shown.begin(), shown.end(),
                  [](const PickerItem* a, const PickerItem* b) { return a->y() < b->y(); });
        return shown;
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

    // Apps show their own icons in the picker, as the running program installs the desktop's icons: one named
    // in the hicolor theme (the platform here names no icon theme), one whose entry names an image file.
    void picker_showsTheAppsOwnIcons()
    {
        const QColor painterIcon(255, 0, 255);
        const QColor sketchIcon(0, 255, 255);
        FixtureApps::Entry painter{QStringLiteral("org.example.Painter"), QStringLiteral("Painter"), {}};
        painter.icon = painter.id;
        FixtureApps::installThemeIcon(painter.id, painterIcon);
        FixtureApps::Entry sketch{QStringLiteral("org.example.Sketch"), QStringLiteral("Sketch"), {}};
        sketch.icon = FixtureApps::writeIconFile(TestHome::root() + QStringLiteral("/icon files/sketch.png"),
                                                 sketchIcon);
        const QList<AppRef> apps{
            AppRef{painter.id, painter.name, QUrl::fromLocalFile(FixtureApps::install(painter))},
            AppRef{sketch.id, sketch.name, QUrl::fromLocalFile(FixtureApps::install(sketch))}};
        const PlatformPorts ports = LinuxPlatform::ports();
        AppIconCache::installDesktop(std::make_shared<DesktopWorkspace>(ports.handlers, ports.bundles));

        Window w(QStringLiteral("group:docs"), [&apps](ModelWorld& world) {
            for (const AppRef& app : apps)
                world.registry->addApp(app);
            world.handlers(Association::contentType(QStringLiteral("application/pdf")), apps, apps.first());
        });
        waitUntilActive(w.window());
        TypeList* list = clickAppOfLine(w, QStringLiteral("pdf"));
        QVERIFY(list);
        QVERIFY(list->picker());
        auto* picker = qobject_cast<AppPickerList*>(list->picker()->content());
        QVERIFY(picker);
        QVERIFY(QTest::qWaitForWindowExposed(list->picker()));
        const QImage shown = picker->listView()->grab().toImage();
        QVERIFY2(FixtureApps::pixelsOf(shown, painterIcon) >= 100, "Painter's themed icon is not shown");
        QVERIFY2(FixtureApps::pixelsOf(shown, sketchIcon) >= 100, "Sketch's icon file is not shown");
    }

    // A type's app picker takes the keyboard as the desktop's lists do, short (no filter field) or long: Down
    // and Up move a highlight over the apps, from none at first, and Return gives the type the highlighted
    // app; Escape closes the picker and changes nothing.
    void keys_pickAnAppForAType_data()
    {
        QTest::addColumn<int>("apps");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("picked");
        const QStringList downDownReturn{QStringLiteral("Down"), QStringLiteral("Down"),
                                         QStringLiteral("Return")};
        QTest::newRow("three apps: Down Down Return") << 3 << downDownReturn << 1;
        QTest::newRow("seven apps, filtered: Down Down Return") << 7 << downDownReturn << 1;
        QTest::newRow("three apps: Up from none is the last, Up again the one above")
            << 3 << QStringList{QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Return")} << 1;
        QTest::newRow("seven apps: back Up to the first")
            << 7
            << QStringList{QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Up"),
                           QStringLiteral("Return")}
            << 0;
        QTest::newRow("three apps: Escape")
            << 3 << QStringList{QStringLiteral("Down"), QStringLiteral("Escape")} << -1;
        QTest::newRow("seven apps: Escape")
            << 7 << QStringList{QStringLiteral("Down"), QStringLiteral("Escape")} << -1;
    }
    void keys_pickAnAppForAType()
    {
        QFETCH(int, apps);
        QFETCH(QStringList, keys);
        QFETCH(int, picked);
        const Association pdf = Association::contentType(QStringLiteral("application/pdf"));
        QList<AppRef> candidates;
        Window w(QStringLiteral("group:docs"), [&](ModelWorld& world) { candidates = readers(world, apps); });
        waitUntilActive(w.window());
        QPointer<Popover> popover = openPicker(w, QStringLiteral("pdf"));
        QVERIFY(popover);
        auto* picker = qobject_cast<AppPickerList*>(popover->content());
        QVERIFY(picker);
        QCOMPARE(bool(picker->filterField()), apps >= AppPickerList::filterThreshold);
        QCOMPARE(highlightedRows(*popover, *picker), QList<int>());

        for (const QString& key : std::as_const(keys)) {
            if (key == u"Return" && picked >= 0)
                // What a person sees before pressing it: the one app Return will pick, highlighted.
                QCOMPARE(highlightedRows(*popover, *picker), QList<int>{picked});
            Window::press(key == u"Down"     ? Qt::Key_Down
                          : key == u"Up"     ? Qt::Key_Up
                          : key == u"Return" ? Qt::Key_Return
                                             : Qt::Key_Escape);
        }
        QTRY_VERIFY2(!popover, "The picker is still open");
        QTRY_COMPARE(w.world.registry->defaultApplicationForType(pdf.text()),
                     std::optional(picked >= 0 ? candidates[picked] : candidates.last()));
        if (picked < 0) {
            Window::turn();
            QCOMPARE(w.world.writer->writes, QStringList());
        }
    }

    // The picker's highlight is all a keyboard user has to go by: it stands out from the list at least as
    // much as the quick jump's highlighted line does from its own.
    void picker_highlightStandsOutAsTheQuickJumps()
    {
        Window w(QStringLiteral("group:docs"));
        waitUntilActive(w.window());
        Window::press(Qt::Key_P, Qt::ControlModifier);
        JumpView* jump = nullptr;
        QTRY_VERIFY((jump = w.window().findChild<JumpView*>()) && jump->isVisible());
        // Two lines to tell the highlighted one from the other: Editor and the profile Empty.
        Window::type(QStringLiteral("e"));
        QVERIFY(jump->entries()->rowCount() >= 2);
        const auto inLine = [&](int row) {
            const QRect line = jump->list()->visualRect(jump->entries()->index(row));
            return jump->list()->viewport()->mapTo(jump, QPoint(line.left() + 3, line.center().y()));
        };
        const double jumpContrast = contrastAt(jump->grab().toImage(), inLine(0), inLine(1));
        const QPointer<JumpView> closing = jump;
        Window::press(Qt::Key_Escape);
        QTRY_VERIFY(!closing || !closing->isVisible());

        QPointer<Popover> popover = openPicker(w, QStringLiteral("pdf"));
        QVERIFY(popover);
        auto* picker = qobject_cast<AppPickerList*>(popover->content());
        QVERIFY(picker);
        Window::press(Qt::Key_Down);
        QCOMPARE(highlightedRows(*popover, *picker), QList<int>{0});
        const QRect line = picker->listView()->visualRect(picker->model()->index(0));
        const auto at = [&](int x) {
            return picker->listView()->viewport()->mapTo(popover.data(),
                                                         QPoint(line.left() + x, line.center().y()));
        };
        const double pickerContrast = contrastAt(popover->grab().toImage(), at(7), at(1));
        QVERIFY2(pickerContrast >= jumpContrast,
                 qPrintable(QStringLiteral("The picker's highlight stands out %1:1, the quick jump's %2:1")
                                .arg(pickerContrast, 0, 'f', 2)
                                .arg(jumpContrast, 0, 'f', 2)));
    }

    // Down goes on from the apps to the entries under them, drawn highlighted as the apps are, and Up comes
    // back; Return does what a click on the highlighted line does: "Choose Another App…" asks for an app,
    // "Ask Every Time…" opens the chooser sheet, "None" leaves the type with no app.
    void keys_reachTheEntriesUnderTheApps_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("ups");
        QTest::addColumn<int>("picked");
        QTest::newRow("Choose Another App…") << QStringLiteral("choose") << 0 << -1;
        QTest::newRow("Ask Every Time…") << QStringLiteral("askEveryTime") << 0 << -1;
        QTest::newRow("None") << QStringLiteral("clear") << 0 << -1;
        QTest::newRow("Up twice from the first entry: the app above the last")
            << QStringLiteral("choose") << 2 << 1;
    }
    void keys_reachTheEntriesUnderTheApps()
    {
        QFETCH(QString, entry);
        QFETCH(int, ups);
        QFETCH(int, picked);
        const Association pdf = Association::contentType(QStringLiteral("application/pdf"));
        QList<AppRef> candidates;
        Window w(QStringLiteral("group:docs"), [&](ModelWorld& world) { candidates = readers(world, 3); });
        waitUntilActive(w.window());
        QPointer<Popover> popover = openPicker(w, QStringLiteral("pdf"));
        QVERIFY(popover);
        auto* picker = qobject_cast<AppPickerList*>(popover->content());
        QVERIFY(picker);
        const QList<PickerItem*> shown = entries(*picker);
        PickerItem* target = picker->findChild<PickerItem*>(entry);
        QVERIFY(target && shown.contains(target));

        for (int down = 0; down < picker->model()->rowCount() + shown.indexOf(target) + 1; ++down)
            Window::press(Qt::Key_Down);
        QCOMPARE(highlightedRows(*popover, *picker), QList<int>());
        for (PickerItem* item : shown)
            QVERIFY2((entryHighlight(*popover, *item) > 1.15) == (item == target),
                     qPrintable(item->objectName() + QStringLiteral(" is drawn otherwise")));
        for (int up = 0; up < ups; ++up)
            Window::press(Qt::Key_Up);
        if (picked >= 0)
            QCOMPARE(highlightedRows(*popover, *picker), QList<int>{picked});
        Window::press(Qt::Key_Return);
        QTRY_VERIFY2(!popover, "The picker is still open");

        if (picked >= 0) {
            QTRY_COMPARE(w.world.registry->defaultApplicationForType(pdf.text()),
                         std::optional(candidates[picked]));
        } else if (entry == u"choose") {
            QTRY_COMPARE(w.world.panels->requests.size(), 1);
            QCOMPARE(w.world.panels->requests.first().first, ScriptedPanels::Kind::Application);
        } else if (entry == u"askEveryTime") {
            ChooserSheet* sheet = nullptr;
            QTRY_VERIFY((sheet = w.window().findChild<ChooserSheet*>()) && sheet->isVisible());
            sheet->reject();
        } else {
            QTRY_COMPARE(w.model->recentChanges().size(), 1);
            QCOMPARE(w.model->recentChanges().first().targetAppName, QStringLiteral("None"));
        }
    }

    // Export Settings… and Import Settings… in the sidebar's menu say what the backup holds and what it
    // restored: the categories, the profiles, the choosers and the app groups.
    void exportAndImport_sayWhatTheBackupHolds()
    {
        Window w(std::nullopt, [](ModelWorld& world) {
            const Runner viewer(world.app(QStringLiteral("Viewer")));
            world.writeChoosers({Chooser{ext(QStringLiteral("pdf")), {viewer}, {}},
                                 Chooser{ext(QStringLiteral("txt")), {viewer}, {}}});
            QVERIFY(JSONFile::save(
                QList<AppGroup>{AppGroup{QStringLiteral("readers"), QStringLiteral("Readers"), {viewer}}},
                Locations(world.local, world.portable).appGroupsFile()));
        });
        waitUntilActive(w.window());
        const QString backup = QDir(TestHome::home()).filePath(QStringLiteral("Quorvalen.quorvalen"));
        w.world.panels->filesToSave = {backup};
        w.world.panels->filesToOpen = {backup};
        auto* sidebar = qobject_cast<SidebarView*>(w.delegate->splitViewController()->sidebar());
        QVERIFY(sidebar);
        QMenu* menu = sidebar->settingsMenuButton()->menu();
        const auto trigger = [menu](const QString& text) {
            for (QAction* action : menu->actions())
                if (action->text() == text)
                    return action->trigger();
            QFAIL(qPrintable(QStringLiteral("No menu item ") + text));
        };

        trigger(AppCopy::Sidebar::exportSettings());
        QTRY_VERIFY(!w.world.alerts->shown.isEmpty());
        QCOMPARE(w.world.alerts->shown.last().message,
                 QStringLiteral("Exported 5 categories, 2 profiles, 2 choosers and 1 app group."));
        Window::turn();
        trigger(AppCopy::Sidebar::importSettings());
        QTRY_COMPARE(w.world.alerts->shown.size(), 2);
        QCOMPARE(w.world.alerts->shown.last().message,
                 QStringLiteral("Imported 5 categories, 2 profiles, 2 choosers and 1 app group."));
    }

    // "Add App…" in the chooser sheet opens the application panel over the installed apps; typing narrows
    // them as the picker does and Return adds the first match to the sheet's list.
    void chooserSheet_addApp_picksAnInstalledApp()
    {
        Window w(QStringLiteral("group:docs"), [](ModelWorld& world) {
            const QList<AppRef> installed{world.app(QStringLiteral("Editor")),
                                          world.app(QStringLiteral("Viewer"))};
            world.shownPanels = std::make_shared<FileDialogPanels>([installed] { return installed; });
        });
        waitUntilActive(w.window());
        w.model->setEditingChooser(Chooser{ext(QStringLiteral("pdf")), {}, {}});
        ChooserSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = w.window().findChild<ChooserSheet*>()) && sheet->isVisible());
        QStringList listed;
        whenShown<ApplicationPanel>([&listed](ApplicationPanel& panel) {
            const QAbstractItemModel* apps = panel.listView()->model();
            for (int row = 0; row < apps->rowCount(); ++row)
                listed.append(apps->index(row, 0).data().toString());
            QTest::keyClicks(panel.filterField(), QStringLiteral("VIEW"));
            QTest::keyClick(panel.filterField(), Qt::Key_Return);
        });
        sheet->findChild<QPushButton*>(QStringLiteral("add"))->click();
        QCOMPARE(listed, (QStringList{QStringLiteral("Editor"), QStringLiteral("Viewer")}));
        const QAbstractItemModel* chosen = sheet->appList()->model();
        QCOMPARE(chosen->rowCount(), 1);
        QCOMPARE(chosen->index(0, 0).data().toString(), QStringLiteral("Viewer"));
    }

    // In the chooser sheet Return is Save, also right after a click on one of its list's buttons: a click
    // leaves the keyboard where it was, so Return after "Add App…" never reaches that button (which opens the
    // app panel again where the desktop's Return presses the focused button, as GNOME's does), nor does it
    // move an app again after a move.
    void chooserSheet_returnAfterAListButtonSaves_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("saved");
        QTest::newRow("Add App…") << QStringLiteral("add")
                                  << QStringList{QStringLiteral("Viewer"), QStringLiteral("Editor")};
        QTest::newRow("Move Up") << QStringLiteral("moveUp")
                                 << QStringList{QStringLiteral("Editor"), QStringLiteral("Viewer")};
        QTest::newRow("Move Down") << QStringLiteral("moveDown")
                                   << QStringList{QStringLiteral("Editor"), QStringLiteral("Viewer")};
    }
    void chooserSheet_returnAfterAListButtonSaves()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, saved);
        int panels = 0;
        Window w(QStringLiteral("group:docs"), [&panels](ModelWorld& world) {
            const QList<AppRef> installed{world.app(QStringLiteral("Editor")),
                                          world.app(QStringLiteral("Viewer"))};
            world.shownPanels = std::make_shared<FileDialogPanels>([installed, &panels] {
                // A panel opened again is closed at once, so that the test goes on to say so.
                if (++panels > 1)
                    QTimer::singleShot(0, [] {
                        if (QWidget* panel = QApplication::activeModalWidget())
                            panel->close();
                    });
                return installed;
            });
        });
        waitUntilActive(w.window());
        QPointer<Popover> popover = openPicker(w, QStringLiteral("pdf"));
        QVERIFY(popover);
        QTest::mouseClick(popover->findChild<PickerItem*>(QStringLiteral("askEveryTime")), Qt::LeftButton);
        // Saving closes the sheet and deletes it.
        QPointer<ChooserSheet> sheet;
        QTRY_VERIFY((sheet = w.window().findChild<ChooserSheet*>()) && sheet->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        whenShown<ApplicationPanel>([](ApplicationPanel& panel) {
            QTest::keyClicks(panel.filterField(), QStringLiteral("EDIT"));
            QTest::keyClick(panel.filterField(), Qt::Key_Return);
        });
        QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("add")), Qt::LeftButton);
        QCOMPARE(sheet->appList()->model()->rowCount(), 2);
        // The window manager hands the keyboard back to the sheet once the panel has gone.
        sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        if (button != u"add") {
            // The app to move, clicked by its name.
            const int row = button == u"moveUp" ? 1 : 0;
            const QRect line = sheet->appList()->visualRect(sheet->appList()->model()->index(row, 0));
            QTest::mouseClick(sheet->appList()->viewport(), Qt::LeftButton, {},
                              line.topLeft() + QPoint(40, 8));
            QTest::mouseClick(sheet->findChild<QPushButton*>(button), Qt::LeftButton);
        }
        QVERIFY2(QApplication::focusWidget() != sheet->findChild<QPushButton*>(button),
                 "Return would go to the button just clicked");
        Window::press(Qt::Key_Return);
        QTRY_VERIFY2(!sheet || !sheet->isVisible(), "The sheet is still open");
        QCOMPARE(panels, 1);
        const std::optional<Chooser> chooser = w.model->choosers().chooser(ext(QStringLiteral("pdf")));
        QVERIFY(chooser);
        QStringList names;
        for (const Runner& app : chooser->apps)
            names.append(app.name);
        QCOMPARE(names, saved);
    }

    // The quick jump matches names of apps and profiles as the user's language reads them: case ignored,
    // accents not; in Turkish, the dotless i is I's small letter.
    void keys_jumpMatchesNamesAsTheLanguageReadsThem_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("entries");
        const QString english = QStringLiteral("en_US");
        QTest::newRow("app, case ignored")
            << english << QStringLiteral("STRAßE") << QStringList{QStringLiteral("app:org.example.Strasse")};
        QTest::newRow("accent, case ignored")
            << english << QStringLiteral("CAFÉ") << QStringList{QStringLiteral("profile:cafe")};
        QTest::newRow("no accent: no match") << english << QStringLiteral("cafe") << QStringList();
        QTest::newRow("English: dotless i is a letter of its own")
            << english << QStringLiteral("ırmak") << QStringList();
        QTest::newRow("Turkish: dotless i is I's small letter")
            << QStringLiteral("tr_TR") << QStringLiteral("ırmak")
            << QStringList{QStringLiteral("profile:irmak")};
    }
    void keys_jumpMatchesNamesAsTheLanguageReadsThem()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QStringList, entries);
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
        Window w(std::nullopt, [](ModelWorld& world) {
            const AppRef maps{QStringLiteral("org.example.Strasse"), QStringLiteral("Straße Maps"),
                              QUrl::fromLocalFile(QStringLiteral("/usr/share/applications/strasse.desktop"))};
            world.registry->addApp(maps);
            world.handlers(Association::contentType(QStringLiteral("image/png")), {maps}, maps);
            world.writeProfiles({Profile{QStringLiteral("cafe"), QStringLiteral("Café Work"), {}},
                                 Profile{QStringLiteral("irmak"), QStringLiteral("IRMAK"), {}}});
        });
        waitUntilActive(w.window());
        QTest::keyClick(&w.window(), Qt::Key_P, Qt::ControlModifier);
        Window::turn();
        JumpView* jump = nullptr;
        QTRY_VERIFY((jump = w.window().findChild<JumpView*>()) && jump->isVisible());
        // QTest types Latin-1 only; a keyboard that has the letter sends it as its key's text.
        for (const QChar letter : std::as_const(typed)) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(letter));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(letter));
            QApplication::sendEvent(jump->queryField(), &press);
            QApplication::sendEvent(jump->queryField(), &release);
        }
        QCOMPARE(jump->queryField()->text(), typed);
        QStringList shown;
        for (int row = 0; row < jump->entries()->rowCount(); ++row)
            shown.append(jump->entries()->index(row).data(JumpModel::IdRole).toString());
        QCOMPARE(shown, entries);
    }

    // Recent Changes names what a change did: a type set to ask every time reads "Ask Every Time", not the
    // picker's "None", which leaves a type with no app.
    void recentChanges_nameWhatTheChangeDid_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("did");
        QTest::newRow("Ask Every Time… and Save")
            << QStringLiteral("askEveryTime") << QStringLiteral("Ask Every Time");
        QTest::newRow("None") << QStringLiteral("clear") << AppCopy::Picker::none();
    }
    void recentChanges_nameWhatTheChangeDid()
    {
        QFETCH(QString, entry);
        QFETCH(QString, did);
        Window w(QStringLiteral("group:docs"));
        waitUntilActive(w.window());
        QPointer<Popover> popover = openPicker(w, QStringLiteral("pdf"));
        QVERIFY(popover);
        QTest::mouseClick(popover->findChild<PickerItem*>(entry), Qt::LeftButton);
        if (entry == u"askEveryTime") {
            ChooserSheet* sheet = nullptr;
            QTRY_VERIFY((sheet = w.window().findChild<ChooserSheet*>()) && sheet->isVisible());
            QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("save")), Qt::LeftButton);
        }
        QTRY_COMPARE(w.model->recentChanges().size(), 1);
        QTRY_VERIFY(!w.model->isApplying());

        clickSidebarLine(w, AppCopy::Sidebar::home());
        auto* home = w.window().findChild<DashboardView*>();
        QVERIFY(home);
        QTRY_COMPARE(home->recentChangesSection()->tiles().size(), 1);
        const auto* tile = static_cast<HomeTile*>(home->recentChangesSection()->tiles().first());
        const QString dot = QStringLiteral(" \u00B7 ");
        QVERIFY2(tile->detail().startsWith(did + dot + QStringLiteral(".pdf") + dot),
                 qPrintable(tile->detail()));
    }

    // The Web links page of a home whose synced choices name apps not installed here: while Quorvalen holds
    // the browser slot, their names look missing (in the secondary colour, not in full black like an
    // installed app's), and the page says where links and web files go now instead of "the apps chosen
    // above".
    void webLinks_choicesNotInstalledHere_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("said");
        QTest::newRow("not installed")
            << false
            << QStringLiteral(
                   "Web links go to Browser A, as no app chosen for them above is installed here. Web "
                   "files go to Browser A, as no app chosen for them above is installed here.");
        QTest::newRow("installed") << true
                                   << QStringLiteral("Web links and web files go to the apps chosen above.");
    }
    void webLinks_choicesNotInstalledHere()
    {
        QFETCH(bool, installed);
        QFETCH(QString, said);
        Window w(std::nullopt, [installed](ModelWorld& world) {
            QList<AppRef> browsers{world.app(QStringLiteral("Browser A"))};
            const AppRef browserB = installed ? world.app(QStringLiteral("Browser B"))
                                              : TestApps::app(QStringLiteral("Browser B"));
            const AppRef textB =
                installed ? world.app(QStringLiteral("Text B")) : TestApps::app(QStringLiteral("Text B"));
            if (installed)
                browsers.append(browserB);
            const AppRef self = world.app(QStringLiteral("Quorvalen"));
            world.handlers(Association::urlScheme(QStringLiteral("https")), browsers + QList<AppRef>{self},
                           self);
            world.writeWebRouting(WebRouting{Runner(browserB), Runner(textB)});
        });
        waitUntilActive(w.window());
        w.delegate->showPreferences(ShellModel::SettingsTab::webLinks);
        ShellWindow* settings = w.delegate->preferencesWindow();
        QVERIFY(settings);
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        auto* page = settings->findChild<WebRoutingView*>();
        QVERIFY(page);
        auto* detail = page->findChild<QLabel*>(QStringLiteral("heldDetail"));
        QVERIFY(detail);
        QTRY_VERIFY(w.model->holdsBrowserSlot() && detail->isVisible());
        for (const char* row : {"linksRow", "filesRow"}) {
            auto* picker = page->findChild<QWidget*>(QString::fromLatin1(row))->findChild<RunnerPicker*>();
            QVERIFY(picker);
            const auto* name = picker->findChild<QLabel*>(installed ? QStringLiteral("name")
                                                                    : QStringLiteral("missingName"));
            QVERIFY2(name && name->isVisible(), row);
            const int darkest = GrabCheck::darkestGrey(*settings, *name);
            QVERIFY2(installed ? darkest < 60 : darkest >= 80,
                     qPrintable(QStringLiteral("%1: %2 is drawn with grey %3 at its darkest")
                                    .arg(QString::fromLatin1(row), name->text())
                                    .arg(darkest)));
        }
        QCOMPARE(detail->text(), said);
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
