#include "support/EditorWorld.h"
#include "support/PaneLook.h"

#include "../lists/support/ActiveWindow.h"

#include "ApplyProgress.h"
#include "DetailHeader.h"
#include "ProfileDetailView.h"
#include "SelectionBar.h"
#include "TypeList.h"
#include "WidgetTestMain.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QShortcut>
#include <QTest>

using namespace EditorWorld;

// A profile's page as a widget over the real model: Return applies the profile at once, never while a
// change runs or without entries, and never from the rename field; the list follows the model; each look
// as its reference shows.
class TestProfilePaneView : public QObject
{
    Q_OBJECT

    static void settle(ProfileDetailView& view)
    {
        QCoreApplication::processEvents();
        view.refresh();
    }

    static Profile stored(const AppModel& model, const QString& id)
    {
        for (const Profile& profile : model.profiles())
            if (profile.id == id)
                return profile;
        qFatal("No profile %s", qPrintable(id));
    }

    static std::unique_ptr<AppModel> startOn(ModelWorld& world, const QString& id)
    {
        populate(world);
        QList<Profile> profiles;
        profiles.append(Profile{QStringLiteral("empty"), QStringLiteral("Empty"), {}});
        world.writeProfiles(profiles +
                            QList<Profile>{
                                Profile{QStringLiteral("work"),
                                        QStringLiteral("Work"),
                                        {ProfileEntry(ext(QStringLiteral("tif")),
                                                      Runner(TestApps::app(QStringLiteral("Painter")))),
                                         ProfileEntry(scheme(QStringLiteral("mailto")),
                                                      Runner(TestApps::app(QStringLiteral("Mailer")))),
                                         ProfileEntry(ext(QStringLiteral("zzz"))),
                                         ProfileEntry(ext(QStringLiteral("html")),
                                                      Runner(TestApps::app(QStringLiteral("Browser"))))}},
                            });
        auto model = world.start();
        model->select(SidebarSelection::profile(id));
        return model;
    }

private Q_SLOTS:
    // Return applies without asking; while the change runs and without entries it does nothing.
    void returnApplies_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("applies");
        QTest::newRow("a profile") << "work" << true;
        QTest::newRow("no entries") << "empty" << false;
    }

    void returnApplies()
    {
        QFETCH(QString, profile);
        QFETCH(bool, applies);
        ModelWorld world;
        const auto model = startOn(world, profile);
        auto* view = new ProfileDetailView(*model, stored(*model, profile));
        ActiveWindow window(view);
        view->list()->setFocus();
        QCOMPARE(view->applyShortcut()->isEnabled(), applies);
        QTest::keyClick(&window.window(), Qt::Key_Return);
        QCOMPARE(model->isApplying(), applies);
        QVERIFY(world.alerts->shown.isEmpty());
        if (!applies)
            return;
        settle(*view);
        QVERIFY(!view->applyShortcut()->isEnabled());
        QVERIFY(view->progress()->isVisible());
        QSignalSpy applying(model.get(), &AppModel::isApplyingChanged);
        QTest::keyClick(&window.window(), Qt::Key_Return);
        QVERIFY(Changes::waitForChange(*model));
        settle(*view);
        QVERIFY(view->applyShortcut()->isEnabled());
        // The change ended and the second Return started none.
        QCOMPARE(applying.size(), 1);
        QVERIFY(!model->isApplying());
    }

    // Return in the rename field renames the profile and applies nothing.
    void returnInTheRenameFieldOnlyRenames()
    {
        ModelWorld world;
        const auto model = startOn(world, QStringLiteral("work"));
        auto* view = new ProfileDetailView(*model, stored(*model, QStringLiteral("work")));
        ActiveWindow window(view);
        model->beginTitleEdit(QStringLiteral("Work"));
        settle(*view);
        QLineEdit* field = view->header()->renameField();
        QVERIFY(field && field->isVisible());
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("Travel"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(stored(*model, QStringLiteral("work")).name, QStringLiteral("Travel"));
        QVERIFY(!model->isApplying());
        QVERIFY(world.writer->writes.isEmpty());
        settle(*view);
        QCOMPARE(view->pane().title(), QStringLiteral("Travel"));
    }

    void listFollowsTheModelUnderTheTester()
    {
        ModelWorld world;
        const auto model = startOn(world, QStringLiteral("work"));
        ProfileDetailView view(*model, stored(*model, QStringLiteral("work")));
        view.resize(640, 480);
        view.show();
        QAbstractItemModelTester tester(view.list()->lines(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(view.list()->elementCount(), 4);
        model->setProfileEnabled(true, ext(QStringLiteral("zzz")));
        settle(view);
        QVERIFY(view.selectionBar()->isVisible());
        model->setRowScope(RowScope::Links);
        settle(view);
        QCOMPARE(view.list()->elementCount(), 1);
        model->setRowScope(RowScope::All);
        model->removeEntry(ext(QStringLiteral("tif")), stored(*model, QStringLiteral("work")));
        settle(view);
        QCOMPARE(view.list()->elementCount(), 3);
        model->apply(stored(*model, QStringLiteral("work")));
        QVERIFY(Changes::waitForRefresh(*model));
        settle(view);
        model->reload();
        ModelWorld::waitForInstall(*model);
        settle(view);
        QCOMPARE(view.list()->elementCount(), 3);
    }

    void pagesLookAsTheirReferences_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("selecting");
        QTest::newRow("profile-page") << "work" << false;
        QTest::newRow("profile-page-ticking") << "work" << true;
        QTest::newRow("profile-page-empty") << "empty" << false;
    }

    void pagesLookAsTheirReferences()
    {
        QFETCH(QString, profile);
        QFETCH(bool, selecting);
        ModelWorld world;
        const auto model = startOn(world, profile);
        if (selecting) {
            model->setIsSelecting(true);
            model->setProfileEnabled(true, ext(QStringLiteral("tif")));
        }
        ProfileDetailView view(*model, stored(*model, profile));
        view.resize(720, 520);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        settle(view);
        const QString failure = lookFailure(view, QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestProfilePaneView)
#include "tst_profilepaneview.moc"
