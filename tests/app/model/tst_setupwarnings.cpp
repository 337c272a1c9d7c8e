/*
 * Compares AppModel::setupWarnings() and the calls beside it with texts built by AppCopy, so the
 * wording may change while the choice, order and arguments of the warnings are pinned. desktop()
 * sets up handlers and one category; a test then writes settings, web routing, profiles or
 * choosers before the model starts. One long test has four warnings standing at once and a table
 * takes conditions singly. Others follow the warnings over time: before the first read, after an
 * app is picked, after a reload. The last one looks at the warning type itself.
 */
#include "support/Changes.h"
#include "support/ModelWorld.h"

#include "AppCopy.h"

#include <QSet>
#include <QTest>

// The home page's warnings: which setups they catch, in which order, with which fix, over the in-memory
// desktop.
class TestSetupWarnings : public QObject
{
    Q_OBJECT

    const Association https = Association::urlScheme(QStringLiteral("https"));

    // Makes an app that is not registered with the world, so a profile that names it has a missing
    // app. The plain name, not the id, is what the warning prints: Alpha for org.gone.Alpha.
    static Runner gone(const QString& name)
    {
        return Runner(QStringLiteral("org.gone.") + name, QStringLiteral("/nowhere/") + name, name);
    }
    // Builds a chooser for one extension. What the tests vary is who holds that extension, not
    // which apps are offered.
    static Chooser chooser(const QString& extension, const QList<Runner>& apps)
    {
        return Chooser{ext(extension), apps, {}};
    }

    // A desktop where Quorvalen holds "md", Viewer "pdf" and Editor "png", all in one category; Zeta opens
    // web links.
    static void desktop(const ModelWorld& world)
    {
        const AppRef self = world.app(QStringLiteral("Quorvalen"));
        const AppRef viewer = world.app(QStringLiteral("Viewer"));
        const AppRef editor = world.app(QStringLiteral("Editor"));
        // The app paired with an extension becomes its default. Quorvalen holding md is what puts
        // a chooser for md in force, while choosers for pdf and png are not in force because other
        // apps hold those types.
        const std::pair<QString, AppRef> held[] = {
            {QStringLiteral("md"), self}, {QStringLiteral("pdf"), viewer}, {QStringLiteral("png"), editor}};
        QList<Target> targets;
        for (const auto& [extension, app] : held) {
            const QString type = QStringLiteral("application/x-") + extension;
            world.type(type, {extension});
            // Quorvalen is a candidate even where another app is the default, so being able to
            // open a type is not enough to put its chooser in force.
            world.handlers(Association::contentType(type), {app, self}, app);
            targets.append(ext(extension));
        }
        world.handlers(Association::urlScheme(QStringLiteral("https")),
                       {world.app(QStringLiteral("Zeta")), self}, world.app(QStringLiteral("Zeta")));
        world.writeGroups({category(QStringLiteral("files"), QStringLiteral("Files"), targets)});
    }

private Q_SLOTS:
    // Sets up four conditions on one desktop and expects them in the order sync, web links,
    // missing apps, choosers. The whole list is compared, so a warning too many or one reported
    // twice fails as well.
    void everyWarning_inOrder_eachOnce()
    {
        ModelWorld world;
        desktop(world);
        world.defaults->setValue(QStringLiteral("syncMode"),
                                 QStringLiteral("iCloud")); // no iCloud Drive here
        // Web routing is set while Zeta, not Quorvalen, is the default for https, which brings up
        // the notice. Just the first of the two apps is given, so the second name in the notice
        // stays empty.
        world.writeWebRouting({Runner(world.app(QStringLiteral("Zeta"))), std::nullopt});
        const Runner viewer(world.app(QStringLiteral("Viewer")));
        // beta is missing in both profiles and must be named once; Alpha is met after it but sorts
        // before it. Viewer is installed and does not count.
        world.writeProfiles(
            {Profile{QStringLiteral("p1"),
                     QStringLiteral("Work"),
                     {ProfileEntry(ext(QStringLiteral("pdf")), gone(QStringLiteral("beta"))),
                      ProfileEntry(ext(QStringLiteral("png")), viewer),
                      // An entry that only asks never needs a single app.
                      ProfileEntry(ext(QStringLiteral("md")), std::nullopt,
                                   QList<Runner>{gone(QStringLiteral("Asked"))})}},
             Profile{QStringLiteral("p2"),
                     QStringLiteral("Home"),
                     {ProfileEntry(ext(QStringLiteral("md")), gone(QStringLiteral("beta"))),
                      ProfileEntry(ext(QStringLiteral("txt")), gone(QStringLiteral("Alpha")))}}});
        // Written out of order, xyz first, so the sorted result cannot simply be the input. The
        // chooser for md is absent from the expected warning because Quorvalen holds md, and xyz
        // has no handler at all, so there is no holder to name.
        world.writeChoosers(
            {chooser(QStringLiteral("xyz"), {viewer}), chooser(QStringLiteral("png"), {viewer}),
             chooser(QStringLiteral("md"), {viewer}), chooser(QStringLiteral("pdf"), {viewer})});
        const auto model = world.start();

        // The second member is the type a warning points to. Just the chooser warning has one, and
        // it is the first of its sorted types: pdf out of pdf, png and xyz.
        const QList<AppModel::SetupWarning> expected{
            {AppCopy::Dashboard::syncUnavailable(), std::nullopt},
            {AppCopy::WebLinks::notice(QStringLiteral("Zeta"), std::nullopt), std::nullopt},
            // Distinct names in plain order: capitals first.
            {AppCopy::Dashboard::missingApps({QStringLiteral("Alpha"), QStringLiteral("beta")}),
             std::nullopt},
            // Every chooser whose type another app holds, by key, with the holders' names in plain order; a
            // type no app holds is listed without a name.
            {AppCopy::Chooser::notInForce(
                 {QStringLiteral(".pdf"), QStringLiteral(".png"), QStringLiteral(".xyz")},
                 {QStringLiteral("Editor"), QStringLiteral("Viewer")}),
             ext(QStringLiteral("pdf"))}};
        QCOMPARE(model->setupWarnings(), expected);
        QCOMPARE(model->browserSlotNotice(), expected[1].text);

        // Here a holder stays tied to its type, Viewer to pdf and Editor to png, whereas the
        // warning text gets the names sorted apart from the types.
        const QList<AppModel::ChooserNotInForce> notInForce = model->choosersNotInForce();
        QCOMPARE(notInForce.size(), 3);
        QCOMPARE(notInForce[0].chooser.target, ext(QStringLiteral("pdf")));
        QCOMPARE(notInForce[0].heldBy, std::optional(QStringLiteral("Viewer")));
        QCOMPARE(notInForce[1].heldBy, std::optional(QStringLiteral("Editor")));
        QCOMPARE(notInForce[2].chooser.target, ext(QStringLiteral("xyz")));
        QCOMPARE(notInForce[2].heldBy, std::nullopt);

        // Hiding empties the list although the four conditions still stand.
        model->setHidesSetupWarnings(true);
        QVERIFY(model->setupWarnings().isEmpty());
    }

    // Each warning on its own, and the setups that do not warn.
    void oneCondition_data()
    {
        // Both columns are short keys that oneCondition() translates, setup into what is written
        // to the world and expected into a list of one warning or none. An unknown key has no
        // effect there, so a new kind of row needs a branch of its own.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("expected"); // "" for no warning
        QTest::newRow("sync off") << "syncOff"
                                  << "";
        QTest::newRow("custom folder gone") << "customGone"
                                            << "sync";
        QTest::newRow("custom folder there") << "customThere"
                                             << "";
        QTest::newRow("web routing while Quorvalen holds the slot") << "webHeld"
                                                                    << "";
        QTest::newRow("HTML app while another browser holds the slot") << "webFilesOnly"
                                                                       << "web";
        QTest::newRow("every profile app installed") << "profileInstalled"
                                                     << "";
        QTest::newRow("chooser in force") << "chooserInForce"
                                          << "";
    }
    // Adds one condition to the plain desktop, which by itself gives no warning, and compares the
    // whole list.
    void oneCondition()
    {
        QFETCH(QString, setup);
        QFETCH(QString, expected);
        ModelWorld world;
        desktop(world);
        const Runner viewer(world.app(QStringLiteral("Viewer")));
        if (setup == u"syncOff")
            world.defaults->setValue(QStringLiteral("syncMode"), QStringLiteral("off"));
        // Custom sync depends on its folder: customThere points at one made for the test,
        // customGone at a path that does not exist, and just the latter counts as unavailable.
        if (setup.startsWith(u"custom")) {
            world.defaults->setValue(QStringLiteral("syncMode"), QStringLiteral("custom"));
            world.defaults->setValue(QStringLiteral("syncFolderPath"),
                                     setup == u"customThere" ? TestHome::makeFolder(QStringLiteral("sync"))
                                                             : QStringLiteral("/nowhere/sync"));
        }
        // webHeld runs this branch and the next one, so it gets the same routing as webFilesOnly.
        // The two rows differ in who holds https, and that alone decides whether there is a
        // warning.
        if (setup == u"webHeld")
            world.registry->setDefault(https, world.app(QStringLiteral("Quorvalen")));
        if (setup.startsWith(u"web"))
            world.writeWebRouting({std::nullopt, viewer});
        if (setup == u"profileInstalled")
            world.writeProfiles({Profile{QStringLiteral("p"),
                                         QStringLiteral("P"),
                                         {ProfileEntry(ext(QStringLiteral("pdf")), viewer)}}});
        // Quorvalen holds md on this desktop, so this chooser is in force; one for pdf or png
        // would bring a warning.
        if (setup == u"chooserInForce")
            world.writeChoosers({chooser(QStringLiteral("md"), {viewer})});
        const auto model = world.start();

        // Stays empty when the expected key is empty, so those rows check that the model reports
        // nothing at all.
        QList<AppModel::SetupWarning> warnings;
        if (expected == u"sync")
            warnings = {{AppCopy::Dashboard::syncUnavailable(), std::nullopt}};
        if (expected == u"web")
            warnings = {{AppCopy::WebLinks::notice(std::nullopt, QStringLiteral("Viewer")), std::nullopt}};
        QCOMPARE(model->setupWarnings(), warnings);
    }

    // Before the first read nothing has been looked for: no app is called missing yet, while every chooser
    // counts as not in force.
    void beforeTheFirstRead_noAppIsMissingAndNoChooserInForce()
    {
        ModelWorld world;
        desktop(world);
        const Runner viewer(world.app(QStringLiteral("Viewer")));
        // The profile names one installed app and one missing app. After the read Lost alone may
        // be reported, before it neither.
        world.writeProfiles(
            {Profile{QStringLiteral("p"),
                     QStringLiteral("P"),
                     {ProfileEntry(ext(QStringLiteral("pdf")), viewer),
                      ProfileEntry(ext(QStringLiteral("png")), gone(QStringLiteral("Lost")))}}});
        world.writeChoosers({chooser(QStringLiteral("md"), {viewer})});
        // The gate has to close before the model starts, or the first read could finish ahead of
        // the early check. While it is closed the holder of md is unknown, so the chooser warning
        // carries no name.
        world.discovery->gate.close();
        const auto model = world.startWithoutWaiting();
        const QList<AppModel::SetupWarning> early{
            {AppCopy::Chooser::notInForce({QStringLiteral(".md")}, {}), ext(QStringLiteral("md"))}};
        QCOMPARE(model->setupWarnings(), early);
        // Once the read is through, both halves turn round: Quorvalen is known to hold md, so the
        // chooser warning goes, and Lost is known to be absent, so its warning comes.
        world.discovery->gate.open();
        ModelWorld::waitForInstall(*model);
        const QList<AppModel::SetupWarning> settled{
            {AppCopy::Dashboard::missingApps({QStringLiteral("Lost")}), std::nullopt}};
        QCOMPARE(model->setupWarnings(), settled);
    }

    // An app picked for a profile after the last read is not known to be missing, and the refresh after
    // applying the profile finds it installed: no warning at any point, and the profile's apps are known.
    void appPickedSinceTheRead_isNeverCalledMissing()
    {
        ModelWorld world;
        desktop(world);
        const AppRef viewer = world.app(QStringLiteral("Viewer"));
        // The png entry starts without an app, and an entry like that is no reason to warn.
        const Profile work{QStringLiteral("p"),
                           QStringLiteral("Work"),
                           {ProfileEntry(ext(QStringLiteral("png")), std::nullopt)}};
        world.writeProfiles({work});
        const auto model = world.start();
        QVERIFY(model->setupWarnings().isEmpty());

        // The local copy work keeps its empty entry after this call, which is why apply() below
        // takes the profile from model->profiles().
        model->setEntryRunner(viewer, ext(QStringLiteral("png")), work);
        QVERIFY(model->setupWarnings().isEmpty());

        model->apply(model->profiles().first());
        // The checks after this are about what the refresh found, so the test has to wait for it
        // first.
        QVERIFY(Changes::waitForRefresh(*model));
        QVERIFY(model->setupWarnings().isEmpty());
        QCOMPARE(model->cache().runners.value(viewer.bundleID), viewer);
    }

    // Starts with both apps in the routing and then clears them. The warning goes although Zeta
    // still holds https: another app in that slot is no reason to warn as long as nothing is
    // routed.
    void webRoutingWarning_goesWithTheApps()
    {
        ModelWorld world;
        desktop(world);
        world.writeWebRouting(
            {Runner(world.app(QStringLiteral("Zeta"))), Runner(world.app(QStringLiteral("Viewer")))});
        const auto model = world.start();
        QCOMPARE(model->setupWarnings().size(), 1);
        QCOMPARE(model->browserSlotNotice(),
                 AppCopy::WebLinks::notice(QStringLiteral("Zeta"), QStringLiteral("Viewer")));
        world.writeWebRouting(WebRouting{});
        // The checks follow without a wait, so the changed routing must have been taken over by
        // the time reload() returns.
        model->reload();
        QVERIFY(model->setupWarnings().isEmpty());
        // The notice still has a text when no app is routed, so the text alone does not tell
        // whether there is a warning.
        QCOMPARE(model->browserSlotNotice(), AppCopy::WebLinks::notice(std::nullopt, std::nullopt));
    }

    // Equality and hash must cover the text and the target together. The three warnings share one
    // text; plain has no target, and the extension md differs from the scheme md in kind. Of the
    // four entries put into the set three remain, as the repeated md falls away.
    void warningsAreValues()
    {
        const AppModel::SetupWarning plain{QStringLiteral("Text"), std::nullopt};
        const AppModel::SetupWarning md{QStringLiteral("Text"), ext(QStringLiteral("md"))};
        const AppModel::SetupWarning mdScheme{QStringLiteral("Text"), scheme(QStringLiteral("md"))};
        QCOMPARE(md, (AppModel::SetupWarning{QStringLiteral("Text"), ext(QStringLiteral("md"))}));
        QVERIFY(!(plain == md));
        QVERIFY(!(md == mdScheme));
        const QSet<AppModel::SetupWarning> set{plain, md, mdScheme, md};
        QCOMPARE(set.size(), 3);
    }
};

// The class is defined in a source file, so its meta-object code comes in through the moc include
// that follows.
QUORVALEN_TEST_MAIN(TestSetupWarnings)
#include "tst_setupwarnings.moc"
