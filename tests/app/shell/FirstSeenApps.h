#pragma once

#include "AppCopy.h"
#include "FixtureApps.h"
#include "GioHandlerDatabase.h"
#include "GioMime.h"
#include "LiveShell.h"
#include "OwnBundle.h"
#include "OwnEntryFixture.h"
#include "PlistReader.h"
#include "TestHome.h"
#include "XvfbSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

#include <functional>
#include <memory>

// The first-seen apps the real program records at its starts, and what "Restore Original Apps and Uninstall"
// then does with them, over the live desktop of the test home, in the session the test process runs in. A
// first-seen app is what the desktop answered for the type: never an app it merely lists, and nothing where
// the answer was Quorvalen itself, for the type or for the type it follows. The uninstall pins no app where
// none was seen: the types follow their parents or the desktop's default again, as both a GNOME session and
// a bare window manager's find them.
//
// Before Quorvalen, the system's list gives plain text to Gedit and PNG images to Viewer, and GNOME's own
// list gives plain text to Gedit too. Kate opens plain text and Photos PNG images as well.
class FirstSeenApps : public QObject
{
    Q_OBJECT

    const QString geditID = QStringLiteral("org.example.Gedit");
    const QString kateID = QStringLiteral("org.example.Kate");
    const QString viewerID = QStringLiteral("org.example.Viewer");
    const QString photosID = QStringLiteral("org.example.Photos");
    const QString codeID = QStringLiteral("org.example.Code");
    const QString readerID = QStringLiteral("org.example.Reader");
    const QString pdf = QStringLiteral("application/pdf");
    const QString text = QStringLiteral("application/vnd.oasis.opendocument.text");
    const QString plainText = QStringLiteral("text/plain");
    const QString markdown = QStringLiteral("text/markdown");
    const QString png = QStringLiteral("image/png");
    const QString tiff = QStringLiteral("image/tiff");
    // Their types follow plain text.
    const QStringList sourceTypes = {QStringLiteral("text/x-erlang"), QStringLiteral("text/x-cobol"),
                                     QStringLiteral("text/x-fortran")};

    static QString desktopFile(const QString& id) { return id + QStringLiteral(".desktop"); }
    static QString gnomeList()
    {
        return QDir(TestHome::configHome()).filePath(QStringLiteral("gnome-mimeapps.list"));
    }
    static QString settingsFile()
    {
        return QDir(TestHome::configHome()).filePath(QStringLiteral("org.quorvalen.Quorvalen.json"));
    }
    static QString baselinesFile()
    {
        return QDir(TestHome::localDataDir()).filePath(QStringLiteral("baselines.json"));
    }
    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // What a user of GNOME and one of a bare window manager find for the types: the default as both of the
    // desktop's tools tell it, then the bytes of both lists.
    QStringList seen(const QStringList& types) const
    {
        return GioMime::seenBy(types, {QStringLiteral("GNOME"), QStringLiteral("openbox")},
                               {GioHandlerDatabase::userList(), gnomeList()});
    }

    // The first-seen apps as the program stored them, by association key.
    static QJsonObject recorded() { return QJsonDocument::fromJson(bytesOf(baselinesFile())).object(); }

    // The desktop's type for an association key.
    static QString typeOf(const QString& key)
    {
        if (key.endsWith(u':'))
            return QStringLiteral("x-scheme-handler/") + key.chopped(1);
        if (key == QStringLiteral("public.html"))
            return QStringLiteral("text/html");
        if (key == QStringLiteral("public.xhtml"))
            return QStringLiteral("application/xhtml+xml");
        return key;
    }

    // Each first-seen app recorded since `before` that is not what `gio mime` answers for its type, with
    // both.
    static QStringList notAnswered(const QJsonObject& before, const QJsonObject& now)
    {
        QStringList wrong;
        for (auto it = now.constBegin(); it != now.constEnd(); ++it) {
            if (before.contains(it.key()))
                continue;
            const QString named =
                desktopFile(it.value().toObject().value(QStringLiteral("bundleID")).toString());
            const QString answer = GioMime::query(typeOf(it.key())).defaultDesktopFile;
            if (named != answer)
                wrong.append(QStringLiteral("%1: %2, the desktop answers %3").arg(it.key(), named, answer));
        }
        return wrong;
    }

    // The real program started as a person starts it, ended with Ctrl+Q once what it recorded satisfies
    // `done`; what it recorded.
    static QJsonObject startUntil(const std::function<bool(const QJsonObject&)>& done)
    {
        XvfbSession& session = XvfbSession::shared();
        const std::unique_ptr<QProcess> program = session.start(QStringLiteral(QUORVALEN_BINARY));
        const auto window = session.findWindow(QStringLiteral("^Quorvalen( —|$)"));
        if (!window) {
            program->kill();
            program->waitForFinished(10000);
            qWarning("No window of Quorvalen appeared");
            return {};
        }
        QDeadlineTimer deadline(std::chrono::seconds(60));
        while (!done(recorded()) && !deadline.hasExpired())
            QTest::qWait(50);
        if (!session.activate(*window) || !session.sendKeys(QStringLiteral("ctrl+q")) ||
            !program->waitForFinished(30000)) {
            program->kill();
            program->waitForFinished(10000);
        }
        return recorded();
    }

    QJsonObject startUntilReaderIsRecorded() const
    {
        return startUntil([this](const QJsonObject& baselines) { return baselines.contains(pdf); });
    }

    // A change made in the window, once it has run and told nothing.
    static void changed(const AppModel& model)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!model.isApplying(), 20000);
        QCOMPARE(model.message(), std::optional<QString>());
    }

    // In the window, as a person does it: router mode on, then each extension given to its app, one change
    // after the other; then `more`, when given.
    void routeInWindow(const QList<std::pair<QString, QString>>& routes,
                       const std::function<void(AppModel&)>& more = {}) const
    {
        LiveShell shell(m_proxy);
        AppModel* const model = shell.model();
        QVERIFY(model);
        model->setIsRouterMode(true);
        for (const auto& [appID, extension] : routes) {
            model->setHandler(shell.app(appID), Target::ext(extension));
            changed(*model);
            if (QTest::currentTestFailed())
                return;
        }
        if (more)
            more(*model);
    }

    static QString recordedApp(const QJsonObject& baselines, const QString& key)
    {
        return baselines.value(key).toObject().value(QStringLiteral("bundleID")).toString();
    }

    // "Restore Original Apps and Uninstall", chosen in the settings window; what its sheet said would change.
    static QString restoreAndUninstall(const ProxyApp& proxy)
    {
        LiveShell shell(proxy);
        if (!shell.uninstallWith(QStringLiteral("resetButton")))
            return QStringLiteral("no reset button");
        if (!QTest::qWaitFor([&] { return shell.desktop->terminations == 1; }, 60000))
            return QStringLiteral("the uninstall did not end");
        if (!shell.alerts->shown.isEmpty() &&
            shell.alerts->shown.first().style != Alert::Style::Informational)
            return shell.alerts->shown.first().message;
        return shell.resetWarning;
    }

    // The type lines ("key=value") of a list's bytes.
    static QStringList typeLines(const QByteArray& bytes)
    {
        QStringList lines;
        for (const QByteArray& line : bytes.split('\n'))
            if (line.contains('=') && !line.startsWith('#'))
                lines.append(QString::fromUtf8(line));
        return lines;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(XvfbSession::shared().isReady(), qPrintable(XvfbSession::shared().error()));
        OwnBundle::install(PlistReader());
        FixtureApps::install({geditID, QStringLiteral("Gedit"), {plainText}});
        FixtureApps::install({kateID, QStringLiteral("Kate"), {plainText}});
        FixtureApps::install({viewerID, QStringLiteral("Viewer"), {png}});
        FixtureApps::install({photosID, QStringLiteral("Photos"), {png}});
        // Whatever else a start records, it records Reader for PDF: once there, the start has recorded all.
        FixtureApps::install({readerID, QStringLiteral("Reader"), {pdf}});
        FixtureApps::refreshDatabase();
        TestHome::writeFile(
            QDir(TestHome::fixtureData()).filePath(QStringLiteral("applications/mimeapps.list")),
            "[Default "
            "Applications]\ntext/plain=org.example.Gedit.desktop;\nimage/png=org.example.Viewer.desktop;\n");
    }

    // Each case starts in a home where Quorvalen never ran, with its entry installed.
    void init()
    {
        QFile::remove(GioHandlerDatabase::userList());
        QFile::remove(gnomeList());
        QFile::remove(QDir(FixtureApps::applicationsFolder()).filePath(desktopFile(codeID)));
        FixtureApps::refreshDatabase();
        QVERIFY(QDir(TestHome::localDataDir()).removeRecursively());
        QVERIFY(QDir(TestHome::portableDataDir()).removeRecursively());
        QVERIFY(QDir().mkpath(TestHome::portableDataDir()));
        // Nothing but the window itself: no introduction, no news.
        TestHome::writeFile(settingsFile(), "{\"routerIntroSeen\": true, \"whatsNewSeenVersion\": \"9999\"}");
        m_proxy = OwnEntryFixture::install();
    }

    // Router mode on and plain text routed to Kate, a new category adds ".erl .cob .f90", whose types no app
    // declares, so they follow plain text (Gedit opened them before Quorvalen), and Code, another app for
    // plain text, is installed. The next start records no app for them: the desktop answers Quorvalen. The
    // uninstall sheet counts plain text alone, and the uninstall leaves both lists and every answer as they
    // were before Quorvalen.
    void routedParent_typesThatFollowIt_getNoFirstSeenApp_andTheUninstallPinsNone()
    {
        TestHome::writeFile(GioHandlerDatabase::userList(), "# mine\n[Default Applications]\n");
        TestHome::writeFile(gnomeList(),
                            "# GNOME's own\n[Default Applications]\ntext/plain=org.example.Gedit.desktop;\n");
        const QStringList types = QStringList{plainText, markdown} + sourceTypes;
        const QStringList before = seen(types);

        const QJsonObject first =
            startUntil([this](const QJsonObject& baselines) { return baselines.contains(plainText); });
        QCOMPARE(recordedApp(first, plainText), geditID);
        routeInWindow({{kateID, QStringLiteral("txt")}}, [](AppModel& model) {
            model.addGroup(Target::Kind::FileExtension);
            model.addTargets(QStringLiteral("erl cob f90"));
        });
        QVERIFY(!QTest::currentTestFailed());
        FixtureApps::install({codeID, QStringLiteral("Code"), {plainText, text}});
        FixtureApps::refreshDatabase();

        // Code is the only app for OpenDocument text: once that is recorded, the start has recorded all.
        const QJsonObject next =
            startUntil([this](const QJsonObject& baselines) { return baselines.contains(text); });
        QCOMPARE(notAnswered(first, next), QStringList());
        for (const QString& type : sourceTypes)
            QVERIFY2(!next.contains(type), qPrintable(type));

        QCOMPARE(restoreAndUninstall(m_proxy), AppCopy::Uninstall::resetWarning(1));
        QCOMPARE(seen(types), before);
    }

    // Router mode on, plain text routed to Kate and PNG to Photos; then the data folder is lost. The next
    // start records no app for the types Quorvalen holds or that follow them, and the uninstall pins none:
    // every type opens as before Quorvalen, and the lists hold no line that was not there before.
    void dataFolderLostInRouterMode_nothingRecordedForQuorvalensTypes_andNothingPinned()
    {
        TestHome::writeFile(GioHandlerDatabase::userList(), "# mine\n[Default Applications]\n");
        TestHome::writeFile(gnomeList(),
                            "# GNOME's own\n[Default Applications]\ntext/plain=org.example.Gedit.desktop;\n");
        const QStringList types{plainText, markdown, png};
        const QStringList answersBefore = seen(types).mid(0, types.size() * 2);
        const QByteArray userBefore = bytesOf(GioHandlerDatabase::userList());
        const QByteArray gnomeBefore = bytesOf(gnomeList());

        QVERIFY(startUntilReaderIsRecorded().contains(pdf));
        routeInWindow({{kateID, QStringLiteral("txt")}, {photosID, QStringLiteral("png")}});
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(GioMime::query(png).defaultDesktopFile, desktopFile(m_proxy.bundleID));
        QVERIFY(QDir(TestHome::localDataDir()).removeRecursively());

        const QJsonObject next = startUntilReaderIsRecorded();
        QVERIFY(next.contains(pdf));
        QCOMPARE(notAnswered({}, next), QStringList());
        for (const QString& type : types)
            QVERIFY2(!next.contains(type), qPrintable(type));

        // Plain text and PNG, which Quorvalen holds with no first-seen app, go to the desktop's own choice.
        QCOMPARE(restoreAndUninstall(m_proxy), AppCopy::Uninstall::resetWarning(2));
        QCOMPARE(seen(types).mid(0, types.size() * 2), answersBefore);
        // What the lost records kept cannot come back; nothing else was added.
        for (const auto& [list, bytes] :
             {std::pair{GioHandlerDatabase::userList(), userBefore}, std::pair{gnomeList(), gnomeBefore}}) {
            for (const QString& line : typeLines(bytesOf(list)))
                QVERIFY2(typeLines(bytes).contains(line), qPrintable(line));
        }
    }

    // Quorvalen holds plain text in the user's list at its first start. It records the answer of every other
    // type and none for plain text or the types that follow it, nor for TIFF images, which no app opens;
    // router mode then sends Markdown and TIFF images to Kate. The uninstall takes Quorvalen's lines and
    // those its changes wrote out, and pins no app: plain text and Markdown open in Gedit again, from the
    // system's list, TIFF images in nothing, and the lists read as before but for Quorvalen's line.
    void heldByQuorvalenAtFirstStart_recordsOnlyWhatTheDesktopAnswers()
    {
        const QByteArray mine = "# mine\n[Default Applications]\n";
        TestHome::writeFile(GioHandlerDatabase::userList(),
                            mine + "text/plain=" + desktopFile(m_proxy.bundleID).toUtf8() + ";\n");
        const QByteArray gnome =
            "# GNOME's own\n[Default Applications]\nimage/png=org.example.Viewer.desktop;\n";
        TestHome::writeFile(gnomeList(), gnome);
        QCOMPARE(GioMime::query(plainText).defaultDesktopFile, desktopFile(m_proxy.bundleID));

        const QJsonObject first = startUntilReaderIsRecorded();
        QVERIFY(first.contains(pdf));
        QCOMPARE(notAnswered({}, first), QStringList());
        QVERIFY(!first.contains(plainText));
        QVERIFY(!first.contains(tiff));
        QCOMPARE(recordedApp(first, png), viewerID);
        routeInWindow({{kateID, QStringLiteral("md")}, {kateID, QStringLiteral("tiff")}});
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(GioMime::query(tiff).defaultDesktopFile, desktopFile(m_proxy.bundleID));

        // Plain text, which Quorvalen held, and Markdown and TIFF images, which its changes gave it.
        QCOMPARE(restoreAndUninstall(m_proxy), AppCopy::Uninstall::resetWarning(3));
        QCOMPARE(bytesOf(GioHandlerDatabase::userList()), mine);
        QCOMPARE(bytesOf(gnomeList()), gnome);
        for (const QString& desktop : {QStringLiteral("GNOME"), QStringLiteral("openbox")})
            for (const QString& type : {plainText, markdown})
                QCOMPARE(GioMime::query(type, desktop).defaultDesktopFile, desktopFile(geditID));
        QCOMPARE(GioMime::query(tiff).defaultDesktopFile, QString());
    }

private:
    ProxyApp m_proxy;
};
