/*
 * Times the sidebar and the home page over one filled model, with each interface step measured
 * from its trigger to the first paint event that follows. initTestCase() writes the apps, types,
 * categories and profiles into a ModelWorld and starts the model that the benchmarks share.
 * PaintWatch counts paint events through an event filter, and untilPainted() runs the event loop
 * until that count leaves zero. The selection lives in the shared model, so it carries over from
 * one benchmark to the next.
 */
#include "support/AppModelProbe.h"
#include "support/ModelWorld.h"

#include "DashboardView.h"
#include "SidebarModel.h"
#include "SidebarView.h"
#include "WidgetTestMain.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTreeView>

namespace {

// Counts the paint events of a widget and its children.
class PaintWatch : public QObject
{
public:
    int paints = 0;

    // Only the children that exist now are watched, so build the view completely before its watch.
    // Qt drops the filters when the watch is destroyed.
    explicit PaintWatch(QWidget* root)
    {
        root->installEventFilter(this);
        for (QWidget* widget : root->findChildren<QWidget*>())
            widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False passes the event on, so the widget still paints.
        return false;
    }
};

// Runs the event loop until the widget has painted (or a second has passed).
void untilPainted(const PaintWatch& watch)
{
    QElapsedTimer waited;
    waited.start();
    // The count rises inside processEvents(), through the event filter. A timeout is not reported:
    // a widget that never paints just adds about a second to the measured time.
    while (watch.paints == 0 && waited.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace

// The sidebar at the moment a user waits for it: a click on a category of 1,000 types and back on an empty
// one, each until the sidebar has painted the new selection, against the model's select() of the same two
// alone; the sidebar's lines rebuilt for 40 categories and 200 profiles; the home page over 200 profiles and
// 200 apps in use to its first paint.
class BenchSidebar : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelWorld> m_world;
    std::unique_ptr<AppModel> m_model;

private Q_SLOTS:
    void initTestCase()
    {
        m_world = std::make_unique<ModelWorld>();
        ModelWorld& world = *m_world;
        QList<AppRef> apps;
        for (int i = 0; i < 200; ++i)
            apps.append(world.app(QStringLiteral("App %1").arg(i, 3, 10, QLatin1Char('0'))));
        QList<FileGroup> groups{category(QStringLiteral("big"), QStringLiteral("Big"), {})};
        // One extension per type, with the apps taken in turn: types 7, 207, 407, 607 and 807 all
        // go to App 007, so each app holds five types and all 200 count as in use.
        for (int i = 0; i < 1000; ++i) {
            const QString type = QStringLiteral("application/x-bench-%1").arg(i);
            const QString extension = QStringLiteral("b%1").arg(i, 4, 10, QLatin1Char('0'));
            world.type(type, {extension});
            world.handlers(Association::contentType(type), {apps[i % 200]}, apps[i % 200]);
            groups.first().targets.append(ext(extension));
        }
        // These 39 empty categories and the big one make 40.
        for (int i = 0; i < 39; ++i)
            groups.append(category(QStringLiteral("g%1").arg(i), QStringLiteral("Category %1").arg(i), {}));
        world.writeGroups(groups);
        QList<Profile> profiles;
        for (int i = 0; i < 200; ++i)
            profiles.append(Profile{QStringLiteral("p%1").arg(i), QStringLiteral("Plan %1").arg(i), {}});
        world.writeProfiles(profiles);
        m_model = world.start();
        qInfo("%lld types in the big category, %lld apps in use, %lld profiles",
              qlonglong(m_model->group(QStringLiteral("big"))->targets.size()),
              qlonglong(m_model->appsInUse().size()), qlonglong(m_model->profiles().size()));
    }

    void cleanupTestCase()
    {
        // The model goes before the world that started it; the members' declaration order gives
        // the same order on destruction.
        m_model.reset();
        m_world.reset();
    }

    void modelSelectAlone()
    {
        QBENCHMARK
        {
            m_model->select(SidebarSelection::group(QStringLiteral("big")));
            m_model->select(SidebarSelection::group(QStringLiteral("g0")));
        }
    }

    void sidebarClickUntilPainted()
    {
        QWidget window;
        auto* sidebar = new SidebarView(*m_model, &window);
        window.resize(240, 900);
        sidebar->resize(window.size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTreeView* list = sidebar->list();
        const QModelIndex big = sidebar->lines()->indexOf(SidebarSelection::group(QStringLiteral("big")));
        const QModelIndex other = sidebar->lines()->indexOf(SidebarSelection::group(QStringLiteral("g0")));
        // visualRect() answers in viewport coordinates, so the scrolling has to come first. Both
        // points are reused for every click and hold only while the list keeps its scroll position
        // and lines.
        list->scrollTo(big);
        const QPoint bigPoint = list->visualRect(big).center();
        const QPoint otherPoint = list->visualRect(other).center();
        QBENCHMARK
        {
            for (const QPoint& point : {bigPoint, otherPoint}) {
                // A fresh watch before each click starts at zero and also catches a paint that
                // happens during the click itself.
                const PaintWatch watch(list);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, point);
                untilPainted(watch);
            }
        }
        // Each pass clicks g0 last, so a click that missed its line shows up here.
        QCOMPARE(m_model->selection(), std::optional(SidebarSelection::group(QStringLiteral("g0"))));
    }

    void sidebarLinesRebuilt()
    {
        QBENCHMARK
        {
            SidebarModel lines(*m_model);
            QVERIFY(lines.rowCount() > 0);
        }
    }

    // Building and destroying the window are part of the measured time. The watch comes after the
    // view, so that the view's children are counted too.
    void homePageToFirstPaint()
    {
        QBENCHMARK
        {
            QWidget window;
            auto* home = new DashboardView(*m_model, &window);
            window.resize(900, 700);
            home->resize(window.size());
            const PaintWatch watch(&window);
            window.show();
            untilPainted(watch);
        }
    }
};

QUORVALEN_WIDGET_TEST_MAIN(BenchSidebar)
#include "bench_sidebar.moc"
