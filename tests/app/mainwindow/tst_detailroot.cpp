/*
 * Drives the detail column over a real model and checks what it displays after the model changes.
 * Tests build a Detail, which populates the world, makes the model and then shows the view in a
 * window; they change the model directly or through AppModelProbe, and read the page, banner,
 * sheet or alert back from the view. Pages and the banner are compared right after a change, while
 * sheets and alerts open from the event loop and need Detail::turn() or a retrying check first.
 * User actions such as clicks and closed sheets are checked the other way, by what they leave in
 * the model.
 */
#include "MainWindowTestSupport.h"

#include "AppCopy.h"
#include "BrowserSlotBanner.h"
#include "DetailRootView.h"
#include "JumpView.h"
#include "MainWindowSheets.h"
#include "RouterIntroView.h"
#include "StatusAlert.h"
#include "WhatsNewView.h"
#include "WidgetTestMain.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>

namespace {

using Probe = AppModelProbe;

// The detail column as a window's content, over the populated desktop; alerts answered from a queue, or held
// until the test answers.
struct Detail
{
    // Members are destroyed in reverse order, so the window, and the view it owns, goes before the
    // model the view refers to, and the model goes before the world. Keep the declarations in this
    // order.
    ModelWorld world;
    // Null unless the constructor was given holdsAlerts, so a test that uses it must pass true.
    std::shared_ptr<HeldAlerts> held;
    std::unique_ptr<AppModel> model;
    QMainWindow window;
    // Owned by the window once it is the central widget; the pointer here is for access.
    DetailRootView* view = nullptr;
    QList<PreferencesTab> opened;

    // setUp runs after the desktop is populated and before the model is built, so what it writes
    // is already in place when the model starts.
    explicit Detail(bool holdsAlerts = false, const std::function<void(ModelWorld&)>& setUp = {})
    {
        populateMainWindow(world);
        if (setUp)
            setUp(world);
        AppModelServices services = world.services();
        if (holdsAlerts) {
            held = std::make_shared<HeldAlerts>();
            services.alerts = held;
        }
        model = std::make_unique<AppModel>(world.environment(), std::nullopt, QStringList(), world.changelog,
                                           world.selectionStore(), services);
        ModelWorld::waitForInstall(*model);
        // Records the tab in place of opening a preferences window, so a test can compare the
        // exact list of requests.
        model->setOpenPreferences([this](PreferencesTab tab) { opened.append(tab); });
        view = new DetailRootView(*model);
        window.setCentralWidget(view);
        // A fixed size gives the page room for clicks at fixed points, such as (400, 300) in the
        // rename test.
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    static void turn()
    {
        // Handling one event can post another, so a single pass may stop halfway through a chain
        // of updates. processEvents called outside an event loop leaves deferred deletes pending,
        // which is why the tests wait for a deleted dialog with QTRY_VERIFY instead.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    QDialog* sheet() const { return view->sheets()->dialog(); }
    // What the page is: its class, or the name of a page that stands in for a view of its own.
    QString page() const
    {
        // The meta-object gives the class of the actual widget, for example DashboardView. A plain
        // QWidget has no telling class, so its object name is used, which is how emptyPlaceholder
        // is recognised.
        const QString className = QString::fromLatin1(view->page()->metaObject()->className());
        return className == QLatin1String("QWidget") ? view->page()->objectName() : className;
    }
};

} // namespace

// The detail column: the page for each selection, the banner, the click that ends a rename, the sheets and
// the status alert.
class TestDetailRoot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void routing_perSelection_data()
    {
        // The selection column is an optional, so that having nothing selected is a row like the
        // others. The "gone" rows and the Nowhere app are selections that name something the
        // desktop lacks, and they expect the same key and page as no selection.
        QTest::addColumn<std::optional<SidebarSelection>>("selection");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("page");
        using S = SidebarSelection;
        QTest::newRow("nothing") << std::optional<S>() << QStringLiteral("empty")
                                 << QStringLiteral("emptyPlaceholder");
        QTest::newRow("home") << std::optional(S::dashboard()) << QStringLiteral("home")
                              << QStringLiteral("DashboardView");
        QTest::newRow("all types") << std::optional(S::allTypes()) << QStringLiteral("allTypes")
                                   << QStringLiteral("GroupDetailView");
        QTest::newRow("category") << std::optional(S::group(QStringLiteral("notes")))
                                  << QStringLiteral("group:notes") << QStringLiteral("GroupDetailView");
        QTest::newRow("gone category") << std::optional(S::group(QStringLiteral("gone")))
                                       << QStringLiteral("empty") << QStringLiteral("emptyPlaceholder");
        QTest::newRow("profile") << std::optional(S::profile(QStringLiteral("work")))
                                 << QStringLiteral("profile:work") << QStringLiteral("ProfileDetailView");
        QTest::newRow("gone profile") << std::optional(S::profile(QStringLiteral("gone")))
                                      << QStringLiteral("empty") << QStringLiteral("emptyPlaceholder");
        QTest::newRow("app in use") << std::optional(S::app(QStringLiteral("org.example.Editor")))
                                    << QStringLiteral("app:org.example.Editor")
                                    << QStringLiteral("GroupDetailView");
        QTest::newRow("app not in use") << std::optional(S::app(QStringLiteral("org.example.Nowhere")))
                                        << QStringLiteral("empty") << QStringLiteral("emptyPlaceholder");
    }
    void routing_perSelection()
    {
        QFETCH(std::optional<SidebarSelection>, selection);
        QFETCH(QString, key);
        QFETCH(QString, page);
        Detail d;
        // From another page, so the selection changes.
        d.model->select(SidebarSelection::group(QStringLiteral("docs")));
        // The probe takes the row's optional as it stands, nullopt included.
        Probe::setSelection(*d.model, selection);
        // Key and class are both needed: all types, a category and an app share GroupDetailView
        // and differ only in the key, as in allTypes, group:notes and app:org.example.Editor.
        QCOMPARE(d.view->pageKey(), key);
        QCOMPARE(d.page(), page);
        QVERIFY(d.view->page()->isVisible());
        if (page == QLatin1String("emptyPlaceholder")) {
            QCOMPARE(child<QLabel>(*d.view->page(), "title")->text(), AppCopy::Empty::title());
            QCOMPARE(child<QLabel>(*d.view->page(), "detail")->text(), AppCopy::Empty::detail());
        }
    }

    // What the selection names goes away while it is selected: the placeholder until the selection changes.
    void selectedItemVanishes_placeholder()
    {
        Detail d;
        d.model->select(SidebarSelection::group(QStringLiteral("notes")));
        // This is a copy; removing "notes" from it changes nothing in the model until setGroups
        // puts it back. The selection itself is left alone throughout.
        QList<FileGroup> groups = d.model->groups();
        groups.removeIf([](const FileGroup& group) { return group.id == QLatin1String("notes"); });
        Probe::setGroups(*d.model, groups);
        QCOMPARE(d.page(), QStringLiteral("emptyPlaceholder"));

        d.model->select(SidebarSelection::profile(QStringLiteral("work")));
        QCOMPARE(d.page(), QStringLiteral("ProfileDetailView"));
        Probe::setProfiles(*d.model, {});
        QCOMPARE(d.page(), QStringLiteral("emptyPlaceholder"));

        d.model->select(SidebarSelection::app(QStringLiteral("org.example.Viewer")));
        QCOMPARE(d.page(), QStringLiteral("GroupDetailView"));
        // An app has a page while the cache shows it in use. An empty cache leaves Viewer handling
        // nothing, so its page goes although the selection still names it.
        Probe::setCache(*d.model, HandlerCache());
        QCOMPARE(d.page(), QStringLiteral("emptyPlaceholder"));

        // The dashboard depends on no group, profile or app, so it can still replace the
        // placeholder after all three were taken away.
        d.model->select(SidebarSelection::dashboard());
        QCOMPARE(d.page(), QStringLiteral("DashboardView"));
    }

    // The page is the same while what it shows stays; a change of the selection builds it anew.
    void page_rebuiltOnlyWhenTheSelectionChanges()
    {
        Detail d;
        d.model->select(SidebarSelection::group(QStringLiteral("notes")));
        // QPointer turns null when the widget is deleted. A rebuilt page would therefore fail the
        // first comparison below whether or not the old one was already gone, and the last check
        // holds in both cases too.
        const QPointer<QWidget> page = d.view->page();
        // The edited category is not the selected one: "notes" stays selected while "docs" is
        // renamed, so the update must leave the page in place.
        FileGroup docs = *d.model->group(QStringLiteral("docs"));
        docs.name = QStringLiteral("Papers");
        d.model->update(docs);
        QCOMPARE(d.view->page(), page.data());
        d.model->select(SidebarSelection::group(QStringLiteral("docs")));
        QVERIFY(d.view->page() != page.data());
    }

    void banner_dueWhileAnAppIsSetAndTheSlotIsNotHeld_data()
    {
        QTest::addColumn<bool>("link");
        QTest::addColumn<bool>("file");
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("due");
        // The rows follow due = (link or file) and not held. With both set and the slot held the
        // result is false, and with neither set it is false even though another app has the slot.
        QTest::newRow("link app, not held") << true << false << false << true;
        QTest::newRow("file app, not held") << false << true << false << true;
        QTest::newRow("both, held") << true << true << true << false;
        QTest::newRow("neither, not held") << false << false << false << false;
    }
    void banner_dueWhileAnAppIsSetAndTheSlotIsNotHeld()
    {
        QFETCH(bool, link);
        QFETCH(bool, file);
        QFETCH(bool, held);
        QFETCH(bool, due);
        // The routing has to be written through setUp, before the model is built. The lambda may
        // capture the fetched values by reference because the constructor calls it and is done
        // with it.
        Detail d(false, [&](ModelWorld& world) {
            const Runner browser(world.app(QStringLiteral("Browser")));
            WebRouting routing;
            if (link)
                routing.linkRunner = browser;
            if (file)
                routing.fileRunner = browser;
            world.writeWebRouting(routing);
        });
        // A local copy: only browserHolder is changed, so the rest of the handlers stay as the
        // model loaded them. The same copy is used again at the end to hand the slot over.
        HandlerCache cache = d.model->cache();
        cache.browserHolder = held ? std::optional<AppRef>(TestApps::app(QStringLiteral("Quorvalen")))
                                   : std::optional<AppRef>(TestApps::app(QStringLiteral("Browser")));
        Probe::setCache(*d.model, cache);
        QCOMPARE(d.view->banner()->isVisible(), due);
        if (!due)
            return;
        QCOMPARE(child<QLabel>(*d.view->banner(), "notice")->text(), d.model->browserSlotNotice());
        // Plain text keeps markup characters in the notice literal; the label's automatic format
        // could render them as rich text.
        QCOMPARE(child<QLabel>(*d.view->banner(), "notice")->textFormat(), Qt::PlainText);
        child<QPushButton>(*d.view->banner(), "webLinks")->click();
        // The click reaches the callback set in Detail, and comparing the whole list also proves
        // that it asked just once.
        QCOMPARE(d.opened, QList<PreferencesTab>{PreferencesTab::WebLinks});
        // Once Quorvalen holds the slot the banner goes.
        cache.browserHolder = TestApps::app(QStringLiteral("Quorvalen"));
        Probe::setCache(*d.model, cache);
        QVERIFY(!d.view->banner()->isVisible());
    }

    // A click anywhere in the column ends a rename, and the click still does its own work.
    void click_commitsARenameAndStillActs()
    {
        Detail d;
        d.model->select(SidebarSelection::group(QStringLiteral("notes")));
        // No layout manages the button, so it stays in the page's top left corner, clear of the
        // later click at (400, 300). A child added to a parent that is already visible stays
        // hidden until show().
        auto* button = new QPushButton(QStringLiteral("Act"), d.view->page());
        button->show();
        int clicks = 0;
        QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });

        // No rename: the click only acts.
        QTest::mouseClick(button, Qt::LeftButton);
        Detail::turn();
        QCOMPARE(clicks, 1);
        QCOMPARE(d.model->selectedGroup()->name, QStringLiteral("Notes"));

        d.model->beginTitleEdit(QStringLiteral("Notes"));
        // The padding is deliberate: the draft must keep it while editing, and the committed name
        // must come out trimmed as "Letters".
        d.model->setTitleDraft(QStringLiteral("  Letters "));
        // A click into the focused text field (the header's rename field) places the cursor; the rename goes
        // on.
        activate(d.window);
        Detail::turn();
        // Focus arrives through the event loop, and focusWidget() is null while no window of the
        // application is active, hence the activation above and the retry here.
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        auto* renaming = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QTest::mouseClick(renaming, Qt::LeftButton);
        Detail::turn();
        QCOMPARE(d.model->titleDraft(), QStringLiteral("  Letters "));

        QTest::mouseClick(button, Qt::LeftButton);
        // The count is compared before the event loop runs, the rename after it: the click must
        // act at once, while the commit may follow later.
        QCOMPARE(clicks, 2);
        Detail::turn();
        QVERIFY(!d.model->titleDraft());
        QCOMPARE(d.model->selectedGroup()->name, QStringLiteral("Letters"));

        // Empty space of the column commits as well.
        d.model->beginTitleEdit(QStringLiteral("Letters"));
        d.model->setTitleDraft(QStringLiteral("Notes"));
        // The page itself receives this click, as QTest sends widget events straight to the widget
        // it is given. The draft turns the name back from "Letters" to "Notes".
        QTest::mouseClick(d.view->page(), Qt::LeftButton, {}, QPoint(400, 300));
        Detail::turn();
        QCOMPARE(d.model->selectedGroup()->name, QStringLiteral("Notes"));
        // A click outside the column does not.
        QWidget outside(&d.window);
        d.model->beginTitleEdit(QStringLiteral("Notes"));
        // This widget is a child of the window but not of the detail view. It is never shown, yet
        // gets the click because QTest delivers to it directly.
        QTest::mouseClick(&outside, Qt::LeftButton);
        Detail::turn();
        QVERIFY(d.model->titleDraft());
    }

    // Each sheet opens while its value is set, and closing it from the window writes the value back.
    void sheets_openAndWriteBack_data()
    {
        // The enum is carried as an int and cast back with S(sheet). The dialog column may match
        // either the class name or the object name of the sheet.
        QTest::addColumn<int>("sheet");
        QTest::addColumn<QString>("dialog");
        using S = MainWindowSheets::Sheet;
        QTest::newRow("new profile") << int(S::NewProfile) << QStringLiteral("NewProfileSheet");
        QTest::newRow("chooser") << int(S::Chooser) << QStringLiteral("ChooserSheet");
        QTest::newRow("what's new") << int(S::WhatsNew) << QStringLiteral("WhatsNewView");
        QTest::newRow("jump") << int(S::Jump) << QStringLiteral("JumpView");
        QTest::newRow("router intro") << int(S::RouterIntro) << QStringLiteral("RouterIntroView");
    }
    void sheets_openAndWriteBack()
    {
        QFETCH(int, sheet);
        QFETCH(QString, dialog);
        using S = MainWindowSheets::Sheet;
        Detail d;
        // Sets the model value that makes the row's sheet due. It runs twice, since the sheet is
        // closed once from the window and once from the model.
        const auto open = [&] {
            switch (S(sheet)) {
            case S::NewProfile:
                d.model->setPendingProfileTargets(QList<Target>{ext(QStringLiteral("txt"))});
                // An empty name still counts as set; the ordering test opens this sheet with
                // nothing else.
                d.model->setNewProfileName(QString());
                break;
            case S::Chooser:
                // The first profile is "work", as populateMainWindow writes it; the check below
                // pins that, because removeChooser later names the profile by its id.
                d.model->beginChooser(ext(QStringLiteral("txt")), d.model->profiles().value(0));
                QCOMPARE(d.model->editingChooserProfileID(), QStringLiteral("work"));
                break;
            case S::WhatsNew:
                d.model->setIsShowingWhatsNew(true);
                break;
            case S::Jump:
                d.model->setIsShowingJump(true);
                break;
            case S::RouterIntro:
                d.model->setIsShowingRouterIntro(true);
                break;
            }
        };
        open();
        // The setter must not open the sheet itself. It opens on a later pass of the event loop,
        // which lets several changes made together settle first.
        QVERIFY(!d.sheet());
        Detail::turn();
        QVERIFY(d.sheet());
        QCOMPARE(d.view->sheets()->shown(), std::optional(S(sheet)));
        const QString className = QString::fromLatin1(d.sheet()->metaObject()->className());
        QVERIFY2(className == dialog || d.sheet()->objectName() == dialog, qPrintable(className));
        QCOMPARE(d.sheet()->parentWidget(), d.view);
        QVERIFY(d.sheet()->isVisible());
        // The jump sheet is left out of the modality check; the other four must block the window
        // they belong to.
        if (S(sheet) != S::Jump)
            QCOMPARE(d.sheet()->windowModality(), Qt::WindowModal);

        // Closed from the window: the value is written back.
        d.sheet()->reject();
        Detail::turn();
        QVERIFY(!d.sheet());
        // Nothing may remain due after the close, or the same sheet would open again on a later
        // turn.
        QVERIFY(!MainWindowSheets::due(*d.model));
        if (S(sheet) == S::NewProfile)
            QVERIFY(!d.model->pendingProfileTargets());
        if (S(sheet) == S::Chooser)
            QVERIFY(!d.model->editingChooser());

        // The model clears the value: the sheet goes.
        open();
        Detail::turn();
        const QPointer<QDialog> up = d.sheet();
        QVERIFY(up);
        switch (S(sheet)) {
        case S::NewProfile:
            d.model->cancelNewProfile();
            break;
        case S::Chooser:
            // Removes the very chooser being edited, type txt in "work", so the sheet has to go
            // along with it.
            d.model->removeChooser(ext(QStringLiteral("txt")), QStringLiteral("work"));
            break;
        case S::WhatsNew:
            d.model->setIsShowingWhatsNew(false);
            break;
        case S::Jump:
            d.model->setIsShowingJump(false);
            break;
        case S::RouterIntro:
            d.model->setIsShowingRouterIntro(false);
            break;
        }
        Detail::turn();
        QVERIFY(!d.sheet());
        // sheet() can be null while the dialog object still awaits deletion. The retry waits in a
        // way that also delivers deferred deletes, so this proves the dialog is destroyed and not
        // just hidden.
        QTRY_VERIFY(!up);
    }

    // Several sheets due at once come one at a time, in their order.
    void sheets_oneAtATimeInOrder()
    {
        Detail d;
        // The values are set in exactly the reverse of the expected order, so a pass shows that
        // the order comes from the sheets and not from which value was set first.
        d.model->setIsShowingRouterIntro(true);
        d.model->setIsShowingJump(true);
        d.model->setIsShowingWhatsNew(true);
        d.model->setNewProfileName(QString());
        using S = MainWindowSheets::Sheet;
        QList<S> order;
        // Four values are set, so there are four rounds: a turn opens the next sheet, and
        // rejecting it clears its value and makes room for the one after. The turn after the loop
        // confirms that none is left.
        for (int i = 0; i < 4; ++i) {
            Detail::turn();
            QVERIFY(d.sheet());
            order.append(*d.view->sheets()->shown());
            d.sheet()->reject();
        }
        Detail::turn();
        QVERIFY(!d.sheet());
        QCOMPARE(order, (QList<S>{S::NewProfile, S::WhatsNew, S::Jump, S::RouterIntro}));
    }

    // The chooser sheet belongs to its type: another type's chooser builds a new one, the same type keeps it.
    void chooserSheet_identity()
    {
        Detail d;
        d.model->beginChooser(ext(QStringLiteral("pdf")), std::nullopt);
        Detail::turn();
        const QPointer<QDialog> pdf = d.sheet();
        QVERIFY(pdf);
        // A changed copy with the same target: the added app must reach the open sheet without
        // replacing it.
        Chooser same = *d.model->editingChooser();
        same.apps.append(Runner(TestApps::app(QStringLiteral("Editor"))));
        d.model->setEditingChooser(same);
        Detail::turn();
        QCOMPARE(d.sheet(), pdf.data());
        d.model->setEditingChooser(Chooser{ext(QStringLiteral("png")), {}, {}});
        Detail::turn();
        // A sheet must still be up here. If replacing the pdf sheet were written back like a
        // user's close, it would clear the new png chooser and leave none.
        QVERIFY(d.sheet());
        QVERIFY(d.sheet() != pdf.data());
        QTRY_VERIFY(!pdf);
        d.sheet()->reject();
        Detail::turn();
        QVERIFY(!d.model->editingChooser());
    }

    // The status message shows in the window's alert; OK clears it; the next one opens it again.
    void statusAlert_showsAndClears()
    {
        Detail d;
        d.model->setMessage(QStringLiteral("Could not <b>save</b> & go on."));
        // The alert must not open inside setMessage, as run() blocks until it is answered and
        // would hold up the caller.
        QVERIFY(d.world.alerts->shown.isEmpty());
        Detail::turn();
        // The message goes to the alert with its markup characters unchanged, and OK is the one
        // button.
        QCOMPARE(d.world.alerts->shown, (QList<Alert>{Alert{Alert::Style::Informational,
                                                            QStringLiteral("Could not <b>save</b> & go on."),
                                                            {},
                                                            {AppCopy::Common::ok()}}}));
        QVERIFY(!d.model->message());
        d.model->setMessage(QStringLiteral("Again."));
        Detail::turn();
        QCOMPARE(d.world.alerts->shown.size(), 2);
        QCOMPARE(d.world.alerts->shown.last().message, QStringLiteral("Again."));
    }

    // A message kept while the alert is up replaces its text; one OK clears it.
    void statusAlert_secondMessageReplacesTheText()
    {
        Detail d(true);
        d.model->setMessage(QStringLiteral("First."));
        // Runs inside the alert's own event loop, while it is up.
        QTimer::singleShot(50, [&] {
            QVERIFY(d.held->isUp());
            QCOMPARE(d.held->shown.last().message, QStringLiteral("First."));
            // With the alert up, this goes through replaceMessage, which rewrites the last entry
            // of shown. A second run() would append another, so a size of 1 tells the two apart.
            d.model->setMessage(QStringLiteral("Second."));
            QCOMPARE(d.held->shown.size(), 1);
            QCOMPARE(d.held->shown.last().message, QStringLiteral("Second."));
            // Ends the event loop inside run(), which returns this button as the answer; the
            // model's message is then cleared.
            d.held->answer(Alerts::firstButton);
        });
        // The retry's event processing is what opens the alert. That pass stays nested inside
        // run() until the timer above answers, and only then is the condition tested again.
        QTRY_VERIFY(!d.model->message());
        QVERIFY(!d.held->isUp());
        QCOMPARE(d.held->shown.size(), 1);
        QVERIFY(!d.view->statusAlert()->isUp());
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in this .cpp, so
// its meta-object code has to be compiled here, after the class.
QUORVALEN_WIDGET_TEST_MAIN(TestDetailRoot)
#include "tst_detailroot.moc"
