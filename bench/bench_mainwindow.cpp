/*
 * Fills an in-memory desktop with 1,000 types, starts a model over it, and times the switch from
 * the dashboard to the category holding them all. The switch is timed first on the bare model,
 * then with a window, toolbar and split view attached to that same model. The world must be
 * populated before the model starts, and the model goes before the world at the end.
 */
#include "support/ModelWorld.h"

#include "MainSplitViewController.h"
#include "MainToolbar.h"
#include "PinnedLook.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTest>

#include <algorithm>

// A selection in the sidebar until the main window has painted the new page (a category of 1,000 types),
// against the model's select() of the same page alone, in the same run. Offscreen, the desktop in memory.
class BenchMainWindow : public QObject
{
    Q_OBJECT

    static constexpr int targets = 1000;
    static constexpr int runs = 20;

    std::unique_ptr<ModelWorld> m_world;
    std::unique_ptr<AppModel> m_model;

    void populate(ModelWorld& world)
    {
        QList<AppRef> apps;
        for (int i = 0; i < 40; ++i)
            apps.append(world.app(QStringLiteral("App %1").arg(i, 2, 10, QLatin1Char('0'))));
        DiscoveredTypes discovered;
        FileGroup big = category(QStringLiteral("big"), QStringLiteral("Big"), {});
        for (int i = 0; i < targets; ++i) {
            const QString type = QStringLiteral("application/x-bench-%1").arg(i);
            const QString extension = QStringLiteral("x%1").arg(i, 4, 10, QLatin1Char('0'));
            world.type(type, {extension});
            // Candidates wrap around the 40 apps: type 38 gets apps 38 and 1, with 38 as its
            // default, so each app is the default of 25 types.
            world.handlers(Association::contentType(type), {apps[i % 40], apps[(i + 3) % 40]}, apps[i % 40]);
            discovered.extensions += extension;
            big.targets.append(ext(extension));
        }
        world.discovery->found = discovered;
        world.writeGroups({big, category(QStringLiteral("small"), QStringLiteral("Small"), {})});
    }

    // Milliseconds of the fastest of the runs of `body`, each from the home page.
    double fastest(const std::function<void()>& body)
    {
        QList<double> times;
        for (int run = 0; run < runs; ++run) {
            m_model->select(SidebarSelection::dashboard());
            // Drains what the return to the dashboard queued, so that work is not charged to the
            // body timed next.
            QCoreApplication::processEvents();
            QElapsedTimer clock;
            clock.start();
            body();
            times.append(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        }
        // Dereferencing the minimum needs a non-empty list, which holds as long as `runs` is above
        // zero.
        return *std::ranges::min_element(times);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_world = std::make_unique<ModelWorld>();
        populate(*m_world);
        m_model = m_world->start();
    }

    void cleanupTestCase()
    {
        m_model.reset();
        m_world.reset();
    }

    void selectionUntilPainted()
    {
        // Measured before the window exists, so no widget reacts to the model during these runs.
        const double modelOnly =
            fastest([&] { m_model->select(SidebarSelection::group(QStringLiteral("big"))); });
        QMainWindow window;
        MainToolbar toolbar(*m_model);
        window.addToolBar(toolbar.toolbar());
        // The window takes ownership through setCentralWidget, so the split view is destroyed with
        // it, while the model is still alive.
        auto* split = new MainSplitViewController(*m_model, m_world->defaults);
        window.setCentralWidget(split);
        toolbar.trackSidebar(split);
        toolbar.follow();
        window.resize(980, 712);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const double painted = fastest([&] {
            m_model->select(SidebarSelection::group(QStringLiteral("big")));
            QCoreApplication::processEvents();
            // Paints synchronously, so the clock stops after the drawing rather than after a mere
            // request for it.
            window.repaint();
        });
        qInfo("sidebar selection of a %d-row page: until painted %.2f ms, the model's select() alone %.2f ms "
              "(fastest of %d)",
              targets, painted, modelOnly, runs);
    }
};

int main(int argc, char** argv)
{
    TestHome::setUpProcess();
    PinnedLook::prepareProcess();
    // Qt picks its platform plugin when QApplication is constructed, so this must come first; it
    // also replaces a value set by the caller.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PinnedLook::apply();
    BenchMainWindow bench;
    return QTest::qExec(&bench, argc, argv);
}
#include "bench_mainwindow.moc"
