/*
 * Checks how a batch of files and links is planned, opened in apps, asked about and reported by
 * ProxyDispatcher, against a ForwardingWorld that logs opens and alerts as strings. A case sets up
 * apps, routes, choosers or registry defaults, starts a Forward, then waits for finished() before
 * it reads handled() or compares the log, because the completion arrives from the event loop after
 * the dispatch has returned. Chooser panels are real widgets answered by key clicks, and their
 * queue is shared through static calls, so cleanup() waits for both to be gone. Alerts are logged
 * and answered from a prepared list, except in the case that puts up real message boxes.
 */
#include "AppCopy.h"
#include "ChooserQueue.h"
#include "ForwardingWorld.h"
#include "MessageBoxAlerts.h"
#include "RecordingSignpostSink.h"
#include "WidgetTestMain.h"

#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace {

// Routes and registry entries are set by these content types, choosers by the bare extension;
// init() ties the two together.
const QString pdf = QStringLiteral("application/pdf");
const QString png = QStringLiteral("image/png");

// Builds the chooser for one extension. The order of `apps` matters: the panel's Ctrl+number keys
// pick by position, so with {painter, viewer} Ctrl+1 is Painter and Ctrl+2 is Viewer.
Chooser chooser(const QString& extension, const QList<AppRef>& apps)
{
    Chooser made{Target::ext(extension), {}, {}};
    for (const AppRef& app : apps)
        made.apps.append(Runner(app.bundleID, app.url.toLocalFile(), app.name));
    return made;
}

// Answers the chooser panel on screen with a key, once it is there.
void answerPanel(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // On a timeout the macro returns from this helper and not from the calling test, which runs on
    // until its own wait for the batch fails. The panel is looked up anew for the key click, after
    // the wait has seen it.
    QTRY_VERIFY(openPanel());
    QTest::keyClick(openPanel(), Qt::Key(key), modifiers);
}

// Types a key into the next alert once it is up and the active window, as a person answering it does. An
// alert that the key did not answer is closed after it, and `stayedUp` says so.
void typeIntoTheAlert(Qt::Key key, const std::shared_ptr<bool>& stayedUp)
{
    // The function returns at once and the key is typed later from the event loop, so it has to be
    // called before the batch that raises the alert is started.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, key, stayedUp] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A box that is modal but not yet active is left for the next tick, 10 ms later: the key
        // must go in when the alert has really taken over the keyboard from the panel below it.
        if (!box || QApplication::activeWindow() != box)
            return;
        // Stopped before the key is sent, so no further tick can type it twice. Deletion is
        // deferred because the lambda that is running belongs to this timer's connection.
        poll->stop();
        poll->deleteLater();
        // Sent to the window and not to the box widget, so that Qt finds the focused child itself,
        // as it does for a real key press.
        QTest::keyClick(box->windowHandle(), key);
        // The check runs one turn of the event loop later, after the key has had its effect. With
        // `box` as the context object the lambda is dropped if the box is destroyed first, and the
        // flag stays false, which counts as answered.
        QTimer::singleShot(0, box, [box, stayedUp] {
            if (!box->isVisible())
                return;
            *stayedUp = true;
            // Closing the box lets the batch finish, so the test fails on the flag and not on a
            // timeout.
            box->reject();
        });
    });
    poll->start(10);
}

} // namespace

// Qt Test runs a slot ending in _data before the slot it is named after, then calls init() and
// cleanup() around every row. So m_world is empty while a _data slot runs, and such slots take
// their apps from TestApps.
class TestProxyDispatcher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_world = std::make_unique<ForwardingWorld>();
        // Cases that need a further type, such as txt, register it themselves. Extensions left out
        // here, such as zip, stay without a type and lead to the recovery alert.
        m_world->type(pdf, {QStringLiteral("pdf")});
        m_world->type(png, {QStringLiteral("png")});
    }
    void cleanup()
    {
        // Nothing of one case may leak into the next: no panel, no question waiting.
        QTRY_VERIFY(!openPanel());
        // The queue is reached through static calls and does not belong to the world, so replacing
        // the world would not empty it.
        QTRY_VERIFY(!ChooserQueue::isTaken());
        // Comes last, so the world is still there while panels and questions wind up. If a wait
        // above times out this line is skipped, and the next init() replaces the world.
        m_world.reset();
    }

    // An empty batch still completes, but not from inside the dispatch call: a caller can rely on
    // its own code after the call running before the completion does.
    void nothingToForward_completesFalse_afterDispatchReturned()
    {
        const Forward forward = Forward::start(m_world->dispatcher(), {});
        QVERIFY(!forward.calledWithinDispatch);
        QTRY_VERIFY(forward.finished());
        QCOMPARE(forward.handled(), false);
        QCOMPARE(m_world->events, QStringList());
    }

    // Five files cover the three phases: groups with a known app, then questions, then files
    // nothing covers. a.pdf and d.pdf share the Viewer route and make one group, c.txt makes the
    // Editor group, b.png asks through its chooser, and e.zip ends in an alert.
    void threePhases_runInOrder_eachStepAwaited()
    {
        const AppRef viewer = m_world->app(QStringLiteral("Viewer"));
        const AppRef editor = m_world->app(QStringLiteral("Editor"));
        const AppRef painter = m_world->app(QStringLiteral("Painter"));
        m_world->route(pdf, viewer);
        m_world->type(QStringLiteral("text/plain"), {QStringLiteral("txt")});
        m_world->route(QStringLiteral("text/plain"), editor);
        m_world->writeChoosers({chooser(QStringLiteral("png"), {painter, viewer})});
        // The hook runs at each open, after the open itself was logged. With a panel up it adds an
        // extra entry that breaks the comparison below; otherwise it adds an empty string, which
        // the next line takes out again.
        m_world->workspace->onOpen = [this](const QList<QUrl>&, const QUrl&) {
            // Each start happens with no panel up: the questions come after every group.
            m_world->events.append(openPanel() ? QStringLiteral("(panel up)") : QString());
            m_world->events.removeAll(QString());
        };

        // Recording has to begin before the batch is started, as the first signposts are set
        // inside that call, and it has to last until the closing one has been seen.
        const ScopedSignpostRecording signposts;
        const Forward forward = Forward::start(
            m_world->dispatcher(),
            {m_world->received(QStringLiteral("/d/a.pdf")), m_world->received(QStringLiteral("/d/b.png")),
             m_world->received(QStringLiteral("/d/c.txt")), m_world->received(QStringLiteral("/d/d.pdf")),
             m_world->received(QStringLiteral("/d/e.zip"))});
        // Read before the event loop has run again: planning is already over when the dispatch
        // returns, while the interval around the whole batch is still open.
        QCOMPARE(signposts.events(),
                 (QStringList{QStringLiteral("begin:Forward"), QStringLiteral("begin:Forward plan"),
                              QStringLiteral("end:Forward plan")}));
        // Ctrl+2 picks the second app of the png chooser, Viewer, which is why b.png gets an open
        // of its own there after the pdf group.
        answerPanel(Qt::Key_2, Qt::ControlModifier);
        QTRY_VERIFY(forward.finished());
        QCOMPARE(forward.handled(), true);
        // Batch order holds within a phase and not across phases: c.txt comes after b.png in the
        // batch but is opened before it, because b.png has to wait for its answer.
        QCOMPARE(m_world->events, (QStringList{QStringLiteral("open viewer.desktop: a.pdf,d.pdf"),
                                               QStringLiteral("open editor.desktop: c.txt"),
                                               QStringLiteral("open viewer.desktop: b.png"),
                                               QStringLiteral("alert: ") +
                                                   AppCopy::Dispatcher::noApp(QStringLiteral("e.zip"))}));
        QCOMPARE(signposts.events().last(), QStringLiteral("end:Forward"));
    }

    // The batch counts as handled when an app was started or an unroutable file had its alert,
    // even a cancelled one. It does not when the only app failed to start or the only question was
    // left. So a failing a.pdf alone gives false, and together with c.zip true.
    void completion_table_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("viewerFails");
        QTest::addColumn<int>("panelKey");
        QTest::addColumn<bool>("handled");
        // Zero means that no key is typed, as the test body checks the column as a condition; the
        // real keys used in the rows are not zero.
        const int noPanel = 0;
        QTest::newRow("a group") << QStringList{QStringLiteral("a.pdf")} << false << noPanel << true;
        QTest::newRow("a group whose app cannot start")
            << QStringList{QStringLiteral("a.pdf")} << true << noPanel << false;
        QTest::newRow("a question answered")
            << QStringList{QStringLiteral("b.png")} << false << int(Qt::Key_Return) << true;
        QTest::newRow("a question left")
            << QStringList{QStringLiteral("b.png")} << false << int(Qt::Key_Escape) << false;
        QTest::newRow("a question answered with an app that cannot start")
            << QStringList{QStringLiteral("b.png")} << true << int(Qt::Key_Return) << false;
        QTest::newRow("an unroutable file, its alert cancelled")
            << QStringList{QStringLiteral("c.zip")} << false << noPanel << true;
        QTest::newRow("a failing group beside an unroutable file")
            << QStringList{QStringLiteral("a.pdf"), QStringLiteral("c.zip")} << true << noPanel << true;
    }
    void completion_table()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, viewerFails);
        QFETCH(int, panelKey);
        QFETCH(bool, handled);
        const AppRef viewer = m_world->app(QStringLiteral("Viewer"));
        m_world->route(pdf, viewer);
        // A chooser with a single app still puts up its panel, and Return then picks that app.
        m_world->writeChoosers({chooser(QStringLiteral("png"), {viewer})});
        // Apps are marked as failing by their URL. The same Viewer serves the pdf route and the
        // png chooser, so one mark covers both the group rows and the question rows.
        if (viewerFails)
            m_world->workspace->failing.append(viewer.url);
        QList<QUrl> urls;
        for (const QString& name : files)
            urls.append(m_world->received(QStringLiteral("/d/") + name));

        // No answers are prepared for the alerts, so the one for c.zip counts as cancelled.
        const Forward forward = Forward::start(m_world->dispatcher(), urls);
        if (panelKey)
            answerPanel(panelKey);
        QTRY_VERIFY(forward.finished());
        QCOMPARE(forward.handled(), handled);
    }

    // A type whose default is another app opens there at once, whatever Quorvalen's routes and choosers say
    // about it: nothing is asked and nothing is written.
    void typeAnotherAppHolds_opensInIt_asksAndWritesNothing()
    {
        const AppRef viewer = m_world->app(QStringLiteral("Viewer"));
        const AppRef reader = m_world->app(QStringLiteral("Reader"));
        const AppRef painter = m_world->app(QStringLiteral("Painter"));
        // The route and the chooser are there to be overruled: without the registry defaults set
        // below, a.pdf would open in Viewer and b.png would ask.
        m_world->route(pdf, viewer);
        m_world->writeChoosers({chooser(QStringLiteral("png"), {painter, viewer})});
        m_world->registry->setDefault(Association::contentType(pdf), reader);
        m_world->registry->setDefault(Association::contentType(png), painter);
        m_world->registry->setDefault(Association::urlScheme(QStringLiteral("https")), reader);

        const Forward forward =
            Forward::start(m_world->dispatcher(), {m_world->received(QStringLiteral("/d/a.pdf")),
                                                   m_world->received(QStringLiteral("/d/b.png")),
                                                   QUrl(QStringLiteral("https://example.org/x"))});
        QTRY_VERIFY(forward.finished());
        QCOMPARE(forward.handled(), true);
        // The link joins the pdf in a single open because both belong to Reader: groups are formed
        // by app, not by type, and keep the order of the batch inside.
        QCOMPARE(m_world->events,
                 (QStringList{QStringLiteral("open reader.desktop: a.pdf,https://example.org/x"),
                              QStringLiteral("open painter.desktop: b.png")}));
        QVERIFY(!openPanel());
        QVERIFY(m_world->writer->writes.isEmpty());
        QCOMPARE(m_world->snapshots->saves, 0);
        // The route was passed over but must survive, still pointing to Viewer.
        QCOMPARE(m_world->routes->route(pdf)->targetBundleID, viewer.bundleID);
    }

    // A file that does not exist is told as such, after what could be opened, and never offered to an app:
    // not even a type without a default asks.
    void missingFiles_areTold_neverOffered()
    {
        const AppRef viewer = m_world->app(QStringLiteral("Viewer"));
        m_world->route(pdf, viewer);
        // Gives png an app but no default. A lost.png that did exist would raise a question or an
        // alert, so the empty log of panels below shows that existence is checked first.
        m_world->registry->setCandidates(Association::contentType(png), {viewer});
        const QString gone = TestHome::makeFolder(QStringLiteral("gone"));

        const Forward forward = Forward::start(m_world->dispatcher(),
                                               {QUrl::fromLocalFile(gone + QStringLiteral("/lost.png")),
                                                m_world->received(QStringLiteral("/d/a.pdf")),
                                                QUrl::fromLocalFile(gone + QStringLiteral("/made up.zzz"))});
        QTRY_VERIFY(forward.finished());
        QCOMPARE(forward.handled(), true);
        // Both missing files share one alert, in batch order, although lost.png stood before the
        // a.pdf that was opened first.
        const QString missing =
            AppCopy::Dispatcher::missing({QStringLiteral("lost.png"), QStringLiteral("made up.zzz")});
        QCOMPARE(m_world->events, (QStringList{QStringLiteral("open viewer.desktop: a.pdf"),
                                               QStringLiteral("alert: ") + missing}));
        // The expected text comes from the same AppCopy function as the alert's own, so comparing
        // the two cannot show a wrong wording; this looks for the words themselves.
        QVERIFY(missing.contains(QStringLiteral("do not exist")));
        // Without custom buttons the alert only tells and has no choice to offer.
        QVERIFY(m_world->alerts->shown.first().buttons.isEmpty());
        QVERIFY(m_world->panels->requests.isEmpty());
        QVERIFY(m_world->writer->writes.isEmpty());
        QVERIFY(!m_world->routes->route(png));
    }

    // A link no app opens is told, after what could be opened, naming each scheme once however many links of
    // it came; nothing is written.
    void linksNoAppOpens_areTold()
    {
        const AppRef viewer = m_world->app(QStringLiteral("Viewer"));
        m_world->route(pdf, viewer);

        const Forward forward =
            Forward::start(m_world->dispatcher(),
                           {QUrl(QStringLiteral("foo://one")), m_world->received(QStringLiteral("/d/a.pdf")),
                            QUrl(QStringLiteral("bar:two")), QUrl(QStringLiteral("FOO://three"))});
        QTRY_VERIFY(forward.finished());
        QCOMPARE(forward.handled(), true);
        QCOMPARE(m_world->events, (QStringList{QStringLiteral("open viewer.desktop: a.pdf"),
                                               QStringLiteral("alert: No app opens \u201cfoo:\u201d links. "
                                                              "No app opens \u201cbar:\u201d links.")}));
        QVERIFY(m_world->alerts->shown.first().buttons.isEmpty());
        QVERIFY(m_world->writer->writes.isEmpty());
    }

    // What is not opened (a file that does not exist, a link no app opens, an app that cannot be started) is
    // told once, before the completion, for the process's exit status; what nothing opens is known as soon as
    // the batch is planned, and whether everything so far was opened once the apps have been started, for the
    // start that handed it over.
    void whatIsNotOpened_isToldOnce_data()
    {
        // An item is a plain file name, a name after "gone:" for a file that is not there, or a
        // link.
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("viewerFails");
        QTest::addColumn<bool>("everythingHasSomewhereToGo");
        QTest::addColumn<bool>("allOpened");
        QTest::addColumn<int>("toldNotOpened");
        QTest::newRow("everything opens")
            << QStringList{QStringLiteral("a.pdf")} << false << true << true << 0;
        QTest::newRow("a file that does not exist")
            << QStringList{QStringLiteral("a.pdf"), QStringLiteral("gone:lost.pdf")} << false << false
            << false << 1;
        QTest::newRow("a link no app opens")
            << QStringList{QStringLiteral("a.pdf"), QStringLiteral("foo://x")} << false << false << false
            << 1;
        // The one row where the plan and the outcome differ: Viewer is a valid place for a.pdf, so
        // planning finds nothing wrong, and the failure shows only when the app is started.
        QTest::newRow("an app that cannot be started")
            << QStringList{QStringLiteral("a.pdf")} << true << true << false << 1;
    }
    void whatIsNotOpened_isToldOnce()
    {
        QFETCH(QStringList, items);
        QFETCH(bool, viewerFails);
        QFETCH(bool, everythingHasSomewhereToGo);
        QFETCH(bool, allOpened);
        QFETCH(int, toldNotOpened);
        const AppRef viewer = m_world->app(QStringLiteral("Viewer"));
        m_world->route(pdf, viewer);
        if (viewerFails)
            m_world->workspace->failing.append(viewer.url);
        QList<QUrl> urls;
        for (const QString& item : std::as_const(items)) {
            // Has to be tested before the colon check, as "gone:lost.pdf" would otherwise pass for
            // a link with the scheme gone. mid(5) drops the five characters of the prefix and
            // leaves lost.pdf.
            if (item.startsWith(QLatin1String("gone:")))
                urls.append(
                    QUrl::fromLocalFile(TestHome::makeFolder(QStringLiteral("gone")) + u'/' + item.mid(5)));
            else if (item.contains(u':'))
                urls.append(QUrl(item));
            else
                urls.append(m_world->received(QStringLiteral("/d/") + item));
        }

        const Forward forward = Forward::start(m_world->dispatcher(), urls);
        // What planning found is known as soon as the dispatch returns, while the count and the
        // launch result are still untouched. These three checks must stay ahead of the first wait,
        // which lets the event loop run.
        QCOMPARE(forward.everythingHasSomewhereToGo, everythingHasSomewhereToGo);
        QCOMPARE(*forward.toldNotOpened, 0);
        QVERIFY(!forward.launched->has_value());
        QTRY_VERIFY(forward.finished());
        QCOMPARE(*forward.toldNotOpened, toldNotOpened);
        // The comparison with a filled optional fails both on the wrong result and when the launch
        // was never reported.
        QCOMPARE(*forward.launched, std::optional(allOpened));
    }

    // An app that cannot be started is told, with the files it was to open, once every app of the batch has
    // been started and that has been reported: the alert waits for the user, the starts and the report do
    // not.
    void failingOpen_isTold_afterEveryGroupWasStarted()
    {
        const AppRef viewer = m_world->app(QStringLiteral("Viewer"));
        const AppRef painter = m_world->app(QStringLiteral("Painter"));
        m_world->route(pdf, viewer);
        m_world->route(png, painter);
        m_world->workspace->failing.append(viewer.url);

        ProxyDispatcher dispatcher = m_world->dispatcher();
        // The report goes into the same log as the opens and alerts, so its place between them can
        // be checked. The reference stays valid because the world lives until cleanup().
        dispatcher.launched = [&events = m_world->events](bool allOpened) {
            events.append(QStringLiteral("launched, all opened: %1").arg(allOpened ? u"true" : u"false"));
        };
        const Forward forward =
            Forward::start(dispatcher, {m_world->received(QStringLiteral("/d/my file.pdf")),
                                        m_world->received(QStringLiteral("/d/x.png")),
                                        m_world->received(QStringLiteral("/d/two.pdf"))});
        QTRY_VERIFY(forward.finished());
        // True in spite of the failure, because Painter did open x.png.
        QCOMPARE(forward.handled(), true);
        // The failed open is logged like any other, so Viewer's entry only shows that the start
        // was tried. Both pdf files are named in one alert, as they were one group.
        QCOMPARE(
            m_world->events,
            (QStringList{
                QStringLiteral("open viewer.desktop: my file.pdf,two.pdf"),
                QStringLiteral("open painter.desktop: x.png"), QStringLiteral("launched, all opened: false"),
                QStringLiteral("alert: ") +
                    AppCopy::Dispatcher::openFailed(QStringLiteral("Viewer"), {QStringLiteral("my file.pdf"),
                                                                               QStringLiteral("two.pdf")})}));
        const Alert told = m_world->alerts->shown.first();
        QVERIFY(told.buttons.isEmpty());
        // The detail names the desktop entry, the message the app and its files.
        QCOMPARE(told.informativeText, QStringLiteral("viewer.desktop could not be started."));
        QVERIFY(told.message.contains(QStringLiteral("Viewer")));
        QVERIFY(told.message.contains(QStringLiteral("my file.pdf")));
    }

    // Every later start of Quorvalen with a file is a batch of its own: the second of two files of an asking
    // type waits for the first one's panel instead of being lost.
    void questionOfAnotherBatch_waitsForThePanel_thenIsAsked()
    {
        const AppRef viewer = m_world->app(QStringLiteral("Viewer"));
        const AppRef painter = m_world->app(QStringLiteral("Painter"));
        m_world->writeChoosers({chooser(QStringLiteral("png"), {painter, viewer})});

        const Forward first =
            Forward::start(m_world->dispatcher(), {m_world->received(QStringLiteral("/d/1.png"))});
        QTRY_VERIFY(openPanel());
        QWidget* firstPanel = openPanel();
        const Forward second =
            Forward::start(m_world->dispatcher(), {m_world->received(QStringLiteral("/d/2.png"))});
        // Nothing is expected to happen here, so there is no condition to wait for; the pause
        // gives a second panel that should not come the time to appear.
        QTest::qWait(50);
        // Counts the questions behind the one on screen: the first batch's panel is up and not
        // included, the second batch's question is.
        QCOMPARE(ChooserQueue::waiting(), 1);
        // openPanel() gives back one widget and could not reveal a second, so the visible
        // top-level widgets are counted by object name, adding one for each match.
        int panels = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            panels += widget->objectName() == u"chooserPanel" && widget->isVisible();
        QCOMPARE(panels, 1);
        QVERIFY(!second.finished());

        QTest::keyClick(firstPanel, Qt::Key_1, Qt::ControlModifier);
        QTRY_VERIFY(first.finished());
        QCOMPARE(first.handled(), true);
        // The waiting question gets a panel of its own once the first one has gone.
        QTRY_VERIFY(openPanel() && openPanel() != firstPanel);
        // Looks for a child of the new panel, so that an empty shell would not pass for the second
        // question.
        QVERIFY(openPanel()->findChild<QWidget*>(QStringLiteral("title")));
        answerPanel(Qt::Key_2, Qt::ControlModifier);
        QTRY_VERIFY(second.finished());
        QCOMPARE(second.handled(), true);
        QCOMPARE(m_world->events, (QStringList{QStringLiteral("open painter.desktop: 1.png"),
                                               QStringLiteral("open viewer.desktop: 2.png")}));
    }

    // One question covers all files of its type, so 1.pdf and 3.pdf are answered together. The
    // choosers are written with png first while the batch begins with a pdf, which shows that the
    // questions follow the batch and not the chooser list.
    void questionsOfOneBatch_areAskedOneAfterTheOther()
    {
        const AppRef viewer = m_world->app(QStringLiteral("Viewer"));
        const AppRef painter = m_world->app(QStringLiteral("Painter"));
        m_world->writeChoosers(
            {chooser(QStringLiteral("png"), {painter}), chooser(QStringLiteral("pdf"), {viewer})});
        const Forward forward =
            Forward::start(m_world->dispatcher(), {m_world->received(QStringLiteral("/d/1.pdf")),
                                                   m_world->received(QStringLiteral("/d/2.png")),
                                                   m_world->received(QStringLiteral("/d/3.pdf"))});
        answerPanel(Qt::Key_Return);
        // Waiting for the open keeps the Escape below from reaching the first panel: by the time a
        // file is opened, the panel that asked about it is gone.
        QTRY_COMPARE(m_world->events.size(), 1);
        QCOMPARE(m_world->events.first(), QStringLiteral("open viewer.desktop: 1.pdf,3.pdf"));
        answerPanel(Qt::Key_Escape);
        QTRY_VERIFY(forward.finished());
        // The first answer opened something, so leaving the second question does not undo the
        // result; 2.png leaves no entry in the log.
        QCOMPARE(forward.handled(), true);
        QCOMPARE(m_world->events.size(), 1);
    }

    void choosersAndWebRouting_areReadAnewForEveryBatch()
    {
        const AppRef viewer = m_world->app(QStringLiteral("Viewer"));
        const AppRef reader = m_world->app(QStringLiteral("Reader"));
        const AppRef browser = m_world->app(QStringLiteral("Browser"));
        m_world->route(pdf, viewer);
        // The same list is dispatched twice, so whatever differs between the two runs comes from
        // the settings written in between.
        const QList<QUrl> batch{m_world->received(QStringLiteral("/d/a.pdf")),
                                QUrl(QStringLiteral("https://example.org/x"))};

        const Forward first = Forward::start(m_world->dispatcher(), batch);
        QTRY_VERIFY(first.finished());
        // The route from pdf to Viewer is still in place, so the second batch also shows that a
        // chooser takes precedence over a route.
        m_world->writeChoosers({chooser(QStringLiteral("pdf"), {reader})});
        m_world->writeWebRouting(
            WebRouting{Runner(browser.bundleID, browser.url.toLocalFile(), browser.name), std::nullopt});
        const Forward second = Forward::start(m_world->dispatcher(), batch);
        answerPanel(Qt::Key_Return);
        QTRY_VERIFY(second.finished());
        // The first batch had no app for the link.
        QCOMPARE(m_world->events,
                 (QStringList{QStringLiteral("open viewer.desktop: a.pdf"),
                              QStringLiteral("alert: No app opens \u201chttps:\u201d links."),
                              QStringLiteral("open browser.desktop: https://example.org/x"),
                              QStringLiteral("open reader.desktop: a.pdf")}));
    }

    // ---- The recovery of a file no route covers.

    void recoveryAlert_offersTheBestOtherApp_onlyForAKnownType_data()
    {
        // The button that opens the file in another app needs a known type, by which candidates
        // are looked up, and a candidate other than Quorvalen. Without either, the alert starts
        // with the choose button.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("quorvalenOnly");
        QTest::addColumn<QStringList>("buttons");
        const QString openIn = AppCopy::Dispatcher::openIn(QStringLiteral("Viewer"));
        const QString choose = AppCopy::Dispatcher::chooseApp();
        const QString cancel = AppCopy::Dispatcher::cancel();
        QTest::newRow("known type, another app")
            << QStringLiteral("a.pdf") << false << QStringList{openIn, choose, cancel};
        QTest::newRow("known type, only Quorvalen")
            << QStringLiteral("a.pdf") << true << QStringList{choose, cancel};
        QTest::newRow("no type") << QStringLiteral("a.unknownthing") << false << QStringList{choose, cancel};
        QTest::newRow("no extension") << QStringLiteral("README") << false << QStringList{choose, cancel};
    }
    void recoveryAlert_offersTheBestOtherApp_onlyForAKnownType()
    {
        QFETCH(QString, file);
        QFETCH(bool, quorvalenOnly);
        QFETCH(QStringList, buttons);
        const AppRef viewer = m_world->app(QStringLiteral("Viewer"));
        const AppRef self = TestApps::app(QStringLiteral("Quorvalen"));
        // Quorvalen stands first among the candidates on purpose: taking the first one blindly
        // would offer Quorvalen as the other app.
        m_world->registry->setCandidates(Association::contentType(pdf),
                                         quorvalenOnly ? QList<AppRef>{self} : QList<AppRef>{self, viewer});
        const Forward forward =
            Forward::start(m_world->dispatcher(), {m_world->received(QStringLiteral("/d/") + file)});
        QTRY_VERIFY(forward.finished());
        QCOMPARE(forward.handled(), true);
        QCOMPARE(m_world->alerts->shown.size(), 1);
        const Alert alert = m_world->alerts->shown.first();
        QCOMPARE(alert.message, AppCopy::Dispatcher::noApp(file));
        QCOMPARE(alert.informativeText, AppCopy::Dispatcher::noAppDetail());
        // The order counts as much as the texts, since an answer is given by the button's
        // position.
        QCOMPARE(alert.buttons, buttons);
    }

    void recovery_table_data()
    {
        // `answers` holds the buttons pressed and `picked` the path chosen in the file panel,
        // where an empty optional means that the panel was cancelled. `routed` says whether pdf
        // has a route afterwards.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<std::optional<QString>>("picked");
        QTest::addColumn<bool>("refuseWrite");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("routed");
        const QString viewerEntry = TestApps::app(QStringLiteral("Viewer")).url.toLocalFile();
        const QString readerEntry = TestApps::app(QStringLiteral("Reader")).url.toLocalFile();
        const QString alert = QStringLiteral("alert: ") + AppCopy::Dispatcher::noApp(QStringLiteral("a.pdf"));
        const QString noTypeAlert =
            QStringLiteral("alert: ") + AppCopy::Dispatcher::noApp(QStringLiteral("a.unknownthing"));
        // The meaning depends on the alert: for a.pdf the first button hands the type back and the
        // second opens the file panel, while for a file without a type the first opens the panel
        // and the second cancels.
        const int first = Alerts::firstButton;
        const int second = Alerts::secondButton;
        const int closed = -1;
        QTest::newRow("hand back: default first, then the file")
            << QStringLiteral("a.pdf") << QList<int>{first} << std::optional<QString>() << false
            << QStringList{alert, QStringLiteral("write org.example.Viewer -> application/pdf"),
                           QStringLiteral("open viewer.desktop: a.pdf (default viewer.desktop)")}
            << false;
        // The refused write is still logged as an attempt. The file opens in Viewer all the same,
        // and the default seen at that moment is still Quorvalen.
        QTest::newRow("hand back refused: the file still opens, Quorvalen keeps the type")
            << QStringLiteral("a.pdf") << QList<int>{first} << std::optional<QString>() << true
            << QStringList{alert, QStringLiteral("write org.example.Viewer -> application/pdf"),
                           QStringLiteral(
                               "open viewer.desktop: a.pdf (default org.quorvalen.Quorvalen.desktop)")}
            << false;
        QTest::newRow("choose: route first, then the file")
            << QStringLiteral("a.pdf") << QList<int>{second} << std::optional<QString>(readerEntry) << false
            << QStringList{alert, QStringLiteral("open reader.desktop: a.pdf (route reader.desktop)")}
            << true;
        QTest::newRow("choose without a type: no route")
            << QStringLiteral("a.unknownthing") << QList<int>{first} << std::optional<QString>(readerEntry)
            << false << QStringList{noTypeAlert, QStringLiteral("open reader.desktop: a.unknownthing")}
            << false;
        QTest::newRow("choose Quorvalen itself: nothing")
            << QStringLiteral("a.pdf") << QList<int>{second}
            << std::optional<QString>(TestApps::proxy().url.toLocalFile()) << false << QStringList{alert}
            << false;
        // The path comes from a file panel, where a desktop file outside the installed apps can be
        // picked; such a pick starts nothing and makes no route.
        QTest::newRow("choose something not installed: nothing")
            << QStringLiteral("a.pdf") << QList<int>{second}
            << std::optional<QString>(QStringLiteral("/home/x/evil.desktop")) << false << QStringList{alert}
            << false;
        QTest::newRow("panel cancelled: nothing")
            << QStringLiteral("a.pdf") << QList<int>{second} << std::optional<QString>() << false
            << QStringList{alert} << false;
        // first + 2 is the third button, the cancel button of the three-button alert.
        QTest::newRow("alert cancelled") << QStringLiteral("a.pdf") << QList<int>{first + 2}
                                         << std::optional<QString>() << false << QStringList{alert} << false;
        QTest::newRow("alert closed") << QStringLiteral("a.pdf") << QList<int>{closed}
                                      << std::optional<QString>() << false << QStringList{alert} << false;
        // Reader is ready as a pick here, so if the button opened the panel by mistake, the file
        // would be opened and the row would fail.
        QTest::newRow("no type, second button cancels")
            << QStringLiteral("a.unknownthing") << QList<int>{second} << std::optional<QString>(readerEntry)
            << false << QStringList{noTypeAlert} << false;
        Q_UNUSED(viewerEntry);
    }
    void recovery_table()
    {
        QFETCH(QString, file);
        QFETCH(QList<int>, answers);
        QFETCH(std::optional<QString>, picked);
        QFETCH(bool, refuseWrite);
        QFETCH(QStringList, expected);
        QFETCH(bool, routed);
        const AppRef viewer = m_world->app(QStringLiteral("Viewer"));
        const AppRef reader = m_world->app(QStringLiteral("Reader"));
        m_world->registry->setCandidates(Association::contentType(pdf),
                                         {TestApps::app(QStringLiteral("Quorvalen")), viewer, reader});
        if (refuseWrite)
            m_world->writer->refuse(Association::contentType(pdf));
        m_world->alerts->answers = answers;
        m_world->panels->applications = {picked};
        // What the desktop and the route table say at the moment a file is opened.
        m_world->workspace->onOpen = [this, file](const QList<QUrl>&, const QUrl&) {
            // The open has just been logged, so the last entry is the one to extend with the state
            // of that moment. A route is shown in preference to the default, and files without a
            // type get no suffix, as neither applies to them.
            QString& last = m_world->events.last();
            if (!file.endsWith(u".pdf"))
                return;
            const auto current = m_world->registry->defaultApplicationForType(pdf);
            const auto route = m_world->routes->route(pdf);
            if (route)
                last += QStringLiteral(" (route %1)").arg(QUrl::fromLocalFile(route->targetPath).fileName());
            else
                last += QStringLiteral(" (default %1)")
                            .arg(current ? current->url.fileName() : QStringLiteral("none"));
        };
        // Only the writes made after this point are compared, so anything the setup writes does
        // not count.
        const int writesBefore = int(m_world->writer->writes.size());

        const Forward forward =
            Forward::start(m_world->dispatcher(), {m_world->received(QStringLiteral("/d/") + file)});
        QTRY_VERIFY(forward.finished());
        QCOMPARE(forward.handled(), true);
        // Writes are kept in a list of their own and put in after the alert, at index 1: {alert,
        // open} becomes {alert, write, open}. This position is assumed and proves no order; that
        // the default was written before the open is shown by the default in the open's suffix.
        QStringList events = m_world->events;
        for (qsizetype i = writesBefore; i < m_world->writer->writes.size(); ++i)
            events.insert(1, QStringLiteral("write ") + m_world->writer->writes.at(i));
        QCOMPARE(events, expected);
        QCOMPARE(m_world->routes->route(pdf).has_value(), routed);
        if (routed)
            QCOMPARE(m_world->routes->route(pdf)->targetBundleID, reader.bundleID);
        // A hand-back is recorded before it is written, as Quorvalen held the type: Undo gives it back. A
        // refused one wrote nothing and leaves no record.
        const QList<HandlerSnapshot> recorded = m_world->snapshots->snapshots();
        // True for the successful hand-back alone: the refused one also logs a write, so the
        // number of writes is not enough to tell the two apart.
        if (m_world->writer->writes.size() > writesBefore && !refuseWrite) {
            QCOMPARE(recorded.size(), 1);
            // The record carries the text of the button that was pressed, and its entry names
            // Quorvalen as the previous holder.
            QCOMPARE(recorded.first().label, AppCopy::Dispatcher::openIn(QStringLiteral("Viewer")));
            QCOMPARE(recorded.first().entries.size(), 1);
            const HandlerSnapshotEntry entry = recorded.first().entries.first();
            QCOMPARE(entry.association, Association::contentType(pdf));
            QCOMPARE(entry.target, Target::ext(QStringLiteral("pdf")));
            QVERIFY(entry.wasProxied);
            QCOMPARE(entry.previousBundleID, std::optional(TestApps::proxy().bundleID));
        } else {
            QVERIFY(recorded.isEmpty());
        }
        // Choosing never writes the default.
        if (answers.first() == Alerts::secondButton)
            QCOMPARE(m_world->writer->writes.size(), writesBefore);
        // Rows that never reach the file panel have no request to look at. In the others the panel
        // must be limited to desktop entries.
        if (!m_world->panels->requests.isEmpty()) {
            const PanelRequest request = m_world->panels->requests.first().second;
            QCOMPARE(request.prompt, AppCopy::Panel::select());
            QCOMPARE(request.nameFilters, QStringList{QStringLiteral("*.desktop")});
        }
    }

    // Another batch's recovery alert, up over a chooser panel, takes the keys typed into it: Return answers
    // it with its default (open the file in the best other app), Escape cancels it; the panel keeps its
    // question until it is answered itself.
    void recoveryAlertOverAPanel_takesItsOwnKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("Return") << int(Qt::Key_Return)
                                << QStringList{QStringLiteral("open viewer.desktop: a.pdf")};
        QTest::newRow("Escape") << int(Qt::Key_Escape) << QStringList();
    }
    void recoveryAlertOverAPanel_takesItsOwnKeys()
    {
        QFETCH(int, key);
        QFETCH(QStringList, opened);
        const AppRef viewer = m_world->app(QStringLiteral("Viewer"));
        const AppRef painter = m_world->app(QStringLiteral("Painter"));
        m_world->writeChoosers({chooser(QStringLiteral("png"), {painter, viewer})});
        m_world->registry->setCandidates(Association::contentType(pdf),
                                         {TestApps::app(QStringLiteral("Quorvalen")), viewer});
        // Built by hand to put real message boxes in place of the logging alerts; the workspace
        // and the file panels remain the world's. That is why the expected lists contain opens and
        // no alert entries.
        const ProxyDispatcher dispatcher(
            m_world->environment(),
            {m_world->workspace, std::make_shared<MessageBoxAlerts>(), m_world->panels});

        const Forward asking = Forward::start(dispatcher, {m_world->received(QStringLiteral("/d/1.png"))});
        QTRY_VERIFY(openPanel());
        QWidget* panel = openPanel();
        // The panel must hold the keyboard first, or the case would not show that the alert takes
        // it away.
        QVERIFY(QTest::qWaitForWindowActive(panel));
        const auto stayedUp = std::make_shared<bool>(false);
        // Set up before the second batch, which brings up the alert it waits for.
        typeIntoTheAlert(Qt::Key(key), stayedUp);
        const Forward unrouted = Forward::start(dispatcher, {m_world->received(QStringLiteral("/d/a.pdf"))});
        QTRY_VERIFY(unrouted.finished());
        QVERIFY(!*stayedUp);
        QCOMPARE(m_world->events, opened);
        // The same widget must still be up: a key that leaked through would have answered it or
        // left it.
        QCOMPARE(openPanel(), panel);
        QVERIFY(!asking.finished());

        // Now that the alert is gone, Escape typed into the panel leaves its question, which gives
        // false and opens nothing more.
        QTest::keyClick(panel, Qt::Key_Escape);
        QTRY_VERIFY(asking.finished());
        QCOMPARE(asking.handled(), false);
        QCOMPARE(m_world->events, opened);
    }

    void twoUnroutableFilesOfOneType_getTwoAlerts()
    {
        const AppRef viewer = m_world->app(QStringLiteral("Viewer"));
        m_world->registry->setCandidates(Association::contentType(pdf), {viewer});
        // One answer for each alert, used up in order.
        m_world->alerts->answers = {Alerts::firstButton, Alerts::firstButton};
        const Forward forward =
            Forward::start(m_world->dispatcher(), {m_world->received(QStringLiteral("/d/a.pdf")),
                                                   m_world->received(QStringLiteral("/d/b.pdf"))});
        QTRY_VERIFY(forward.finished());
        const QString alert = QStringLiteral("alert: ");
        // Each file is dealt with in full before the next alert comes up. b.pdf is still asked
        // about, although the answer for a.pdf has handed the type to Viewer by then.
        QCOMPARE(m_world->events, (QStringList{alert + AppCopy::Dispatcher::noApp(QStringLiteral("a.pdf")),
                                               QStringLiteral("open viewer.desktop: a.pdf"),
                                               alert + AppCopy::Dispatcher::noApp(QStringLiteral("b.pdf")),
                                               QStringLiteral("open viewer.desktop: b.pdf")}));
    }

    void recoveryAnswer_mapsTheResponses_data()
    {
        // Responses count from 1000 for the first button. Without the alternative the first button
        // of three is missing and the meanings move up by one, so 1000 is HandBack with three
        // buttons but Choose with two. A response that is no button, such as 0, cancels.
        QTest::addColumn<int>("response");
        QTest::addColumn<bool>("alternative");
        QTest::addColumn<int>("answer");
        using A = ProxyDispatcher::RecoveryAnswer;
        QTest::newRow("1000, three buttons") << 1000 << true << int(A::HandBack);
        QTest::newRow("1001, three buttons") << 1001 << true << int(A::Choose);
        QTest::newRow("1002, three buttons") << 1002 << true << int(A::Cancelled);
        QTest::newRow("1000, two buttons") << 1000 << false << int(A::Choose);
        QTest::newRow("1001, two buttons") << 1001 << false << int(A::Cancelled);
        QTest::newRow("closed") << 0 << true << int(A::Cancelled);
    }
    void recoveryAnswer_mapsTheResponses()
    {
        QFETCH(int, response);
        QFETCH(bool, alternative);
        QFETCH(int, answer);
        // Compared as int because the data column holds the enum values as int.
        QCOMPARE(int(ProxyDispatcher::recoveryAnswer(response, alternative)), answer);
    }

private:
    // Owned by the running case alone: made in init() and released in cleanup(), so nothing set up
    // in one row is seen by the next.
    std::unique_ptr<ForwardingWorld> m_world;
};

// The moc output has to be included below because the Q_OBJECT class is declared in this source
// file and not in a header.
QUORVALEN_WIDGET_TEST_MAIN(TestProxyDispatcher)
#include "tst_proxydispatcher.moc"
