/*
 * Opens the NewProfileSheet dialog over a main window, types into it with key events and checks
 * what confirming or dismissing it leaves in the model. The Sheet fixture prepares the world,
 * model, parent window and dialog, and its open() can show the same dialog again. Dialog and model
 * are tied by the model's optional new name: it holds a value, at first an empty string, while the
 * sheet is up and none once the sheet is done. The targets of the new profile come from the
 * pending ones or, without those, from the ticked rows.
 */
#include "EditorsTestSupport.h"

#include "AppCopy.h"
#include "NewProfileSheet.h"
#include "WidgetTestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// The sheet over a main window, opened the way the detail root opens it: a category selected, its rows
// ticked or some targets pending, the model holding an empty name.
struct Sheet
{
    // Members are destroyed in reverse order: the window goes before the model, and the model
    // before the world it was started from.
    ModelWorld world;
    std::unique_ptr<AppModel> model;
    QWidget mainWindow;
    // Not deleted by the fixture: the main window is passed to it as its parent.
    NewProfileSheet* view = nullptr;

    // `pending`: the targets handed over ("-" for none, so the ticked rows count); `ticked`: rows ticked.
    explicit Sheet(const QString& pending = QStringLiteral("png"), const QStringList& ticked = {})
    {
        // The world is filled before the model starts from it, and rows are ticked before the
        // sheet opens, as they would be in use.
        populateDesktop(world);
        model = world.start();
        model->select(SidebarSelection::group(QStringLiteral("images")));
        for (const QString& key : ticked)
            model->setEnabled(true, ext(key));
        mainWindow.resize(800, 600);
        // Focus checks depend on an active window, since QApplication::focusWidget() is null while
        // no window of the application has the focus.
        activate(mainWindow);
        view = new NewProfileSheet(*model, &mainWindow);
        open(pending);
    }

    // Also serves to open the same sheet a second time. Targets and name are set before the view
    // opens. QString() here is a name that is present but empty, which differs from having no name
    // at all.
    void open(const QString& pending)
    {
        model->setPendingProfileTargets(
            pending == u"-" ? std::nullopt
                            : std::optional(Target::split(pending, Target::Kind::FileExtension)));
        model->setNewProfileName(QString());
        view->open();
        // Without this wait, the tests that send keys to QApplication::focusWidget() could find no
        // widget there.
        waitUntilActive(*view);
    }

    void type(const QString& text) const { QTest::keyClicks(view->nameField(), text); }
};

QStringList names(const QList<Profile>& profiles)
{
    QStringList out;
    for (const Profile& profile : profiles)
        out.append(profile.name);
    return out;
}

} // namespace

// Naming a new profile: a usable name confirms exactly once by Return or Create, a blank one never, and
// Escape or Cancel forget the profile to be.
class TestNewProfileSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // "open" is whether the sheet should still be up after the press. The -1 in "result" is a
    // filler for those rows: the sheet has not finished, so there is no result to compare.
    void keysAndButtons_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("press"); // "Return", "Escape", "create", "cancel"
        QTest::addColumn<QStringList>("profiles");
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("result");
        QTest::newRow("Return makes one profile, trimmed")
            << "  Trip \t"
            << "Return" << QStringList{QStringLiteral("Trip")} << false << int(QDialog::Accepted);
        QTest::newRow("Create does the same")
            << "Trip"
            << "create" << QStringList{QStringLiteral("Trip")} << false << int(QDialog::Accepted);
        QTest::newRow("Return with spaces does nothing") << "   "
                                                         << "Return" << QStringList() << true << -1;
        QTest::newRow("Return with nothing typed does nothing") << ""
                                                                << "Return" << QStringList() << true << -1;
        QTest::newRow("Escape forgets it") << "Trip"
                                           << "Escape" << QStringList() << false << int(QDialog::Rejected);
        QTest::newRow("Cancel forgets it") << "Trip"
                                           << "cancel" << QStringList() << false << int(QDialog::Rejected);
    }
    void keysAndButtons()
    {
        QFETCH(QString, typed);
        QFETCH(QString, press);
        QFETCH(QStringList, profiles);
        QFETCH(bool, open);
        QFETCH(int, result);
        Sheet sheet;
        QCOMPARE(sheet.view->windowModality(), Qt::WindowModal);
        QCOMPARE(QApplication::focusWidget(), sheet.view->nameField());
        sheet.type(typed);
        // Both spies start after the typing, so they count what the press alone sets off.
        QSignalSpy finished(sheet.view, &QDialog::finished);
        QSignalSpy saved(sheet.model.get(), &AppModel::profilesChanged);
        // Return and Escape go to whichever widget has the focus, as from a keyboard; the other
        // two values name the button to click.
        if (press == u"Return")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        else if (press == u"Escape")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(child<QPushButton>(*sheet.view, press.toLatin1().constData()), Qt::LeftButton);

        QCOMPARE(names(sheet.model->profiles()), profiles);
        // One signal for the one profile made and none otherwise, which would expose a
        // confirmation that ran twice.
        QCOMPARE(saved.size(), profiles.size());
        QCOMPARE(sheet.view->isVisible(), open);
        QCOMPARE(finished.size(), open ? 0 : 1);
        // Guards first(), which needs a recorded signal; there is none while the sheet is open.
        if (!open)
            QCOMPARE(finished.first().first().toInt(), result);
        // Name and targets are both set when this fixture opens, so both must survive a refused
        // Return and both be gone after confirming or cancelling.
        QCOMPARE(sheet.model->newProfileName().has_value(), open);
        QCOMPARE(sheet.model->pendingProfileTargets().has_value(), open);
        if (!profiles.isEmpty()) {
            const Profile made = sheet.model->profiles().last();
            QCOMPARE(sheet.model->selection(), std::optional(SidebarSelection::profile(made.id)));
            QCOMPARE(made.entries.size(), 1);
            // No row is ticked in this fixture, so the single entry can only come from the pending
            // png.
            QCOMPARE(made.entries.first().target, ext(QStringLiteral("png")));
        }
    }

    // Spaces alone trim to an empty name and leave Create disabled; "   a" trims to "a" and
    // enables it.
    void create_followsTheTrimmedName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("nothing") << "" << false;
        QTest::newRow("three spaces") << "   " << false;
        QTest::newRow("a letter after them") << "   a" << true;
        QTest::newRow("a tab") << "\t" << false;
    }
    void create_followsTheTrimmedName()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        Sheet sheet;
        sheet.type(typed);
        QCOMPARE(sheet.view->createButton()->isEnabled(), enabled);
        // Create stays the default button even while disabled, so Return is not passed on to
        // Cancel.
        QVERIFY(sheet.view->createButton()->isDefault());
    }

    // Neither pending targets nor ticked rows: a usable name still closes the sheet, but no
    // profile is made and no message is raised.
    void confirming_withNothingChosen_closesWithoutAProfile()
    {
        Sheet sheet(QStringLiteral("-"));
        sheet.type(QStringLiteral("Trip"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!sheet.view->isVisible());
        QVERIFY(sheet.model->profiles().isEmpty());
        QVERIFY(!sheet.model->newProfileName());
        QVERIFY(!sheet.model->message());
    }

    void confirming_withTickedRows_takesThem()
    {
        // "-" leaves the pending targets unset, so the ticked jpg row supplies the entry.
        Sheet sheet(QStringLiteral("-"), {QStringLiteral("jpg")});
        sheet.type(QStringLiteral("Trip"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(names(sheet.model->profiles()), QStringList{QStringLiteral("Trip")});
        QCOMPARE(sheet.model->profiles().first().entries.first().target, ext(QStringLiteral("jpg")));
    }

    void openingAgain_startsEmptyWithTheFocus()
    {
        Sheet sheet;
        sheet.type(QStringLiteral("Half"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!sheet.view->isVisible());
        // The same dialog object opens again, so the "Half" typed before must have been cleared.
        sheet.open(QStringLiteral("png"));
        QCOMPARE(sheet.view->nameField()->text(), QString());
        QCOMPARE(QApplication::focusWidget(), sheet.view->nameField());
        QVERIFY(!sheet.view->createButton()->isEnabled());
        // A name the model holds is not shown either.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // The view is opened directly here, because the fixture's open() would first replace
        // "Held" with an empty name.
        sheet.model->setNewProfileName(QStringLiteral("Held"));
        sheet.view->open();
        QCOMPARE(sheet.view->nameField()->text(), QString());
    }

    // The cancel comes from the model and nothing touches the sheet. No events are processed
    // before the checks, so the sheet must close during the call itself, and finish once although
    // its own closing also forgets the profile.
    void clearedElsewhere_closesTheSheet()
    {
        Sheet sheet;
        QSignalSpy finished(sheet.view, &QDialog::finished);
        sheet.model->cancelNewProfile();
        QVERIFY(!sheet.view->isVisible());
        QCOMPARE(finished.size(), 1);
    }

    void look()
    {
        Sheet sheet;
        // With a name typed, the picture shows a filled field and Create enabled.
        sheet.type(QStringLiteral("Trip"));
        QCOMPARE(sheet.view->width(), NewProfileSheet::sheetWidth);
        const QString failure = lookFailure(*sheet.view, QStringLiteral("new-profile"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestNewProfileSheet)
#include "tst_newprofilesheet.moc"
