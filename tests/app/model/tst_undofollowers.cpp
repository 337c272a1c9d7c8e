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

#include <algorithm>

// A profile gives plain text and types that follow it to one app: Markdown, CSV, logs, C sources and
// JavaScript have no line of their own in the lists and open as plain text does. Whatever the order of its
// types, the change's Undo leaves both lists byte for byte as they were, and `gio mime`, in this GNOME
// session and in a bare window manager's session, answers for every type as before: nothing is pinned to the
// profile's app because the change's own plain-text write made a later type answer it.
class TestUndoFollowers : public QObject
{
    Q_OBJECT

    const QString writerID = QStringLiteral("org.example.Writer");
    const QString notesID = QStringLiteral("org.example.Notes");
    const QString text = QStringLiteral("text/plain");
    // The types of the extensions the rows name.
    const QHash<QString, QString> typeOf{{QStringLiteral("txt"), text},
                                         {QStringLiteral("md"), QStringLiteral("text/markdown")},
                                         {QStringLiteral("csv"), QStringLiteral("text/csv")},
                                         {QStringLiteral("log"), QStringLiteral("text/x-log")},
                                         {QStringLiteral("c"), QStringLiteral("text/x-csrc")},
                                         {QStringLiteral("js"), QStringLiteral("application/javascript")}};
    ProxyApp m_proxy;
    // What each set of types looked like before any change, from the same starting lists.
    QHash<QString, QStringList> m_before;

    static QString desktopFile(const QString& id) { return id + QStringLiteral(".desktop"); }

    QStringList typesOf(const QStringList& extensions) const
    {
        QStringList types;
        for (const QString& extension : extensions)
            types.append(typeOf.value(extension));
        types.sort();
        return types;
    }

    // What `gio mime` says opens each type in this GNOME session and in a bare window manager's session, and
    // the bytes of both lists. (xdg-mime agrees with GIO on such lists: the other tests of undo ask both.)
    static QStringList seen(const QStringList& types)
    {
        QStringList lines;
        for (const QString& type : types)
            for (const QString& desktop : {QStringLiteral("GNOME"), QStringLiteral("openbox")})
                lines.append(type + QStringLiteral(" in ") + desktop + QStringLiteral(": ") +
                             GioMime::query(type, desktop).defaultDesktopFile);
        for (const QString& list :
             {GioHandlerDatabase::userList(), GioHandlerDatabase::desktopSpecificLists().first()})
            lines.append(list + QStringLiteral(": ") +
                         QString::fromUtf8(Changes::bytesOf(list).value_or("(none)")));
        return lines;
    }

    // Plain text opens in Writer and nothing else has a line, written behind the desktop's back, once GIO
    // follows the list.
    void startFromPlainTextInWriter() const
    {
        QFile::remove(GioHandlerDatabase::desktopSpecificLists().first());
        TestHome::writeFile(GioHandlerDatabase::userList(),
                            "# mine\n[Default Applications]\ntext/plain=org.example.Writer.desktop;\n");
        if (!GioMime::waitForDefault(text, desktopFile(writerID)))
            qFatal("GIO did not follow the starting list");
    }

    // A model over a fresh live environment, as a new start of the program makes it.
    std::unique_ptr<AppModel> start() const { return startNextRun(m_proxy); }

private Q_SLOTS:
    void initTestCase()
    {
        OwnBundle::install(PlistReader());
        for (const QString& id : {writerID, notesID})
            FixtureApps::install({id, id.section(u'.', -1), {text, QStringLiteral("text/markdown")}});
        FixtureApps::refreshDatabase();
        m_proxy = OwnEntryFixture::install();
    }

    void undoOfATypeAndTheTypesThatFollowIt_isExact_data()
    {
        QTest::addColumn<QStringList>("extensions");
        for (const char* set : {"csv log md txt", "c txt", "js txt"}) {
            QStringList order = QString::fromLatin1(set).split(u' ');
            do {
                QTest::newRow(qPrintable(order.join(u' '))) << order;
            } while (std::next_permutation(order.begin(), order.end()));
        }
    }
    void undoOfATypeAndTheTypesThatFollowIt_isExact()
    {
        QFETCH(QStringList, extensions);
        const QStringList types = typesOf(extensions);
        startFromPlainTextInWriter();
        const QString key = types.join(u' ');
        if (!m_before.contains(key))
            m_before.insert(key, seen(types));
        const auto model = start();
        const AppRef notes = *AppModelProbe::env(*model).registry()->application(notesID);

        Profile profile{QStringLiteral("notes"), QStringLiteral("Notes"), {}};
        for (const QString& extension : std::as_const(extensions))
            profile.entries.append(ProfileEntry(Target::ext(extension), Runner(notes)));
        model->apply(profile);
        QVERIFY(Changes::waitForRefresh(*model, 20000));
        QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
        for (const QString& type : types)
            QCOMPARE(GioMime::query(type).defaultDesktopFile, desktopFile(notesID));

        model->revertLast();
        QVERIFY(Changes::waitForRefresh(*model, 20000));
        QVERIFY2(!model->message(), qPrintable(model->message().value_or(QString())));
        QCOMPARE(seen(types), m_before.value(key));
        QVERIFY(model->recentChanges().isEmpty());
    }
};

QUORVALEN_TEST_MAIN_ON_DESKTOP(TestUndoFollowers, QStringLiteral("GNOME"))
#include "tst_undofollowers.moc"
