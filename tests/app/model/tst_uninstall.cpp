#include "support/ModelWorld.h"

#include "AppCopy.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

// The model's side of uninstalling, over the in-memory desktop: the count shown before, the order of the
// steps, the questions and the end of the process.
class TestUninstall : public QObject
{
    Q_OBJECT

    // Recorded first handlers: Viewer for "text/a" (Editor opens it now), Editor for "text/b" (still its
    // handler); with `missing`, an app no longer installed for "text/c".
    static void recorded(const ModelWorld& world, bool missing)
    {
        const AppRef viewer = world.app(QStringLiteral("Viewer"));
        const AppRef editor = world.app(QStringLiteral("Editor"));
        world.handlers(Association::contentType(QStringLiteral("text/a")), {viewer, editor}, editor);
        world.handlers(Association::contentType(QStringLiteral("text/b")), {viewer, editor}, editor);
        QMap<QString, Runner> baselines{{QStringLiteral("text/a"), Runner(viewer)},
                                        {QStringLiteral("text/b"), Runner(editor)}};
        if (missing)
            baselines.insert(QStringLiteral("text/c"),
                             Runner(QStringLiteral("org.gone.Old"), QStringLiteral("/nowhere/old"),
                                    QStringLiteral("Old")));
        world.baselines->record(baselines);
    }

    // Quorvalen's files in both folders, and a file of the user's beside them.
    static void dataFiles(const ModelWorld& world)
    {
        const Locations locations(world.local, world.portable);
        TestHome::writeFile(locations.baselinesFile(), "{}");
        TestHome::writeFile(QDir(world.local).filePath(QStringLiteral("notes.txt")), "mine");
        TestHome::writeFile(locations.profilesFile(), "[]");
    }
    static QString bundleAlert() { return AppCopy::Uninstall::bundleNotTrashed(ProgramCopy::running()); }

private Q_SLOTS:
    void countResetPrompts_countsRecordedAppsThatWouldComeBack()
    {
        ModelWorld world;
        recorded(world, true);
        const auto model = world.start();
        QSignalSpy counts(model.get(), &AppModel::resetPromptCountChanged);
        model->countResetPrompts();
        QCOMPARE(model->resetPromptCount(), std::nullopt);
        QTRY_COMPARE(model->resetPromptCount(), std::optional(1));
        // Counted again when the sheet shows again: none while counting, then the number.
        model->countResetPrompts();
        QCOMPARE(model->resetPromptCount(), std::nullopt);
        QTRY_COMPARE(model->resetPromptCount(), std::optional(1));
        QCOMPARE(counts.size(), 3); // 1, none, 1
    }

    void countResetPrompts_nothingToReset_isZero()
    {
        ModelWorld world;
        const auto model = world.start();
        model->countResetPrompts();
        QTRY_COMPARE(model->resetPromptCount(), std::optional(0));
    }

    void uninstall_data()
    {
        QTest::addColumn<bool>("restoring");
        QTest::addColumn<bool>("missing"); // an app to hand back is not installed
        QTest::addColumn<int>("answer");   // to the incomplete-restore question
        QTest::addColumn<bool>("removingSynced");
        QTest::addColumn<bool>("trashes"); // the program could be moved away
        QTest::addColumn<bool>("completes");
        QTest::newRow("without restore") << false << true << 0 << false << false << true;
        QTest::newRow("clean restore") << true << false << 0 << true << false << true;
        QTest::newRow("incomplete, continue")
            << true << true << Alerts::firstButton << false << false << true;
        QTest::newRow("incomplete, cancel") << true << true << Alerts::secondButton << true << false << false;
        QTest::newRow("program moved away") << false << false << 0 << false << true << true;
    }
    void uninstall()
    {
        QFETCH(bool, restoring);
        QFETCH(bool, missing);
        QFETCH(int, answer);
        QFETCH(bool, removingSynced);
        QFETCH(bool, trashes);
        QFETCH(bool, completes);
        ModelWorld world;
        recorded(world, missing);
        dataFiles(world);
        world.remains->trashes = trashes;
        if (answer)
            world.alerts->answers = {answer};
        const auto model = world.start();
        const Locations locations(world.local, world.portable);
        QStringList steps;
        connect(model.get(), &AppModel::uninstallStepChanged, model.get(),
                [&] { steps.append(model->uninstallStep().value_or(QStringLiteral("-"))); });

        model->uninstall(restoring, removingSynced);
        QVERIFY(model->isUninstalling());
        model->uninstall(restoring, removingSynced); // ignored while one runs
        if (completes)
            QTRY_COMPARE(world.desktop->terminations, 1);
        else
            QTRY_VERIFY(!model->isUninstalling());
        QTest::qWait(20);
        QCOMPARE(world.desktop->terminations, completes ? 1 : 0);
        QCOMPARE(model->isUninstalling(), completes);

        // The restore, when asked for: every recorded association in key order, each app written back once.
        const QStringList walked =
            missing ? QStringList{QStringLiteral("text/a"), QStringLiteral("text/b"),
                                  QStringLiteral("text/c"), QStringLiteral("-")}
                    : QStringList{QStringLiteral("text/a"), QStringLiteral("text/b"), QStringLiteral("-")};
        QCOMPARE(steps, restoring ? walked : QStringList());
        QCOMPARE(world.writer->writes,
                 restoring ? QStringList{QStringLiteral("org.example.Viewer -> text/a")} : QStringList());
        // Quorvalen's own lines leave the user's lists whenever the uninstall goes on, restored or not.
        QCOMPARE(world.writer->removals, completes ? QStringList{TestApps::proxy().bundleID} : QStringList());

        QList<Alert> alerts;
        if (restoring && missing)
            alerts.append({Alert::Style::Warning,
                           AppCopy::Uninstall::incompleteTitle(),
                           AppCopy::Uninstall::incomplete({QStringLiteral("Old")}, {}),
                           {AppCopy::Uninstall::incompleteContinue(), AppCopy::Common::cancel()}});
        // The program the package manager installed stays for it to remove: information, not a warning.
        if (completes && !trashes)
            alerts.append({Alert::Style::Informational, AppCopy::Uninstall::doneTitle(), bundleAlert(), {}});
        QCOMPARE(world.alerts->shown, alerts);

        // The data and the traces go only when the uninstall goes on; the user's own file never.
        QCOMPARE(world.remains->steps,
                 completes ? QStringList({QStringLiteral("loginItem"), QStringLiteral("defaults"),
                                          QStringLiteral("leftovers"), QStringLiteral("bundle")})
                           : QStringList());
        QCOMPARE(QFileInfo::exists(locations.baselinesFile()), !completes);
        QCOMPARE(QFileInfo::exists(locations.profilesFile()), !(completes && removingSynced));
        QVERIFY(QFileInfo::exists(QDir(world.local).filePath(QStringLiteral("notes.txt"))));
    }

    void failedRestoreWrite_asksFirst()
    {
        ModelWorld world;
        recorded(world, false);
        world.writer->refuse(Association::contentType(QStringLiteral("text/a")));
        world.alerts->answers = {Alerts::secondButton};
        const auto model = world.start();
        model->uninstall(true, false);
        QTRY_VERIFY(!model->isUninstalling());
        QCOMPARE(world.alerts->shown.size(), 1);
        QCOMPARE(world.alerts->shown[0].informativeText,
                 AppCopy::Uninstall::incomplete({}, {QStringLiteral("text/a")}));
        QVERIFY(world.remains->steps.isEmpty());
        // Stopped, Quorvalen can be uninstalled again.
        world.alerts->answers = {Alerts::firstButton};
        model->uninstall(false, false);
        QTRY_COMPARE(world.desktop->terminations, 1);
    }

    // Keeping the current apps, Quorvalen gives each type it holds to its route's app before its entry goes.
    // A type without a route to an installed app, and a write the desktop refuses, are told, with the
    // desktop's reason, in the last message: as a warning, since those types no longer open where they did.
    void keep_heldTypesGoToTheirRoutesApps_whatIsLeftIsTold()
    {
        ModelWorld world;
        const AppRef quorvalen = world.app(QStringLiteral("Quorvalen"));
        const AppRef viewer = world.app(QStringLiteral("Viewer"));
        const AppRef editor = world.app(QStringLiteral("Editor"));
        const QString refused = QStringLiteral("The list of default applications could not be written.");
        for (const QString& type :
             {QStringLiteral("text/a"), QStringLiteral("text/b"), QStringLiteral("text/c")})
            world.handlers(Association::contentType(type), {viewer}, quorvalen);
        world.handlers(Association::contentType(QStringLiteral("text/d")), {viewer}, viewer);
        world.routes->set(editor, QStringLiteral("text/a"));
        world.routes->set(editor, QStringLiteral("text/b"));
        world.routes->set(editor, QStringLiteral("text/d"));
        world.writer->refuse(Association::contentType(QStringLiteral("text/b")), refused);
        const auto model = world.start();

        model->uninstall(false, false);
        QTRY_COMPARE(world.desktop->terminations, 1);

        QCOMPARE(world.writer->writes, (QStringList{QStringLiteral("org.example.Editor -> text/a"),
                                                    QStringLiteral("org.example.Editor -> text/b")}));
        QCOMPARE(world.registry->defaultApplicationForType(QStringLiteral("text/a")), std::optional(editor));
        KeepReport left;
        left.unrouted = {QStringLiteral("text/c")};
        left.failed = {{QStringLiteral("text/b"), refused}};
        const QList<Alert> expected{
            {Alert::Style::Warning,
             AppCopy::Uninstall::doneTitle(),
             bundleAlert() + QStringLiteral("\n\n") + AppCopy::Uninstall::keptIncomplete(left),
             {}}};
        QCOMPARE(world.alerts->shown, expected);
    }

    // A read of the handlers still under way when the data goes would record them again into the folder just
    // removed; it is cancelled and never installs.
    void uninstall_stopsTheReadUnderWay()
    {
        ModelWorld world;
        recorded(world, false);
        const auto model = world.start();
        world.discovery->gate.close();
        model->reload();
        QVERIFY(world.discovery->gate.waitForHeld(1));
        QSignalSpy installs(model.get(), &AppModel::cacheChanged);
        const int saves = world.baselines->saves;
        model->uninstall(false, false);
        QTRY_COMPARE(world.desktop->terminations, 1);
        world.discovery->gate.open();
        QTest::qWait(100);
        QCOMPARE(installs.size(), 0);
        QCOMPARE(world.baselines->saves, saves);
    }
};

QUORVALEN_TEST_MAIN(TestUninstall)
#include "tst_uninstall.moc"
