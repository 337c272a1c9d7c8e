/*
 * Runs the model's review of outside changes in a made-up world and checks three things after it:
 * the alerts that were recorded, the bytes left on disk, and the settings the model then reports.
 * The tests prepare the stores and keys first, start a model over them, and then call the review
 * directly, because starting the model does not show an alert. Recorded alerts pile up in the
 * world's list, so a second review that leaves the count at one shows that nothing was asked
 * twice. The guarded files are written through stores that share one ledger, while outside edits
 * go straight to the file and leave the ledger as it was.
 */
#include "support/ModelWorld.h"
#include "support/WorldEnvironment.h"

#include "AppCopy.h"
#include "ChooserStore.h"
#include "FileRouteStore.h"
#include "WebRoutingStore.h"

#include <QFile>
#include <QLocale>
#include <QTest>

namespace {

// A route table whose rejected routes a test sets.
class RejectingRouteStore final : public RouteStoring
{
public:
    // Public and read afresh by rejected(), so a test can fill it after the model has started and
    // the next review sees the new value.
    QList<Route> rejectedRoutes;

    // The table itself stays empty and ignores changes, so rejected() is the one thing here that
    // can give a review something to report.
    QList<Route> all() const override { return {}; }
    std::optional<Route> route(const QString&) const override { return std::nullopt; }
    void set(const AppRef&, const QString&) override {}
    void remove(const QString&) override {}
    QCoro::Task<SaveResult> commit() override { co_return SaveResult{}; }
    QCoro::Task<SaveResult> checkSave() override { co_return SaveResult{}; }
    void revertUnsaved(const QStringList&) override {}
    void restore(const QString&, const std::optional<Route>&) override {}
    QList<Route> rejected() const override { return rejectedRoutes; }

protected:
    // Awaits the body directly, so work handed over as a batch still runs although nothing is
    // grouped or saved.
    QCoro::Task<> runBatch(std::function<QCoro::Task<>()> body) override { co_await body(); }
};

// Writes past the stores and their ledger, which is what makes the bytes an outside change. A
// failed check returns from this helper but not from the calling test, which carries on already
// marked as failed.
void writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

// The review of routes and guarded setup files changed outside Quorvalen: what the alerts say, what each
// answer keeps, and what a key change no longer costs.
class TestReview : public QObject
{
    Q_OBJECT

    // Quorvalen's own web routing and choosers, as its stores wrote them through the ledger.
    struct Guarded
    {
        // Must stay above setup: members are initialised in the order they are declared, and setup
        // is built from the world.
        ModelWorld world;
        WorldEnvironment setup{world};
        WebRouting routing;
        ChooserSet choosers;

        explicit Guarded(const QByteArray& key = QByteArray(32, 'k'))
        {
            // The ledger has to be in place before the two saves below, because both store helpers
            // pass on whatever setup.ledger holds at the time of the call.
            setup.ledger = ledgerIn(world.local, key);
            routing = WebRouting{Runner(world.app(QStringLiteral("Browser"))), std::nullopt};
            choosers = ChooserSet(
                {Chooser{ext(QStringLiteral("md")), {Runner(world.app(QStringLiteral("Viewer")))}, {}}});
            (void)webStore().save(routing);
            (void)chooserStore().save(choosers);
        }
        // Builds a new store on each call, so it follows the current ledger and keeps no state
        // between calls.
        WebRoutingStore webStore() const
        {
            return WebRoutingStore(setup.locations.webRoutingFile(), setup.ledger);
        }
        ChooserStore chooserStore() const
        {
            return ChooserStore(setup.locations.choosersFile(), setup.ledger);
        }
        QString webFile() const { return setup.locations.webRoutingFile(); }
        QString choosersFile() const { return setup.locations.choosersFile(); }
    };

    // The expected alert. The order of the buttons matters: keeping is first and taking the new
    // version second, matching the firstButton and secondButton answers in the data rows. Names
    // are joined by the locale, so two changed files still make one alert.
    static Alert settingsAlert(const QStringList& names)
    {
        return Alert{Alert::Style::Warning,
                     AppCopy::Integrity::settingsTitle(),
                     AppCopy::Integrity::settingsDetail(QLocale().createSeparatedList(names)),
                     {AppCopy::Integrity::keepMine(), AppCopy::Integrity::useNew()}};
    }

private Q_SLOTS:
    void rejectedRoutes_areReportedOncePerRun()
    {
        ModelWorld world;
        // The routes are signed with a key of 'o' bytes but the store below checks with 'k' bytes,
        // so both signatures fail and both routes are rejected.
        const IntegrityKey other(QByteArray(32, 'o'), false);
        const AppRef viewer = world.app(QStringLiteral("Viewer"));
        const QString routesFile = Locations(world.local, world.portable).routesFile();
        // Saved with text/x-b first, while the alert is expected to list text/a first, so the test
        // also pins the order of the names.
        QVERIFY(JSONFile::save(QList<Route>{Route(viewer, QStringLiteral("text/x-b")).signedWith(other),
                                            Route(viewer, QStringLiteral("text/a")).signedWith(other)},
                               routesFile));
        WorldEnvironment setup(world);
        setup.routes = std::make_shared<FileRouteStore>(routesFile, IntegrityKey(QByteArray(32, 'k'), false));
        const auto model = setup.start(world);
        QVERIFY(world.alerts->shown.isEmpty()); // the shell asks for the review, not the model's start

        model->reviewOutsideChanges();
        // The list of buttons is empty, as there is nothing to choose between.
        const Alert routes{Alert::Style::Warning,
                           AppCopy::Integrity::routesTitle(),
                           AppCopy::Integrity::routesDetail(QStringLiteral("text/a, text/x-b")),
                           {}};
        QCOMPARE(world.alerts->shown, QList<Alert>{routes});
        // Neither a second review nor a reload may repeat the report, although the store still
        // rejects both routes.
        model->reviewOutsideChanges();
        model->reload();
        QCOMPARE(world.alerts->shown.size(), 1);
        // Only reported: the routes stay rejected.
        QCOMPARE(setup.routes->rejected().size(), 2);
    }

    // A review that finds nothing must not use up the one report: routes rejected later in the
    // same run are still told.
    void noRejectedRoutes_leaveTheNextReviewFreeToReport()
    {
        ModelWorld world;
        auto routes = std::make_shared<RejectingRouteStore>();
        WorldEnvironment setup(world);
        setup.routes = routes;
        const auto model = setup.start(world);
        model->reviewOutsideChanges();
        QVERIFY(world.alerts->shown.isEmpty());
        routes->rejectedRoutes = {
            Route(QStringLiteral("text/plain"), QStringLiteral("org.x"), QStringLiteral("/x"))};
        model->reviewOutsideChanges();
        QCOMPARE(world.alerts->shown.size(), 1);
        QCOMPARE(world.alerts->shown[0].informativeText,
                 AppCopy::Integrity::routesDetail(QStringLiteral("text/plain")));
    }

    // Both files edited outside Quorvalen: one alert names both, and its one answer goes for both. Only the
    // second button takes the new versions. Either way the same change is not offered again.
    void changedFiles_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("outsideWeb");
        QTest::addColumn<bool>("newKept");
        QTest::newRow("keep mine") << Alerts::firstButton << QByteArray("{}") << false;
        QTest::newRow("use new") << Alerts::secondButton << QByteArray("{}") << true;
        // One past the second button matches neither answer, and has to count as keeping.
        QTest::newRow("any other answer keeps mine") << Alerts::secondButton + 1 << QByteArray("{}") << false;
        QTest::newRow("use new, not even JSON") << Alerts::secondButton << QByteArray("not json") << true;
        QTest::newRow("keep mine over text that is not JSON")
            << Alerts::firstButton << QByteArray("not json") << false;
    }
    void changedFiles()
    {
        QFETCH(int, answer);
        QFETCH(QByteArray, outsideWeb);
        QFETCH(bool, newKept);
        Guarded guarded;
        // Read before the outside edit, as the bytes that keeping has to bring back exactly.
        const QByteArray mineWeb = *JSONFile::read(guarded.webFile());
        const QByteArray mineChoosers = *JSONFile::read(guarded.choosersFile());
        // Started before the files are edited, so the change happens under a running model.
        const auto model = guarded.setup.start(guarded.world);
        // An empty list is a valid choosers file that differs from the saved one, which holds one
        // chooser for md.
        const QByteArray outsideChoosers = JSONFile::encode(QList<Chooser>{});
        writeRaw(guarded.webFile(), outsideWeb);
        writeRaw(guarded.choosersFile(), outsideChoosers);

        // A single answer is queued, and it has to settle both files.
        guarded.world.alerts->answers = {answer};
        model->reviewOutsideChanges();
        QCOMPARE(guarded.world.alerts->shown, QList<Alert>{settingsAlert({AppCopy::Integrity::webLinks(),
                                                                          AppCopy::Integrity::choosers()})});
        QCOMPARE(*JSONFile::read(guarded.webFile()), newKept ? outsideWeb : mineWeb);
        QCOMPARE(*JSONFile::read(guarded.choosersFile()), newKept ? outsideChoosers : mineChoosers);
        // Both outside versions, the empty object and the text that is not JSON, are expected to
        // give a default routing once accepted.
        QCOMPARE(model->webRouting(), newKept ? WebRouting{} : guarded.routing);
        QCOMPARE(model->choosers(), newKept ? ChooserSet() : guarded.choosers);

        model->reviewOutsideChanges();
        QCOMPARE(guarded.world.alerts->shown.size(), 1);
        // Asks through the setup's environment instead of the model, so the answer must hold
        // beyond the model's own memory of what it has shown.
        QVERIFY(guarded.setup.environment(guarded.world).outsideChanges().isEmpty());
    }

    void deletedFile_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("exists");
        QTest::newRow("keep mine writes it back") << Alerts::firstButton << true;
        QTest::newRow("use new leaves it deleted") << Alerts::secondButton << false;
    }
    // Deletion counts as a change too. The web routing file is left alone, so the alert names the
    // choosers alone.
    void deletedFile()
    {
        QFETCH(int, answer);
        QFETCH(bool, exists);
        Guarded guarded;
        const QByteArray mine = *JSONFile::read(guarded.choosersFile());
        const auto model = guarded.setup.start(guarded.world);
        QVERIFY(QFile::remove(guarded.choosersFile()));
        guarded.world.alerts->answers = {answer};
        model->reviewOutsideChanges();
        QCOMPARE(guarded.world.alerts->shown, QList<Alert>{settingsAlert({AppCopy::Integrity::choosers()})});
        // An empty optional stands for a file that is not there, so one comparison covers both
        // rows.
        QCOMPARE(JSONFile::read(guarded.choosersFile()), exists ? std::optional(mine) : std::nullopt);
        QCOMPARE(model->choosers(), exists ? guarded.choosers : ChooserSet());
        QVERIFY(guarded.setup.environment(guarded.world).outsideChanges().isEmpty());
    }

    // The counterpart to the cases above: with files just as the stores wrote them, neither a
    // review nor a reload asks, and the saved settings are in use.
    void nothingChanged_asksNothing()
    {
        Guarded guarded;
        const auto model = guarded.setup.start(guarded.world);
        model->reviewOutsideChanges();
        model->reload();
        QVERIFY(guarded.world.alerts->shown.isEmpty());
        QCOMPARE(model->webRouting(), guarded.routing);
        QCOMPARE(model->choosers(), guarded.choosers);
    }

    // After the key changed (a keyring reset, a new installation of the key) no ledger entry passes its seal,
    // so both files are offered. Keeping Quorvalen's version must not delete them: there is no sealed version
    // to go back to, so the files as they are stay and count as Quorvalen's own.
    void afterAKeyChange_keepMineKeepsBothFiles_data()
    {
        QTest::addColumn<bool>("newKey");
        QTest::newRow("a key made in this run") << true;
        QTest::newRow("an older key") << false;
    }
    void afterAKeyChange_keepMineKeepsBothFiles()
    {
        QFETCH(bool, newKey);
        Guarded guarded;
        const QByteArray web = *JSONFile::read(guarded.webFile());
        const QByteArray choosers = *JSONFile::read(guarded.choosersFile());
        // Same directory, other key: the entries written under the 'k' bytes are still there but
        // no longer pass. It is replaced before the start so that the model works with the new key
        // from its first read.
        guarded.setup.ledger =
            IntegrityLedger(guarded.setup.ledger->directory(), IntegrityKey(QByteArray(32, 'n'), newKey));
        const auto model = guarded.setup.start(guarded.world);
        // Until the user decides, nothing unsealed is used.
        QCOMPARE(model->webRouting(), WebRouting{});
        QVERIFY(model->choosers().isEmpty());

        model->reviewOutsideChanges(); // Return: the first button
        QCOMPARE(guarded.world.alerts->shown, QList<Alert>{settingsAlert({AppCopy::Integrity::webLinks(),
                                                                          AppCopy::Integrity::choosers()})});
        QCOMPARE(JSONFile::read(guarded.webFile()), std::optional(web));
        QCOMPARE(JSONFile::read(guarded.choosersFile()), std::optional(choosers));
        // The answer takes effect in the running model: it began with default settings and now
        // uses what the untouched files hold.
        QCOMPARE(model->webRouting(), guarded.routing);
        QCOMPARE(model->choosers(), guarded.choosers);
        model->reviewOutsideChanges();
        QCOMPARE(guarded.world.alerts->shown.size(), 1);
    }
};

QUORVALEN_TEST_MAIN(TestReview)
#include "tst_review.moc"
