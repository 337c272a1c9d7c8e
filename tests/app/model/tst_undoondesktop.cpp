#include "support/Changes.h"
#include "support/ModelDoubles.h"

#include "AppCopy.h"
#include "AppModel.h"
#include "AssocEnvironment.h"
#include "FixtureApps.h"
#include "GioHandlerDatabase.h"
#include "GioMime.h"
#include "JSONFile.h"
#include "LinuxPlatform.h"
#include "ListLines.h"
#include "LoginItem.h"
#include "MimeAppsList.h"
#include "OwnBundle.h"
#include "OwnEntryFixture.h"
#include "PlistReader.h"
#include "Profile.h"
#include "Resources.h"
#include "TestHome.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

// Every default Quorvalen writes can be undone exactly, on the live desktop of a GNOME session in the test
// home: what opens each type afterwards, as `gio mime` and `xdg-mime` tell it in this GNOME session and in a
// session of a bare window manager of the same user, and the bytes of both lists of defaults, are what they
// were before the change.
class TestUndoOnDesktop : public QObject
{
    Q_OBJECT

    const QString writerID = QStringLiteral("org.example.Writer");
    const QString notesID = QStringLiteral("org.example.Notes");
    const QString fireflyID = QStringLiteral("org.example.Firefly");
    const QString atlasID = QStringLiteral("org.example.Atlas");
    const QString fourthID = QStringLiteral("org.example.Fourth");
    const QString photosID = QStringLiteral("org.example.Photos");
    const QString darkroomID = QStringLiteral("org.example.Darkroom");
    const QString tiff = QStringLiteral("image/tiff");
    // A raw photo format that has no line of its own and opens as TIFF does.
    const QString raw = QStringLiteral("image/x-canon-cr2");
    const QString text = QStringLiteral("text/plain");
    const QString markdown = QStringLiteral("text/markdown");
    const QStringList web{QStringLiteral("x-scheme-handler/http"), QStringLiteral("x-scheme-handler/https"),
                          QStringLiteral("text/html")};
    // A session of a bare window manager: no list of its own.
    const QString otherSession = QStringLiteral("openbox");
    ProxyApp m_proxy;
    std::shared_ptr<UserDefaults> m_defaults;
    std::optional<AssocEnvironment> m_env;

    static QString desktopFile(const QString& id) { return id + QStringLiteral(".desktop"); }
    static QString gnomeList() { return GioHandlerDatabase::desktopSpecificLists().first(); }

    static std::optional<QByteArray> bytesOf(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }

    // What the desktop's own tools say opens each type in both sessions, and the bytes of both lists.
    QStringList seen(const QStringList& types) const
    {
        return GioMime::seenBy(types, {QStringLiteral("GNOME"), otherSession},
                               {GioHandlerDatabase::userList(), gnomeList()});
    }

    // Starts from these lists (empty: none), written behind the desktop's back, once GIO follows them.
    void startFrom(const QByteArray& shared, const QByteArray& gnome, const QString& type,
                   const QString& expectedDefault) const
    {
        for (const auto& [path, bytes] :
             {std::pair{GioHandlerDatabase::userList(), shared}, std::pair{gnomeList(), gnome}}) {
            QFile::remove(path);
            if (!bytes.isEmpty())
                TestHome::writeFile(path, bytes);
        }
        if (!GioMime::waitForDefault(type, desktopFile(expectedDefault)))
            qFatal("GIO did not follow the case's starting lists");
    }

    // A model over a fresh live environment, as a new start of the program makes it.
    std::unique_ptr<AppModel> start()
    {
        m_env = AssocEnvironment::live(m_proxy, Resources::path(QStringLiteral("groups.json")), m_defaults,
                                       LinuxPlatform::ports());
        AppModelServices services{m_defaults, std::make_shared<ScriptedAlerts>(),
                                  std::make_shared<ScriptedPanels>(), std::make_shared<LoginItem>(),
                                  std::make_shared<RecordingDesktopActions>()};
        const QString builtIn = Resources::path(QStringLiteral("groups.json"));
        auto model =
            std::make_unique<AppModel>(*m_env, builtIn, QStringList{text, markdown},
                                       QList<Changelog::Release>(), SelectionStore(m_defaults), services);
        QSignalSpy installed(model.get(), &AppModel::cacheChanged);
        if (!installed.wait(20000))
            qFatal("The first read of the handlers did not arrive");
        return model;
    }

    AppRef app(const QString& id) const { return *m_env->registry()->application(id); }

    // Undoes the newest change and waits for its refreshed picture.
    static bool undo(AppModel& model)
    {
        model.revertLast();
        return Changes::waitForRefresh(model, 20000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QFileInfo(gnomeList()).fileName(), QStringLiteral("gnome-mimeapps.list"));
        OwnBundle::install(PlistReader());
        for (const QString& id : {writerID, notesID})
            FixtureApps::install({id, id.section(u'.', -1), {text, markdown}});
        for (const QString& id : {fireflyID, atlasID})
            FixtureApps::install({id, id.section(u'.', -1), web});
        for (const QString& id : {photosID, darkroomID})
            FixtureApps::install({id, id.section(u'.', -1), {tiff}});
        FixtureApps::refreshDatabase();
        m_proxy = OwnEntryFixture::install();
        m_defaults = LinuxPlatform::standardDefaults();
    }

    // A change that made Quorvalen a type's default added it to the type's associations; its undo takes it
    // out of them again, and pins nothing that was not there.
    void undoOfQuorvalenAsDefault_leavesTheListsAsTheyWere_data()
    {
        QTest::addColumn<QByteArray>("shared");
        QTest::addColumn<QString>("holder");
        QTest::newRow("the type's default and associations")
            << QByteArray(
                   "# mine\n[Default Applications]\ntext/plain=org.example.Writer.desktop\n\n"
                   "[Added Associations]\ntext/plain=org.example.Writer.desktop;org.example.Notes.desktop;\n")
            << writerID;
        // The desktop's own choice then: the first app that declares the type.
        QTest::newRow("a list that does not name the type")
            << QByteArray("[Default Applications]\nimage/png=org.example.Writer.desktop;\n") << notesID;
        // The change made the list; its undo leaves none.
        QTest::newRow("no list at all") << QByteArray() << notesID;
    }
    void undoOfQuorvalenAsDefault_leavesTheListsAsTheyWere()
    {
        QFETCH(QByteArray, shared);
        QFETCH(QString, holder);
        startFrom(shared, {}, text, holder);
        const QStringList before = seen({text});
        const auto model = start();

        model->clearHandler(Target::ext(QStringLiteral("txt")));
        QVERIFY(Changes::waitForRefresh(*model, 20000));
        QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
        QCOMPARE(GioMime::query(text).defaultDesktopFile, QFileInfo(m_proxy.url.toLocalFile()).fileName());
        QVERIFY(bytesOf(GioHandlerDatabase::userList())->contains(m_proxy.bundleID.toUtf8()));

        QVERIFY(undo(*model));
        QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
        QCOMPARE(seen({text}), before);
    }

    // In a GNOME session the desktop's own list names the type: a change takes that line out, and its undo
    // puts it back where it was, pinning nothing in the list every session shares. Another session of the
    // same user opens the type as before.
    void undoInAGnomeSession_putsTheDesktopsLineBack_data()
    {
        QTest::addColumn<QByteArray>("shared");
        QTest::addColumn<QByteArray>("gnome");
        const QByteArray gnome(
            "# GNOME's own\n[Default Applications]\nimage/png=org.example.Notes.desktop;\n"
            "text/markdown=org.example.Notes.desktop;\ntext/plain=org.example.Notes.desktop;\n");
        QTest::newRow("the shared list names the type too")
            << QByteArray("[Default Applications]\ntext/markdown=org.example.Writer.desktop;\n") << gnome;
        QTest::newRow("the shared list does not name the type")
            << QByteArray("[Default Applications]\ntext/plain=org.example.Writer.desktop;\n") << gnome;
    }
    void undoInAGnomeSession_putsTheDesktopsLineBack()
    {
        QFETCH(QByteArray, shared);
        QFETCH(QByteArray, gnome);
        startFrom(shared, gnome, markdown, notesID);
        const QStringList before = seen({markdown});
        const auto model = start();

        model->setHandler(app(writerID), Target::ext(QStringLiteral("md")));
        QVERIFY(Changes::waitForRefresh(*model, 20000));
        QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
        QCOMPARE(GioMime::query(markdown).defaultDesktopFile, desktopFile(writerID));
        QVERIFY(!bytesOf(gnomeList())->contains("text/markdown="));

        QVERIFY(undo(*model));
        QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
        QCOMPARE(seen({markdown}), before);
    }

    // Undoing "ask every time" ends the asking it began: no chooser is left that Quorvalen does not act on,
    // so the home page has nothing to warn about, and the default is back. A chooser that was there before
    // the change stays.
    void undoOfAskEveryTime_endsTheAskingItBegan()
    {
        startFrom("[Default Applications]\ntext/markdown=org.example.Notes.desktop;\n", {}, markdown,
                  notesID);
        const QStringList before = seen({markdown});
        const auto model = start();
        const Target md = Target::ext(QStringLiteral("md"));
        QVERIFY(!model->choosers().contains(md));

        model->saveChooser(Chooser{md, {Runner(app(writerID)), Runner(app(notesID))}, {}});
        QVERIFY(Changes::waitForRefresh(*model, 20000));
        QVERIFY(model->choosers().contains(md));
        QCOMPARE(GioMime::query(markdown).defaultDesktopFile,
                 QFileInfo(m_proxy.url.toLocalFile()).fileName());

        QVERIFY(undo(*model));
        QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
        QVERIFY(!model->choosers().contains(md));
        QVERIFY(!JSONFile::load<QList<Chooser>>(m_env->locations().choosersFile())
                     .value_or(QList<Chooser>())
                     .contains(Chooser{md, {Runner(app(writerID)), Runner(app(notesID))}, {}}));
        for (const AppModel::SetupWarning& warning : model->setupWarnings())
            QVERIFY2(warning.fix != md, qPrintable(warning.text));
        QCOMPARE(seen({markdown}), before);

        // Asking that was there before the change is not the change's to end. Another program gives Markdown
        // files to Notes meanwhile, so the edited chooser takes them for Quorvalen again: a change of its
        // own.
        model->saveChooser(Chooser{md, {Runner(app(writerID))}, {}});
        QVERIFY(Changes::waitForRefresh(*model, 20000));
        QCOMPARE(QProcess::execute(QStringLiteral("gio"),
                                   {QStringLiteral("mime"), markdown, desktopFile(notesID)}),
                 0);
        model->saveChooser(Chooser{md, {Runner(app(notesID)), Runner(app(writerID))}, {}});
        QVERIFY(Changes::waitForRefresh(*model, 20000));
        QVERIFY(undo(*model));
        QVERIFY(model->choosers().contains(md));
    }

    // Another program makes its own app the default after a change (`gio mime text/plain fourth.desktop`,
    // which also adds it to the type's associations). Undo takes back what the change did and only that: the
    // later default stays, with its association, in every session, and the message says so; the change's own
    // app leaves the type's associations; and the line the change took out of GNOME's own list stays out, as
    // it would hide the later choice there. The record goes: all the change did is undone.
    void undo_keepsWhatAnotherProgramWroteSince_data()
    {
        QTest::addColumn<QByteArray>("gnome");
        QTest::newRow("a session of a bare window manager") << QByteArray();
        QTest::newRow("GNOME's own list names the type")
            << QByteArray("[Default Applications]\nimage/png=org.example.Notes.desktop;\n"
                          "text/plain=org.example.Writer.desktop;\n");
    }
    void undo_keepsWhatAnotherProgramWroteSince()
    {
        QFETCH(QByteArray, gnome);
        // Installed only now: the desktop's own choice for a type the lists do not name is the first app that
        // declares it, which the tests above count on.
        if (!m_env || !m_env->registry()->application(fourthID)) {
            FixtureApps::install({fourthID, fourthID.section(u'.', -1), {text}});
            FixtureApps::refreshDatabase();
        }
        startFrom("# mine\n[Default Applications]\ntext/plain=org.example.Writer.desktop\n\n"
                  "[Added Associations]\ntext/plain=org.example.Writer.desktop;\n",
                  gnome, text, writerID);
        const auto model = start();
        model->setHandler(app(notesID), Target::ext(QStringLiteral("txt")));
        QVERIFY(Changes::waitForRefresh(*model, 20000));
        QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
        QCOMPARE(GioMime::query(text).defaultDesktopFile, desktopFile(notesID));
        const QString change = model->recentChanges().first().id;

        GioMime::setDefault(text, desktopFile(fourthID));
        const std::optional<QByteArray> gnomeAfterOthers = bytesOf(gnomeList());

        QVERIFY(undo(*model));
        QCOMPARE(model->message().value_or(QString()),
                 AppCopy::Message::note(
                     QStringLiteral(".txt"),
                     QStringLiteral("After this change another program made Fourth the default "
                                    "for text/plain, so it stays: Undo took back only what this "
                                    "change did.")));
        for (const QString& desktop : {QStringLiteral("GNOME"), otherSession}) {
            QCOMPARE(GioMime::query(text, desktop).defaultDesktopFile, desktopFile(fourthID));
            QCOMPARE(GioMime::xdgMimeDefault(text, desktop), desktopFile(fourthID));
        }
        const auto shared = MimeAppsList::parse(*bytesOf(GioHandlerDatabase::userList()), QString());
        QVERIFY(shared);
        QCOMPARE(shared->values(MimeAppsList::defaultApplications, text), QStringList{desktopFile(fourthID)});
        QCOMPARE(shared->values(MimeAppsList::addedAssociations, text),
                 (QStringList{desktopFile(writerID), desktopFile(fourthID)}));
        QCOMPARE(bytesOf(gnomeList()), gnomeAfterOthers);
        QVERIFY(std::ranges::none_of(m_env->snapshots()->snapshots(),
                                     [&](const HandlerSnapshot& s) { return s.id == change; }));
    }

    // A change gives a type and one that follows it (a raw photo format with no line of its own, which opens
    // as TIFF does) to one app. Its undo puts both back without pinning the raw format to anything: every
    // entry's lines go back before the desktop is asked about any, so the raw format's answer is not judged
    // while TIFF still names the new app.
    void undoOfATypeAndOneThatFollowsIt_pinsNothing()
    {
        startFrom("[Default Applications]\nimage/tiff=org.example.Photos.desktop;\n", {}, raw, photosID);
        const QStringList before = seen({tiff, raw});
        const auto model = start();
        const Runner darkroom(app(darkroomID));
        model->apply(Profile{QStringLiteral("raw"),
                             QStringLiteral("Photos"),
                             {ProfileEntry(Target::ext(QStringLiteral("cr2")), darkroom),
                              ProfileEntry(Target::ext(QStringLiteral("tif")), darkroom)}});
        QVERIFY(Changes::waitForRefresh(*model, 20000));
        QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
        QCOMPARE(GioMime::query(raw).defaultDesktopFile, desktopFile(darkroomID));
        QCOMPARE(GioMime::query(tiff).defaultDesktopFile, desktopFile(darkroomID));

        QVERIFY(undo(*model));
        QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
        QCOMPARE(seen({tiff, raw}), before);
    }

    // Handing unrouted types back is recorded before it writes: it is the newest change, and its undo gives
    // the types to Quorvalen again, exactly as they were.
    void handBack_isRecorded_undoPutsItBack()
    {
        startFrom("[Default Applications]\ntext/markdown=org.example.Notes.desktop;\n", {}, markdown,
                  notesID);
        const auto model = start();
        model->clearHandler(Target::ext(QStringLiteral("md")));
        QVERIFY(Changes::waitForRefresh(*model, 20000));
        QVERIFY(!m_env->routes()->route(markdown));
        const QStringList held = seen({markdown});
        const qsizetype changes = m_env->snapshots()->snapshots().size();

        model->handBackUnroutedTypes();
        QTRY_VERIFY_WITH_TIMEOUT(model->handBackReport().has_value(), 20000);
        QCOMPARE(*model->handBackReport(), AppCopy::HandBack::report(1));
        QVERIFY(GioMime::query(markdown).defaultDesktopFile !=
                QFileInfo(m_proxy.url.toLocalFile()).fileName());
        QCOMPARE(m_env->snapshots()->snapshots().size(), changes + 1);
        QCOMPARE(model->recentChanges().first().label, AppCopy::HandBack::title());
        QCOMPARE(model->recentChanges().first().entries.first().association,
                 Association::contentType(markdown));

        QVERIFY(undo(*model));
        QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
        QCOMPARE(seen({markdown}), held);
    }

    // A record is read from a file: one whose lines are not its own type's (written by hand, or by another
    // version) can never be put back. Undo tells why and sets it aside, writing nothing of it, and the change
    // before it is the newest again, so Undo goes on working.
    void recordThatCanNeverBeUndone_isToldAndSetAside()
    {
        startFrom("[Default Applications]\ntext/markdown=org.example.Notes.desktop;\n", {}, markdown,
                  notesID);
        const auto model = start();
        const QByteArray before = *bytesOf(GioHandlerDatabase::userList());
        model->setHandler(app(writerID), Target::ext(QStringLiteral("md")));
        QVERIFY(Changes::waitForRefresh(*model, 20000));
        const QString realChange = model->recentChanges().first().id;
        const QByteArray changed = *bytesOf(GioHandlerDatabase::userList());

        // Lines of plain text recorded for Markdown, and no app to fall back on.
        HandlerSnapshotEntry entry{Target::ext(QStringLiteral("md")), Association::contentType(markdown)};
        entry.previousLines = ListLines{markdown,
                                        {{QStringLiteral("mimeapps.list"),
                                          true,
                                          2,
                                          {MimeAppsList::defaultApplications},
                                          {{1, MimeAppsList::defaultApplications,
                                            QStringLiteral("text/plain=org.example.Notes.desktop;")}}}}};
        QVERIFY(m_env->snapshots()->save(HandlerSnapshot{QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                         QDateTime::currentDateTimeUtc(),
                                                         QStringLiteral("Strange"),
                                                         QStringLiteral("Notes"),
                                                         {entry}}));
        model->readChangesRecordedElsewhere();
        QCOMPARE(model->recentChanges().first().label, QStringLiteral("Strange"));

        QVERIFY(undo(*model));
        QVERIFY(model->message().value_or(QString()).contains(
            QStringLiteral("Undo leaves this type out from now on")));
        QCOMPARE(*bytesOf(GioHandlerDatabase::userList()), changed);
        QCOMPARE(model->recentChanges().first().id, realChange);

        model->setMessage(std::nullopt);
        QVERIFY(undo(*model));
        QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
        QCOMPARE(*bytesOf(GioHandlerDatabase::userList()), before);
    }

    // A change recorded outside the model's own operations (the recovery's "Open in …" of a forward in this
    // process) joins the recent changes once the forward ends, as the newest; with nothing new, nothing
    // moves.
    void changeRecordedByAForward_joinsTheRecentChanges()
    {
        const auto model = start();
        const QList<HandlerSnapshot> before = model->recentChanges();
        QSignalSpy changed(model.get(), &AppModel::recentChangesChanged);
        model->readChangesRecordedElsewhere();
        QCOMPARE(changed.size(), 0);

        const HandlerSnapshot recorded{
            QUuid::createUuid().toString(QUuid::WithoutBraces),
            QDateTime::currentDateTimeUtc(),
            QStringLiteral("Open in Notes"),
            QStringLiteral("Notes"),
            {{Target::ext(QStringLiteral("md")), Association::contentType(markdown), desktopFile(writerID)}}};
        QVERIFY(m_env->snapshots()->save(recorded));
        model->readChangesRecordedElsewhere();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(model->recentChanges().size(), before.size() + 1);
        QCOMPARE(model->recentChanges().first().id, recorded.id);
    }

    // Making Quorvalen the default browser writes links and HTML files together; it is recorded first, and
    // its undo gives all three back to the browser that had them.
    void takingTheBrowserSlot_isRecorded_undoPutsItBack()
    {
        QByteArray shared("[Default Applications]\n");
        for (const QString& type : web)
            shared += type.toUtf8() + '=' + desktopFile(atlasID).toUtf8() + ";\n";
        startFrom(shared, {}, web.at(1), atlasID);
        const QStringList before = seen(web);
        const auto model = start();

        model->takeBrowserSlot();
        QTRY_VERIFY_WITH_TIMEOUT(model->holdsBrowserSlot(), 20000);
        QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
        QCOMPARE(model->recentChanges().first().label, AppCopy::WebLinks::slotTitle());
        QCOMPARE(model->recentChanges().first().entries.size(), 3);

        QVERIFY(undo(*model));
        QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
        QVERIFY(!model->holdsBrowserSlot());
        QCOMPARE(seen(web), before);
    }
};

QUORVALEN_TEST_MAIN_ON_DESKTOP(TestUndoOnDesktop, QStringLiteral("GNOME"))
#include "tst_undoondesktop.moc"
