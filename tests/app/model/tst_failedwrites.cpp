/*
 * Makes real handler and setup changes through AppModel while some file refuses to be written,
 * then checks the user's message, the bytes on disk and the default that GIO reports. A test
 * usually prepares the list, calls start() for a fresh model, puts the obstacle in place, makes
 * the change and waits for it. The obstacle has to come after start(), so that it is the change
 * under test that meets it and not the first read. The model works asynchronously for handler
 * changes, so results are read only after a wait. The environment and the user defaults are
 * members shared by the tests, which is why a test that alters settings, variables or files puts
 * them back.
 */
#include "support/Changes.h"
#include "support/ModelDoubles.h"

#include "AppCopy.h"
#include "AppModel.h"
#include "AssocEnvironment.h"
#include "BackupService.h"
#include "FileSystemFaults.h"
#include "FixtureApps.h"
#include "GioHandlerDatabase.h"
#include "GioMime.h"
#include "LinuxPlatform.h"
#include "LoginItem.h"
#include "MimeAppsFile.h"
#include "OwnBundle.h"
#include "OwnEntryFixture.h"
#include "PlistReader.h"
#include "Resources.h"
#include "RouterSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// Handler changes whose write of mimeapps.list fails, on the live desktop of the test home: the user is told
// the writer's own sentence, which names the list and the reason, never that the desktop put the type back.
// The config folder is a small disk of its own, so it can be made full.
class TestFailedWrites : public QObject
{
    Q_OBJECT

    const QString writerID = QStringLiteral("org.example.Writer");
    // Writer and Notes both declare the two text types, so a change between them needs no route.
    // Writer is the starting default and Notes the app being switched to.
    const QString notesID = QStringLiteral("org.example.Notes");
    // Opens no text: giving it text files routes them through Quorvalen.
    const QString paintID = QStringLiteral("org.example.Paint");
    const QString text = QStringLiteral("text/plain");
    const QString markdown = QStringLiteral("text/markdown");
    // Filled in once by initTestCase. Its file name is also what the shared list is searched for,
    // to prove that no type was handed to Quorvalen.
    ProxyApp m_proxy;
    // One store for the whole run: a setting left in it by one test is read by the next model that
    // start() builds.
    std::shared_ptr<UserDefaults> m_defaults;
    // Optional because it can only be built once m_proxy and m_defaults exist. Each start()
    // replaces it, so locations and the registry have to be read after that call.
    std::optional<AssocEnvironment> m_env;
    // Empty when the small disk was mounted, otherwise the reason it was not. Only the full disk
    // row needs the mount, so the other rows still run without it.
    std::optional<QString> m_noSmallDisk;
    // Kept as a member so that a test can queue the file which the next open panel will answer
    // with.
    std::shared_ptr<ScriptedPanels> m_panels;

    static QString desktopFile(const QString& id) { return id + QStringLiteral(".desktop"); }

    // Builds the environment first, then a model on it, and returns once the handlers have been
    // read. Whatever the model should find at its start, such as the list, ASSOC_LOCAL_DIR or
    // router mode, must be in place before the call.
    std::unique_ptr<AppModel> start()
    {
        m_env = AssocEnvironment::live(m_proxy, Resources::path(QStringLiteral("groups.json")), m_defaults,
                                       LinuxPlatform::ports());
        m_panels = std::make_shared<ScriptedPanels>();
        AppModelServices services{m_defaults, std::make_shared<ScriptedAlerts>(), m_panels,
                                  std::make_shared<LoginItem>(), std::make_shared<RecordingDesktopActions>()};
        auto model =
            std::make_unique<AppModel>(*m_env, Resources::path(QStringLiteral("groups.json")), QStringList(),
                                       QList<Changelog::Release>(), SelectionStore(m_defaults), services);
        // The spy has to be connected before the event loop runs in wait(), or the first signal
        // could be missed. A timeout ends the whole run with qFatal, as QVERIFY returns without a
        // value and does not fit a function that returns a model.
        QSignalSpy installed(model.get(), &AppModel::cacheChanged);
        if (!installed.wait(20000))
            qFatal("The first read of the handlers did not arrive");
        return model;
    }

    // Asks GIO rather than reading the list, so it gives the app the desktop would really open.
    // The string is empty when the type has no default.
    static QString defaultOf(const QString& type) { return GioMime::query(type).defaultDesktopFile; }

private Q_SLOTS:
    void initTestCase()
    {
        QString whyNot;
        // The size is 4 << 20 = 4194304 bytes, or 4 MiB. The mount comes before anything is
        // installed, since mounting over a folder hides what it already holds.
        if (!FileSystemFaults::mountSmallDisk(TestHome::configHome(), 4 << 20, &whyNot))
            m_noSmallDisk = whyNot;
        OwnBundle::install(PlistReader());
        // The app's name is the last part of its id: org.example.Notes gives Notes, the name that
        // the router mode message is expected to show.
        for (const QString& id : {writerID, notesID})
            FixtureApps::install({id, id.section(u'.', -1), {text, markdown}});
        FixtureApps::install({paintID, QStringLiteral("Paint"), {QStringLiteral("image/png")}});
        // Comes after the installs, so that the database covers the types of all three apps.
        FixtureApps::refreshDatabase();
        m_proxy = OwnEntryFixture::install();
        m_defaults = LinuxPlatform::standardDefaults();
    }

    void failedWrite_isToldInTheWritersWords_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("sentence"); // %1 the list, %2 its lock file

        // Joined with + and not arg(), because %1 and %2 must survive until the test body knows
        // the paths: arg(reason) would put the reason where the list belongs.
        const auto lockNotCreated = [](const QString& reason) {
            return QStringLiteral("%1 was left unchanged: its lock file %2 could not be created (") + reason +
                   QStringLiteral(").");
        };
        using FileSystemFaults::RefusingFolder;
        QTest::newRow("a read-only list") << QStringLiteral("read-only list")
                                          << QStringLiteral("%1 is read-only, so it was left unchanged.");
        // The reason in brackets is the system's text for EACCES, the same code that the access
        // check set up in the test body returns.
        QTest::newRow("a list another user owns")
            << QStringLiteral("foreign list")
            << QStringLiteral("%1 cannot be changed (") + qt_error_string(EACCES) +
                   QStringLiteral("), so it was left unchanged.");
        QTest::newRow("a full disk") << QStringLiteral("full disk")
                                     << lockNotCreated(RefusingFolder::reason(QStringLiteral("full disk")));
        // This row, the full disk and the lock folder share one sentence and differ only in the
        // reason, because all three stop the writer at its lock file, before it touches the list.
        QTest::newRow("a read-only config folder")
            << QStringLiteral("read-only folder")
            << lockNotCreated(RefusingFolder::reason(QStringLiteral("read-only folder")));
        QTest::newRow("a lock path that is a folder")
            << QStringLiteral("lock folder")
            << lockNotCreated(RefusingFolder::reason(QStringLiteral("lock is a folder")));
    }
    void failedWrite_isToldInTheWritersWords()
    {
        QFETCH(QString, cause);
        QFETCH(QString, sentence);
        const QString list = GioHandlerDatabase::userList();
        // The lock lies beside the list, under the same name with .lock added. This is the path
        // that the lock folder row blocks.
        const QString lock = list + QStringLiteral(".lock");

        // Starts each row from a list that gio writes anew with Writer as the default, so nothing
        // from an earlier row or test shows up in the comparison.
        QFile::remove(list);
        QCOMPARE(
            QProcess::execute(QStringLiteral("gio"), {QStringLiteral("mime"), text, desktopFile(writerID)}),
            0);
        const auto model = start();
        const QByteArray before = *Changes::bytesOf(list);

        // Declared outside the branches so that the obstacle lasts through the change. If a QSKIP
        // or QVERIFY returns early, their destructors still run.
        std::optional<FileSystemFaults::FullDisk> full;
        std::optional<FileSystemFaults::UnwritableFolder> unwritable;
        if (cause == u"read-only list") {
            // Mode 0444. The folder stays writable, so it is the list's own mode that causes the
            // refusal.
            QVERIFY(QFile::setPermissions(list, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        } else if (cause == u"foreign list") {
            if (!FileSystemFaults::isRoot())
                QSKIP("Only root can give the list to another user; as that user, run it as root");
            // Needs root, hence the skip above. The owner only has to differ from the user running
            // the test, as the check below compares it with the effective user id.
            QCOMPARE(::chown(QFile::encodeName(list).constData(), 4321, 4321), 0);
            // Root may write any file: answer as an ordinary user is answered, who may write only a 0644 list
            // of their own.
            MimeAppsFile::setWriteAccessCheck([](const QString& file) {
                struct stat info
                {};
                // Zero means the file may be written, any other value is the error to report. A
                // file that cannot be examined counts as refused too.
                return ::stat(QFile::encodeName(file).constData(), &info) == 0 && info.st_uid == ::geteuid()
                           ? 0
                           : EACCES;
            });
        } else if (cause == u"full disk") {
            if (m_noSmallDisk)
                QSKIP(qPrintable(*m_noSmallDisk));
            full.emplace(TestHome::configHome());
        } else if (cause == u"read-only folder") {
            unwritable.emplace(TestHome::configHome());
            if (unwritable->whyNot())
                QSKIP(qPrintable(*unwritable->whyNot()));
        } else if (cause == u"lock folder") {
            // A folder at the lock's path keeps a file from being created there, whoever runs the
            // test.
            QVERIFY(QDir().mkpath(lock));
        }

        const Target txt = Target::ext(QStringLiteral("txt"));
        // Returns before the write is finished, so the outcome is collected by the wait below.
        model->setHandler(*m_env->registry()->application(notesID), txt);
        // Kept in a variable instead of being verified at once: a failing QVERIFY leaves the
        // function, and the clean-up below would be skipped for the rows that follow.
        const bool ended = Changes::waitForChange(*model, 20000);

        // The clean-up runs for each cause without asking which one it was. Steps that do not
        // apply change nothing: resetting an empty optional, removing a lock folder that is not
        // there, or giving the list to the user who already owns it.
        full.reset();
        unwritable.reset();
        MimeAppsFile::setWriteAccessCheck({});
        QDir().rmdir(lock);
        QFile::setPermissions(list,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        if (::chown(QFile::encodeName(list).constData(), ::geteuid(), ::getegid()) != 0)
            qWarning("The list could not be given back");

        QVERIFY(ended);
        QVERIFY(model->result(txt)->status.isFailed());
        // Uses replace() because some sentences have no %2, and arg() would warn about the missing
        // place.
        QCOMPARE(
            model->message().value_or(QString()),
            AppCopy::Message::failure(
                txt.display(),
                QString(sentence).replace(QStringLiteral("%1"), list).replace(QStringLiteral("%2"), lock)));
        // The list must be the same byte for byte, and GIO must still name Writer: a message alone
        // would not show that nothing was written.
        QCOMPARE(Changes::bytesOf(list), std::optional(before));
        QCOMPARE(defaultOf(text), desktopFile(writerID));
    }

    // In a session whose desktop keeps a list of its own, a change writes the list every session shares and
    // then that one. When the desktop's list cannot be replaced (a file mounted in place), the change is
    // partly made: the user is told which list was changed, which was not and why; nothing is written over
    // it, Quorvalen least of all; and its record stays, so that Undo puts both lists back once the desktop's
    // list can be written again.
    void partlyWritten_isTold_undoPutsBothListsBack()
    {
        const QString shared = GioHandlerDatabase::userList();
        // Needs a session whose desktop has at least one list of its own, as first() must not be
        // called on an empty list.
        const QString own = GioHandlerDatabase::desktopSpecificLists().first();
        // The comment line is there to show that neither the change nor the Undo loses what the
        // user wrote: the whole file is compared at the end.
        TestHome::writeFile(shared,
                            "# mine\n[Default Applications]\ntext/plain=org.example.Writer.desktop;\n");
        TestHome::writeFile(own, "[Default Applications]\ntext/plain=org.example.Writer.desktop;\n");
        // GIO may notice the new files a little later, so this polls for up to 10 seconds. The
        // model must not start before Writer is the default in its eyes.
        QTRY_COMPARE_WITH_TIMEOUT(defaultOf(text), desktopFile(writerID), 10000);
        const auto model = start();
        const QByteArray sharedBefore = *Changes::bytesOf(shared);
        const QByteArray ownBefore = *Changes::bytesOf(own);
        // Earlier tests may have left records, so the checks below count from this number instead
        // of from zero.
        const qsizetype changes = model->recentChanges().size();

        // A file that is a mount point cannot be replaced by a rename, which fails with EBUSY.
        // That is the reason expected in the message.
        auto pinned = std::make_optional<FileSystemFaults::MountedInPlace>(own);
        if (const auto whyNot = pinned->whyNot())
            QSKIP(qPrintable(*whyNot));
        const Target txt = Target::ext(QStringLiteral("txt"));
        model->setHandler(*m_env->registry()->application(notesID), txt);
        QVERIFY(Changes::waitForChange(*model, 20000));
        // Released before the checks, since the Undo further down has to write this list.
        pinned.reset();

        QCOMPARE(model->message().value_or(QString()),
                 AppCopy::Message::failure(txt.display(),
                                           QStringLiteral("Partly done: %1 was changed, but %2 could not be "
                                                          "written: %3")
                                               .arg(shared, own, qt_error_string(EBUSY))));
        const QByteArray sharedAfter = *Changes::bytesOf(shared);
        QVERIFY2(sharedAfter.contains("text/plain=org.example.Notes.desktop"), sharedAfter.constData());
        // A failed second write must not lead to Quorvalen's entry being put in the shared list as
        // a way round it.
        QVERIFY2(!sharedAfter.contains(QFileInfo(m_proxy.url.toLocalFile()).fileName().toUtf8()),
                 sharedAfter.constData());
        QCOMPARE(*Changes::bytesOf(own), ownBefore);
        QVERIFY(!m_env->routes()->route(text));
        // Exactly one record more, even though the change counts as failed: without it the half
        // that was written could not be undone.
        QCOMPARE(model->recentChanges().size(), changes + 1);

        // Clears the failure told above, so that a message found after the Undo can only have come
        // from the Undo.
        model->setMessage(std::nullopt);
        model->revertLast();
        QVERIFY(Changes::waitForRefresh(*model, 20000));
        QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
        QCOMPARE(*Changes::bytesOf(shared), sharedBefore);
        QCOMPARE(*Changes::bytesOf(own), ownBefore);
        QCOMPARE(defaultOf(text), desktopFile(writerID));
        QCOMPARE(model->recentChanges().size(), changes);
        // The desktop's own list takes precedence over the shared one. Left behind, it would hide
        // the defaults that later tests set in the shared list.
        QFile::remove(own);
    }

    // Quorvalen's own records that cannot be saved: the change does not go ahead, and the user is told which
    // file and why, in one message. The data folder is a small disk of its own, so it can be made full.
    void recordsThatCannotBeSaved_stopTheChange_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("app");
        QTest::newRow("a full data folder: no undo record") << QStringLiteral("full disk") << notesID;
        // Paint does not open text, so the change depends on a saved route. With Notes the type
        // could be set directly and the outcome would be another.
        QTest::newRow("routes whose lock cannot be made: no route")
            << QStringLiteral("routes lock folder") << paintID;
    }
    void recordsThatCannotBeSaved_stopTheChange()
    {
        QFETCH(QString, cause);
        QFETCH(QString, app);
        // Static because the function runs once per row: each row gets a folder of its own,
        // local-1 and then local-2, so no record or route is carried over.
        static int runs = 0;
        const QString local = TestHome::makeFolder(QStringLiteral("local-%1").arg(++runs));
        if (cause == u"full disk") {
            QString whyNot;
            // A disk of 1 << 20 = 1048576 bytes, or 1 MiB, mounted while the folder is still
            // empty.
            if (!FileSystemFaults::mountSmallDisk(local, 1 << 20, &whyNot))
                QSKIP(qPrintable(whyNot));
        }
        // Set before start(), as the paths are taken from the environment that start() builds.
        qputenv("ASSOC_LOCAL_DIR", QFile::encodeName(local));
        QFile::remove(GioHandlerDatabase::userList());
        QCOMPARE(
            QProcess::execute(QStringLiteral("gio"), {QStringLiteral("mime"), text, desktopFile(writerID)}),
            0);
        const auto model = start();
        const QString routes = m_env->locations().routesFile();

        std::optional<FileSystemFaults::FullDisk> full;
        QString expected;
        if (cause == u"full disk") {
            // Filled only now, so that the model could still write whatever it needs while
            // starting.
            full.emplace(local);
            // A pattern, because the record's file name is not known beforehand: .+ stands for it.
            // The folder and the reason are escaped so that dots or brackets in them match only
            // themselves.
            expected =
                QStringLiteral("The undo record %1/.+\\.json could not be saved \\(%2\\), so nothing was "
                               "changed\\.")
                    .arg(QRegularExpression::escape(m_env->locations().snapshotsDirectory()),
                         QRegularExpression::escape(qt_error_string(ENOSPC)));
        } else {
            // mkpath also creates missing parent folders, so this works even if nothing has been
            // saved in the data folder yet.
            QVERIFY(QDir().mkpath(routes + QStringLiteral(".lock")));
            expected = QRegularExpression::escape(
                QStringLiteral("%1 could not be saved (its lock file routes.json.lock could not be created "
                               "(%2)), so this type was left as it was: Quorvalen could not have remembered "
                               "where to send its files.")
                    .arg(routes,
                         FileSystemFaults::RefusingFolder::reason(QStringLiteral("lock is a folder"))));
        }

        const Target txt = Target::ext(QStringLiteral("txt"));
        model->setHandler(*m_env->registry()->application(app), txt);
        const bool ended = Changes::waitForChange(*model, 20000);
        // Undone before the first check, as in the tests above, so that a failure here does not
        // leave the variable pointing at this row's folder.
        full.reset();
        QDir().rmdir(routes + QStringLiteral(".lock"));
        qunsetenv("ASSOC_LOCAL_DIR");

        QVERIFY(ended);
        QVERIFY(model->result(txt)->status.isFailed());
        const QString message = model->message().value_or(QString());
        // The anchors make the pattern cover the whole message. Without them a second sentence
        // before or after the expected one would go unnoticed.
        QVERIFY2(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(txt.display()) +
                                    QStringLiteral(": ") + expected + QStringLiteral("$"))
                     .match(message)
                     .hasMatch(),
                 qPrintable(message));
        QCOMPARE(defaultOf(text), desktopFile(writerID));
        // The data folder was new for this row, so a routes file here could only come from the
        // refused change.
        QVERIFY(!QFile::exists(routes));
    }

    // In router mode a type whose route cannot be saved goes to the app directly, when the app opens it: the
    // change's message says so, since Quorvalen's routes no longer decide where its files go.
    void routerMode_routesThatCannotBeSaved_setTheAppDirectly()
    {
        const QString local = TestHome::makeFolder(QStringLiteral("router-local"));
        qputenv("ASSOC_LOCAL_DIR", QFile::encodeName(local));
        QFile::remove(GioHandlerDatabase::userList());
        QCOMPARE(
            QProcess::execute(QStringLiteral("gio"), {QStringLiteral("mime"), text, desktopFile(writerID)}),
            0);
        // Stored before start(), so the model begins in router mode. It is switched off again
        // below because the store is shared with the other tests.
        RouterSettings(m_defaults).setOn(true);
        const auto model = start();
        const QString routes = m_env->locations().routesFile();
        QVERIFY(QDir().mkpath(routes + QStringLiteral(".lock")));

        const Target txt = Target::ext(QStringLiteral("txt"));
        model->setHandler(*m_env->registry()->application(notesID), txt);
        const bool ended = Changes::waitForChange(*model, 20000);
        QDir().rmdir(routes + QStringLiteral(".lock"));
        RouterSettings(m_defaults).setOn(false);
        qunsetenv("ASSOC_LOCAL_DIR");

        QVERIFY(ended);
        // Native, not failed: Notes opens text itself, so the type can do without a route. In the
        // test above Paint could not, and the change was stopped.
        QCOMPARE(model->result(txt)->status.kind(), ApplyStatus::Kind::Native);
        const QString sentence =
            QStringLiteral(
                "%1 could not be saved (its lock file routes.json.lock could not be created (%2)), so "
                "this type was set to Notes directly: Notes opens it, but not through Quorvalen's "
                "routes.")
                .arg(routes, FileSystemFaults::RefusingFolder::reason(QStringLiteral("lock is a folder")));
        // Told as a note and not as a failure, since the user did get the app they asked for.
        QCOMPARE(model->message().value_or(QString()), AppCopy::Message::note(txt.display(), sentence));
        QCOMPARE(defaultOf(text), desktopFile(notesID));
        QVERIFY(!QFile::exists(routes));
    }

    // An Undo whose writes fail (a read-only list refuses root too: the writer checks the mode itself) keeps
    // its record, under its id and date and signed again, with every type still to put back (a type no app
    // held before too: its list goes back as it was). Once the list can be written again, Undo puts every
    // type back and the record goes.
    void failedUndo_keepsItsRecord()
    {
        const QString list = GioHandlerDatabase::userList();
        QFile::remove(list);
        // Gives both text types a default but leaves zip without one, so that the Undo has both
        // kinds of earlier state to put back.
        for (const QString& type : {text, markdown})
            QCOMPARE(QProcess::execute(QStringLiteral("gio"),
                                       {QStringLiteral("mime"), type, desktopFile(writerID)}),
                     0);
        const auto model = start();
        const AppRef notes = *m_env->registry()->application(notesID);
        const Target txt = Target::ext(QStringLiteral("txt"));
        const Target md = Target::ext(QStringLiteral("md"));
        // No app opens zip files here: Notes gets them through Quorvalen.
        const Target zip = Target::ext(QStringLiteral("zip"));
        // One change with three types makes one record with three entries: txt and md are set to
        // Notes directly, zip goes through Quorvalen.
        model->apply(Profile{QStringLiteral("notes"),
                             QStringLiteral("Notes"),
                             {ProfileEntry(txt, Runner(notes)), ProfileEntry(md, Runner(notes)),
                              ProfileEntry(zip, Runner(notes))}});
        QVERIFY(Changes::waitForChange(*model, 20000));
        QCOMPARE(defaultOf(text), desktopFile(notesID));
        QCOMPARE(defaultOf(markdown), desktopFile(notesID));
        // The newest record comes first. This is a copy that is not const, since its signature is
        // replaced below before the comparison.
        HandlerSnapshot change = model->recentChanges().value(0);
        QCOMPARE(change.entries.size(), 3);
        QCOMPARE(model->result(zip)->status, ApplyStatus::proxied());
        const QByteArray changed = *Changes::bytesOf(list);

        QVERIFY(QFile::setPermissions(list, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        model->revertLast();
        const bool ended = Changes::waitForChange(*model, 20000);
        // Writable again before the first check, which also lets the second Undo below succeed.
        QFile::setPermissions(list,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        QVERIFY(ended);
        // Zip files had no default: what goes back for them is the list as it was, refused as well.
        QCOMPARE(
            model->message().value_or(QString()),
            AppCopy::Message::failure(
                txt.display() + QStringLiteral(", ") + md.display() + QStringLiteral(", ") + zip.display(),
                QStringLiteral("%1 is read-only, so it was left unchanged.").arg(list)));
        QCOMPARE(Changes::bytesOf(list), std::optional(changed));
        // The record was signed again, so its signature may differ. Taking over the new one lets
        // the next line compare all the rest, including id, date and entries.
        change.mac = model->recentChanges().value(0).mac;
        QCOMPARE(model->recentChanges().value(0), change);
        // The stored record must agree with the model's: an Undo after a restart has only the
        // stored one to go by.
        QCOMPARE(m_env->snapshots()->latest(), std::optional(change));

        model->revertLast();
        QVERIFY(Changes::waitForChange(*model, 20000));
        QCOMPARE(defaultOf(text), desktopFile(writerID));
        QCOMPARE(defaultOf(markdown), desktopFile(writerID));
        // Zip had no default before the change, so it must have none again, rather than Notes or
        // Quorvalen.
        QCOMPARE(defaultOf(QStringLiteral("application/zip")), QString());
        // Looks for the id instead of counting, as records from other tests may still be there.
        for (const HandlerSnapshot& snapshot : m_env->snapshots()->snapshots())
            QVERIFY(snapshot.id != change.id);
    }

    // A document of the user's setup that cannot be saved (a folder stands where its file goes, which refuses
    // root too) is told with its file and the reason, never only logged. It is the one message the user
    // reads: no word of success comes before or after it, as the change is lost at the next start.
    void documentSaves_thatFail_areTold_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("operation");
        QTest::newRow("a category") << QStringLiteral("groups") << QStringLiteral("add a category");
        QTest::newRow("a profile") << QStringLiteral("profiles") << QStringLiteral("add a profile");
        QTest::newRow("an app group") << QStringLiteral("appgroups") << QStringLiteral("save an app group");
        QTest::newRow("the web routing") << QStringLiteral("web") << QStringLiteral("choose the link app");
        // The rows from here on reach documents by further routes: a save that is told properly in
        // one operation could still be silent in another.
        QTest::newRow("the default categories put back")
            << QStringLiteral("groups") << QStringLiteral("restore the default categories");
        QTest::newRow("types added to a profile")
            << QStringLiteral("profiles") << QStringLiteral("add types to a profile");
        QTest::newRow("a chooser stopped") << QStringLiteral("choosers") << QStringLiteral("stop a chooser");
        QTest::newRow("a backup imported") << QStringLiteral("groups") << QStringLiteral("import a backup");
    }
    void documentSaves_thatFail_areTold()
    {
        QFETCH(QString, document);
        QFETCH(QString, operation);
        const auto model = start();
        QStringList shown;
        // Collects each message as it is shown. message() gives only the current one, so an
        // earlier word of success would otherwise be lost from view.
        model->setMessageHandler([&shown](const QString& message) {
            shown.append(message);
            return false;
        });
        const Locations& files = m_env->locations();
        // The last branch takes any other name, so a new row with a new document needs its own
        // case here, or it would block the app groups file.
        const QString file = document == u"groups"     ? files.groupsFile()
                             : document == u"profiles" ? files.profilesFile()
                             : document == u"web"      ? files.webRoutingFile()
                             : document == u"choosers" ? files.choosersFile()
                                                       : files.appGroupsFile();
        const Target txt = Target::ext(QStringLiteral("txt"));
        const AppRef notes = *m_env->registry()->application(notesID);

        // What the operation works on, saved while the file can still be written.
        std::optional<Profile> profile;
        QString backup;
        if (operation == u"add types to a profile") {
            model->addProfile();
            profile = model->profiles().last();
            model->select(SidebarSelection::allTypes());
        } else if (operation == u"stop a chooser") {
            // A chooser has to exist before it can be stopped. Saving one changes a handler too,
            // so the test waits for that change before it goes on.
            model->saveChooser(Chooser{txt, {Runner(notes)}, {}});
            QVERIFY(Changes::waitForChange(*model, 20000));
            QVERIFY(model->isChooser(txt, std::nullopt));
        } else if (operation == u"import a backup") {
            backup = TestHome::makeFolder(QStringLiteral("backup")) + QStringLiteral("/setup.backup");
            QVERIFY(BackupService::write(AppCopy::Group::stored(model->groups()), model->profiles(), {}, {},
                                         backup));
            // The scripted panel hands this path to importSettings(), so no dialog waits for a
            // user.
            m_panels->filesToOpen.append(backup);
        }
        // Drops what the preparations above may have shown, leaving only the messages of the
        // operation under test.
        shown.clear();
        // The file has to go first, since mkpath cannot make a folder where a file stands. If
        // there is no file yet, remove() just returns false.
        QFile::remove(file);
        QVERIFY(QDir().mkpath(file));

        // Set before the operation, because Qt Test matches messages that come later. It also
        // fails the test if the log line never appears, so the save must be both logged and told.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Could not save ")));
        if (operation == u"add a category")
            model->addGroup(Target::Kind::FileExtension);
        else if (operation == u"add a profile")
            model->addProfile();
        else if (operation == u"choose the link app")
            model->setLinkRunner(notes);
        else if (operation == u"save an app group")
            model->saveAppGroup(QStringLiteral("Editors"), {Runner(notes)});
        else if (operation == u"restore the default categories")
            model->restoreDefaultGroups();
        else if (operation == u"add types to a profile")
            model->addTargets({txt}, *profile);
        else if (operation == u"stop a chooser")
            model->removeChooser(txt, std::nullopt);
        else
            model->importSettings();
        // Removed before the checks, so that the next row's model does not find a folder where its
        // document belongs.
        QDir(file).removeRecursively();

        const QString message = model->message().value_or(QString());
        // escape() would spoil a .+ put in directly, but leaves plain letters alone. So the word
        // REASON goes through it first and is then exchanged for the pattern.
        const QString expected =
            QRegularExpression::escape(AppCopy::Message::notSaved(file, QStringLiteral("REASON")))
                .replace(QStringLiteral("REASON"), QStringLiteral(".+"));
        QVERIFY2(QRegularExpression(QStringLiteral("^") + expected + QStringLiteral("$"))
                     .match(message)
                     .hasMatch(),
                 qPrintable(message));
        // Exactly one message was shown and it is the one still held, so nothing came before or
        // after it.
        QCOMPARE(shown, QStringList{message});
    }
};

// The class with Q_OBJECT is declared in a source file, not a header, so its generated moc code
// has to be included below, after the class.
QUORVALEN_TEST_MAIN_WITH_OWN_MOUNTS(TestFailedWrites)
#include "tst_failedwrites.moc"
