#include "support/Changes.h"
#include "support/ModelWorld.h"

#include "AppCopy.h"

#include <QSignalSpy>
#include <QTest>

// The one road of handler changes and the type pages' operations on it: the order of what observers are
// told, failures, results, recent changes, the refresh it asks for, the guard against a second change,
// recorded defaults, and applications picked from disk.
class TestHandlerChanges : public QObject
{
    Q_OBJECT

    // Viewer opens png and both code types, Painter jpg; Editor can take the code types; Browser opens html.
    // aaa and ccc share one content type. png asks every time between Viewer and Painter.
    static void populate(ModelWorld& world)
    {
        world.type(QStringLiteral("image/png"), {QStringLiteral("png")});
        world.type(QStringLiteral("image/jpeg"), {QStringLiteral("jpg"), QStringLiteral("jpeg")});
        world.type(QStringLiteral("application/x-pair"), {QStringLiteral("aaa"), QStringLiteral("ccc")});
        world.type(QStringLiteral("application/x-single"), {QStringLiteral("bbb")});
        world.type(QStringLiteral("public.html"), {QStringLiteral("html"), QStringLiteral("htm")});
        const AppRef viewer = world.app(QStringLiteral("Viewer"));
        const AppRef painter = world.app(QStringLiteral("Painter"));
        const AppRef editor = world.app(QStringLiteral("Editor"));
        const AppRef browser = world.app(QStringLiteral("Browser"));
        world.app(QStringLiteral("Quorvalen"));
        using A = Association;
        world.handlers(A::contentType(QStringLiteral("image/png")), {viewer, painter}, viewer);
        world.handlers(A::contentType(QStringLiteral("image/jpeg")), {viewer, painter}, painter);
        world.handlers(A::contentType(QStringLiteral("application/x-pair")), {viewer, editor}, viewer);
        world.handlers(A::contentType(QStringLiteral("application/x-single")), {viewer, editor}, viewer);
        world.handlers(A::contentType(QStringLiteral("public.html")), {browser, viewer}, browser);
        world.discovery->found = {{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                   QStringLiteral("aaa"), QStringLiteral("bbb"), QStringLiteral("ccc"),
                                   QStringLiteral("html"), QStringLiteral("htm")},
                                  {}};
        world.writeGroups({
            category(QStringLiteral("images"), QStringLiteral("Images"),
                     {ext(QStringLiteral("png")), ext(QStringLiteral("jpg"))}),
            category(QStringLiteral("codes"), QStringLiteral("Codes"),
                     {ext(QStringLiteral("aaa")), ext(QStringLiteral("bbb")), ext(QStringLiteral("ccc"))}),
            category(QStringLiteral("other"), QStringLiteral("Other"), {}),
        });
        world.writeChoosers({Chooser{ext(QStringLiteral("png")), {Runner(viewer), Runner(painter)}, {}}});
    }

    static HandlerSnapshot oldSnapshot(int day)
    {
        HandlerSnapshot snapshot;
        snapshot.id = QStringLiteral("old-%1").arg(day);
        snapshot.date = QDateTime(QDate(2020, 1, day), QTime(12, 0), Qt::UTC);
        snapshot.label = QStringLiteral("Old %1").arg(day);
        snapshot.targetAppName = QStringLiteral("Viewer");
        return snapshot;
    }

    static QString handlerOf(const AppModel& model, const QString& key)
    {
        for (const TargetRow& row : model.rows())
            if (row.target.key() == key)
                return row.handler ? row.handler->name : QString();
        return QStringLiteral("(no row)");
    }

    static QString pathOf(const AppRef& app) { return app.url.toLocalFile(); }

private Q_SLOTS:
    // Asking stops before the applying state shows; the results come with the applying state ended, then the
    // recent changes, then the refreshed picture.
    void road_tellsItsStepsInOrder()
    {
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        model->select(SidebarSelection::group(QStringLiteral("images")));
        Changes::SignalOrder order(*model);
        bool fileAskedWhenApplying = true;
        bool rowAskedWhenApplying = true;
        order.probe = [&](const QString& name) {
            if (name != u"isApplying" || !model->isApplying())
                return;
            fileAskedWhenApplying = Changes::chooserKeysOnDisk(world.portable).contains(u"png");
            for (const TargetRow& row : model->rows())
                if (row.target == ext(QStringLiteral("png")))
                    rowAskedWhenApplying = row.isChooser;
        };

        model->setHandler(world.app(QStringLiteral("Painter")), ext(QStringLiteral("png")));
        // The work itself starts from the event loop.
        const QStringList road = words("choosers rows isApplying currentTarget results recentChanges cache");
        QCOMPARE(order.only(road), words("choosers rows isApplying"));
        QVERIFY(!fileAskedWhenApplying);
        QVERIFY(!rowAskedWhenApplying);
        QVERIFY(!model->currentTarget());

        QVERIFY(Changes::waitForRefresh(*model));
        QCOMPARE(order.only(road),
                 words("choosers rows isApplying currentTarget results currentTarget isApplying "
                       "recentChanges cache rows"));
        QVERIFY(!model->currentTarget());
        QCOMPARE(model->result(ext(QStringLiteral("png")))->status, ApplyStatus::native());
        QCOMPARE(handlerOf(*model, QStringLiteral("png")), QStringLiteral("Painter"));
        QCOMPARE(model->recentChanges().first().label, QStringLiteral("Images"));
        QVERIFY(!model->message());

        // A target without a chooser saves none; the last results go when the next change starts.
        const std::optional<QByteArray> choosersBefore =
            Changes::bytesOf(Locations(world.local, world.portable).choosersFile());
        order.names.clear();
        model->setHandler(world.app(QStringLiteral("Viewer")), ext(QStringLiteral("jpg")));
        QCOMPARE(order.only(road), words("isApplying results"));
        QVERIFY(model->resultsByTarget().isEmpty());
        QVERIFY(Changes::waitForChange(*model));
        QVERIFY(!order.names.contains(u"choosers"));
        QCOMPARE(Changes::bytesOf(Locations(world.local, world.portable).choosersFile()), choosersBefore);
        QCOMPARE(model->resultsByTarget().keys(), QStringList{QStringLiteral("jpg")});
    }

    // Three failed targets with the sentences A, B, A make two paragraphs, A's targets joined first.
    void road_reportsFailuresGroupedBySentence()
    {
        ModelWorld world;
        populate(world);
        // Each type's write fails with a sentence of its own.
        for (const QString& type :
             {QStringLiteral("application/x-pair"), QStringLiteral("application/x-single")})
            world.writer->refuse(Association::contentType(type),
                                 type + QStringLiteral(" cannot be written."));
        const auto model = world.start();
        model->select(SidebarSelection::group(QStringLiteral("codes")));
        model->setAllEnabled(true);
        model->setSelectedRunner(world.app(QStringLiteral("Editor")));
        model->applySelectedTypes();
        QVERIFY(Changes::waitForChange(*model));

        const auto sentence = [&](const QString& key) {
            return model->result(ext(key))->status.failureSentence().value_or(QString());
        };
        const QString a = sentence(QStringLiteral("aaa"));
        const QString b = sentence(QStringLiteral("bbb"));
        QVERIFY(!a.isEmpty() && !b.isEmpty() && a != b);
        QCOMPARE(sentence(QStringLiteral("ccc")), a);
        QCOMPARE(*model->message(), AppCopy::Message::failure(QStringLiteral(".aaa, .ccc"), a) +
                                        QStringLiteral("\n\n") +
                                        AppCopy::Message::failure(QStringLiteral(".bbb"), b));
        // Nothing was written, so there is nothing to undo.
        QVERIFY(model->recentChanges().isEmpty());
    }

    // A change without failures leaves an earlier message as it was.
    void road_withoutFailuresKeepsTheMessage()
    {
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        model->setMessage(QStringLiteral("Earlier"));
        QSignalSpy told(model.get(), &AppModel::messageChanged);
        model->setHandler(world.app(QStringLiteral("Viewer")), ext(QStringLiteral("jpg")));
        QVERIFY(Changes::waitForChange(*model));
        QCOMPARE(*model->message(), QStringLiteral("Earlier"));
        QCOMPARE(told.size(), 0);
        // Outside a category the label is the target itself.
        QCOMPARE(model->recentChanges().first().label, QStringLiteral(".jpg"));
    }

    // Two results for one target: the later one is kept.
    void road_keepsTheLaterResultOfATarget()
    {
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        const Profile twice{
            QStringLiteral("p"),
            QStringLiteral("Twice"),
            {ProfileEntry(ext(QStringLiteral("png")), Runner(world.app(QStringLiteral("Viewer")))),
             ProfileEntry(ext(QStringLiteral("png")), Runner(world.app(QStringLiteral("Painter"))))}};
        model->apply(twice);
        QVERIFY(Changes::waitForChange(*model));
        QCOMPARE(model->resultsByTarget().size(), 1);
        // The first apply found Viewer already there; the second wrote Painter.
        QCOMPARE(model->result(ext(QStringLiteral("png")))->status, ApplyStatus::native());
        QVERIFY(!model->result(ext(QStringLiteral("jpg"))));
    }

    // The newest five snapshots after a change, however many the store keeps.
    void road_reloadsTheNewestFiveChanges()
    {
        ModelWorld world;
        populate(world);
        for (int day = 1; day <= 20; ++day)
            world.snapshots->save(oldSnapshot(day));
        const auto model = world.start();
        model->setHandler(world.app(QStringLiteral("Viewer")), ext(QStringLiteral("jpg")));
        QVERIFY(Changes::waitForChange(*model));
        QCOMPARE(model->recentChanges().size(), 5);
        QCOMPARE(model->recentChanges().first().targetAppName, QStringLiteral("Viewer"));
        QCOMPARE(model->recentChanges().at(1).id, QStringLiteral("old-20"));
        QCOMPARE(model->recentChanges().last().id, QStringLiteral("old-17"));
    }

    // What changed is refreshed, not read again: a full read would wait at the scan forever.
    void road_refreshesOnlyWhatChanged()
    {
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        model->select(SidebarSelection::group(QStringLiteral("images")));
        world.discovery->gate.close();
        model->clearHandler(ext(QStringLiteral("jpg")));
        QVERIFY(Changes::waitForRefresh(*model));
        for (const TargetRow& row : model->rows())
            QCOMPARE(row.isHeldByProxy, row.target == ext(QStringLiteral("jpg")));
        QCOMPARE(model->result(ext(QStringLiteral("jpg")))->status, ApplyStatus::unhandled());
        QCOMPARE(model->recentChanges().first().targetAppName, QStringLiteral("None"));
    }

    // While a change runs, every entry into a handler change does nothing and says nothing.
    void entryPoints_doNothingWhileAChangeRuns_data()
    {
        QTest::addColumn<QString>("entry");
        for (const char* entry :
             {"setHandler", "clearHandler", "restoreRecordedDefault",
              "restoreRecordedDefaultForSelectedTypes", "applySelectedTypes", "chooseRunnerForSelectedTypes",
              "applyProfile", "revertLast", "saveChooser", "askEveryTime"})
            QTest::newRow(entry) << QString::fromLatin1(entry);
    }
    void entryPoints_doNothingWhileAChangeRuns()
    {
        QFETCH(QString, entry);
        ModelWorld world;
        populate(world);
        const AppRef viewer = world.app(QStringLiteral("Viewer"));
        const AppRef painter = world.app(QStringLiteral("Painter"));
        const AppRef editor = world.app(QStringLiteral("Editor"));
        // png goes back to Painter when restored; one earlier change can be reverted.
        world.baselines->record({{QStringLiteral("image/png"), Runner(painter)}});
        world.snapshots->save(oldSnapshot(1));
        world.panels->applications.append(pathOf(editor));
        const auto model = world.start();
        model->select(SidebarSelection::group(QStringLiteral("images")));
        model->setEnabled(true, ext(QStringLiteral("png")));
        model->setSelectedRunner(painter);
        const int savesBefore = world.snapshots->saves;

        model->setHandler(viewer, ext(QStringLiteral("jpg")));
        QVERIFY(model->isApplying());
        const QMap<QString, std::function<void()>> entries{
            {QStringLiteral("setHandler"), [&] { model->setHandler(painter, ext(QStringLiteral("png"))); }},
            {QStringLiteral("clearHandler"), [&] { model->clearHandler(ext(QStringLiteral("png"))); }},
            {QStringLiteral("restoreRecordedDefault"),
             [&] { model->restoreRecordedDefault(ext(QStringLiteral("png"))); }},
            {QStringLiteral("restoreRecordedDefaultForSelectedTypes"),
             [&] { model->restoreRecordedDefaultForSelectedTypes(); }},
            {QStringLiteral("applySelectedTypes"), [&] { model->applySelectedTypes(); }},
            {QStringLiteral("chooseRunnerForSelectedTypes"), [&] { model->chooseRunnerForSelectedTypes(); }},
            {QStringLiteral("applyProfile"),
             [&] {
                 model->apply(Profile{QStringLiteral("p"),
                                      QStringLiteral("P"),
                                      {ProfileEntry(ext(QStringLiteral("png")), Runner(painter))}});
             }},
            {QStringLiteral("revertLast"), [&] { model->revertLast(); }},
            {QStringLiteral("saveChooser"),
             [&] {
                 model->saveChooser(Chooser{ext(QStringLiteral("png")), {Runner(editor)}, {}});
             }},
            {QStringLiteral("askEveryTime"),
             [&] {
                 model->askEveryTime(
                     AppGroup{QStringLiteral("g"), QStringLiteral("Group"), {Runner(editor)}});
             }},
        };
        entries.value(entry)();
        QVERIFY(Changes::waitForChange(*model));
        QTest::qWait(20);

        QCOMPARE(world.writer->writes, QStringList{QStringLiteral("org.example.Viewer -> image/jpeg")});
        QCOMPARE(world.snapshots->saves, savesBefore + 1);
        QCOMPARE(model->resultsByTarget().keys(), QStringList{QStringLiteral("jpg")});
        QCOMPARE(world.snapshots->snapshots().last().id, QStringLiteral("old-1"));
        QVERIFY(!model->message());
        // What these entries do besides a handler change still happens.
        if (entry == u"chooseRunnerForSelectedTypes") {
            QCOMPARE(world.panels->requests.size(), 1);
            QCOMPARE(model->chosenRunner(), std::optional(editor));
        }
        if (entry == u"saveChooser" || entry == u"askEveryTime")
            QCOMPARE(model->choosers().chooser(ext(QStringLiteral("png")))->apps,
                     QList<Runner>{Runner(editor)});
    }

    void restoreRecordedDefault_ofOneTarget_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<QString>("handler");
        QTest::addColumn<bool>("changes");
        QTest::newRow("installed") << "png"
                                   << "Painter"
                                   << "Painter" << true;
        QTest::newRow("no longer installed") << "png"
                                             << "Gone"
                                             << "Viewer" << false;
        QTest::newRow("nothing recorded") << "gif"
                                          << "Painter"
                                          << "Viewer" << false;
        QTest::newRow("no content type") << "zzz"
                                         << "Painter"
                                         << "Viewer" << false;
    }
    void restoreRecordedDefault_ofOneTarget()
    {
        QFETCH(QString, target);
        QFETCH(QString, recorded);
        QFETCH(QString, handler);
        QFETCH(bool, changes);
        ModelWorld world;
        populate(world);
        // gif is in no category and declared by no app: the picture records nothing for it.
        world.type(QStringLiteral("image/gif"), {QStringLiteral("gif")});
        // Recorded before the first read, which records only what is not recorded yet.
        world.baselines->record({{QStringLiteral("image/png"), Runner(TestApps::app(recorded))}});
        const auto model = world.start();
        model->select(SidebarSelection::group(QStringLiteral("images")));
        model->restoreRecordedDefault(ext(target));
        QCOMPARE(model->isApplying(), changes);
        if (changes) {
            QVERIFY(Changes::waitForRefresh(*model));
            QCOMPARE(model->recentChanges().first().label, QStringLiteral("Images"));
        }
        if (recorded == u"Gone" && target == u"png")
            QCOMPARE(model->message(), std::optional(AppCopy::Message::defaultAppMissing(
                                           QStringLiteral("Gone"), QStringLiteral(".png"))));
        else
            QVERIFY(!model->message());
        QCOMPARE(handlerOf(*model, QStringLiteral("png")), handler);
    }

    // Ticked targets go back in one engine call per recorded app; what cannot go back is reported only when
    // nothing can.
    void restoreRecordedDefaultForSelectedTypes_data()
    {
        QTest::addColumn<QString>("pngRecorded");
        QTest::addColumn<QString>("jpegRecorded");
        QTest::addColumn<QString>("handlers");
        QTest::addColumn<int>("snapshots");
        QTest::addColumn<QString>("message");
        QTest::newRow("two installed apps") << "Painter"
                                            << "Viewer"
                                            << "Painter Viewer" << 2 << "";
        QTest::newRow("one of them gone") << "Painter"
                                          << "Gone"
                                          << "Painter Painter" << 1 << "";
        QTest::newRow("all gone") << "Zed"
                                  << "Alpha"
                                  << "Viewer Painter" << 0 << "missing: Alpha, Zed";
        QTest::newRow("gone, one name twice") << "Zed"
                                              << "Zed"
                                              << "Viewer Painter" << 0 << "missing: Zed";
        QTest::newRow("what opens them now") << "Viewer"
                                             << "Painter"
                                             << "Viewer Painter" << 0 << "nothing";
    }
    void restoreRecordedDefaultForSelectedTypes()
    {
        QFETCH(QString, pngRecorded);
        QFETCH(QString, jpegRecorded);
        QFETCH(QString, handlers);
        QFETCH(int, snapshots);
        QFETCH(QString, message);
        ModelWorld world;
        populate(world);
        world.baselines->record({{QStringLiteral("image/png"), Runner(TestApps::app(pngRecorded))},
                                 {QStringLiteral("image/jpeg"), Runner(TestApps::app(jpegRecorded))}});
        const auto model = world.start();
        model->select(SidebarSelection::group(QStringLiteral("images")));
        model->setAllEnabled(true);
        model->restoreRecordedDefaultForSelectedTypes();
        QCOMPARE(model->isApplying(), snapshots > 0);
        if (snapshots > 0)
            QVERIFY(Changes::waitForRefresh(*model));

        QCOMPARE(
            QStringList({handlerOf(*model, QStringLiteral("png")), handlerOf(*model, QStringLiteral("jpg"))}),
            words(handlers.toLatin1().constData()));
        QCOMPARE(world.snapshots->saves, snapshots);
        for (const HandlerSnapshot& snapshot : world.snapshots->snapshots())
            QCOMPARE(snapshot.label, QStringLiteral("Images"));
        if (message.isEmpty())
            QVERIFY(!model->message());
        else if (message == u"nothing")
            QCOMPARE(model->message(), std::optional(AppCopy::Message::nothingToRevert()));
        else
            QCOMPARE(model->message(),
                     std::optional(AppCopy::Message::nothingToRevertMissing(message.mid(9))));
    }

    // The name the ticked rows' recorded defaults share: rows without one do not count. png is opened by
    // Viewer and jpg by Painter; a recorded app that opens its type now is no recorded default.
    void selectedRecordedDefaultName_data()
    {
        QTest::addColumn<QString>("pngRecorded");
        QTest::addColumn<QString>("jpegRecorded");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("any");
        QTest::newRow("one, and one without") << "Editor"
                                              << "Painter"
                                              << "Editor" << true;
        QTest::newRow("two different names") << "Editor"
                                             << "Viewer"
                                             << "" << true;
        QTest::newRow("one name twice") << "Editor"
                                        << "Editor"
                                        << "Editor" << true;
        QTest::newRow("none") << "Viewer"
                              << "Painter"
                              << "" << false;
    }
    void selectedRecordedDefaultName()
    {
        QFETCH(QString, pngRecorded);
        QFETCH(QString, jpegRecorded);
        QFETCH(QString, name);
        QFETCH(bool, any);
        ModelWorld world;
        populate(world);
        world.baselines->record({{QStringLiteral("image/png"), Runner(TestApps::app(pngRecorded))},
                                 {QStringLiteral("image/jpeg"), Runner(TestApps::app(jpegRecorded))}});
        const auto model = world.start();
        model->select(SidebarSelection::group(QStringLiteral("images")));
        QVERIFY(!model->hasSelectedRecordedDefault());
        QVERIFY(!model->selectedRecordedDefaultName());
        model->setAllEnabled(true);
        QCOMPARE(model->hasSelectedRecordedDefault(), any);
        QCOMPARE(model->selectedRecordedDefaultName().value_or(QString()), name);
    }

    // The picked file is looked up as an application; Quorvalen itself and anything else count as cancelled.
    void chooseApp_data()
    {
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("app");
        QTest::newRow("an application") << "Viewer"
                                        << "Viewer";
        QTest::newRow("Quorvalen itself") << "Quorvalen"
                                          << "";
        QTest::newRow("not an application") << "/tmp/readme.txt"
                                            << "";
        QTest::newRow("cancelled") << ""
                                   << "";
    }
    void chooseApp()
    {
        QFETCH(QString, picked);
        QFETCH(QString, app);
        ModelWorld world;
        populate(world);
        if (!picked.isEmpty())
            world.panels->applications.append(picked.startsWith(u'/') ? picked
                                                                      : pathOf(TestApps::app(picked)));
        const auto model = world.start();
        const std::optional<AppRef> chosen = model->chooseApp();
        QCOMPARE(chosen ? chosen->name : QString(), app);
        QVERIFY(!model->message());

        QCOMPARE(world.panels->requests.size(), 1);
        const auto& [kind, request] = world.panels->requests.first();
        QCOMPARE(kind, ScriptedPanels::Kind::Application);
        QCOMPARE(request.prompt, AppCopy::Panel::select());
        QCOMPARE(request.nameFilters, QStringList{QStringLiteral("*.desktop")});
        QCOMPARE(request.directory,
                 QDir::cleanPath(TestHome::fixtureData() + QStringLiteral("/applications")));
    }

    // The panel starts in the first applications folder of the data folders that exists.
    void chooseApp_startsInTheFirstApplicationsFolder()
    {
        const QByteArray saved = qgetenv("XDG_DATA_DIRS");
        const QString first = TestHome::makeFolder(QStringLiteral("first-data"));
        const QString second = TestHome::makeFolder(QStringLiteral("second-data"));
        QVERIFY(QDir(second).mkpath(QStringLiteral("applications")));
        QVERIFY(QDir(first).mkpath(QStringLiteral("share")));
        qputenv("XDG_DATA_DIRS", QStringLiteral("relative/data:%1:/nonexistent/quorvalen:%2:%3")
                                     .arg(first, second, TestHome::fixtureData())
                                     .toLocal8Bit());
        ModelWorld world;
        const auto model = world.start();
        model->chooseApp();
        qputenv("XDG_DATA_DIRS", saved);
        QCOMPARE(world.panels->requests.first().second.directory, second + QStringLiteral("/applications"));
    }

    // An app picked from disk becomes the one offered and selected for the ticked rows, and is applied.
    void chooseRunnerForSelectedTypes()
    {
        ModelWorld world;
        populate(world);
        const AppRef editor = world.app(QStringLiteral("Editor"));
        world.panels->applications = {std::nullopt, pathOf(editor)};
        const auto model = world.start();
        model->select(SidebarSelection::group(QStringLiteral("codes")));
        model->setEnabled(true, ext(QStringLiteral("bbb")));

        model->chooseRunnerForSelectedTypes();
        QVERIFY(!model->isApplying());
        QVERIFY(!model->chosenRunner());

        model->chooseRunnerForSelectedTypes();
        QCOMPARE(model->chosenRunner(), std::optional(editor));
        QCOMPARE(model->selectedRunner(), std::optional(editor));
        QVERIFY(model->runnerChoices().contains(editor));
        QVERIFY(Changes::waitForRefresh(*model));
        QCOMPARE(handlerOf(*model, QStringLiteral("bbb")), QStringLiteral("Editor"));
        QCOMPARE(handlerOf(*model, QStringLiteral("aaa")), QStringLiteral("Viewer"));
        QCOMPARE(model->recentChanges().first().label, QStringLiteral("Codes"));
    }

    // A target whose change failed keeps asking, in the model and in its file; one that changed does not.
    void failedChange_keepsTheChooser()
    {
        ModelWorld world;
        populate(world);
        const AppRef viewer = world.app(QStringLiteral("Viewer"));
        const AppRef painter = world.app(QStringLiteral("Painter"));
        const Chooser jpg{ext(QStringLiteral("jpg")), {Runner(painter)}, {}};
        world.writeChoosers(
            {Chooser{ext(QStringLiteral("png")), {Runner(viewer), Runner(painter)}, {}}, jpg});
        world.writer->refuse(Association::contentType(QStringLiteral("image/png")));
        const auto model = world.start();
        const Chooser png = *model->choosers().chooser(ext(QStringLiteral("png")));
        model->select(SidebarSelection::group(QStringLiteral("images")));
        model->setAllEnabled(true);
        model->setSelectedRunner(painter);

        model->applySelectedTypes();
        QVERIFY(model->choosers().isEmpty());
        QVERIFY(Changes::waitForChange(*model));
        QVERIFY(model->result(ext(QStringLiteral("png")))->status.isFailed());
        QVERIFY(!model->result(ext(QStringLiteral("jpg")))->status.isFailed());
        QCOMPARE(model->choosers(), ChooserSet({png}));
        QCOMPARE(Changes::chooserKeysOnDisk(world.portable), QStringList{QStringLiteral("png")});
        for (const TargetRow& row : model->rows())
            QCOMPARE(row.isChooser, row.target == png.target);
        QVERIFY(model->message());
    }

    // A chooser saved for the target while its change ran is the one that stays.
    void failedChange_keepsAChooserSavedMeanwhile()
    {
        ModelWorld world;
        populate(world);
        world.writer->refuse(Association::contentType(QStringLiteral("image/png")));
        const auto model = world.start();
        const Chooser newer{ext(QStringLiteral("png")), {Runner(world.app(QStringLiteral("Editor")))}, {}};
        model->setHandler(world.app(QStringLiteral("Painter")), ext(QStringLiteral("png")));
        model->saveChooser(newer);
        QVERIFY(Changes::waitForChange(*model));
        QCOMPARE(model->choosers().chooser(newer.target), std::optional(newer));
        // A write that failed is not tried again through Quorvalen.
        QCOMPARE(world.writer->writes.filter(QStringLiteral("Quorvalen")).size(), 0);
    }
};

QUORVALEN_TEST_MAIN(TestHandlerChanges)
#include "tst_handlerchanges.moc"
