/*
 * Shows ProfileDetailView over a real AppModel and drives it with clicks, keys and direct changes
 * to the model. A test writes two profiles, starts the model on one of them and builds the view
 * from a copy of that profile. After a change, settle() brings the view up to date before its
 * widgets are checked, while the model's own state can be checked at once. Return goes through
 * typeReturn(), so the focus decides whether it applies the profile or ends a rename. The last
 * test compares whole pages with stored references.
 */
#include "support/EditorWorld.h"
#include "support/PaneLook.h"

#include "../lists/support/ActiveWindow.h"

#include "ApplyProgress.h"
#include "DetailHeader.h"
#include "ProfileDetailView.h"
#include "SegmentedControl.h"
#include "SelectionBar.h"
#include "TypeList.h"
#include "WidgetTestMain.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QShortcut>
#include <QTest>

using namespace EditorWorld;

// A profile's page as a widget over the real model: Return applies the profile at once wherever a click left
// the focus, never while a change runs or without entries, and never from the rename field; the list follows
// the model; each look as its reference shows.
class TestProfilePaneView : public QObject
{
    Q_OBJECT

    static void settle(ProfileDetailView& view)
    {
        // Pending events go first, so that what they change is already in the model and the
        // widgets when refresh() reads them.
        QCoreApplication::processEvents();
        view.refresh();
    }

    // Return as the keyboard sends it: to the focused widget, else to the active window; shortcuts first.
    static void typeReturn(QWidget& window)
    {
        // The focus is looked up at each call. Sending the key to the window regardless would pass
        // by the rename field, and returnInTheRenameFieldOnlyRenames() would prove nothing.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &window, Qt::Key_Return);
    }

    // Gives a copy of the profile as it is now, found by id, so it still works after a rename; an
    // unknown id ends the run.
    static Profile stored(const AppModel& model, const QString& id)
    {
        for (const Profile& profile : model.profiles())
            if (profile.id == id)
                return profile;
        qFatal("No profile %s", qPrintable(id));
    }

    // Unlike a profile with tif and tiff on one line, "work" gives each entry a line of its own,
    // so its four entries make the four elements that the list test counts.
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
        // A click near the pane's bottom edge (below the lines, or on the empty text) takes no focus; what
        // holds it since the window came up (the scope chips of a profile of both kinds) keeps it.
        QTest::mouseClick(window.window().windowHandle(), Qt::LeftButton, {},
                          view->mapTo(&window.window(), QPoint(20, view->height() - 4)));
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(!focus || qobject_cast<SegmentedControl*>(focus));
        // The shortcut is already off for a profile without entries, before any key is pressed.
        QCOMPARE(view->applyShortcut()->isEnabled(), applies);
        typeReturn(window.window());
        QCOMPARE(model->isApplying(), applies);
        // No alert was shown, so the change started without a question.
        QVERIFY(world.alerts->shown.isEmpty());
        if (!applies)
            return;
        // The model is applying already, but the shortcut and the progress are checked only after
        // the view has been refreshed.
        settle(*view);
        QVERIFY(!view->applyShortcut()->isEnabled());
        QVERIFY(view->progress()->isVisible());
        // Made after the first change has started, so that start is not counted. The end of the
        // change gives the one signal expected below; another start would add to it.
        QSignalSpy applying(model.get(), &AppModel::isApplyingChanged);
        typeReturn(window.window());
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
        // The header's field is looked up only after the view has taken in the model's title edit.
        settle(*view);
        QLineEdit* field = view->header()->renameField();
        QVERIFY(field && field->isVisible());
        QTest::mouseClick(field, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), field);
        // With the old title selected, typing replaces it; otherwise "Travel" would be added to
        // "Work".
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("Travel"));
        typeReturn(window.window());
        QCOMPARE(stored(*model, QStringLiteral("work")).name, QStringLiteral("Travel"));
        // Two checks, for two cases: a change still running shows here, one that has already ended
        // would show in the writes.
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
        // Attached before the first change, so the tester checks the list's model through every
        // update below. In QtTest mode a broken model rule is reported as a test failure.
        QAbstractItemModelTester tester(view.list()->lines(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(view.list()->elementCount(), 4);
        // A tick alone brings up the selection bar; setIsSelecting() is not called here.
        model->setProfileEnabled(true, ext(QStringLiteral("zzz")));
        settle(view);
        QVERIFY(view.selectionBar()->isVisible());
        // Of the four entries only mailto is a link, so the list shrinks to one element.
        model->setRowScope(RowScope::Links);
        settle(view);
        QCOMPARE(view.list()->elementCount(), 1);
        model->setRowScope(RowScope::All);
        // The scope is widened again before the removal, so the three elements counted next are
        // mailto, zzz and html.
        model->removeEntry(ext(QStringLiteral("tif")), stored(*model, QStringLiteral("work")));
        settle(view);
        QCOMPARE(view.list()->elementCount(), 3);
        model->apply(stored(*model, QStringLiteral("work")));
        QVERIFY(Changes::waitForRefresh(*model));
        settle(view);
        // Applying and reloading may change what the lines say, but not how many there are, so the
        // count stays at 3.
        model->reload();
        ModelWorld::waitForInstall(*model);
        settle(view);
        QCOMPARE(view.list()->elementCount(), 3);
    }

    void pagesLookAsTheirReferences_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("selecting");
        // The row names serve as the names of the references, so renaming a row means renaming its
        // reference too.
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
        // Selecting and the tick are set on the model before the view exists, so the page comes up
        // with them.
        if (selecting) {
            model->setIsSelecting(true);
            model->setProfileEnabled(true, ext(QStringLiteral("tif")));
        }
        ProfileDetailView view(*model, stored(*model, profile));
        // The size is fixed because the look is compared as a whole, and another size would lay
        // the page out differently.
        view.resize(720, 520);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        settle(view);
        // An empty text means that the page matches; otherwise the text says what differs and
        // becomes the failure message.
        const QString failure = lookFailure(view, QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestProfilePaneView)
#include "tst_profilepaneview.moc"
