#include "support/ModelWorld.h"

#include "ClickModifiers.h"
#include "GroupDetailView.h"
#include "PinnedLook.h"
#include "TypeList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>

namespace {

// The median of `runs` timings of `step`, in milliseconds.
template<class Step>
double medianMs(int runs, Step step)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        step(i);
        times.append(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

constexpr int runs = 41;

} // namespace

// Ticking a whole category page of 1,000 rows: select all (and select none) with everything the page then
// redraws (sections, the list's lines, the selection bar's count, select-all and picker), and a Ctrl-click
// range from the first line to the last; beside the model's own setAllEnabled for the same rows in the same
// run, the floor. Each QBENCHMARK iteration is one select all or one select none (one range); the median of
// 41 runs is printed too.
class BenchPanes : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelWorld> m_world;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<GroupDetailView> m_view;

private Q_SLOTS:
    void initTestCase()
    {
        m_world = std::make_unique<ModelWorld>();
        ModelWorld& world = *m_world;
        QList<AppRef> apps;
        for (int i = 0; i < 40; ++i)
            apps.append(world.app(QStringLiteral("App %1").arg(i, 2, 10, QLatin1Char('0'))));
        DiscoveredTypes discovered;
        QList<Target> targets;
        // 300 types of two extensions and 400 of one: 1,000 rows, 700 lines.
        int extension = 0;
        for (int i = 0; i < 700; ++i) {
            const QString type = QStringLiteral("application/x-bench-%1").arg(i);
            QStringList extensions{QStringLiteral("x%1").arg(extension++, 4, 10, QLatin1Char('0'))};
            if (i < 300)
                extensions.append(QStringLiteral("x%1").arg(extension++, 4, 10, QLatin1Char('0')));
            world.type(type, extensions);
            world.handlers(Association::contentType(type), {apps[i % 40], apps[(i + 1) % 40]}, apps[i % 40]);
            for (const QString& name : extensions) {
                discovered.extensions.insert(name);
                targets.append(ext(name));
            }
        }
        world.discovery->found = discovered;
        world.writeGroups({category(QStringLiteral("big"), QStringLiteral("Everything"), targets)});
        m_model = world.start();
        m_model->select(SidebarSelection::group(QStringLiteral("big")));
        QCOMPARE(m_model->rows().size(), 1000);
        m_model->setIsSelecting(true);
        m_view =
            std::make_unique<GroupDetailView>(*m_model, m_model->group(QStringLiteral("big")), std::nullopt);
        m_view->resize(900, 700);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        QCoreApplication::processEvents();
    }

    void cleanupTestCase()
    {
        ClickModifiers::setSource({});
        m_view.reset();
        m_model.reset();
        m_world.reset();
    }

    void modelSetAllEnabledAlone()
    {
        bool on = false;
        QBENCHMARK
        {
            on = !on;
            m_model->setAllEnabled(on);
        }
        qInfo("median %.3f ms", medianMs(runs, [this](int i) { m_model->setAllEnabled(i % 2 == 0); }));
        m_model->setAllEnabled(false);
        QCoreApplication::processEvents();
    }

    void selectAllWithTheBar()
    {
        const GroupPane& pane = m_view->pane();
        const auto step = [&](bool on) {
            on ? pane.selectAll() : pane.selectNone();
            m_view->refresh();
        };
        bool on = false;
        QBENCHMARK
        {
            on = !on;
            step(on);
        }
        qInfo("median %.3f ms", medianMs(runs, [&](int i) { step(i % 2 == 0); }));
        pane.selectNone();
        m_view->refresh();
        QCOMPARE(m_model->selectedTargets().size(), 0);
    }

    // A click on the first line (its tick flips and it becomes the anchor), then Ctrl-click on the last.
    void ctrlClickRangeAcrossThePage()
    {
        TypeList& list = *m_view->list();
        const int last = list.elementCount() - 1;
        QCOMPARE(last, 699);
        const auto step = [&] {
            ClickModifiers::setSource({});
            list.selection(0).click();
            m_view->refresh();
            ClickModifiers::setSource([] { return Qt::KeyboardModifiers(Qt::ControlModifier); });
            list.selection(last).click();
            m_view->refresh();
        };
        QBENCHMARK
        {
            step();
        }
        qInfo("median %.3f ms", medianMs(runs, [&](int) { step(); }));
        ClickModifiers::setSource({});
    }
};

int main(int argc, char** argv)
{
    TestHome::setUpProcess();
    PinnedLook::prepareProcess();
    QApplication app(argc, argv);
    PinnedLook::apply();
    BenchPanes bench;
    return QTest::qExec(&bench, argc, argv);
}

#include "bench_panes.moc"
