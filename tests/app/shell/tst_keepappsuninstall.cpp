#include "AppCopy.h"
#include "FixtureApps.h"
#include "GioMime.h"
#include "LiveShell.h"
#include "OwnBundle.h"
#include "OwnEntryFixture.h"
#include "PlistReader.h"
#include "WidgetTestMain.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

// "Keep Current Apps and Uninstall", chosen in the settings window as the shell builds it, over the live
// desktop of the test home. Quorvalen holds plain text because Notes, which it was given to, does not declare
// it (router mode off); Markdown because router mode sends it through Quorvalen to Editor; CSV because it was
// left without an app. Once Quorvalen's entry is gone, plain text and Markdown still open in Notes and
// Editor, and the last message names CSV, which the desktop now gives to an app of its choosing.
class TestKeepAppsUninstall : public QObject
{
    Q_OBJECT

    const QString editorID = QStringLiteral("org.example.Editor");
    const QString notesID = QStringLiteral("org.example.Notes");
    const QString plainText = QStringLiteral("text/plain");
    const QString markdown = QStringLiteral("text/markdown");
    const QString csv = QStringLiteral("text/csv");

    ProxyApp m_proxy;

    static QString desktopFile(const QString& id) { return id + QStringLiteral(".desktop"); }

    static void setDefault(const QString& type, const QString& desktopFile)
    {
        QCOMPARE(QProcess::execute(QStringLiteral("gio"), {QStringLiteral("mime"), type, desktopFile}), 0);
    }

    // A change made in the window, once it has run and told nothing.
    static void changed(const AppModel& model)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!model.isApplying(), 10000);
        QCOMPARE(model.message(), std::optional<QString>());
    }

private Q_SLOTS:
    void initTestCase()
    {
        OwnBundle::install(PlistReader());
        FixtureApps::install({editorID, QStringLiteral("Editor"), {plainText, markdown, csv}});
        FixtureApps::install({notesID, QStringLiteral("Notes"), {markdown}});
        FixtureApps::refreshDatabase();
        setDefault(plainText, desktopFile(editorID));
        setDefault(markdown, desktopFile(notesID));
        m_proxy = OwnEntryFixture::install();
    }

    void keep_routedTypesStayWithTheirApps_theUnroutedOneIsNamed()
    {
        LiveShell shell(m_proxy);
        AppModel* const model = shell.model();
        QVERIFY(model);

        // Router mode off: Notes does not declare plain text, so Quorvalen holds it and forwards it there.
        model->setHandler(shell.app(notesID), Target::ext(QStringLiteral("txt")));
        changed(*model);
        model->clearHandler(Target::ext(QStringLiteral("csv")));
        changed(*model);
        model->setIsRouterMode(true);
        model->setHandler(shell.app(editorID), Target::ext(QStringLiteral("md")));
        changed(*model);
        for (const QString& type : {plainText, markdown, csv})
            QCOMPARE(GioMime::query(type).defaultDesktopFile, desktopFile(m_proxy.bundleID));

        QVERIFY(shell.uninstallWith(QStringLiteral("keepButton")));
        QTRY_COMPARE_WITH_TIMEOUT(shell.desktop->terminations, 1, 30000);

        // Quorvalen's entry is gone, and the desktop's own tool names the routed apps.
        QVERIFY(!QFileInfo::exists(m_proxy.url.toLocalFile()));
        QCOMPARE(GioMime::query(plainText).defaultDesktopFile, desktopFile(notesID));
        QCOMPARE(GioMime::query(markdown).defaultDesktopFile, desktopFile(editorID));
        QCOMPARE(GioMime::query(csv).defaultDesktopFile, desktopFile(editorID));

        KeepReport leftToTheDesktop;
        leftToTheDesktop.unrouted = {csv};
        const QList<Alert> expected{{Alert::Style::Warning,
                                     AppCopy::Uninstall::doneTitle(),
                                     AppCopy::Uninstall::bundleNotTrashed(ProgramCopy::running()) +
                                         QStringLiteral("\n\n") +
                                         AppCopy::Uninstall::keptIncomplete(leftToTheDesktop),
                                     {}}};
        QCOMPARE(shell.alerts->shown, expected);
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestKeepAppsUninstall)
#include "tst_keepappsuninstall.moc"
