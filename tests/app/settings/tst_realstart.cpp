#include "GrabCheck.h"
#include "References.h"
#include "XvfbSession.h"

#include "AppCopy.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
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

} // namespace

// The real program on a real display: Ctrl+, opens the settings on General, Ctrl+Tab shows Web links; the
// active window is titled after the tab, and each is drawn as its reference shows.
class TestSettingsRealStart : public QObject
{
    Q_OBJECT

    // The title of the active window, once it is `title` (the window manager may take a moment).
    static bool activeWindowIsTitled(const QString& title)
    {
        return QTest::qWaitFor(
            [&] {
                const std::optional<QString> name =
                    XvfbSession::shared().run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow"),
                                                                          QStringLiteral("getwindowname")});
                return name && name->trimmed() == title;
            },
            10000);
    }

    // The window's part of the screen, once it is drawn as the reference shows (or the last grab).
    static QString drawnLike(const QString& windowId, const QString& name)
    {
        const QString reference =
            QStringLiteral(QUORVALEN_TEST_DATA_DIR "/references/") + name + u'.' + QStringLiteral("png");
        QString failure;
        const bool matched = QTest::qWaitFor(
            [&] {
                // The window's own contents, by its X id (its frame and the screen around it left out).
                const QImage shot =
                    QGuiApplication::primaryScreen()->grabWindow(windowId.toULongLong()).toImage();
                if (XvfbSession::isBlank(shot)) {
                    failure = QStringLiteral("the window is blank");
                    return false;
                }
                failure = GrabCheck::check(shot, reference);
                return failure.isEmpty();
            },
            30000);
        if (const QString folder = qEnvironmentVariable("QUORVALEN_SCREENSHOT_DIR"); !folder.isEmpty())
            XvfbSession::grabScreen().save(QDir(folder).filePath(name + QStringLiteral(".png")));
        return matched ? QString() : failure;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(XvfbSession::shared().isReady(), qPrintable(XvfbSession::shared().error()));
        m_program = XvfbSession::shared().start(QStringLiteral(QUORVALEN_BINARY), {}, pinnedLook());
        QVERIFY(m_program->waitForStarted(10000));
        const auto window = XvfbSession::shared().findWindow(QStringLiteral("^Quorvalen$"));
        QVERIFY2(window, "no window titled Quorvalen appeared");
        QVERIFY(XvfbSession::shared().activate(*window));
    }

    void controlComma_opensTheSettingsOnGeneral()
    {
        XvfbSession& session = XvfbSession::shared();
        QVERIFY(session.sendKeys(QStringLiteral("ctrl+comma")));
        const auto settings =
            session.findWindow(QStringLiteral("^") + AppCopy::Preferences::general() + u'$');
        QVERIFY2(settings, "no settings window titled General appeared");
        m_settings = *settings;
        QVERIFY(activeWindowIsTitled(AppCopy::Preferences::general()));
        const QString failure = drawnLike(m_settings, QStringLiteral("realstart-general"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void controlTab_showsWebLinks()
    {
        QVERIFY(!m_settings.isEmpty());
        XvfbSession& session = XvfbSession::shared();
        QVERIFY(session.activate(m_settings));
        QVERIFY(session.sendKeys(QStringLiteral("ctrl+Tab")));
        QVERIFY(activeWindowIsTitled(AppCopy::Preferences::webLinks()));
        const QString failure = drawnLike(m_settings, QStringLiteral("realstart-weblinks"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // Ctrl+Q ends the program by itself, with status 0: a crash or a leak report on the way out fails here.
    void controlQ_endsTheProgram()
    {
        QVERIFY(m_program);
        XvfbSession& session = XvfbSession::shared();
        QVERIFY(session.activate(m_settings));
        QVERIFY(session.sendKeys(QStringLiteral("ctrl+q")));
        QVERIFY(m_program->waitForFinished(10000));
        QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_program->exitCode(), 0);
    }

    void cleanupTestCase()
    {
        if (!m_program || m_program->state() == QProcess::NotRunning)
            return;
        m_program->kill();
        m_program->waitForFinished(5000);
    }

private:
    std::unique_ptr<QProcess> m_program;
    QString m_settings;
};

QUORVALEN_DISPLAY_TEST_MAIN(TestSettingsRealStart)
#include "tst_realstart.moc"
