#include "FixtureApps.h"
#include "GioHandlerDatabase.h"
#include "GioMime.h"
#include "LiveShell.h"
#include "OwnBundle.h"
#include "OwnEntryFixture.h"
#include "PlistReader.h"
#include "TestHome.h"
#include "WidgetTestMain.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

// "Restore Original Apps and Uninstall", chosen in the settings window as the shell builds it, over the live
// desktop of a GNOME session in the test home. Before Quorvalen, GNOME's own list named the app of plain
// text, and the system's list that of Markdown; the user's own list named neither. Quorvalen gives both to
// another app, and the uninstall hands them back: GNOME's line comes back where it stood, and nothing is
// pinned in the list every session of the user shares, so this session and one of a bare window manager open
// both types as they did before Quorvalen, and both lists read as they did, byte for byte.
class TestRestoreAppsUninstall : public QObject
{
    Q_OBJECT

    const QString writerID = QStringLiteral("org.example.Writer");
    const QString notesID = QStringLiteral("org.example.Notes");
    const QString plainText = QStringLiteral("text/plain");
    const QString markdown = QStringLiteral("text/markdown");
    const QString otherSession = QStringLiteral("openbox");

    ProxyApp m_proxy;

    static QString desktopFile(const QString& id) { return id + QStringLiteral(".desktop"); }
    static QString gnomeList() { return GioHandlerDatabase::desktopSpecificLists().first(); }

    // What both sessions find: the default of both types as both tools tell it, and the bytes of both lists.
    QStringList seen() const
    {
        return GioMime::seenBy({plainText, markdown}, {QStringLiteral("GNOME"), otherSession},
                               {GioHandlerDatabase::userList(), gnomeList()});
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
        QCOMPARE(QFileInfo(gnomeList()).fileName(), QStringLiteral("gnome-mimeapps.list"));
        OwnBundle::install(PlistReader());
        FixtureApps::install({writerID, QStringLiteral("Writer"), {plainText, markdown}});
        FixtureApps::install({notesID, QStringLiteral("Notes"), {plainText, markdown}});
        FixtureApps::refreshDatabase();
        TestHome::writeFile(
            QDir(TestHome::fixtureData()).filePath(QStringLiteral("applications/mimeapps.list")),
            "[Default Applications]\ntext/markdown=org.example.Notes.desktop;\n");
        TestHome::writeFile(gnomeList(),
                            "# GNOME's own\n[Default Applications]\nimage/png=org.example.Notes.desktop;\n"
                            "text/plain=org.example.Notes.desktop;\n");
        TestHome::writeFile(GioHandlerDatabase::userList(),
                            "# mine\n[Default Applications]\nimage/png=org.example.Writer.desktop;\n");
        if (!GioMime::waitForDefault(plainText, desktopFile(notesID)) ||
            !GioMime::waitForDefault(markdown, desktopFile(notesID)))
            qFatal("GIO did not follow the starting lists");
        m_proxy = OwnEntryFixture::install();
    }

    void restore_putsEveryListBackAsItWasBeforeQuorvalen()
    {
        const QStringList before = seen();
        LiveShell shell(m_proxy);
        AppModel* const model = shell.model();
        QVERIFY(model);
        const AppRef writer = shell.app(writerID);

        model->setHandler(writer, Target::ext(QStringLiteral("txt")));
        changed(*model);
        model->setHandler(writer, Target::ext(QStringLiteral("md")));
        changed(*model);
        for (const QString& type : {plainText, markdown})
            QCOMPARE(GioMime::query(type).defaultDesktopFile, desktopFile(writerID));

        QVERIFY(shell.uninstallWith(QStringLiteral("resetButton")));
        QTRY_COMPARE_WITH_TIMEOUT(shell.desktop->terminations, 1, 30000);

        QVERIFY(!QFileInfo::exists(m_proxy.url.toLocalFile()));
        QCOMPARE(seen(), before);
    }
};

QUORVALEN_WIDGET_TEST_MAIN_ON_DESKTOP(TestRestoreAppsUninstall, QStringLiteral("GNOME"))
#include "tst_restoreappsuninstall.moc"
