/*
 * Checks the home page by building a real AppModel over test doubles, putting a DashboardView on
 * it and comparing what the page shows with what the model holds. Page tests go through the Home
 * fixture: doubles are filled first, then the model starts, then the page is made and given a
 * clock stopped at one instant. Tests then act through clicks, keys, model calls or AppModelProbe,
 * and look at the section tiles, the model's selection or its recent changes. The tests of summary
 * lines and relative times need no page and call the static or free functions directly. Updates
 * that may arrive later are awaited with a timeout rather than read at once.
 */
#include "../model/support/AppModelProbe.h"
#include "../model/support/ModelWorld.h"

#include "AppCopy.h"
#include "Appearance.h"
#include "CapsuleButton.h"
#include "DashboardView.h"
#include "HomeSection.h"
#include "HomeTile.h"
#include "HomeTileModels.h"
#include "LinkButton.h"
#include "Popover.h"
#include "RelativeTime.h"
#include "RouterModeRow.h"
#include "ToggleSwitch.h"
#include "WidgetTestMain.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTimeZone>

namespace {

// The one moment that ages are measured from: record dates are offsets from it and the page's
// clock returns it. It is fixed in UTC, so neither the day of the run nor the machine's time zone
// changes an expected text.
const QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);

// Builds a record with one entry per target, in the order given, which is the order a summary line
// names them. Each association is a URL scheme made from the target's key, even for a file
// extension: pdf gets the scheme association "pdf". That is enough for tests about how a change is
// shown.
HandlerSnapshot change(const QString& id, const QString& label, const QString& app,
                       const QList<Target>& targets, const QDateTime& date)
{
    // The date comes last among the parameters but second here. Label and app are both strings, so
    // swapping them would still compile and put the app's name in the title.
    HandlerSnapshot snapshot{id, date, label, app, {}};
    for (const Target& target : targets)
        snapshot.entries.append(HandlerSnapshotEntry{target, Association::urlScheme(target.key())});
    return snapshot;
}

// Eleven apps in use: App01 … App11, each the only opener of one extension; App01 opens two, so it leads.
void elevenApps(ModelWorld& world)
{
    // Collects all twelve extensions, e01 to e11 and extra, for the single group written at the
    // end.
    QList<Target> targets;
    for (int i = 1; i <= 11; ++i) {
        // Padded to two digits, so 1 gives "01" and 11 gives "11"; sorting the names as text then
        // agrees with sorting them by number.
        const QString number = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        const QString type = QStringLiteral("org.example.type") + number;
        const QString extension = QStringLiteral("e") + number;
        world.type(type, {extension});
        const AppRef app = world.app(QStringLiteral("App") + number);
        // The app is both the only candidate for the type and its current handler, which is what
        // makes it count as in use.
        world.handlers(Association::contentType(type), {app}, app);
        targets.append(ext(extension));
    }
    world.type(QStringLiteral("org.example.extra"), {QStringLiteral("extra")});
    // A second type handled by App01. Its count becomes two against one for each other app, so its
    // first place does not rest on the name alone.
    world.handlers(Association::contentType(QStringLiteral("org.example.extra")),
                   {TestApps::app(QStringLiteral("App01"))}, TestApps::app(QStringLiteral("App01")));
    targets.append(ext(QStringLiteral("extra")));
    // One group holds every target, so an app's tile has a single group name to show, however many
    // of its types are in it.
    world.writeGroups({category(QStringLiteral("all"), QStringLiteral("Everything"), targets)});
}

// The home page over a model on doubles, in a window of its own, with a fixed clock.
struct Home
{
    // The order of these members matters, since they are destroyed in reverse: the window goes
    // first and takes the page with it, then the model the page was built on, then the doubles the
    // model was started from.
    ModelWorld world;
    std::unique_ptr<AppModel> model;
    QWidget window;
    // Owned by the window through Qt's parent link, so it must not be deleted here.
    DashboardView* page = nullptr;

    // The set-up function has to run before the model starts, so that the model finds the types,
    // apps, profiles and records already in place. Without one, the page shows an empty world.
    explicit Home(const std::function<void(ModelWorld&)>& setUp = {})
    {
        // Calling an empty std::function throws, so the default argument has to be caught here.
        if (setUp)
            setUp(world);
        model = world.start();
        page = new DashboardView(*model, &window);
        // Replaces the page's source of the current time, so a record dated an hour before the
        // fixed moment reads as an hour old on any day.
        page->setClock([] { return now; });
        window.resize(900, 700);
        // The window has no layout to size its child, so the page is given the window's size by
        // hand. The window is not shown yet; tests that need focus, input or final geometry call
        // activate().
        page->resize(window.size());
    }

    // Shows the window and waits until it is active, which focus checks and key presses depend on.
    // A failed QVERIFY would only return from this helper and let the test run on, so failure ends
    // the program instead.
    void activate()
    {
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qFatal("The home page's window did not become active");
    }
    // The section hands out plain widgets and the cast is unchecked, so this may be used only on
    // sections whose tiles are all HomeTile. Ask again after the model changes rather than keeping
    // the list, unless the test is about the tiles staying the same.
    static QList<HomeTile*> tiles(const HomeSection& section)
    {
        QList<HomeTile*> tiles;
        for (QWidget* tile : section.tiles())
            tiles.append(static_cast<HomeTile*>(tile));
        return tiles;
    }
    // The titles in the section's own order, so comparing them with a list checks order and number
    // as well as wording.
    static QStringList titles(const HomeSection& section)
    {
        QStringList titles;
        for (const HomeTile* tile : tiles(section))
            titles.append(tile->title());
        return titles;
    }
    // Which parts of the page show.
    QStringList shownParts() const
    {
        // Names are added in the order of the table below, not by position on screen, so expected
        // lists must follow that order: notices, router, profiles, changes, apps.
        QStringList shown;
        const QList<std::pair<QString, QWidget*>> parts{
            {QStringLiteral("notices"), page->notices()},
            {QStringLiteral("router"), page->routerModeRow()},
            {QStringLiteral("profiles"), page->profilesSection()},
            {QStringLiteral("changes"), page->recentChangesSection()},
            {QStringLiteral("apps"), page->appsSection()}};
        // isVisibleTo asks whether the part would show if the page did. It therefore gives the
        // right answer even for a window that was never shown, where isVisible would be false
        // throughout.
        for (const auto& [name, part] : parts)
            if (part->isVisibleTo(page))
                shown.append(name);
        return shown;
    }
};

} // namespace

// The home page: its sections, the summary line of a change, the buttons and their rules, Fix, the router
// row.
class TestHomePage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sectionsShownWhenTheyHaveLines()
    {
        // With no profiles, records or apps, the three sections are hidden while the router row
        // and the settings link stay.
        Home empty;
        QCOMPARE(empty.shownParts(), QStringList{QStringLiteral("router")});
        QVERIFY(empty.page->settingsLink()->isVisibleTo(empty.page));

        // The profiles are written out of order and in mixed case on purpose. Comparing by
        // character code would put "Beta" before "alpha", since capitals come first; the page must
        // show alpha, Beta, Gamma.
        Home full([](ModelWorld& world) {
            elevenApps(world);
            world.writeProfiles({Profile{QStringLiteral("b"), QStringLiteral("Beta"), {}},
                                 Profile{QStringLiteral("a"), QStringLiteral("alpha"), {}},
                                 Profile{QStringLiteral("c"), QStringLiteral("Gamma"), {}}});
            world.snapshots->save(change(QStringLiteral("1"), QStringLiteral("Work"),
                                         QStringLiteral("Viewer"), {ext(QStringLiteral("pdf"))},
                                         now.addSecs(-7200)));
        });
        QCOMPARE(full.shownParts(), (QStringList{QStringLiteral("router"), QStringLiteral("profiles"),
                                                 QStringLiteral("changes"), QStringLiteral("apps")}));
        // Profiles by name, two columns filled row by row; at most the model's first ten apps.
        QCOMPARE(Home::titles(*full.page->profilesSection()),
                 (QStringList{QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}));
        QCOMPARE(full.page->profilesSection()->columnCount(), 2);
        QCOMPARE(full.page->recentChangesSection()->columnCount(), 1);
        // The expected titles come from the model's own order, so this checks that the page keeps
        // that order and stops after ten of the eleven apps, without repeating the model's sorting
        // rule here.
        QStringList firstTen;
        for (const AppUse& use : full.model->appsInUse().mid(0, 10))
            firstTen.append(use.app.name);
        QCOMPARE(full.model->appsInUse().size(), 11);
        QCOMPARE(Home::titles(*full.page->appsSection()), firstTen);
        // Guards the comparison above by pinning the model's order at one point: App01 opens e01
        // and extra and so comes first.
        QCOMPARE(firstTen.first(), QStringLiteral("App01"));
    }

    void tileModelsUnderTheTester()
    {
        Home home([](ModelWorld& world) {
            elevenApps(world);
            world.writeProfiles({Profile{QStringLiteral("a"), QStringLiteral("Alpha"), {}}});
        });
        // The testers are attached before anything changes, because they check each signal a model
        // sends against its rows as the change happens. In this mode a broken rule is reported as
        // a failure of the running test.
        QAbstractItemModelTester profiles(home.page->profileTiles(),
                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester changes(home.page->changeTiles(),
                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester apps(home.page->appTiles(),
                                      QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Each step below disturbs the tile models in its own way: a new profile, a change
        // starting and ending, and a real change of handler that leaves a record.
        home.model->addProfile();
        AppModelProbe::setIsApplying(*home.model, true);
        AppModelProbe::setIsApplying(*home.model, false);
        // e03 belongs to App03 until now, so giving it to App02 is a real change and adds one row
        // to the recent changes.
        home.model->setHandler(TestApps::app(QStringLiteral("App02")), ext(QStringLiteral("e03")));
        QVERIFY(QTest::qWaitFor([&] { return !home.model->isApplying(); }, 5000));
        QTRY_COMPARE(home.page->changeTiles()->rowCount(), 1);
        // Ten rows are right whether or not App03 still counts as in use after losing e03: eleven
        // apps are cut to ten, and ten fit as they are.
        QTRY_COMPARE(home.page->appTiles()->rowCount(), 10);
        // Alpha from the set-up and the profile added above.
        QCOMPARE(home.page->profileTiles()->rowCount(), 2);
    }

    // Each row gives a record's app, types and age, and the line expected up to its time. The age
    // shown has a column of its own because it differs from the real one when the record lies in
    // the future.
    void summaryLines_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("expectedStart");
        // How long ago the line says the change was.
        QTest::addColumn<qint64>("shownSecondsAgo");

        const QString dot = QStringLiteral(" \u00B7 ");
        QTest::newRow("one type") << QStringLiteral("Viewer") << QStringList{QStringLiteral("pdf")}
                                  << qint64(7200)
                                  << QStringLiteral("Viewer") + dot + QStringLiteral(".pdf") + dot
                                  << qint64(7200);
        // The name kept in the record is not what is shown: the line uses the picker's wording for
        // no app.
        QTest::newRow("cleared") << QStringLiteral("None") << QStringList{QStringLiteral("pdf")} << qint64(60)
                                 << AppCopy::Picker::none() + dot + QStringLiteral(".pdf") + dot
                                 << qint64(60);
        QTest::newRow("set to ask every time")
            << HandlerSnapshot::askingName() << QStringList{QStringLiteral("mkv")} << qint64(60)
            << AppCopy::Home::asks() + dot + QStringLiteral(".mkv") + dot << qint64(60);
        // An extension gains a leading dot while a scheme keeps its colon and gets none, so pdf
        // and mailto: read ".pdf, mailto:".
        QTest::newRow("two types") << QStringLiteral("Viewer")
                                   << QStringList{QStringLiteral("pdf"), QStringLiteral("mailto:")}
                                   << qint64(5)
                                   << QStringLiteral("Viewer") + dot + QStringLiteral(".pdf, mailto:") + dot
                                   << qint64(5);
        // Two types are named and the rest only counted: of pdf, txt and md, the third becomes "1"
        // in the "and more" wording.
        QTest::newRow("three types") << QStringLiteral("Viewer")
                                     << QStringList{QStringLiteral("pdf"), QStringLiteral("txt"),
                                                    QStringLiteral("md")}
                                     << qint64(86400 * 3)
                                     << QStringLiteral("Viewer") + dot +
                                            AppCopy::Common::andMore(QStringLiteral(".pdf, .txt"), 1) + dot
                                     << qint64(86400 * 3);
        // Without types the middle part is empty but both separators remain, one straight after
        // the other.
        QTest::newRow("no types") << QStringLiteral("Viewer") << QStringList() << qint64(3600)
                                  << QStringLiteral("Viewer") + dot + dot << qint64(3600);
        // Dated two hours after the fixed moment, at 14:00, but expected to read as zero seconds
        // old.
        QTest::newRow("in the future")
            << QStringLiteral("Viewer") << QStringList{QStringLiteral("pdf")} << qint64(-7200)
            << QStringLiteral("Viewer") + dot + QStringLiteral(".pdf") + dot << qint64(0);
    }
    void summaryLines()
    {
        QFETCH(QString, app);
        QFETCH(QStringList, types);
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, expectedStart);
        QFETCH(qint64, shownSecondsAgo);
        QList<Target> targets;
        // A bare key such as pdf is read as a file extension. The result is dereferenced without a
        // check, so every key in the data rows has to be one that parses.
        for (const QString& key : types)
            targets.append(*Target::parse(key, Target::Kind::FileExtension));
        // A negative age moves the date forward: -7200 gives a record two hours ahead.
        const QDateTime date = now.addSecs(-secondsAgo);
        const QString line =
            DashboardView::detail(change(QStringLiteral("x"), QStringLiteral("L"), app, targets, date), now);
        // Checked before the full comparison so that a wrong beginning prints the whole line.
        QVERIFY2(line.startsWith(expectedStart), qPrintable(line));
        // The expected time comes from relativeTime itself, so this test covers how the line is
        // put together and which age it uses; the wording of times is pinned by relativeTimes.
        const QString time = relativeTime(now.addSecs(-shownSecondsAgo), now);
        QCOMPARE(line, expectedStart + time);
        // Were the time empty, the comparison above would pass for a line that names no time at
        // all.
        QVERIFY(!time.isEmpty());
    }

    // A record of asking every time written before such records were named so is a clear that began the
    // asking: it reads as asking too.
    void summaryLine_ofAnEarlierAskingRecord()
    {
        HandlerSnapshot asking = change(QStringLiteral("x"), QStringLiteral(".mkv"),
                                        HandlerSnapshot::clearedName(), {ext(QStringLiteral("mkv"))}, now);
        // This flag on the entry is what tells the record from a plain clear, which reads as no
        // app in the "cleared" row of summaryLines.
        asking.entries.first().beganAsking = true;
        const QString dot = QStringLiteral(" \u00B7 ");
        QVERIFY(DashboardView::detail(asking, now)
                    .startsWith(AppCopy::Home::asks() + dot + QStringLiteral(".mkv")));
    }

    // Part units are dropped, not rounded up: 150 seconds are two and a half minutes and read "2
    // minutes ago", and 800 days read "2 years ago". A negative age reads as time to come, so
    // relativeTime does not hold back future dates; DashboardView::detail has to do that.
    void relativeTimes_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("expected");
        QTest::newRow("seconds") << qint64(30) << QStringLiteral("30 seconds ago");
        QTest::newRow("minutes") << qint64(150) << QStringLiteral("2 minutes ago");
        QTest::newRow("hours") << qint64(7200) << QStringLiteral("2 hours ago");
        QTest::newRow("days") << qint64(86400 * 3) << QStringLiteral("3 days ago");
        QTest::newRow("weeks") << qint64(86400 * 14) << QStringLiteral("2 weeks ago");
        QTest::newRow("months") << qint64(86400 * 65) << QStringLiteral("2 months ago");
        QTest::newRow("years") << qint64(86400 * 800) << QStringLiteral("2 years ago");
        QTest::newRow("future hours") << qint64(-7200) << QStringLiteral("in 2 hours");
        QTest::newRow("future days") << qint64(-86400 * 2) << QStringLiteral("in 2 days");
        QTest::newRow("one hour") << qint64(3600) << QStringLiteral("1 hour ago");
        QTest::newRow("the same moment") << qint64(0) << QStringLiteral("0 seconds ago");
    }
    void relativeTimes()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, expected);
        // A default-constructed QLocale takes on the current default, which is kept here to be put
        // back once both locales have been tried.
        const QLocale before;
        // English as the user's locale says it, and the C locale as POSIX English.
        for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c()}) {
            // relativeTime is given no locale, so the language it uses is set through the
            // application's default.
            QLocale::setDefault(locale);
            QCOMPARE(relativeTime(now.addSecs(-secondsAgo), now), expected);
        }
        QLocale::setDefault(before);
    }

    // Records are dated in whole seconds, and the clock may have been set back since one was made: a change
    // is shown as made a moment ago or earlier, never as one still to come.
    void summaryLine_neverReadsAsComing_data()
    {
        // The sign runs opposite to the secondsAgo columns above: positive values lie ahead of the
        // fixed moment. A record 700 ms old still reads as zero seconds, and one of exactly 1000
        // ms as one second.
        QTest::addColumn<qint64>("msecsAfterNow");
        QTest::addColumn<QString>("expectedTime");
        QTest::newRow("this very moment") << qint64(0) << QStringLiteral("0 seconds ago");
        QTest::newRow("under a second ago") << qint64(-700) << QStringLiteral("0 seconds ago");
        QTest::newRow("under a second ahead") << qint64(400) << QStringLiteral("0 seconds ago");
        QTest::newRow("seconds ahead") << qint64(3000) << QStringLiteral("0 seconds ago");
        QTest::newRow("hours ahead") << qint64(2 * 3600 * 1000) << QStringLiteral("0 seconds ago");
        QTest::newRow("a second ago") << qint64(-1000) << QStringLiteral("1 second ago");
    }
    void summaryLine_neverReadsAsComing()
    {
        QFETCH(qint64, msecsAfterNow);
        QFETCH(QString, expectedTime);
        const QLocale before;
        // The expected lines are spelled out in English, so the default locale must be English
        // while the line is made.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QString line =
            DashboardView::detail(change(QStringLiteral("x"), QStringLiteral("L"), QStringLiteral("Viewer"),
                                         {ext(QStringLiteral("pdf"))}, now.addMSecs(msecsAfterNow)),
                                  now);
        // Put back before the comparison, because a failing QCOMPARE returns at once and would
        // leave the changed locale to later tests.
        QLocale::setDefault(before);
        QCOMPARE(line, QStringLiteral("Viewer \u00B7 .pdf \u00B7 ") + expectedTime);
    }

    void undoOnlyOnTheNewest()
    {
        // The factor 4 - i makes higher numbers newer: Change 1 is three hours old, Change 2 two
        // and Change 3 one. They are saved oldest first, so the page's order shows that the newest
        // is put on top.
        Home home([](ModelWorld& world) {
            for (int i = 1; i <= 3; ++i)
                world.snapshots->save(change(QString::number(i), QStringLiteral("Change %1").arg(i),
                                             QStringLiteral("Viewer"), {ext(QStringLiteral("pdf"))},
                                             now.addSecs(-3600 * (4 - i))));
        });
        const QList<HomeTile*> tiles = Home::tiles(*home.page->recentChangesSection());
        QCOMPARE(Home::titles(*home.page->recentChangesSection()),
                 (QStringList{QStringLiteral("Change 3"), QStringLiteral("Change 2"),
                              QStringLiteral("Change 1")}));
        // The button sits on the first tile alone; the older ones have no accessory at all, not a
        // disabled one.
        QVERIFY(tiles.at(0)->accessory());
        QCOMPARE(qobject_cast<CapsuleButton*>(tiles.at(0)->accessory())->text(), AppCopy::Home::undo());
        QVERIFY(!tiles.at(1)->accessory());
        QVERIFY(!tiles.at(2)->accessory());
        QVERIFY(tiles.at(0)->detail().endsWith(relativeTime(now.addSecs(-3600), now)));

        // Disabled while a change runs; clicking a change tile does nothing.
        AppModelProbe::setIsApplying(*home.model, true);
        // The tiles are fetched again after the model's state changed, so the check does not
        // depend on whether the page kept the old widgets.
        QVERIFY(!Home::tiles(*home.page->recentChangesSection()).at(0)->accessory()->isEnabled());
        AppModelProbe::setIsApplying(*home.model, false);
        // Remembered before the click, since the test is that the selection stays whatever it was.
        const std::optional<SidebarSelection> selection = home.model->selection();
        home.activate();
        // The second tile is used because it has no button: the click lands in its middle and can
        // only reach the tile itself.
        QTest::mouseClick(Home::tiles(*home.page->recentChangesSection()).at(1), Qt::LeftButton);
        QCOMPARE(home.model->selection(), selection);

        // Undo reverts the newest change, which then leaves the list.
        QTest::mouseClick(Home::tiles(*home.page->recentChangesSection()).at(0)->accessory(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!home.model->isApplying(), 5000);
        // The undone record goes away and no record of the undoing takes its place, so two titles
        // remain.
        QTRY_COMPARE(Home::titles(*home.page->recentChangesSection()),
                     (QStringList{QStringLiteral("Change 2"), QStringLiteral("Change 1")}));
        // Change 2 is now the newest and takes over the Undo button.
        QVERIFY(Home::tiles(*home.page->recentChangesSection()).at(0)->accessory());
    }

    void profileTiles()
    {
        // The pdf type has Viewer as a candidate but no current handler, so applying "Full" has
        // something to change and leaves a record.
        Home home([](ModelWorld& world) {
            world.type(QStringLiteral("com.adobe.pdf"), {QStringLiteral("pdf")});
            const AppRef viewer = world.app(QStringLiteral("Viewer"));
            world.handlers(Association::contentType(QStringLiteral("com.adobe.pdf")), {viewer}, std::nullopt);
            world.writeProfiles(
                {Profile{QStringLiteral("empty"), QStringLiteral("Empty"), {}},
                 Profile{QStringLiteral("full"),
                         QStringLiteral("Full"),
                         {ProfileEntry{ext(QStringLiteral("pdf")),
                                       Runner{viewer.bundleID, viewer.url.toLocalFile(), viewer.name}}}}});
        });
        home.activate();
        const QList<HomeTile*> tiles = Home::tiles(*home.page->profilesSection());
        // Sorted by name, "Empty" is at index 0 and "Full" at 1; the indexes below rely on this.
        QCOMPARE(tiles.at(0)->detail(), AppCopy::Sidebar::entryCount(0));
        QCOMPARE(tiles.at(1)->detail(), AppCopy::Sidebar::entryCount(1));
        QVERIFY(!tiles.at(0)->accessory()->isEnabled());
        QVERIFY(tiles.at(1)->accessory()->isEnabled());
        // A running change only disables the buttons: the tiles stay, and so does the focus.
        tiles.at(1)->setFocus();
        AppModelProbe::setIsApplying(*home.model, true);
        // Compares the pointers themselves: the same widgets must still be there. Rebuilt tiles
        // with equal texts would fail, and would have lost the focus.
        QCOMPARE(Home::tiles(*home.page->profilesSection()), tiles);
        QVERIFY(!tiles.at(1)->accessory()->isEnabled());
        QVERIFY(tiles.at(1)->hasFocus());
        AppModelProbe::setIsApplying(*home.model, false);
        QVERIFY(tiles.at(1)->accessory()->isEnabled());
        // The end of a change must not switch on every button; a profile without entries still has
        // nothing to apply.
        QVERIFY(!tiles.at(0)->accessory()->isEnabled());

        // A click on the tile selects the profile, even one without entries; Space does the same.
        QTest::mouseClick(Home::tiles(*home.page->profilesSection()).at(0), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(home.model->selection(), std::optional(SidebarSelection::profile(QStringLiteral("empty"))));
        HomeTile* full = Home::tiles(*home.page->profilesSection()).at(1);
        // The key press goes to the tile, not to its Apply button, so it must select the profile
        // as a click does.
        full->setFocus();
        QTest::keyClick(full, Qt::Key_Space);
        QCOMPARE(home.model->selection(), std::optional(SidebarSelection::profile(QStringLiteral("full"))));

        // Apply applies and does not select.
        home.model->select(SidebarSelection::dashboard());
        // The dashboard was selected again just before, because the Space key had left "Full"
        // selected and an Apply that also selects would otherwise go unnoticed.
        QTest::mouseClick(Home::tiles(*home.page->profilesSection()).at(1)->accessory(), Qt::LeftButton);
        QCOMPARE(home.model->selection(), std::optional(SidebarSelection::dashboard()));
        QTRY_VERIFY_WITH_TIMEOUT(!home.model->isApplying(), 5000);
        QTRY_COMPARE(home.model->recentChanges().size(), 1);
        // The record is labelled with the profile's name, not with the app or the type it changed.
        QCOMPARE(home.model->recentChanges().first().label, QStringLiteral("Full"));
    }

    // A long name ends in an ellipsis on one line; the tile keeps its height. An odd tile sits on the left.
    void longNamesAndOddTiles()
    {
        // Three hundred characters, far more than a column of a page 900 wide can hold.
        const QString longName = QStringLiteral("Very long ").repeated(30);
        Home home([&](ModelWorld& world) {
            world.writeProfiles({Profile{QStringLiteral("a"), QStringLiteral("A"), {}},
                                 Profile{QStringLiteral("b"), QStringLiteral("B"), {}},
                                 Profile{QStringLiteral("c"), longName, {}}});
        });
        // The window has to be on screen before sizes, positions and the cut title are compared,
        // as layouts settle only then.
        home.activate();
        const QList<HomeTile*> tiles = Home::tiles(*home.page->profilesSection());
        QCOMPARE(tiles.size(), 3);
        // The tile still reports the whole name; only the label that draws it is shortened.
        QCOMPARE(tiles.at(2)->title(), longName);
        QCOMPARE(tiles.at(2)->height(), tiles.at(0)->height());
        // The long name must not stretch its column to the width of the page.
        QVERIFY(tiles.at(2)->width() < home.page->width());
        // Cut, so its whole text is in its tooltip; an uncut title has none.
        QVERIFY(!tiles.at(2)->findChild<QLabel*>(QStringLiteral("title"))->toolTip().isEmpty());
        QVERIFY(tiles.at(0)->findChild<QLabel*>(QStringLiteral("title"))->toolTip().isEmpty());
        // With two columns filled row by row, the third tile opens the second row: same left edge
        // as the first, but lower, while the second tile stands to the right of the first.
        QCOMPARE(tiles.at(2)->x(), tiles.at(0)->x());
        QVERIFY(tiles.at(1)->x() > tiles.at(0)->x());
        QVERIFY(tiles.at(2)->y() > tiles.at(0)->y());
    }

    void appTilesSelectTheirApp()
    {
        Home home(elevenApps);
        home.activate();
        // The second app is taken so that a page that selects the first one whatever is clicked
        // would fail.
        HomeTile* second = Home::tiles(*home.page->appsSection()).at(1);
        // The same index serves tile and model because the section follows the order of appsInUse.
        const QString bundleID = home.model->appsInUse().at(1).app.bundleID;
        QVERIFY(!second->accessory());
        // Clicks three pixels from the right edge, so the tile has to respond across its whole
        // width and not just on its text.
        QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(second->width() - 3, second->height() / 2));
        QCOMPARE(home.model->selection(), std::optional(SidebarSelection::app(bundleID)));
        // App01 opens two extensions, but both are in the one group, whose name is expected once.
        QCOMPARE(Home::tiles(*home.page->appsSection()).at(0)->detail(),
                 AppCopy::Home::appDetail({QStringLiteral("Everything")}, false));
    }

    void fixShowsTheTypeInAllTypes()
    {
        // Viewer is the handler of pdf while a chooser is also on record for it. This state is
        // what brings up the warning with its Fix button.
        Home home([](ModelWorld& world) {
            world.type(QStringLiteral("com.adobe.pdf"), {QStringLiteral("pdf")});
            const AppRef viewer = world.app(QStringLiteral("Viewer"));
            world.handlers(Association::contentType(QStringLiteral("com.adobe.pdf")), {viewer}, viewer);
            world.writeChoosers(
                {Chooser{ext(QStringLiteral("pdf")), {Runner{viewer.bundleID, {}, viewer.name}}, {}}});
        });
        home.activate();
        QCOMPARE(home.shownParts().first(), QStringLiteral("notices"));
        const QList<CapsuleButton*> fixes =
            home.page->notices()->findChildren<CapsuleButton*>(QStringLiteral("fix"));
        // Makes sure there is exactly one button before first() is used, which needs a list that
        // is not empty.
        QCOMPARE(fixes.size(), 1);
        QCOMPARE(fixes.first()->text(), AppCopy::Home::fix());
        QTest::mouseClick(fixes.first(), Qt::LeftButton);
        // Fix leads to the place where the type can be dealt with: it selects All Types and
        // narrows the list to the extension, written with its dot.
        QCOMPARE(home.model->selection(), std::optional(SidebarSelection::allTypes()));
        QCOMPARE(home.model->extensionFilter(), QStringLiteral(".pdf"));
    }

    void warningWithoutFixHasNoButton()
    {
        Home home;
        // Sets the sync state straight on the model, so the warning can be shown without any real
        // syncing.
        AppModelProbe::setSyncState(*home.model, SyncMode::iCloud, std::nullopt, false);
        QTRY_VERIFY(home.page->notices()->isVisibleTo(home.page));
        const QList<QLabel*> texts =
            home.page->notices()->findChildren<QLabel*>(QStringLiteral("warningText"));
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts.first()->text(), AppCopy::Dashboard::syncUnavailable());
        // Looks for a capsule button of any name, so a button under a name other than "fix" would
        // be caught too.
        QVERIFY(home.page->notices()->findChildren<CapsuleButton*>().isEmpty());
        // The status bar goes on naming the chosen mode even while the notice says that syncing is
        // unavailable.
        QCOMPARE(home.page->findChild<QLabel*>(QStringLiteral("syncValue"))->text(),
                 DashboardView::syncValue(SyncMode::iCloud));
    }

    void statusBar()
    {
        // The text is built by a static function, so the modes can be checked without a page.
        QCOMPARE(DashboardView::syncValue(SyncMode::off),
                 AppCopy::Dashboard::sync() + QLatin1Char(' ') + AppCopy::Dashboard::syncOff());
        QCOMPARE(DashboardView::syncValue(SyncMode::custom),
                 AppCopy::Dashboard::sync() + QLatin1Char(' ') + AppCopy::Dashboard::syncCustom());
        Home home;
        std::optional<PreferencesTab> opened;
        home.model->setOpenPreferences([&](PreferencesTab tab) { opened = tab; });
        home.activate();
        QTest::mouseClick(home.page->settingsLink(), Qt::LeftButton);
        // The optional is empty until the callback runs, so this shows both that the link called
        // it and which tab it asked for.
        QCOMPARE(opened, std::optional(PreferencesTab::General));
    }

    // The texts are compared as a whole list, so their order counts. The line for router mode on
    // or off is at index 1 in each row, which the switch at the end of the test relies on.
    void routerPopover_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("routes");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("on, no routes")
            << true << 0
            << QStringList{AppCopy::Router::whatIsThisHelp(), AppCopy::Router::detail(),
                           AppCopy::Router::counts(0, 0), AppCopy::Router::takesEffectOnNextChange(),
                           AppCopy::Router::caveats()};
        QTest::newRow("on, routes") << true << 2
                                    << QStringList{AppCopy::Router::whatIsThisHelp(),
                                                   AppCopy::Router::detail(), AppCopy::Router::counts(2, 2),
                                                   AppCopy::Router::takesEffectOnNextChange(),
                                                   AppCopy::Router::caveats()};
        // With router mode off, the line about kept routes appears only if there are any; the next
        // row, without routes, ends one line earlier.
        QTest::newRow("off, routes kept")
            << false << 2
            << QStringList{AppCopy::Router::whatIsThisHelp(), AppCopy::Router::offDetail(),
                           AppCopy::Router::offKeepsRoutes()};
        QTest::newRow("off, no routes")
            << false << 0 << QStringList{AppCopy::Router::whatIsThisHelp(), AppCopy::Router::offDetail()};
    }
    void routerPopover()
    {
        QFETCH(bool, on);
        QFETCH(int, routes);
        QFETCH(QStringList, texts);
        Home home;
        home.model->setIsRouterMode(on);
        // Works on a copy and hands the whole cache back through the probe, so only the routes
        // differ from what the model held.
        HandlerCache cache = home.model->cache();
        for (int i = 0; i < routes; ++i)
            cache.routeTargets.insert(QStringLiteral("org.example.routed%1").arg(i),
                                      TestApps::app(QStringLiteral("Viewer")));
        AppModelProbe::setCache(*home.model, cache);
        home.activate();
        RouterModeRow* row = home.page->routerModeRow();
        QVERIFY(!row->isShowingDetail());
        QTest::mouseClick(row->howItWorks(), Qt::LeftButton);
        QVERIFY(row->isShowingDetail());
        QVERIFY(row->detailPopover());
        QVERIFY(QTest::qWaitForWindowExposed(row->detailPopover()));
        // Looks the detail up on each call instead of keeping a pointer, so the checks hold even
        // if the popover's content is replaced when the mode changes.
        const auto detail = [&] { return row->detailPopover()->findChild<RouterModeDetail*>(); };
        QCOMPARE(detail()->texts(), texts);
        QCOMPARE(detail()->width(), RouterModeDetail::fixedWidth);

        // Switching router mode while the popover is open changes its texts at once.
        home.model->setIsRouterMode(!on);
        // The mode was just reversed, so a row that began with it on must now show the text for
        // off, and the other way round.
        QCOMPARE(detail()->texts().at(1), on ? AppCopy::Router::offDetail() : AppCopy::Router::detail());
        QTest::keyClick(row->detailPopover(), Qt::Key_Escape);
        // Waits, since the popover need not have closed by the time the key press returns.
        QTRY_VERIFY(!row->isShowingDetail());
    }

    void routerSwitch()
    {
        Home home;
        home.activate();
        // Empty until the callback runs, so a switch that never reports its change is told apart
        // from one that reports false.
        std::optional<bool> told;
        home.model->setOnRouterModeChange([&](bool on) { told = on; });
        RouterModeRow* row = home.page->routerModeRow();
        ToggleSwitch* toggle = row->toggle();
        QCOMPARE(toggle->accessibleName(), AppCopy::Router::title());
        QVERIFY(!toggle->isChecked());
        QCOMPARE(row->symbolColor(), Appearance::foreground(Appearance::Level::Secondary, row->palette()));
        // Usable while a change runs.
        AppModelProbe::setIsApplying(*home.model, true);
        // Unlike Undo and Apply, the switch is not tied to a running change.
        QVERIFY(toggle->isEnabled());
        QTest::mouseClick(toggle, Qt::LeftButton);
        // The click must reach three places: the model's own state, the callback, and the colour
        // of the symbol, which goes from secondary to accent.
        QVERIFY(home.model->isRouterMode());
        QCOMPARE(told, std::optional(true));
        QCOMPARE(row->symbolColor(), Appearance::accent(row->palette()));
        // Changed through the model this time, to show that the switch follows the model as well
        // as setting it.
        home.model->setIsRouterMode(false);
        QVERIFY(!toggle->isChecked());
        AppModelProbe::setIsApplying(*home.model, false);
    }
};

// The generated moc file is included after this because a class with Q_OBJECT is declared in a
// source file here, not in a header.
QUORVALEN_WIDGET_TEST_MAIN(TestHomePage)
#include "tst_home.moc"
