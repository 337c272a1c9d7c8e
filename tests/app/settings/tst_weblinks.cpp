/*
 * Tests the Web links page over a model whose apps, link handlers and stored choices are prepared
 * in a ModelWorld. Page runs a test's setup on that world, starts the model and puts the page into
 * a window of its own; the two shared setups differ in who holds the https links. Tests then press
 * keys, click or trigger menu items, and check the model as well as the page's widgets, which they
 * find by object name. Where the page follows a handler change that arrives later, they wait for
 * it.
 */
#include "SettingsTestSupport.h"

#include "AppCopy.h"
#include "AppPicker.h"
#include "MenuButton.h"
#include "RunnerPicker.h"
#include "WebRoutingView.h"
#include "WidgetTestMain.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

// Two browsers for links ("Zeta Browser" opens them now), an editor and Zeta for HTML files.
void browsers(ModelWorld& world)
{
    const AppRef zeta = world.app(QStringLiteral("Zeta Browser"));
    // The "&" is there for the give-back menu, where it has to be escaped.
    const AppRef alpha = world.app(QStringLiteral("Alpha & Co"));
    const AppRef editor = world.app(QStringLiteral("Editor"));
    // The last argument is the app that opens these links now. Zeta is listed first although Alpha
    // sorts before it, so the tests can tell sorting by name from the order given here and from
    // the current handler.
    world.handlers(Association::urlScheme(QStringLiteral("https")), {zeta, alpha}, zeta);
    world.type(QStringLiteral("public.html"), {QStringLiteral("html")});
    // HTML files open in the editor, not in Zeta, so a test can see whether the choice for files
    // came from the browser for links or from the files' own handler.
    world.handlers(Association::contentType(QStringLiteral("public.html")), {editor, zeta}, editor);
}

// The browsers above, with Quorvalen holding the slot.
void heldBySelf(ModelWorld& world)
{
    browsers(world);
    const AppRef self = world.app(QStringLiteral("Quorvalen"));
    // Replaces the https handlers set by browsers() and leaves those for HTML files as they were.
    // Quorvalen is a third candidate here, which the page must not offer as a target for itself.
    world.handlers(Association::urlScheme(QStringLiteral("https")),
                   {world.app(QStringLiteral("Zeta Browser")), world.app(QStringLiteral("Alpha & Co")), self},
                   self);
}

// The Web links page in a window of its own, over a model on doubles.
struct Page
{
    // The model is started from the world, so the world comes first. The window comes after the
    // model so that it is destroyed before it, together with the page the layout has put inside
    // it.
    ModelWorld world;
    std::unique_ptr<AppModel> model;
    QWidget window;
    WebRoutingView* page = nullptr;

    explicit Page(const std::function<void(ModelWorld&)>& setUp = {})
    {
        // A Page made without a setup holds an empty std::function, and calling that would throw.
        if (setUp)
            setUp(world);
        // Started after the setup, so the model's first reading already finds the apps and the
        // stored choices.
        model = world.start();
        page = new WebRoutingView(*model);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // Aligned to the top, the page keeps its own height and is not stretched over the window.
        layout->addWidget(page, 0, Qt::AlignTop);
    }

    template<class T = QWidget>
    T* find(const char* name) const
    {
        return child<T>(*page, name);
    }
    // isVisibleTo() tells whether the widget would be visible if the page were, so tests can ask
    // this without showing the window.
    bool shown(const char* name) const { return find(name)->isVisibleTo(page); }
};

QStringList texts(const QMenu& menu)
{
    QStringList found;
    for (const QAction* action : menu.actions())
        found.append(action->text());
    return found;
}

QStringList names(const QList<AppRef>& apps)
{
    QStringList found;
    for (const AppRef& app : apps)
        found.append(app.name);
    return found;
}

} // namespace

// The Web links page: its state while Quorvalen does not hold the browser slot, the pickers, the give-back
// menu, Return, and the re-read each time it is shown.
class TestWebLinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void status_data()
    {
        QTest::addColumn<bool>("withBrowsers");
        QTest::addColumn<QString>("status");
        QTest::newRow("no browser") << false << AppCopy::WebLinks::noBrowser();
        QTest::newRow("another browser holds it")
            << true << AppCopy::WebLinks::heldBy(QStringLiteral("Zeta Browser"));
    }

    void status()
    {
        QFETCH(bool, withBrowsers);
        QFETCH(QString, status);
        Page page([&](ModelWorld& world) {
            if (withBrowsers)
                browsers(world);
        });
        // Checked on the page and on its label, so a status that is worked out but not displayed
        // fails.
        QCOMPARE(page.page->status(), status);
        QCOMPARE(page.find<QLabel>("status")->text(), status);
    }

    void slotNotHeld_offersToTakeIt()
    {
        Page page(browsers);
        // The rows for the two apps stay on show but cannot be used until Quorvalen holds the
        // slot.
        QVERIFY(!page.find("appRows")->isEnabled());
        QVERIFY(page.shown("linksRow") && page.shown("filesRow"));
        QVERIFY(!page.shown("heldDetail"));
        QVERIFY(page.shown("take"));
        QVERIFY(page.shown("systemSettings"));
        QVERIFY(!page.shown("giveBack"));
        QVERIFY(page.shown("refresh"));
        QVERIFY(page.page->takeShortcut()->isEnabled());
    }

    void slotHeld_offersToGiveItBack()
    {
        Page page(heldBySelf);
        QVERIFY(page.model->holdsBrowserSlot());
        QCOMPARE(page.page->status(), AppCopy::WebLinks::held());
        QVERIFY(page.find("appRows")->isEnabled());
        QVERIFY(page.shown("heldDetail"));
        QVERIFY(!page.shown("take"));
        QVERIFY(!page.shown("systemSettings"));
        QVERIFY(page.shown("giveBack"));
        QVERIFY(page.shown("refresh"));
        QVERIFY(!page.page->takeShortcut()->isEnabled());
        // Return does nothing here while the slot is held.
        activate(page.window);
        // The button is hidden while the slot is held, but its clicked signal would still tell if
        // Return reached it. The empty message below also rules out a take that failed with a
        // notice.
        QSignalSpy taken(page.find<QPushButton>("take"), &QPushButton::clicked);
        QTest::keyClick(&page.window, Qt::Key_Return);
        QCOMPARE(taken.size(), 0);
        QCOMPARE(page.model->message(), std::optional<QString>());
    }

    // Links keep going to the browser that opens them now, not to the first by name.
    void take_storesTheCurrentBrowserForBothAndHoldsTheSlot()
    {
        Page page(browsers);
        activate(page.window);
        QTest::keyClick(&page.window, Qt::Key_Return);
        // Alpha would mean the first by name was taken, and Editor for files would mean the HTML
        // handler was used; Zeta in both shows that the current link browser fills the two.
        QCOMPARE(page.model->webRouting().linkRunner->name, QStringLiteral("Zeta Browser"));
        QCOMPARE(page.model->webRouting().fileRunner->name, QStringLiteral("Zeta Browser"));
        // The page follows the model once the desktop says Quorvalen holds the slot.
        QTRY_VERIFY(page.shown("giveBack"));
        QCOMPARE(page.find<QLabel>("status")->text(), AppCopy::WebLinks::held());
        QVERIFY(page.find("appRows")->isEnabled());
    }

    void take_withoutABrowser_saysSo()
    {
        Page page;
        activate(page.window);
        QTest::keyClick(&page.window, Qt::Key_Return);
        QCOMPARE(page.model->message(), std::optional(AppCopy::Message::noBrowserToForwardTo()));
        // With nothing to forward links to, the slot is not taken and the offer stays.
        QVERIFY(page.shown("take"));
    }

    void giveBack_handsTheSlotToTheBrowserChosen()
    {
        Page page(heldBySelf);
        // Three apps can open https links here, but Quorvalen is left out, which makes two. The
        // first is Alpha, as the menu is sorted by name.
        const QList<QAction*> items = page.page->giveBackMenu()->actions();
        QCOMPARE(items.size(), 2);
        items.first()->trigger();
        // Waits, because the label changes only after the desktop has reported the new handler.
        QTRY_COMPARE(page.find<QLabel>("status")->text(),
                     AppCopy::WebLinks::heldBy(QStringLiteral("Alpha & Co")));
        QVERIFY(page.shown("take"));
        QVERIFY(!page.find("appRows")->isEnabled());
    }

    void systemSettings_opensTheDesktopsOwn()
    {
        Page page(browsers);
        activate(page.window);
        QTest::mouseClick(page.find<QPushButton>("systemSettings"), Qt::LeftButton);
        QCOMPARE(page.world.desktop->settingsOpened, 1);
    }

    void pickingAnApp_storesItForItsRow()
    {
        Page page(heldBySelf);
        const AppRef zeta = page.world.app(QStringLiteral("Zeta Browser"));
        const AppRef editor = page.world.app(QStringLiteral("Editor"));
        // Calls the picker's own selection callback, so the test needs no open popup.
        page.page->linksPicker()->picker()->options().onSelect(zeta);
        QCOMPARE(page.model->linkRunner(), std::optional(zeta));
        // linkRunner() gives the installed app, webRouting() the stored record; a pick has to show
        // in both.
        QCOMPARE(page.model->webRouting().linkRunner->bundleID, zeta.bundleID);
        page.page->filesPicker()->picker()->options().onSelect(editor);
        QCOMPARE(page.model->htmlRunner(), std::optional(editor));
        // The pickers show what was picked.
        QCOMPARE(page.page->linksPicker()->picker()->options().choices.size(), 2);
        QVERIFY(!page.page->linksPicker()->findChild<QWidget*>(QStringLiteral("selectAnApp")));
    }

    void pickers_offerTheCandidates()
    {
        Page page(browsers);
        const QList<AppRef>& links = page.page->linksPicker()->picker()->options().choices;
        const QList<AppRef>& files = page.page->filesPicker()->picker()->options().choices;
        // The setup listed Zeta before Alpha, so this order comes from sorting.
        QCOMPARE(names(links), QStringList({QStringLiteral("Alpha & Co"), QStringLiteral("Zeta Browser")}));
        QCOMPARE(names(files), QStringList({QStringLiteral("Editor"), QStringLiteral("Zeta Browser")}));
        QCOMPARE(page.page->linksPicker()->width(), WebRoutingView::pickerWidth);
        // Nothing chosen yet: the pickers ask for an app.
        QVERIFY(page.page->linksPicker()->findChild<QWidget*>(QStringLiteral("selectAnApp")));
    }

    void storedAppNoLongerInstalled_showsItsName()
    {
        Page page([](ModelWorld& world) {
            browsers(world);
            world.writeWebRouting(WebRouting{Runner{QStringLiteral("org.example.Gone"),
                                                    QStringLiteral("/usr/share/applications/gone.desktop"),
                                                    QStringLiteral("Gone Browser")},
                                             std::nullopt});
        });
        // The stored app matches none in the world, so the model has no app for links, yet the
        // name kept in the record is still there to show.
        QVERIFY(!page.model->linkRunner());
        const auto* missing = page.page->linksPicker()->findChild<QLabel*>(QStringLiteral("missingName"));
        QVERIFY(missing);
        QCOMPARE(missing->text(), QStringLiteral("Gone Browser"));
        QVERIFY(page.page->filesPicker()->findChild<QWidget*>(QStringLiteral("selectAnApp")));
    }

    void giveBackMenu_everyCandidateInOrder()
    {
        Page page(browsers);
        // "&" in a name is shown, not taken for a shortcut.
        QCOMPARE(texts(*page.page->giveBackMenu()),
                 QStringList({QStringLiteral("Alpha && Co"), QStringLiteral("Zeta Browser")}));
    }

    void giveBackMenu_emptyWithoutBrowsers()
    {
        Page page;
        QVERIFY(page.page->giveBackMenu()->actions().isEmpty());
    }

    void return_takesOnlyWhileThePageIsShown()
    {
        Page page(browsers);
        activate(page.window);
        QSignalSpy taken(page.find<QPushButton>("take"), &QPushButton::clicked);
        QTest::keyClick(&page.window, Qt::Key_Return);
        QCOMPARE(taken.size(), 1);
        // The keypad's Enter is a different key from Return, so it needs its own check.
        QTest::keyClick(&page.window, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(taken.size(), 2);
        // Another page in front (this one hidden): Return is not this page's.
        page.page->hide();
        // The window is still the active one, so hiding the page is the only difference from the
        // first key press.
        QTest::keyClick(&page.window, Qt::Key_Return);
        QCOMPARE(taken.size(), 2);
    }

    void showing_readsTheModelAgain()
    {
        Page page(browsers);
        // A profile written behind the model's back shows up once the page is shown.
        page.world.writeProfiles({Profile{QStringLiteral("p1"), QStringLiteral("Later"), {}}});
        // The model does not notice the write by itself, so the profile found after the next line
        // comes from showing the page.
        QVERIFY(page.model->profiles().isEmpty());
        activate(page.window);
        QCOMPARE(page.model->profiles().size(), 1);
        // And each time again.
        page.world.writeProfiles({});
        page.page->hide();
        page.page->show();
        QVERIFY(page.model->profiles().isEmpty());
    }

    void refresh_readsTheModelAgain()
    {
        Page page(browsers);
        activate(page.window);
        // Written after the window is shown, so the reading done on showing cannot account for it
        // and only the click can.
        page.world.writeProfiles({Profile{QStringLiteral("p1"), QStringLiteral("Later"), {}}});
        QTest::mouseClick(page.find<QPushButton>("refresh"), Qt::LeftButton);
        QCOMPARE(page.model->profiles().size(), 1);
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestWebLinks)
#include "tst_weblinks.moc"
