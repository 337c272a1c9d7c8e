/*
 * Draws the sidebar and the home page over a scripted world and compares each with two stored
 * files: an image and a text dump of the widget tree. A test builds its own Window, whose
 * constructor fills the world before the model starts, then creates a view on that model, shows it
 * at a fixed size and passes it to lookFailure. The name given there picks both stored files.
 * Clock, icon theme and sizes are fixed, so the drawings depend on neither the day nor the
 * desktop.
 */
#include "../model/support/AppModelProbe.h"
#include "../model/support/ModelWorld.h"

#include "DashboardView.h"
#include "GrabCheck.h"
#include "SidebarModel.h"
#include "SidebarView.h"
#include "WidgetTestMain.h"
#include "WidgetTree.h"

#include <QIcon>
#include <QTreeView>

namespace {

// The snapshots are dated from this and home() sets the view's clock to it, so their ages never
// change: the older is two days old (8 March, 12:00), the newer one hour (11:00 the same day).
const QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);

// Categories, profiles, one app in use, two recorded changes and a chooser the desktop does not honour.
void populate(ModelWorld& world)
{
    world.type(QStringLiteral("com.adobe.pdf"), {QStringLiteral("pdf")});
    world.type(QStringLiteral("public.plain-text"), {QStringLiteral("txt")});
    const AppRef viewer = world.app(QStringLiteral("Viewer"));
    world.handlers(Association::contentType(QStringLiteral("com.adobe.pdf")), {viewer}, viewer);
    world.handlers(Association::contentType(QStringLiteral("public.plain-text")), {viewer}, viewer);
    world.writeGroups({category(QStringLiteral("docs"), QStringLiteral("Documents"),
                                {ext(QStringLiteral("pdf")), ext(QStringLiteral("txt"))}),
                       category(QStringLiteral("images"), QStringLiteral("Images & Photos"), {}),
                       category(QStringLiteral("mail"), QStringLiteral("Mail"),
                                {scheme(QStringLiteral("mailto"))}, Target::Kind::UrlScheme),
                       category(QStringLiteral("other-handlers"), QStringLiteral("Other links"), {},
                                Target::Kind::UrlScheme)});
    // The markup in this name, like the ampersand in the category Images & Photos, would change
    // the picture if a view read it as rich text or as a shortcut mark.
    world.writeProfiles({Profile{QStringLiteral("work"), QStringLiteral("Work <b>desk</b>"), {}},
                         Profile{QStringLiteral("play"), QStringLiteral("Play"), {}}});
    world.writeChoosers(
        {Chooser{ext(QStringLiteral("pdf")), {Runner{viewer.bundleID, {}, viewer.name}}, {}}});
    HandlerSnapshot older{
        QStringLiteral("1"), now.addSecs(-86400 * 2), QStringLiteral("Work"), QStringLiteral("Viewer"), {}};
    // Appended before newer is built, because newer copies this list; appended later, it would be
    // missing there.
    older.entries.append(
        HandlerSnapshotEntry{ext(QStringLiteral("pdf")), Association::urlScheme(QStringLiteral("x"))});
    HandlerSnapshot newer{QStringLiteral("2"), now.addSecs(-3600), QStringLiteral("Documents"),
                          QStringLiteral("None"), older.entries};
    world.snapshots->save(older);
    world.snapshots->save(newer);
}

struct Window
{
    // Members are destroyed from the last to the first: the window with its child view, then the
    // model the view was built on, then the world.
    ModelWorld world;
    std::unique_ptr<AppModel> model;
    QWidget window;

    Window()
    {
        populate(world);
        model = world.start();
    }
    void show(QWidget* view, QSize size)
    {
        // The window becomes the owner, so the tests create their views with plain new and never
        // delete them.
        view->setParent(&window);
        window.resize(size);
        view->resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};

// Empty when both comparisons pass. The tree is checked even when the image differs, so one run
// reports both, separated by a line break.
QString lookFailure(QWidget& widget, const QString& name)
{
    const QString folder = QStringLiteral(QUORVALEN_TEST_DATA_DIR);
    QString failure = GrabCheck::check(widget.grab().toImage(), folder + QStringLiteral("/references/") +
                                                                    name + QStringLiteral(".png"));
    const QString tree = WidgetTree::check(WidgetTree::dump(widget), folder + QStringLiteral("/golden/") +
                                                                         name + QStringLiteral(".txt"));
    if (!tree.isEmpty())
        failure += (failure.isEmpty() ? QString() : QStringLiteral("\n")) + tree;
    return failure;
}

} // namespace

// The sidebar and the home page as they look, against references someone looked at, and their widget trees.
class TestLooks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // No icon theme: every app shows the bundled app symbol, the same on every machine.
        QIcon::setThemeSearchPaths({TestHome::makeFolder(QStringLiteral("no icon themes"))});
        QIcon::setFallbackSearchPaths({});
        QIcon::setThemeName(QStringLiteral("None"));
    }

    void sidebar_data()
    {
        QTest::addColumn<bool>("apps");
        QTest::newRow("sidebar-types") << false;
        QTest::newRow("sidebar-apps") << true;
    }
    void sidebar()
    {
        QFETCH(bool, apps);
        Window window;
        window.model->select(SidebarSelection::group(QStringLiteral("docs")));
        auto* view = new SidebarView(*window.model);
        window.show(view, QSize(240, 520));
        // Switched once the view is on screen, so this row also covers a visible sidebar
        // rebuilding its lines.
        if (apps)
            window.model->setSidebarMode(SidebarMode::Apps);
        const QString failure = lookFailure(*view, QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void home()
    {
        Window window;
        auto* view = new DashboardView(*window.model);
        view->setClock([] { return now; });
        window.show(view, QSize(900, 860));
        const QString failure = lookFailure(*view, QStringLiteral("home"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestLooks)
#include "tst_looks.moc"
