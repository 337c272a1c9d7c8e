#include "FixtureApps.h"
#include "GioHandlerDatabase.h"
#include "GioMime.h"
#include "LiveShell.h"
#include "OwnBundle.h"
#include "OwnEntryFixture.h"
#include "PlistReader.h"
#include "Profile.h"
#include "TestHome.h"
#include "WidgetTestMain.h"

#include <QFileInfo>
#include <QTest>

// "Restore Original Apps and Uninstall" after one change over several types, chosen in the settings window as
// the shell builds it. The user's list has its Added Associations before its defaults, and Markdown's line
// stands between two others there; Python and shell scripts have no line of their own. The change gives all
// three to Player, writing their associations above Markdown's line. The restore hands each type back in
// turn, and every line goes back between the lines it stood between: the list reads as it did, byte for byte,
// and both sessions open each type as before.
class TestRestoreOfSeveralTypes : public QObject
{
    Q_OBJECT

    const QString playerID = QStringLiteral("org.example.Player");
    const QStringList types{QStringLiteral("text/markdown"), QStringLiteral("text/x-python"),
                            QStringLiteral("application/x-shellscript")};
    ProxyApp m_proxy;

    QStringList seen() const
    {
        return GioMime::seenBy(types, {QStringLiteral("GNOME"), QStringLiteral("openbox")},
                               {GioHandlerDatabase::userList()});
    }

private Q_SLOTS:
    void initTestCase()
    {
        OwnBundle::install(PlistReader());
        QStringList handled = types;
        handled.append({QStringLiteral("application/pdf"), QStringLiteral("video/mp4")});
        for (const QString& id :
             {QStringLiteral("org.example.Writer"), QStringLiteral("org.example.Notes"), playerID})
            FixtureApps::install({id, id.section(u'.', -1), handled});
        FixtureApps::refreshDatabase();
        TestHome::writeFile(GioHandlerDatabase::userList(),
                            "[Added Associations]\nimage/png=org.example.Viewer.desktop;\n\n"
                            "[Default Applications]\napplication/pdf=org.example.Writer.desktop;\n"
                            "text/markdown=org.example.Writer.desktop;\n"
                            "video/mp4=org.example.Player.desktop;\n");
        if (!GioMime::waitForDefault(types.first(), QStringLiteral("org.example.Writer.desktop")))
            qFatal("GIO did not follow the starting list");
        m_proxy = OwnEntryFixture::install();
    }

    void restore_putsEveryLineBackInItsPlace()
    {
        const QStringList before = seen();
        for (const QString& type : types)
            QVERIFY(GioMime::query(type).defaultDesktopFile != playerID + QStringLiteral(".desktop"));
        LiveShell shell(m_proxy);
        AppModel* const model = shell.model();
        QVERIFY(model);
        const AppRef player = shell.app(playerID);
        Profile profile{QStringLiteral("player"), QStringLiteral("Player"), {}};
        for (const QString& extension : {QStringLiteral("md"), QStringLiteral("py"), QStringLiteral("sh")})
            profile.entries.append(ProfileEntry(Target::ext(extension), Runner(player)));
        model->apply(profile);
        QTRY_VERIFY_WITH_TIMEOUT(!model->isApplying(), 20000);
        QCOMPARE(model->message(), std::optional<QString>());
        for (const QString& type : types)
            QCOMPARE(GioMime::query(type).defaultDesktopFile, playerID + QStringLiteral(".desktop"));

        QVERIFY(shell.uninstallWith(QStringLiteral("resetButton")));
        QTRY_COMPARE_WITH_TIMEOUT(shell.desktop->terminations, 1, 30000);

        QCOMPARE(seen(), before);
    }
};

QUORVALEN_WIDGET_TEST_MAIN_ON_DESKTOP(TestRestoreOfSeveralTypes, QStringLiteral("GNOME"))
#include "tst_restoreofseveraltypes.moc"
