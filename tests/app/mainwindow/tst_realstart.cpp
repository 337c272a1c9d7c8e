#include "FixtureApps.h"
#include "GrabCheck.h"
#include "JSONFile.h"
#include "Locations.h"
#include "References.h"
#include "XvfbSession.h"

#include "FileGroup.h"
#include "Profile.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

namespace {

// The program as a person starts it on this display, with its look pinned so that screenshots repeat on any
// machine: the Fusion style without a desktop theme and only the DejaVu fonts (fonts-dejavu-core).
QProcessEnvironment pinnedLook()
{
    const QString fonts = TestHome::makeFolder(QStringLiteral("fontconfig"));
    const QString config = fonts + QStringLiteral("/fonts.conf");
    TestHome::writeFile(config,
                        QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig>\n"
                                       "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                                       "  <cachedir>%1/cache</cachedir>\n"
                                       "  <match target=\"pattern\"><edit name=\"family\" mode=\"prepend\" "
                                       "binding=\"strong\"><string>DejaVu Sans</string></edit></match>\n"
                                       "</fontconfig>\n")
                            .arg(fonts)
                            .toUtf8());
    QProcessEnvironment changes;
    changes.insert(QStringLiteral("FONTCONFIG_FILE"), config);
    changes.insert(QStringLiteral("QT_STYLE_OVERRIDE"), QStringLiteral("Fusion"));
    changes.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QString());
    changes.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1"));
    changes.insert(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("0"));
    return changes;
}

// The program's own settings file in the temporary home.
QString settingsFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("org.quorvalen.Quorvalen.json"));
}

QVariantMap readSettings()
{
    QFile file(settingsFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().toVariantMap();
}

} // namespace

// The real program on a real display, in a temporary home with fixture apps, categories and profiles: each
// stored sidebar selection opens its page, drawn as its reference shows; the quick jump reaches all types by
// keys alone.
class TestMainWindowRealStart : public QObject
{
    Q_OBJECT

    // Starts the program with the selection stored; the id of its window, once active.
    std::optional<QString> start(const QString& selection)
    {
        QDir().mkpath(QFileInfo(settingsFile()).absolutePath());
        // The sidebar's width and the window's size are those of a first start; nothing is offered.
        const QJsonObject settings{{QStringLiteral("sidebarSelection"), selection},
                                   {QStringLiteral("routerIntroSeen"), true},
                                   {QStringLiteral("whatsNewSeenVersion"), QStringLiteral("9999")}};
        TestHome::writeFile(settingsFile(), QJsonDocument(settings).toJson());
        QProcessEnvironment changes = pinnedLook();
        changes.insert(QStringLiteral("ASSOC_LOCAL_DIR"), m_local);
        changes.insert(QStringLiteral("ASSOC_PORTABLE_DIR"), m_portable);
        m_program = XvfbSession::shared().start(QStringLiteral(QUORVALEN_BINARY), {}, changes);
        if (!m_program->waitForStarted(10000))
            return std::nullopt;
        const auto window = XvfbSession::shared().findWindow(QStringLiteral("^Quorvalen$"));
        if (!window || !XvfbSession::shared().activate(*window))
            return std::nullopt;
        // The first read of the handlers arrives after the first paint; the page settles with it.
        QTest::qWait(1500);
        return window;
    }

    // Ends the program with Ctrl+Q; how it ended, when that was not by itself with status 0 (a crash or a
    // leak report on the way out).
    QString quit()
    {
        if (!m_program || m_program->state() == QProcess::NotRunning)
            return {};
        XvfbSession::shared().sendKeys(QStringLiteral("ctrl+q"));
        if (!m_program->waitForFinished(10000)) {
            m_program->kill();
            m_program->waitForFinished(5000);
            return QStringLiteral("the program did not end on Ctrl+Q");
        }
        if (m_program->exitStatus() != QProcess::NormalExit)
            return QStringLiteral("the program crashed on its way out");
        if (m_program->exitCode() != 0)
            return QStringLiteral("the program ended with status %1").arg(m_program->exitCode());
        return {};
    }

    // The window's part of the screen, once it is drawn as the reference shows (or the last grab).
    static QString drawnLike(const QString& windowId, const QString& name)
    {
        const QString reference =
            QStringLiteral(QUORVALEN_TEST_DATA_DIR "/references/") + name + u'.' + QStringLiteral("png");
        QString failure;
        const bool matched = QTest::qWaitFor(
            [&] {
                const QImage shot =
                    QGuiApplication::primaryScreen()->grabWindow(windowId.toULongLong()).toImage();
                if (XvfbSession::isBlank(shot)) {
                    failure = QStringLiteral("the window is blank");
                    return false;
                }
                failure = GrabCheck::check(shot, reference);
                return failure.isEmpty();
            },
            10000);
        if (const QString folder = qEnvironmentVariable("QUORVALEN_SCREENSHOT_DIR"); !folder.isEmpty())
            XvfbSession::grabScreen().save(QDir(folder).filePath(name + QStringLiteral(".png")));
        return matched ? QString() : failure;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(XvfbSession::shared().isReady(), qPrintable(XvfbSession::shared().error()));
        FixtureApps::install({QStringLiteral("org.example.Editor"),
                              QStringLiteral("Editor"),
                              {QStringLiteral("text/plain"), QStringLiteral("text/markdown")}});
        FixtureApps::install({QStringLiteral("org.example.Viewer"),
                              QStringLiteral("Viewer"),
                              {QStringLiteral("application/pdf"), QStringLiteral("image/png")}});
        FixtureApps::refreshDatabase();
        m_local = TestHome::makeFolder(QStringLiteral("local"));
        m_portable = TestHome::makeFolder(QStringLiteral("portable"));
        const Locations locations(m_local, m_portable);
        QVERIFY(JSONFile::save(
            QList<FileGroup>{
                FileGroup{QStringLiteral("notes"),
                          QStringLiteral("Notes"),
                          Target::Kind::FileExtension,
                          {Target::ext(QStringLiteral("txt")), Target::ext(QStringLiteral("md"))}},
                FileGroup{QStringLiteral("docs"),
                          QStringLiteral("Docs"),
                          Target::Kind::FileExtension,
                          {Target::ext(QStringLiteral("pdf")), Target::ext(QStringLiteral("png"))}}},
            locations.groupsFile()));
        QVERIFY(JSONFile::save(QList<Profile>{Profile{QStringLiteral("work"),
                                                      QStringLiteral("Work"),
                                                      {ProfileEntry(Target::ext(QStringLiteral("txt")))}}},
                               locations.profilesFile()));
    }

    void storedSelection_opensItsPage_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("reference");
        QTest::newRow("home") << QStringLiteral("dashboard") << QStringLiteral("realstart-home");
        QTest::newRow("all types") << QStringLiteral("allTypes") << QStringLiteral("realstart-alltypes");
        QTest::newRow("category") << QStringLiteral("group:notes") << QStringLiteral("realstart-category");
        QTest::newRow("app") << QStringLiteral("app:org.example.Editor") << QStringLiteral("realstart-app");
        QTest::newRow("profile") << QStringLiteral("profile:work") << QStringLiteral("realstart-profile");
    }
    void storedSelection_opensItsPage()
    {
        QFETCH(QString, selection);
        QFETCH(QString, reference);
        const std::optional<QString> window = start(selection);
        QVERIFY2(window, "no window titled Quorvalen appeared");
        const QString failure = drawnLike(*window, reference);
        const QString ended = quit();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(ended.isEmpty(), qPrintable(ended));
    }

    // From home: Ctrl+P, letters of an extension, Down, Return: all types, filtered to it, and remembered.
    void jumpFromHome_toAType()
    {
        const std::optional<QString> window = start(QStringLiteral("dashboard"));
        QVERIFY2(window, "no window titled Quorvalen appeared");
        XvfbSession& session = XvfbSession::shared();
        QVERIFY(session.sendKeys(QStringLiteral("ctrl+p")));
        QTest::qWait(300);
        QVERIFY(session.run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                        QStringLiteral("60"), QStringLiteral("pd")}));
        QVERIFY(session.sendKeys(QStringLiteral("Down")));
        QVERIFY(session.sendKeys(QStringLiteral("Return")));
        const bool stored = QTest::qWaitFor(
            [] {
                return readSettings().value(QStringLiteral("sidebarSelection")) == QStringLiteral("allTypes");
            },
            10000);
        // The palette closes and the page is rebuilt on the turns after the jump.
        QTest::qWait(1500);
        const QString failure = drawnLike(*window, QStringLiteral("realstart-alltypes-filtered"));
        const QString ended = quit();
        QVERIFY(stored);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(ended.isEmpty(), qPrintable(ended));
    }

    void cleanup() { quit(); }

private:
    std::unique_ptr<QProcess> m_program;
    QString m_local;
    QString m_portable;
};

QUORVALEN_DISPLAY_TEST_MAIN(TestMainWindowRealStart)
#include "tst_realstart.moc"
