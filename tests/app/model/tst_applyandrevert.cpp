/*
 * Drives a real AppModel over the doubles of a ModelWorld and checks what applying a profile and
 * reverting a change leave in the registry, the snapshot store, the chooser file and the message.
 * Each test fills a world with populate(), adds its own types, documents or scripted answers, and
 * only then starts the model. apply() and revertLast() do part of their work before they return
 * and the rest later, so a test first checks what must hold at once and then waits with
 * Changes::waitForChange() before it looks at handlers and snapshots. Tests that expect no change
 * let the event loop run briefly instead.
 */
#include "support/Changes.h"
#include "support/ModelWorld.h"

#include "AppCopy.h"

#include <QSignalSpy>
#include <QTest>

// Applying a profile in one step (its plan, the confirmation, its choosers and one snapshot per engine call)
// and reverting the newest recorded changes one after another.
class TestApplyAndRevert : public QObject
{
    Q_OBJECT

    // Viewer opens png and the code types, Painter jpg, Editor txt, Browser html and http links. Drawer can
    // open png too. aaa asks every time.
    static void populate(ModelWorld& world)
    {
        // aaa and ccc share one content type, so a handler set for one is the handler of the
        // other, while choosers are kept per extension. bbb has a type of its own and can be
        // changed without touching that pair.
        world.type(QStringLiteral("image/png"), {QStringLiteral("png")});
        world.type(QStringLiteral("image/jpeg"), {QStringLiteral("jpg")});
        world.type(QStringLiteral("application/x-pair"), {QStringLiteral("aaa"), QStringLiteral("ccc")});
        world.type(QStringLiteral("application/x-single"), {QStringLiteral("bbb")});
        world.type(QStringLiteral("text/plain"), {QStringLiteral("txt")});
        world.type(QStringLiteral("public.html"), {QStringLiteral("html"), QStringLiteral("htm")});
        const AppRef viewer = world.app(QStringLiteral("Viewer"));
        const AppRef painter = world.app(QStringLiteral("Painter"));
        const AppRef editor = world.app(QStringLiteral("Editor"));
        const AppRef browser = world.app(QStringLiteral("Browser"));
        const AppRef drawer = world.app(QStringLiteral("Drawer"));
        world.app(QStringLiteral("Quorvalen"));
        using A = Association;
        // The last argument is the handler before any change, which is what a revert has to bring
        // back: Viewer for png, Painter for jpg, Editor for txt.
        world.handlers(A::contentType(QStringLiteral("image/png")), {viewer, painter, drawer}, viewer);
        world.handlers(A::contentType(QStringLiteral("image/jpeg")), {viewer, painter}, painter);
        world.handlers(A::contentType(QStringLiteral("application/x-pair")), {viewer, editor}, viewer);
        world.handlers(A::contentType(QStringLiteral("application/x-single")), {viewer, editor}, viewer);
        world.handlers(A::contentType(QStringLiteral("text/plain")), {editor, viewer}, editor);
        world.handlers(A::contentType(QStringLiteral("public.html")), {browser, viewer}, browser);
        world.handlers(A::urlScheme(QStringLiteral("http")), {browser, viewer}, browser);
        // ccc is in no category on purpose or not, yet a profile can still name it, as several
        // tests do. The links category has to pass its kind, because category() assumes file
        // extensions.
        world.writeGroups(
            {category(QStringLiteral("files"), QStringLiteral("Files"),
                      {ext(QStringLiteral("png")), ext(QStringLiteral("jpg")), ext(QStringLiteral("aaa")),
                       ext(QStringLiteral("bbb")), ext(QStringLiteral("txt")), ext(QStringLiteral("html"))}),
             category(QStringLiteral("links"), QStringLiteral("Links"), {scheme(QStringLiteral("http"))},
                      Target::Kind::UrlScheme)});
        // This is the only chooser on disk at the start. A test that calls writeChoosers() again
        // replaces the whole file, this entry included.
        world.writeChoosers({Chooser{ext(QStringLiteral("aaa")), {Runner(viewer), Runner(editor)}, {}}});
    }

    // Builds one step of a profile. The key is read as an extension unless it says otherwise, so
    // "png" is a file type and "http:" a link scheme; it must parse, since the result is
    // dereferenced directly. An empty app gives an entry without a runner, which asks for the
    // target to be cleared. The app comes from TestApps and is not added to the registry, so a
    // name that populate() did not install stands for a missing app.
    static ProfileEntry to(const QString& key, const QString& app)
    {
        const std::optional<Target> target = Target::parse(key, Target::Kind::FileExtension);
        return ProfileEntry(*target,
                            app.isEmpty() ? std::nullopt : std::optional(Runner(TestApps::app(app))));
    }

    // The name matters beyond display: the snapshots of an apply carry it as their label.
    static Profile profile(const QList<ProfileEntry>& entries)
    {
        return Profile{QStringLiteral("work"), QStringLiteral("Work"), entries};
    }

    // Reads the registry double and not the model, so it shows what was really written to the
    // desktop. An empty string means that the type has no default app.
    static QString handlerOf(const ModelWorld& world, const QString& type)
    {
        const std::optional<AppRef> app = world.registry->defaultApplication(Association::contentType(type));
        return app ? app->name : QString();
    }

private Q_SLOTS:
    // Nothing to bind and nothing to clear: one message, no chooser, no change.
    void apply_reportsAnUnappliableProfile_data()
    {
        QTest::addColumn<Profile>("unappliable");
        QTest::newRow("apps not installed") << profile({to(QStringLiteral("png"), QStringLiteral("Gone")),
                                                        to(QStringLiteral("jpg"), QStringLiteral("Lost"))});
        // No runner to bind, only a list to choose from. Editor is installed and can open bbb, so
        // the profile is turned down for its form and not for a missing app.
        ProfileEntry asking(ext(QStringLiteral("bbb")), std::nullopt,
                            QList<Runner>{Runner(TestApps::app(QStringLiteral("Editor")))});
        QTest::newRow("only asks") << profile({asking});
        // Viewer is installed and a candidate for both targets, which leaves the browser setting
        // as the only reason to skip them.
        QTest::newRow("only what the browser setting decides")
            << profile({to(QStringLiteral("html"), QStringLiteral("Viewer")),
                        to(QStringLiteral("http:"), QStringLiteral("Viewer"))});
        // populate() registers no type for zzz, so there is no association to write.
        QTest::newRow("no content type") << profile({to(QStringLiteral("zzz"), QStringLiteral("Viewer"))});
    }
    void apply_reportsAnUnappliableProfile()
    {
        QFETCH(Profile, unappliable);
        ModelWorld world;
        populate(world);
        // On the newest system an apply may ask for confirmation, so the empty alert list below
        // shows that the message comes without a question first.
        world.newestSystem = true;
        const auto model = world.start();
        // The choosers are kept both as the model holds them and as bytes on disk, so a change to
        // either one alone is noticed.
        const ChooserSet choosers = model->choosers();
        const auto file = Changes::bytesOf(Locations(world.local, world.portable).choosersFile());

        model->apply(unappliable);
        QVERIFY(!model->isApplying());
        QCOMPARE(model->message(), std::optional(AppCopy::Message::profileUnappliable()));
        QCOMPARE(model->choosers(), choosers);
        QCOMPARE(Changes::bytesOf(Locations(world.local, world.portable).choosersFile()), file);
        QVERIFY(world.alerts->shown.isEmpty());
        // Lets the event loop run for a moment, so that a write started by mistake has a chance to
        // reach the writer before the list is checked.
        QTest::qWait(20);
        QVERIFY(world.writer->writes.isEmpty());
        QCOMPARE(world.snapshots->saves, 0);
    }

    // Steps whose app is missing and targets the browser setting decides are left out silently.
    void apply_leavesOutWhatItCannotChange()
    {
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        // Of the five steps only png and bbb remain: Gone is not installed, and html and http
        // belong to the browser setting.
        model->apply(profile({to(QStringLiteral("png"), QStringLiteral("Painter")),
                              to(QStringLiteral("jpg"), QStringLiteral("Gone")),
                              to(QStringLiteral("html"), QStringLiteral("Painter")),
                              to(QStringLiteral("http:"), QStringLiteral("Viewer")),
                              to(QStringLiteral("bbb"), QStringLiteral("Editor"))}));
        QVERIFY(Changes::waitForChange(*model));
        // A step that was left out gets no result at all, not a failed one.
        QCOMPARE(QSet<QString>(model->resultsByTarget().keyBegin(), model->resultsByTarget().keyEnd()),
                 QSet<QString>({QStringLiteral("png"), QStringLiteral("bbb")}));
        QCOMPARE(handlerOf(world, QStringLiteral("image/png")), QStringLiteral("Painter"));
        QCOMPARE(handlerOf(world, QStringLiteral("application/x-single")), QStringLiteral("Editor"));
        QCOMPARE(handlerOf(world, QStringLiteral("public.html")), QStringLiteral("Browser"));
        QVERIFY(!model->message());
        // One save for each app that was bound: Painter for png, Editor for bbb.
        QCOMPARE(world.snapshots->saves, 2);
    }

    // A change that needs several prompts is confirmed first on the newest system only; declining leaves
    // everything as it was.
    void apply_confirmsSeveralPrompts_data()
    {
        // The answer 1000 stands for the first button, Continue, and 1001 for the second, Not Now.
        QTest::addColumn<bool>("newest");
        QTest::addColumn<bool>("twoWrites");
        QTest::addColumn<bool>("routerMode");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("applied");
        QTest::newRow("one write") << true << false << false << 1000 << false << true;
        // The scripted answer would decline, yet the change must go through: if the alert were
        // shown here by mistake, the apply would stop and the row would fail.
        QTest::newRow("an older system") << false << true << false << 1001 << false << true;
        QTest::newRow("continue") << true << true << false << 1000 << true << true;
        QTest::newRow("continue, router mode") << true << true << true << 1000 << true << true;
        QTest::newRow("not now") << true << true << false << 1001 << true << false;
    }
    void apply_confirmsSeveralPrompts()
    {
        QFETCH(bool, newest);
        QFETCH(bool, twoWrites);
        QFETCH(bool, routerMode);
        QFETCH(int, answer);
        QFETCH(bool, shown);
        QFETCH(bool, applied);
        ModelWorld world;
        populate(world);
        world.newestSystem = newest;
        // The queue has to be filled before apply(), because the alert is answered inside that
        // call; an empty queue would answer with the first button.
        world.alerts->answers = {answer};
        world.defaults->setValue(QStringLiteral("routerMode"), routerMode);
        const auto model = world.start();
        const ChooserSet choosers = model->choosers();
        const auto file = Changes::bytesOf(Locations(world.local, world.portable).choosersFile());

        // jpg is Painter's already: it needs no write.
        QList<ProfileEntry> entries{to(QStringLiteral("png"), QStringLiteral("Painter")),
                                    to(QStringLiteral("jpg"), QStringLiteral("Painter"))};
        // With bbb the profile has four entries but only two writes, png and bbb, and two is the
        // number the alert must name. Without bbb a single write is left and no question is asked.
        if (twoWrites)
            entries.append(to(QStringLiteral("bbb"), QStringLiteral("Editor")));
        // ccc has no chooser at the start, so its presence afterwards tells whether the profile's
        // ask entries were stored. It adds nothing to the count of prompts.
        ProfileEntry asking(ext(QStringLiteral("ccc")), std::nullopt,
                            QList<Runner>{Runner(TestApps::app(QStringLiteral("Editor")))});
        entries.append(asking);
        model->apply(profile(entries));

        // Checked without waiting: the question is put before apply() returns.
        QCOMPARE(world.alerts->shown.size(), shown ? 1 : 0);
        if (shown) {
            const Alert& alert = world.alerts->shown.first();
            QCOMPARE(alert.message, AppCopy::Profile::confirmPrompts(2));
            // The hint about router mode is dropped when that mode is already on.
            QCOMPARE(alert.informativeText, routerMode ? QString() : AppCopy::Profile::confirmRouterHint());
            QCOMPARE(alert.buttons,
                     QStringList({AppCopy::Profile::confirmContinue(), AppCopy::Profile::confirmNotNow()}));
        }
        QCOMPARE(model->isApplying(), applied);
        if (applied) {
            QVERIFY(Changes::waitForChange(*model));
            QCOMPARE(handlerOf(world, QStringLiteral("image/png")), QStringLiteral("Painter"));
            QVERIFY(model->choosers().contains(ext(QStringLiteral("ccc"))));
        } else {
            // After a decline there is no change to wait for, so a short run of the event loop
            // stands in for it before the writes are checked.
            QTest::qWait(20);
            QVERIFY(world.writer->writes.isEmpty());
            QCOMPARE(model->choosers(), choosers);
            QCOMPARE(Changes::bytesOf(Locations(world.local, world.portable).choosersFile()), file);
            QVERIFY(!model->message());
        }
    }

    // Three apps and two targets to clear: three applies, then one clear, each with its own snapshot under
    // the profile's name.
    void apply_recordsOneSnapshotPerEngineCall()
    {
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        // The clears are mixed in between the binds on purpose of order: txt comes second in the
        // profile, yet its clear is recorded last, together with that of ccc. Five entries thus
        // give four engine calls.
        model->apply(profile(
            {to(QStringLiteral("png"), QStringLiteral("Painter")), to(QStringLiteral("txt"), QString()),
             to(QStringLiteral("bbb"), QStringLiteral("Editor")),
             to(QStringLiteral("jpg"), QStringLiteral("Viewer")), to(QStringLiteral("ccc"), QString())}));
        QVERIFY(Changes::waitForChange(*model));
        QStringList saved;
        // The store lists the newest snapshot first; prepending turns that into the order in which
        // the calls were made.
        for (const HandlerSnapshot& snapshot : world.snapshots->snapshots()) {
            QCOMPARE(snapshot.label, QStringLiteral("Work"));
            saved.prepend(snapshot.targetAppName);
        }
        QCOMPARE(saved, words("Painter Editor Viewer None"));
        QCOMPARE(model->recentChanges().size(), 4);
        // Clearing does not leave the type empty here: Quorvalen itself becomes its handler.
        QCOMPARE(handlerOf(world, QStringLiteral("text/plain")), QStringLiteral("org.quorvalen.Quorvalen"));
        QCOMPARE(model->result(ext(QStringLiteral("ccc")))->status, ApplyStatus::unhandled());
    }

    // A bound target stops asking; a cleared one keeps asking; the profile's ask entries become choosers
    // before the change starts.
    void apply_storesItsChoosersAndStopsTheBoundOnes()
    {
        ModelWorld world;
        populate(world);
        const AppRef viewer = world.app(QStringLiteral("Viewer"));
        const AppRef editor = world.app(QStringLiteral("Editor"));
        // Replaces the aaa chooser that populate() wrote, which is why only bbb and txt are
        // expected on disk later. It must come before start(), so that the model begins with these
        // choosers.
        world.writeChoosers({Chooser{ext(QStringLiteral("png")), {Runner(viewer)}, {}},
                             Chooser{ext(QStringLiteral("txt")), {Runner(editor)}, {}}});
        const auto model = world.start();
        // Rules are keyed by bundle identifier and must reach the stored chooser unchanged, which
        // the comparison of the whole Chooser below covers.
        const QMap<QString, QString> rules{{editor.bundleID, QStringLiteral("/work/")}};
        ProfileEntry asking(ext(QStringLiteral("bbb")), std::nullopt,
                            QList<Runner>{Runner(viewer), Runner(editor)}, rules);
        model->apply(profile({to(QStringLiteral("png"), QStringLiteral("Painter")),
                              to(QStringLiteral("txt"), QString()), asking}));
        // Still applying, so the file checked next was written before the change finished: bbb is
        // already added and png already dropped, while txt, which is only cleared, stays.
        QVERIFY(model->isApplying());
        QCOMPARE(Changes::chooserKeysOnDisk(world.portable), words("bbb txt"));
        QVERIFY(Changes::waitForChange(*model));
        QCOMPARE(model->choosers().chooser(ext(QStringLiteral("bbb"))),
                 std::optional(Chooser{ext(QStringLiteral("bbb")), {Runner(viewer), Runner(editor)}, rules}));
        QVERIFY(model->choosers().contains(ext(QStringLiteral("txt"))));
        QVERIFY(!model->choosers().contains(ext(QStringLiteral("png"))));
        // The ask entry is no engine work of its own.
        QVERIFY(!model->result(ext(QStringLiteral("bbb"))));
    }

    // Each revert undoes the newest recorded change and forgets it; the next one undoes the change before.
    void revertLast_walksBackNewestFirst()
    {
        ModelWorld world;
        populate(world);
        const auto model = world.start();
        // With no recorded change a revert does nothing and must not leave the model busy.
        model->revertLast();
        QVERIFY(!model->isApplying());

        // Two changes to the same target, Viewer to Painter and then Painter to Drawer, so each
        // revert has its own expected handler.
        model->setHandler(world.app(QStringLiteral("Painter")), ext(QStringLiteral("png")));
        QVERIFY(Changes::waitForChange(*model));
        model->setHandler(world.app(QStringLiteral("Drawer")), ext(QStringLiteral("png")));
        QVERIFY(Changes::waitForChange(*model));
        QCOMPARE(model->recentChanges().size(), 2);
        const QString newest = model->recentChanges().first().id;

        model->revertLast();
        QVERIFY(Changes::waitForChange(*model));
        QCOMPARE(handlerOf(world, QStringLiteral("image/png")), QStringLiteral("Painter"));
        // The count falls from two to one: the revert removes its snapshot and records no new
        // change of its own.
        QCOMPARE(model->recentChanges().size(), 1);
        QVERIFY(model->recentChanges().first().id != newest);
        // The model's list and the store must agree, or the next start would offer a change that
        // was already undone.
        QCOMPARE(world.snapshots->snapshots(), model->recentChanges());

        model->revertLast();
        QVERIFY(Changes::waitForChange(*model));
        QCOMPARE(handlerOf(world, QStringLiteral("image/png")), QStringLiteral("Viewer"));
        QVERIFY(model->recentChanges().isEmpty());
        QVERIFY(!model->message());
    }

    // A revert keeps its snapshot, under its id and date, with the targets it could not put back yet, so Undo
    // can try them again; a target that can never be put back is told and left out of it. Once every target
    // is back, the snapshot goes and the change before it is next.
    void revertLast_keepsWhatCouldNotBePutBack()
    {
        ModelWorld world;
        populate(world);
        // A type no app held before the change: nothing to put back.
        world.type(QStringLiteral("application/x-none"), {QStringLiteral("nnn")});
        world.handlers(Association::contentType(QStringLiteral("application/x-none")),
                       {world.app(QStringLiteral("Drawer"))}, std::nullopt);
        const auto model = world.start();
        // An older change to another target. It must stay untouched while the newer one still has
        // something to put back.
        model->setHandler(world.app(QStringLiteral("Viewer")), ext(QStringLiteral("jpg")));
        QVERIFY(Changes::waitForChange(*model));
        // One app for three targets makes one engine call, hence one snapshot with three entries,
        // each of which takes a different path on revert.
        model->apply(profile({to(QStringLiteral("png"), QStringLiteral("Drawer")),
                              to(QStringLiteral("txt"), QStringLiteral("Drawer")),
                              to(QStringLiteral("nnn"), QStringLiteral("Drawer"))}));
        QVERIFY(Changes::waitForChange(*model));
        QCOMPARE(model->recentChanges().size(), 2);
        const HandlerSnapshot change = model->recentChanges().first();
        QCOMPARE(change.entries.size(), 3);
        const Association png = Association::contentType(QStringLiteral("image/png"));
        // Refused only after the apply has finished, so that Drawer does get png and just the way
        // back fails.
        world.writer->refuse(png, QStringLiteral("The list is read-only."));

        model->revertLast();
        QVERIFY(Changes::waitForChange(*model));
        QCOMPARE(handlerOf(world, QStringLiteral("image/png")), QStringLiteral("Drawer"));
        QCOMPARE(handlerOf(world, QStringLiteral("text/plain")), QStringLiteral("Editor"));
        QCOMPARE(model->recentChanges().size(), 2);
        HandlerSnapshot kept = change;
        // Only png, the first entry, is left of the three: txt was put back and nnn had no earlier
        // handler. Comparing whole snapshots also proves that the id and date did not change.
        kept.entries = {change.entries.first()};
        QCOMPARE(model->recentChanges().first(), kept);
        QCOMPARE(world.snapshots->snapshots().first(), kept);
        // Both failures share one message, so each is looked for as a part of it.
        const QString message = model->message().value_or(QString());
        QVERIFY2(message.contains(AppCopy::Message::failure(QStringLiteral(".png"),
                                                            QStringLiteral("The list is read-only."))),
                 qPrintable(message));
        QVERIFY2(
            message.contains(AppCopy::Message::failure(
                QStringLiteral(".nnn"), QStringLiteral("no previous handler recorded, so there is nothing to "
                                                       "put back: Undo leaves this type out from now on."))),
            qPrintable(message));

        // With the refusal lifted, the second revert retries the kept png entry. Its snapshot then
        // goes, and the jpg change is the newest one again.
        world.writer->forget(png);
        model->revertLast();
        QVERIFY(Changes::waitForChange(*model));
        QCOMPARE(handlerOf(world, QStringLiteral("image/png")), QStringLiteral("Viewer"));
        QCOMPARE(model->recentChanges().size(), 1);
        QCOMPARE(model->recentChanges().first().entries.first().target, ext(QStringLiteral("jpg")));
    }
};

// The include after this line brings in what moc generates for a Q_OBJECT class defined in a
// source file; without it the class would lack its meta-object code.
QUORVALEN_TEST_MAIN(TestApplyAndRevert)
#include "tst_applyandrevert.moc"
