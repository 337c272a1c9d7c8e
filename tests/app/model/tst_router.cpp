#include "support/AppModelProbe.h"
#include "support/ModelWorld.h"
#include "support/WorldEnvironment.h"

#include "AppCopy.h"
#include "WebRoutingStore.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

// Router mode's counts, the browser slot with its web routing, and hand-back, over the in-memory desktop.
class TestRouter : public QObject
{
    Q_OBJECT

    const Association http = Association::urlScheme(QStringLiteral("http"));
    // The association the tests change, refuse or keep on its own when the slot is to be lost or
    // not won; http and public.html are left to follow.
    const Association https = Association::urlScheme(QStringLiteral("https"));
    const Association html = Association::contentType(QStringLiteral("public.html"));

    // A desktop with two browsers and Quorvalen for web links and HTML files; `holder` opens them now.
    void webDesktop(const ModelWorld& world, const std::optional<AppRef>& holder) const
    {
        // Zeta stands before Alpha in the handler list, so the two orders can be told apart: a
        // test expecting the first by name gets Alpha, one expecting the first in the list gets
        // Zeta.
        const AppRef self = world.app(QStringLiteral("Quorvalen"));
        const QList<AppRef> browsers{world.app(QStringLiteral("Zeta")), world.app(QStringLiteral("Alpha")),
                                     self};
        // All three associations get the same list and the same holder, so a test that wants them
        // to differ changes one afterwards.
        for (const Association& association : {http, https, html})
            world.handlers(association, browsers, holder);
        world.type(QStringLiteral("public.html"), {QStringLiteral("html")});
    }

    // Loads through a fresh store instead of asking the model, so a comparison shows what was
    // really saved and not what the model remembers.
    static WebRouting storedRouting(const ModelWorld& world)
    {
        return WebRoutingStore(Locations(world.local, world.portable).webRoutingFile(), std::nullopt).load();
    }
    // Tells a world in which no web routing was ever saved from one where the model wrote some; it
    // only means something in tests that do not call writeWebRouting themselves.
    static bool webRoutingFileExists(const ModelWorld& world)
    {
        return QFileInfo::exists(Locations(world.local, world.portable).webRoutingFile());
    }

private Q_SLOTS:
    // The switch is the setting every later change reads: with it on, the next change of a content type
    // routes through Quorvalen; off again, it binds the app itself.
    void routerMode_decidesHowTheNextChangeBinds()
    {
        ModelWorld world;
        world.declaredTypes = {QStringLiteral("text/markdown")};
        world.app(QStringLiteral("Quorvalen"));
        const AppRef editor = world.app(QStringLiteral("Editor"));
        world.type(QStringLiteral("text/markdown"), {QStringLiteral("md")});
        world.handlers(Association::contentType(QStringLiteral("text/markdown")), {editor}, std::nullopt);
        const auto model = world.start();
        // Resolved once and used for both changes below. The dereference relies on the type
        // registered for md above; without it there would be nothing to resolve.
        const ResolvedTarget md = *AppModelProbe::resolvedTarget(*model, ext(QStringLiteral("md")));
        const AppRef viewer = world.app(QStringLiteral("Viewer"));
        // Viewer appears only after the model has started and no reload follows, so the second
        // change works with an app that was not there for the first read.
        world.registry->declare(viewer, {Association::contentType(QStringLiteral("text/markdown"))});
        // The switch is set before the engine is built, so the engine takes its environment from
        // the new setting. The engine is a local that outlives the coroutine, because waitFor
        // blocks until the task is done. One target goes in, so the first result is the only one
        // of interest.
        const auto applyWith = [&](bool on, const AppRef& app) {
            model->setIsRouterMode(on);
            AssociationEngine engine = AppModelProbe::env(*model).engine();
            auto applying = engine.apply({md}, app, app.name);
            return QCoro::waitFor(std::move(applying)).first().status;
        };
        QCOMPARE(applyWith(true, editor), ApplyStatus::proxied());
        QCOMPARE(world.routes->route(QStringLiteral("text/markdown"))->targetBundleID, editor.bundleID);
        QCOMPARE(applyWith(false, viewer), ApplyStatus::native());
        // Binding Viewer directly also has to drop the route written by the first change; if it
        // stayed, it would still name Editor for a type that no longer goes through Quorvalen.
        QVERIFY(!world.routes->route(QStringLiteral("text/markdown")));
    }

    // Three routes exist and one of them belongs to the type that md resolves to. The count is
    // what remains: 3 routes less 1 reached through a known extension gives 2, the alternate
    // markdown type and the orphan without any extension.
    void directlyBoundTypeCount_countsRoutesNoKnownTargetResolvesTo()
    {
        ModelWorld world;
        const AppRef editor = world.app(QStringLiteral("Editor"));
        world.type(QStringLiteral("text/markdown"), {QStringLiteral("md")});
        world.type(QStringLiteral("text/x-markdown"), {QStringLiteral("md")}); // an alternate of md
        world.type(QStringLiteral("application/x-orphan"), {});
        world.writeGroups(
            {category(QStringLiteral("docs"), QStringLiteral("Docs"), {ext(QStringLiteral("md"))})});
        for (const QString& type : {QStringLiteral("text/markdown"), QStringLiteral("text/x-markdown"),
                                    QStringLiteral("application/x-orphan")})
            world.routes->set(editor, type);

        // With the gate closed the first read cannot finish, which keeps the model in its empty
        // state long enough to check it. The gate has to be opened before waitForInstall, or the
        // wait would have nothing to wait for.
        world.discovery->gate.close();
        const auto model = world.startWithoutWaiting();
        QCOMPARE(model->directlyBoundTypeCount(), 0); // nothing read yet
        world.discovery->gate.open();
        ModelWorld::waitForInstall(*model);
        // All the routes are in the picture, so the 2 below comes from leaving one out when
        // counting and not from a route that was never read.
        QCOMPARE(model->cache().routeTargets.size(), 3);
        QCOMPARE(model->directlyBoundTypeCount(), 2);
    }

    void holdsBrowserSlot_isWhatThePictureLastSaw()
    {
        ModelWorld world;
        webDesktop(world, world.app(QStringLiteral("Quorvalen")));
        world.discovery->gate.close();
        const auto model = world.startWithoutWaiting();
        // Quorvalen already holds all three associations on the desktop, yet the answer is no
        // until the first picture is installed.
        QVERIFY(!model->holdsBrowserSlot());
        world.discovery->gate.open();
        ModelWorld::waitForInstall(*model);
        QVERIFY(model->holdsBrowserSlot());

        // The desktop changed behind the model's back: the picture decides until it is read again.
        world.registry->setDefault(https, world.app(QStringLiteral("Alpha")));
        QVERIFY(model->holdsBrowserSlot());
        model->reload();
        ModelWorld::waitForInstall(*model);
        // Only https was moved to Alpha, while http and public.html still name Quorvalen. Losing
        // https is therefore enough to lose the slot.
        QVERIFY(!model->holdsBrowserSlot());
    }

    void linkAndHTMLApps_areSavedAndTouchNoHandler()
    {
        ModelWorld world;
        webDesktop(world, world.app(QStringLiteral("Zeta")));
        const auto model = world.start();
        const AppRef alpha = world.app(QStringLiteral("Alpha"));
        const AppRef zeta = world.app(QStringLiteral("Zeta"));
        // Attached after the start, so that only the two setters below are counted.
        QSignalSpy routing(model.get(), &AppModel::webRoutingChanged);

        model->setLinkRunner(alpha);
        QCOMPARE(model->linkRunner(), std::optional(alpha));
        // The file is compared without any wait, so the setter has to save before it returns. The
        // HTML app stays empty: choosing a link app does not fill it in, unlike taking the slot.
        QCOMPARE(storedRouting(world), (WebRouting{Runner(alpha), std::nullopt}));
        model->setHTMLRunner(zeta);
        QCOMPARE(model->htmlRunner(), std::optional(zeta));
        QCOMPARE(model->webRouting(), (WebRouting{Runner(alpha), Runner(zeta)}));
        QCOMPARE(storedRouting(world), model->webRouting());
        // One signal for each setter; a setter that announced both halves separately would push
        // this above 2.
        QCOMPARE(routing.size(), 2);
        QVERIFY(world.writer->writes.isEmpty());
    }

    // Taking the slot fills in the apps it forwards to, hands the three web associations to Quorvalen, saves
    // the web routing whatever the desktop did, and speaks only when the desktop kept another browser.
    void takeBrowserSlot_data()
    {
        QTest::addColumn<QString>("holder"); // who opens links before, "" for nobody
        QTest::addColumn<QString>("link");   // the stored link app, "" for none
        QTest::addColumn<QString>("file");   // the stored HTML app, "" for none
        QTest::addColumn<QString>(
            "refusal"); // "", "refuse" (the desktop's error) or "keep" (nobody takes it)
        QTest::addColumn<QString>("savedLink");
        QTest::addColumn<QString>("savedFile");
        QTest::addColumn<QString>("message"); // "" for none
        // The second part is the text the fake desktop gives when refuse is called without words
        // of its own, so this message has to match that default exactly.
        const QString refused =
            AppCopy::Message::slotRefused(QStringLiteral("Zeta"), QStringLiteral("The desktop refused."));
        // Nobody opens links afterwards: "another app" stands for the holder, and the write's own failure
        // follows.
        const QString keptByNobody = AppCopy::Message::slotRefused(
            std::nullopt,
            HandlerError::notVerified(TestApps::proxy().ref().name, QStringLiteral("https")).description());
        // Links keep going where they went: the browser that holds the slot is not swapped for another.
        QTest::newRow("nothing chosen: the browser holding the slot, for both") << "Zeta"
                                                                                << ""
                                                                                << ""
                                                                                << ""
                                                                                << "Zeta"
                                                                                << "Zeta"
                                                                                << "";
        // Neither a stored choice nor a holder is there to go by. Of Zeta, Alpha and Quorvalen in
        // list order, sorting by name and leaving out Quorvalen gives Alpha for both.
        QTest::newRow("nothing chosen, no browser holds it: the first by name") << ""
                                                                                << ""
                                                                                << ""
                                                                                << ""
                                                                                << "Alpha"
                                                                                << "Alpha"
                                                                                << "";
        // The stored choice wins over the current holder, Alpha, and the missing HTML app is
        // copied from the link app, Zeta, rather than from the holder.
        QTest::newRow("a link app alone opens HTML files too") << "Alpha"
                                                               << "Zeta"
                                                               << ""
                                                               << ""
                                                               << "Zeta"
                                                               << "Zeta"
                                                               << "";
        QTest::newRow("both chosen stay") << "Zeta"
                                          << "Zeta"
                                          << "Alpha"
                                          << ""
                                          << "Zeta"
                                          << "Alpha"
                                          << "";
        // The apps filled in are saved even though the slot was not won, so Zeta is expected in
        // both saved columns.
        QTest::newRow("refused: the holder and the desktop's words") << "Zeta"
                                                                     << ""
                                                                     << ""
                                                                     << "refuse"
                                                                     << "Zeta"
                                                                     << "Zeta" << refused;
        QTest::newRow("taken by nobody: another app") << "Zeta"
                                                      << "Zeta"
                                                      << ""
                                                      << "keep"
                                                      << "Zeta"
                                                      << "Zeta" << keptByNobody;
    }
    // Each row goes through the same path: store the routing, prepare the writer, start the model,
    // take the slot, then wait for the reload. The refusal changes the message and who holds the
    // slot, but not the writes attempted or the routing saved.
    void takeBrowserSlot()
    {
        QFETCH(QString, holder);
        QFETCH(QString, link);
        QFETCH(QString, file);
        QFETCH(QString, refusal);
        QFETCH(QString, savedLink);
        QFETCH(QString, savedFile);
        QFETCH(QString, message);
        ModelWorld world;
        // The conditional keeps an empty holder as nullopt, so that no app with an empty name is
        // looked up.
        webDesktop(world, holder.isEmpty() ? std::nullopt : std::optional(world.app(holder)));
        const auto runner = [&](const QString& name) {
            return name.isEmpty() ? std::nullopt : std::optional(Runner(world.app(name)));
        };
        // Written before the start, as the model must find the stored choices when it loads. With
        // both names empty this stores a routing without apps.
        world.writeWebRouting({runner(link), runner(file)});
        // Only https is made to fail. The rows therefore also cover a change that succeeds for two
        // associations and fails for the one that decides the slot.
        if (refusal == u"refuse")
            world.writer->refuse(https);
        if (refusal == u"keep")
            world.writer->keep(https, std::nullopt);
        const auto model = world.start();

        model->takeBrowserSlot();
        const WebRouting expected{runner(savedLink), runner(savedFile)};
        // Compared before the event loop has run: the filled-in apps are already in the model
        // while the handler writes are still to come.
        QCOMPARE(model->webRouting(), expected);
        QVERIFY(world.writer->writes.isEmpty()); // the task starts from the event loop
        ModelWorld::waitForInstall(*model);      // the reload's read
        // The list is the same for the refused rows: the writer logs a refused attempt too, and a
        // failure at https does not keep public.html from being tried after it.
        QCOMPARE(world.writer->writes,
                 QStringList({QStringLiteral("org.quorvalen.Quorvalen -> http:"),
                              QStringLiteral("org.quorvalen.Quorvalen -> https:"),
                              QStringLiteral("org.quorvalen.Quorvalen -> public.html")}));
        QCOMPARE(storedRouting(world), expected);
        // A missing message is turned into an empty string to match the table, so rows with
        // nothing to say compare "" with "".
        QCOMPARE(model->message().value_or(QString()), message);
        // The reload has read the desktop again by now, so the slot counts as held only in rows
        // where https was really handed over.
        QCOMPARE(model->holdsBrowserSlot(), refusal.isEmpty());
        QCOMPARE(model->linkRunner(), std::optional(world.app(savedLink)));
    }

    // The only handler of https is Quorvalen, which cannot forward links to itself. The stored
    // HTML app, Viewer, does not help either: it is not taken as a link app.
    void takeBrowserSlot_withoutAnyBrowser_saysSoAndDoesNothing()
    {
        ModelWorld world;
        world.handlers(https, {world.app(QStringLiteral("Quorvalen"))}, std::nullopt);
        world.writeWebRouting({std::nullopt, Runner(world.app(QStringLiteral("Viewer")))});
        const auto model = world.start();
        // The raw bytes are kept instead of the parsed routing, so that even a rewrite with the
        // same meaning but another layout would show.
        const QByteArray before = *JSONFile::read(Locations(world.local, world.portable).webRoutingFile());
        QSignalSpy installs(model.get(), &AppModel::cacheChanged);

        model->takeBrowserSlot();
        QCOMPARE(model->message(), std::optional(AppCopy::Message::noBrowserToForwardTo()));
        // The writes of a normal run start from the event loop, so the checks below would hold
        // trivially if it never turned. The pause gives a wrongly started task time to show
        // itself.
        QTest::qWait(50);
        QVERIFY(world.writer->writes.isEmpty());
        QCOMPARE(installs.size(), 0);
        QCOMPARE(*JSONFile::read(Locations(world.local, world.portable).webRoutingFile()), before);
    }

    void releaseBrowserSlot()
    {
        ModelWorld world;
        const AppRef self = world.app(QStringLiteral("Quorvalen"));
        webDesktop(world, self);
        // Only the link app is stored. Giving the slot back to Alpha must leave file and model
        // agreeing about it, which is compared further down.
        world.writeWebRouting({Runner(world.app(QStringLiteral("Zeta"))), std::nullopt});
        const auto model = world.start();
        QVERIFY(model->holdsBrowserSlot());
        const AppRef alpha = world.app(QStringLiteral("Alpha"));

        model->releaseBrowserSlot(alpha);
        ModelWorld::waitForInstall(*model);
        // The three associations go back in the same order in which they are taken, each bound to
        // the app passed in and not to the stored link app, Zeta.
        QCOMPARE(world.writer->writes, QStringList({QStringLiteral("org.example.Alpha -> http:"),
                                                    QStringLiteral("org.example.Alpha -> https:"),
                                                    QStringLiteral("org.example.Alpha -> public.html")}));
        QVERIFY(!model->holdsBrowserSlot());
        QVERIFY(!model->message());
        QCOMPARE(storedRouting(world), model->webRouting());
        // A change of its own, which Undo takes back.
        QCOMPARE(model->recentChanges().size(), 1);
        // The undo entry covers the three writes as one change, under the title of the slot and
        // the name of the app that received it.
        QCOMPARE(model->recentChanges().first().label, AppCopy::WebLinks::slotTitle());
        QCOMPARE(model->recentChanges().first().targetAppName, alpha.name);
    }

    // Taking the slot and giving it back are changes Undo takes back: without their record they write
    // nothing, and the user is told why.
    void browserSlot_withoutItsRecord_writesNothingAndSaysWhy_data()
    {
        QTest::addColumn<bool>("taking");
        QTest::newRow("taking the slot") << true;
        QTest::newRow("giving it back") << false;
    }
    void browserSlot_withoutItsRecord_writesNothingAndSaysWhy()
    {
        QFETCH(bool, taking);
        ModelWorld world;
        // The holder is chosen so that the operation has something to do: another browser when
        // taking, Quorvalen itself when giving back.
        webDesktop(world, world.app(taking ? QStringLiteral("Zeta") : QStringLiteral("Quorvalen")));
        world.snapshots->saveFailure =
            SaveError{QStringLiteral("/data/snapshots/a.json"), QStringLiteral("No space left on device")};
        const auto model = world.start();

        if (taking)
            model->takeBrowserSlot();
        else
            model->releaseBrowserSlot(world.app(QStringLiteral("Alpha")));
        // Saving the record is tried inside the task, so the message turns up only after the event
        // loop has run. It is put together from the path and the reason in the SaveError above.
        QTRY_COMPARE(model->message(), std::optional(QStringLiteral(
                                           "The undo record /data/snapshots/a.json could not be saved (No "
                                           "space left on device), so nothing was changed.")));
        QVERIFY(world.writer->writes.isEmpty());
        // The slot stays as it began: taking leaves it with Zeta, so the answer is false, and
        // giving back leaves it with Quorvalen, so it is true.
        QCOMPARE(model->holdsBrowserSlot(), !taking);
        QVERIFY(model->recentChanges().isEmpty());
    }

    void releaseBrowserSlot_refused_saysWhyAndWritesNothing()
    {
        ModelWorld world;
        webDesktop(world, world.app(QStringLiteral("Quorvalen")));
        // The refusal carries its own words, and the message expected below is those words alone,
        // without the sentence about the holder that a refused taking gets.
        world.writer->refuse(https, QStringLiteral("No such browser."));
        const auto model = world.start();
        QSignalSpy installs(model.get(), &AppModel::cacheChanged);

        model->releaseBrowserSlot(world.app(QStringLiteral("Alpha")));
        QTRY_COMPARE(model->message(), std::optional(QStringLiteral("No such browser.")));
        // Nothing in this test stored a web routing, so a file found here could only come from the
        // refused release.
        QVERIFY(!webRoutingFileExists(world));
        QTest::qWait(50);
        QCOMPARE(installs.size(), 0); // not reloaded
        QVERIFY(model->holdsBrowserSlot());
    }

    // Declared types that Quorvalen holds without a route go to the first other app that opens them; routed
    // types, types without another app and, while Quorvalen holds the slot, HTML files stay. A refused write
    // is skipped and not counted.
    void handBack_data()
    {
        // Markdown goes to Editor in both rows. HTML goes to Zeta, the first other app in list
        // order although Alpha comes first by name, and only when the slot is not held. The report
        // therefore counts 1 and 2.
        QTest::addColumn<bool>("holdsSlot");
        QTest::addColumn<QStringList>("handedBack"); // type=app
        QTest::newRow("holding the browser slot")
            << true << QStringList{QStringLiteral("text/markdown=Editor")};
        QTest::newRow("not holding it")
            << false
            << QStringList{QStringLiteral("public.html=Zeta"), QStringLiteral("text/markdown=Editor")};
    }
    void handBack()
    {
        QFETCH(bool, holdsSlot);
        QFETCH(QStringList, handedBack);
        ModelWorld world;
        const AppRef self = world.app(QStringLiteral("Quorvalen"));
        const AppRef editor = world.app(QStringLiteral("Editor"));
        webDesktop(world, holdsSlot ? self : world.app(QStringLiteral("Zeta")));
        // Sets HTML apart from the links: in the second row Zeta opens http and https while
        // Quorvalen still holds public.html.
        world.registry->setDefault(html, self);
        world.type(QStringLiteral("text/markdown"), {QStringLiteral("md")});
        world.type(QStringLiteral("text/css"), {QStringLiteral("css")});
        // Each declared type stands for one case: HTML depends on the slot, markdown can go back,
        // x-routed has a route, x-lonely has no other app, css is refused by the writer, and
        // x-other already belongs to Editor.
        const QStringList declared{QStringLiteral("public.html"),   QStringLiteral("text/markdown"),
                                   QStringLiteral("text/x-routed"), QStringLiteral("text/x-lonely"),
                                   QStringLiteral("text/css"),      QStringLiteral("text/x-other")};
        const auto type = [](const QString& identifier) { return Association::contentType(identifier); };
        world.handlers(type(QStringLiteral("text/markdown")), {self, editor}, self);
        world.handlers(type(QStringLiteral("text/x-routed")), {self, editor}, self);
        world.routes->set(editor, QStringLiteral("text/x-routed"));
        world.handlers(type(QStringLiteral("text/x-lonely")), {self}, self);
        world.handlers(type(QStringLiteral("text/css")), {self, editor}, self);
        world.writer->refuse(type(QStringLiteral("text/css")));
        world.handlers(type(QStringLiteral("text/x-other")), {self, editor}, editor);
        world.writeGroups(
            {category(QStringLiteral("docs"), QStringLiteral("Docs"), {ext(QStringLiteral("md"))})});
        // The declared types have to be in the environment before the model starts from it, since
        // they are the types the hand-back considers.
        WorldEnvironment setup(world);
        setup.declaredTypes = declared;
        const auto model = setup.start(world);
        QSignalSpy handing(model.get(), &AppModel::isHandingBackTypesChanged);
        QSignalSpy installs(model.get(), &AppModel::cacheChanged);

        model->handBackUnroutedTypes();
        // The flag goes up before the call returns, which is what lets the second call below find
        // a run in progress.
        QVERIFY(model->isHandingBackTypes());
        QVERIFY(!model->handBackReport());
        model->handBackUnroutedTypes(); // a second run while one runs does nothing
        QTRY_VERIFY(!model->isHandingBackTypes());
        // One change to on and one to off. A second run that was let in would add to this count.
        QCOMPARE(handing.size(), 2);
        QCOMPARE(model->handBackReport(), std::optional(AppCopy::HandBack::report(handedBack.size())));
        QStringList written;
        // A log entry reads "app -> type", so the part after the arrow is the type:
        // "org.example.Editor -> text/markdown" gives "text/markdown".
        for (const QString& write : std::as_const(world.writer->writes))
            written.append(write.section(QStringLiteral(" -> "), 1));
        // The refused css write is logged like the others, so it belongs to the attempts although
        // the report leaves it out.
        QStringList attempted{QStringLiteral("text/css")};
        for (const QString& pair : handedBack) {
            const QString identifier = pair.section(u'=', 0, 0);
            attempted.append(identifier);
            QCOMPARE(world.registry->defaultApplication(type(identifier)),
                     std::optional(world.app(pair.section(u'=', 1))));
        }
        // Both lists are sorted because the order of the writes is not part of what is checked; a
        // type written twice or one too many still makes them differ.
        std::sort(written.begin(), written.end());
        std::sort(attempted.begin(), attempted.end());
        QCOMPARE(written, attempted);
        // The picture is refreshed for what was handed back.
        QTRY_COMPARE(installs.size(), 1);
        QCOMPARE(model->cache().handlersByAssociation.value(QStringLiteral("text/markdown")), editor);
    }

    void handBack_withNothingToHandBack_reportsNone()
    {
        ModelWorld world;
        WorldEnvironment setup(world);
        setup.declaredTypes = {QStringLiteral("text/markdown")};
        world.handlers(Association::contentType(QStringLiteral("text/markdown")),
                       {world.app(QStringLiteral("Editor"))}, world.app(QStringLiteral("Editor")));
        const auto model = setup.start(world);
        model->handBackUnroutedTypes();
        // A run that finds nothing still leaves a report of 0, which differs from having no report
        // at all, the state before a run has ended.
        QTRY_COMPARE(model->handBackReport(), std::optional(AppCopy::HandBack::report(0)));
        QCOMPARE(*model->handBackReport(), QStringLiteral("No file type was handed back."));
        QVERIFY(world.writer->writes.isEmpty());
    }

    void defaultBrowserSettings_areTheDesktops()
    {
        ModelWorld world;
        const auto model = world.start();
        // The fake desktop counts the request at once, so no event loop turn is needed before the
        // check.
        model->openDefaultBrowserSettings();
        QCOMPARE(world.desktop->settingsOpened, 1);
    }
};

// The class with Q_OBJECT is defined in a source file and not in a header, so its generated
// meta-object code has to be included after it, as below.
QUORVALEN_TEST_MAIN(TestRouter)
#include "tst_router.moc"
