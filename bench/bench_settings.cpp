#include "support/AppModelProbe.h"
#include "support/ModelWorld.h"

#include "JumpModel.h"
#include "JumpView.h"
#include "PreferencesTabController.h"
#include "WhatsNewView.h"
#include "WidgetTestMain.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>

namespace {

// Counts the paint events a window's widgets get, so a benchmark can wait for the first painting pass (the
// pass paints the whole window before the event loop goes on).
class PaintWatch : public QObject
{
public:
    int paints = 0;

    explicit PaintWatch(QWidget* window)
    {
        window->installEventFilter(this);
        for (QWidget* widget : window->findChildren<QWidget*>())
            widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Shows the window and returns once it has been painted (or a second has passed).
void showUntilPainted(QWidget& window)
{
    const PaintWatch watch(&window);
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (watch.paints == 0 && waited.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QList<Changelog::Release> releases(int count)
{
    QList<Changelog::Release> list;
    for (int index = 0; index < count; ++index)
        list.append(Changelog::Release{
            QStringLiteral("1.%1.0").arg(count - index),
            QStringLiteral("2024-%1-15").arg(index % 12 + 1, 2, 10, QLatin1Char('0')),
            {Changelog::Change{
                 Changelog::Kind::New, QStringLiteral("A new thing %1").arg(index),
                 QStringLiteral("What it does, in a sentence or two that wrap onto a second line.")},
             Changelog::Change{Changelog::Kind::Fix, QStringLiteral("A fixed thing %1").arg(index),
                               QString()}}});
    return list;
}

} // namespace

// The settings window and the main window's sheets at the moments a user waits for them: opening the settings
// (build, first fit, first paint) and switching its tab, against an empty window of the same size shown in
// the same run; What's New with 200 releases to its first paint, against one 16 ms frame; one keystroke in
// the quick jump over 200 profiles, 200 apps and 2,000 extensions, against the model's own list for that
// query.
class BenchSettings : public QObject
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
        QList<FileGroup> groups;
        DiscoveredTypes discovered;
        for (int i = 0; i < 1000; ++i) {
            const QString type = QStringLiteral("application/x-bench-%1").arg(i);
            const QString first = QStringLiteral("a%1").arg(2 * i, 4, 10, QLatin1Char('0'));
            const QString second = QStringLiteral("p%1").arg(2 * i + 1, 4, 10, QLatin1Char('0'));
            world.type(type, {first, second});
            world.handlers(Association::contentType(type), {apps[i % 200]}, apps[i % 200]);
            discovered.extensions += {first, second};
            if (i % 50 == 0)
                groups.append(
                    category(QStringLiteral("g%1").arg(i), QStringLiteral("Category %1").arg(i / 50), {}));
            groups.last().targets += {ext(first), ext(second)};
        }
        world.discovery->found = discovered;
        world.writeGroups(groups);
        QList<Profile> profiles;
        for (int i = 0; i < 200; ++i)
            profiles.append(Profile{QStringLiteral("p%1").arg(i), QStringLiteral("Plan %1").arg(i), {}});
        world.writeProfiles(profiles);
        m_model = world.start();
        qInfo("%lld extensions, %lld apps in use, %lld profiles", qlonglong(m_model->allTargets().size()),
              qlonglong(m_model->appsInUse().size()), qlonglong(m_model->profiles().size()));
    }

    void cleanupTestCase()
    {
        m_model.reset();
        m_world.reset();
    }

    void openSettingsWindow()
    {
        QBENCHMARK
        {
            QMainWindow window;
            window.resize(520, 420);
            auto* tabs = new PreferencesTabController(*m_model);
            window.setCentralWidget(tabs);
            tabs->select(PreferencesTab::General);
            showUntilPainted(window);
        }
    }

    void emptyWindowOfTheSameSize()
    {
        QMainWindow settings;
        settings.setCentralWidget(new PreferencesTabController(*m_model));
        settings.show();
        QCoreApplication::processEvents();
        const QSize size = settings.size();
        QBENCHMARK
        {
            QWidget window;
            window.resize(size);
            showUntilPainted(window);
        }
    }

    void switchTab()
    {
        QMainWindow window;
        auto* tabs = new PreferencesTabController(*m_model);
        window.setCentralWidget(tabs);
        showUntilPainted(window);
        int next = 1;
        QBENCHMARK
        {
            tabs->setCurrentIndex(next);
            tabs->currentWidget()->repaint();
            next = 1 - next;
        }
    }

    // What showing the Web links page asks of the model each time (a tab switch shows it every other time).
    void modelReloadAlone()
    {
        QBENCHMARK
        {
            m_model->reload();
        }
    }

    void repaintEmptyWindow()
    {
        QWidget window;
        window.resize(540, 620);
        showUntilPainted(window);
        QBENCHMARK
        {
            window.repaint();
        }
    }

    void whatsNewWith200Releases()
    {
        const QList<Changelog::Release> notes = releases(200);
        QWidget mainWindow;
        mainWindow.resize(900, 700);
        showUntilPainted(mainWindow);
        QBENCHMARK
        {
            WhatsNewView sheet(notes, &mainWindow);
            showUntilPainted(sheet);
        }
    }

    void emptySheetOfTheSameSize()
    {
        QWidget mainWindow;
        mainWindow.resize(900, 700);
        showUntilPainted(mainWindow);
        QBENCHMARK
        {
            QDialog sheet(&mainWindow);
            sheet.setFixedSize(WhatsNewView::sheetSize);
            showUntilPainted(sheet);
        }
    }

    void jumpKeystroke()
    {
        QWidget mainWindow;
        mainWindow.resize(900, 700);
        showUntilPainted(mainWindow);
        m_model->setIsShowingJump(true);
        JumpView palette(*m_model, &mainWindow);
        showUntilPainted(palette);
        const QStringList queries{QStringLiteral("a"), QStringLiteral("ap"), QStringLiteral("p"),
                                  QStringLiteral("pl")};
        int next = 0;
        QBENCHMARK
        {
            palette.queryField()->setText(queries.at(next));
            palette.repaint();
            next = (next + 1) % queries.size();
        }
    }

    void jumpItemsAlone()
    {
        const QStringList queries{QStringLiteral("a"), QStringLiteral("ap"), QStringLiteral("p"),
                                  QStringLiteral("pl")};
        int next = 0;
        QBENCHMARK
        {
            const QList<JumpItem> items = m_model->jumpItems(queries.at(next));
            Q_UNUSED(items);
            next = (next + 1) % queries.size();
        }
    }
};

QUORVALEN_WIDGET_TEST_MAIN(BenchSettings)
#include "bench_settings.moc"
