#include "support/AppModelProbe.h"
#include "support/Changes.h"
#include "support/LiveModel.h"
#include "support/ModelDoubles.h"

#include "AppModel.h"
#include "FixtureApps.h"
#include "GioHandlerDatabase.h"
#include "GioMime.h"
#include "LinuxPlatform.h"
#include "LoginItem.h"
#include "OwnBundle.h"
#include "OwnEntryFixture.h"
#include "PlistReader.h"
#include "Profile.h"
#include "TestHome.h"

#include <QFile>
#include <QHash>
#include <QTest>

// A profile gives several types to Player at once: some had lines of their own in the user's lists, some had
// none, and the lines the change writes for one type stand above those of another. Whatever the order of the
// types, the change's Undo leaves both lists byte for byte as they were, every line back between the lines it
// stood between, and `gio mime`, in this GNOME session and in a bare window manager's session, answers for
// every type as before.
class TestUndoOfSeveralTypes : public QObject
{
    Q_OBJECT

    // The app the profile gives the types to: GIO names another one for the types that have no line.
    const QString playerID = QStringLiteral("org.example.Player");
    const QHash<QString, QString> typeOf{{QStringLiteral("md"), QStringLiteral("text/markdown")},
                                         {QStringLiteral("py"), QStringLiteral("text/x-python")},
                                         {QStringLiteral("sh"), QStringLiteral("application/x-shellscript")},
                                         {QStringLiteral("txt"), QStringLiteral("text/plain")},
                                         {QStringLiteral("csv"), QStringLiteral("text/csv")},
                                         {QStringLiteral("c"), QStringLiteral("text/x-csrc")},
                                         {QStringLiteral("js"), QStringLiteral("application/javascript")},
                                         {QStringLiteral("log"), QStringLiteral("text/x-log")}};
    ProxyApp m_proxy;

    static QString gnomeList() { return GioHandlerDatabase::desktopSpecificLists().first(); }

    // What `gio mime` says opens each type in this GNOME session and in a bare window manager's session, and
    // the bytes of both lists.
    QStringList seen(const QStringList& extensions) const
    {
        QStringList lines;
        for (const QString& extension : extensions)
            for (const QString& desktop : {QStringLiteral("GNOME"), QStringLiteral("openbox")})
                lines.append(typeOf.value(extension) + QStringLiteral(" in ") + desktop +
                             QStringLiteral(": ") +
                             GioMime::query(typeOf.value(extension), desktop).defaultDesktopFile);
        for (const QString& list : {GioHandlerDatabase::userList(), gnomeList()})
            lines.append(list + QStringLiteral(":\n") +
                         QString::fromUtf8(Changes::bytesOf(list).value_or("(none)")));
        return lines;
    }

private Q_SLOTS:
    void initTestCase()
    {
        OwnBundle::install(PlistReader());
        QStringList types = typeOf.values();
        types.append({QStringLiteral("application/pdf"), QStringLiteral("video/mp4")});
        for (const QString& id :
             {QStringLiteral("org.example.Writer"), QStringLiteral("org.example.Notes"), playerID})
            FixtureApps::install({id, id.section(u'.', -1), types});
        FixtureApps::refreshDatabase();
        m_proxy = OwnEntryFixture::install();
    }

    void undo_putsEveryLineBackInItsPlace_data()
    {
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("gnome");
        // Markdown's line stands between two others; the change adds the types' associations above it.
        const QByteArray addedFirst("[Added Associations]\nimage/png=org.example.Viewer.desktop;\n\n"
                                    "[Default Applications]\napplication/pdf=org.example.Viewer.desktop;\n"
                                    "text/markdown=org.example.Writer.desktop;\n"
                                    "video/mp4=org.example.Player.desktop;\n");
        QStringList order{QStringLiteral("md"), QStringLiteral("py"), QStringLiteral("sh")};
        do {
            QTest::addRow("Added Associations first: %s", qPrintable(order.join(u' ')))
                << order << addedFirst << QByteArray();
        } while (std::next_permutation(order.begin(), order.end()));

        // GNOME's own list names several of eight types, its group ended by a blank line; the change takes
        // their defaults out of it.
        const QByteArray user("# mine\n[Default Applications]\ntext/plain=org.example.Writer.desktop;\n"
                              "text/csv=org.example.Writer.desktop;\n");
        const QByteArray gnome("# GNOME's own\n[Default Applications]\n"
                               "application/x-shellscript=org.example.Writer.desktop;\n"
                               "application/pdf=org.example.Viewer.desktop;\n"
                               "text/x-python=org.example.Writer.desktop;\n"
                               "text/markdown=org.example.Writer.desktop;\n"
                               "text/x-log=org.example.Writer.desktop;\n"
                               "video/mp4=org.example.Player.desktop;\n\n"
                               "[Added Associations]\ntext/markdown=org.example.Writer.desktop;\n");
        const QStringList eight = QStringLiteral("md py sh txt csv c js log").split(u' ');
        QStringList reversed = eight;
        std::reverse(reversed.begin(), reversed.end());
        const QStringList shuffled = QStringLiteral("c md txt log sh js csv py").split(u' ');
        for (const QStringList& types : {eight, reversed, shuffled})
            QTest::addRow("GNOME's own list, eight types: %s", qPrintable(types.join(u' ')))
                << types << user << gnome;
    }
    void undo_putsEveryLineBackInItsPlace()
    {
        QFETCH(QStringList, extensions);
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, gnome);
        QFile::remove(gnomeList());
        TestHome::writeFile(GioHandlerDatabase::userList(), user);
        if (!gnome.isEmpty())
            TestHome::writeFile(gnomeList(), gnome);
        QVERIFY(GioMime::waitForDefault(QStringLiteral("text/markdown"),
                                        QStringLiteral("org.example.Writer.desktop")));
        const QStringList before = seen(extensions);
        for (const QString& extension : std::as_const(extensions))
            QVERIFY(GioMime::query(typeOf.value(extension)).defaultDesktopFile !=
                    playerID + QStringLiteral(".desktop"));
        const auto model = startNextRun(m_proxy);
        const AppRef player = *AppModelProbe::env(*model).registry()->application(playerID);

        Profile profile{QStringLiteral("player"), QStringLiteral("Player"), {}};
        for (const QString& extension : std::as_const(extensions))
            profile.entries.append(ProfileEntry(Target::ext(extension), Runner(player)));
        model->apply(profile);
        QVERIFY(Changes::waitForRefresh(*model, 20000));
        QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
        for (const QString& extension : std::as_const(extensions))
            QCOMPARE(GioMime::query(typeOf.value(extension)).defaultDesktopFile,
                     playerID + QStringLiteral(".desktop"));

        model->revertLast();
        QVERIFY(Changes::waitForRefresh(*model, 20000));
        QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
        QCOMPARE(seen(extensions), before);
        QVERIFY(model->recentChanges().isEmpty());
    }
};

QUORVALEN_TEST_MAIN_ON_DESKTOP(TestUndoOfSeveralTypes, QStringLiteral("GNOME"))
#include "tst_undoofseveraltypes.moc"
