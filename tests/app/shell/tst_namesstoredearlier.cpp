#include "AppCopy.h"
#include "AppModelProbe.h"
#include "AppPickerList.h"
#include "AppPickerModel.h"
#include "DashboardView.h"
#include "FixtureApps.h"
#include "GioHandlerDatabase.h"
#include "GioMime.h"
#include "GroupDetailView.h"
#include "HomeSection.h"
#include "HomeTile.h"
#include "JSONFile.h"
#include "LiveShell.h"
#include "OwnBundle.h"
#include "OwnEntryFixture.h"
#include "PlistReader.h"
#include "Popover.h"
#include "TestHome.h"
#include "TypeList.h"
#include "WidgetTestMain.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QThread>

// Homes as the version before this one left them: it knew .p12 files by application/pkcs12, the one of their
// two names (each the other's alias) the desktop gives no file, and stored its routes, first-seen apps and
// records under that name. Router mode is on; CertA opened .p12 files when Quorvalen first saw them, and a
// profile then gave them to CertB, which the desktop took as it is, or to CertC and then to CertD, which
// declare no such type, so Quorvalen holds application/x-pkcs12, the name the desktop gives them, and
// forwards them by a route. Started on such a home, this version reads what was stored under the name the
// desktop reads now: All Types shows .p12 under the app it opens in, with CertA to go back to; the undo of
// the last change sends .p12 to CertC again; the uninstall hands .p12 back to CertA, or leaves it where it
// is, as the user chooses.
class TestNamesStoredEarlier : public QObject
{
    Q_OBJECT

    const QString certA = QStringLiteral("org.example.CertA");
    const QString certB = QStringLiteral("org.example.CertB");
    const QString certC = QStringLiteral("org.example.CertC");
    const QString certD = QStringLiteral("org.example.CertD");
    const QString pkcs12 = QStringLiteral("application/pkcs12");
    const QString xPkcs12 = QStringLiteral("application/x-pkcs12");
    const QString givenToB = QStringLiteral("p12-given-to-certb");
    const QString routedTwice = QStringLiteral("p12-routed-to-certc-then-certd");
    ProxyApp m_proxy;

    static QString desktopFile(const QString& id) { return id + QStringLiteral(".desktop"); }

    // Copies each file of the fixture folder `source` into `target`, over what is there.
    static void copyFolder(const QString& source, const QString& target)
    {
        QDirIterator files(source, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        if (!files.hasNext())
            qFatal("missing fixture folder %s", qPrintable(source));
        while (files.hasNext()) {
            const QString file = files.next();
            QFile in(file);
            if (!in.open(QIODevice::ReadOnly))
                qFatal("cannot read fixture %s", qPrintable(file));
            TestHome::writeFile(target + u'/' + QDir(source).relativeFilePath(file), in.readAll());
        }
    }

    // The home as the earlier version left it (a folder of fixtures/earlier-names), Quorvalen's entry
    // registered.
    void startFrom(const QString& home)
    {
        const QString fixture = QStringLiteral(QUORVALEN_TEST_DATA_DIR "/fixtures/earlier-names/") + home;
        QVERIFY(QDir(TestHome::localDataDir()).removeRecursively());
        QVERIFY(QDir(TestHome::portableDataDir()).removeRecursively());
        copyFolder(fixture + QStringLiteral("/local"), TestHome::localDataDir());
        copyFolder(fixture + QStringLiteral("/config"), TestHome::configHome());
        m_proxy = OwnEntryFixture::install();
        const QString holder = home == routedTwice ? m_proxy.bundleID : certB;
        QVERIFY(GioMime::waitForDefault(xPkcs12, desktopFile(holder)));
    }

    // The app the desktop opens a .p12 file with, as a file manager opens it.
    QString p12OpensIn() const
    {
        const QString file = TestHome::makeFolder(QStringLiteral("files")) + QStringLiteral("/key.p12");
        TestHome::writeFile(file, "no magic in here\n");
        const QStringList apps{certA, certB, certC, certD};
        QList<qsizetype> before;
        for (const QString& id : apps)
            before.append(FixtureApps::recordedLaunches(id).size());
        if (QProcess::execute(QStringLiteral("gio"), {QStringLiteral("open"), file}) != 0)
            return QStringLiteral("(gio open failed)");
        QDeadlineTimer deadline(10000);
        do {
            for (qsizetype i = 0; i < apps.size(); ++i)
                if (FixtureApps::recordedLaunches(apps[i]).size() > before[i])
                    return apps[i];
            QThread::msleep(20);
        } while (!deadline.hasExpired());
        return QStringLiteral("(none)");
    }

    // The heading of the section the line of `extension` is under, in the list the page shows.
    static QString headingOf(const TypeList& list, const QString& extension)
    {
        QString heading;
        for (int line = 0; line < list.lines()->lineCount(); ++line) {
            const TypeListModel::Line& each = list.lines()->line(line);
            if (each.kind == TypeListModel::LineKind::Heading)
                heading = each.text;
            else if (each.kind == TypeListModel::LineKind::Item && each.id.contains(extension))
                return heading;
        }
        return QStringLiteral("(not listed)");
    }

    // The list of the All Types page, shown as a person shows it; none when it is not there.
    static TypeList* allTypes(LiveShell& shell)
    {
        shell.clickSidebarLine(AppCopy::Sidebar::allTypes());
        auto* page = shell.delegate().mainWindow()->findChild<GroupDetailView*>();
        return page && !QTest::currentTestFailed() ? page->list() : nullptr;
    }

    // A click on the app of the line whose id holds `extension`, as a person opens its app picker.
    static AppPickerList* openPicker(TypeList& list, const QString& extension)
    {
        int element = 0;
        while (element < list.elementCount() && !list.elementId(element).contains(extension))
            ++element;
        const QRect line = list.elementRect(element);
        if (!line.isValid())
            return nullptr;
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(line.right() - 40, line.center().y()));
        Popover* popover = list.picker();
        if (!popover || !QTest::qWaitForWindowExposed(popover))
            return nullptr;
        return qobject_cast<AppPickerList*>(popover->content());
    }

private Q_SLOTS:
    void initTestCase()
    {
        OwnBundle::install(PlistReader());
        for (const QString& id : {certA, certB})
            FixtureApps::install({id, id.section(u'.', -1), {pkcs12, xPkcs12}});
        for (const QString& id : {certC, certD})
            FixtureApps::install({id, id.section(u'.', -1), {}});
        FixtureApps::refreshDatabase();
    }

    void allTypes_showP12WhereItOpensWithItsFirstSeenApp_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("opensIn");
        QTest::newRow("given to CertB") << givenToB << certB;
        QTest::newRow("routed to CertC, then to CertD") << routedTwice << certD;
    }
    void allTypes_showP12WhereItOpensWithItsFirstSeenApp()
    {
        QFETCH(QString, home);
        QFETCH(QString, opensIn);
        startFrom(home);
        if (QTest::currentTestFailed())
            return;
        LiveShell shell(m_proxy);
        AppModel* const model = shell.model();
        QVERIFY(model);
        TypeList* list = allTypes(shell);
        QVERIFY(list);
        QTRY_COMPARE_WITH_TIMEOUT(headingOf(*list, QStringLiteral("p12")), opensIn.section(u'.', -1), 10000);

        AppPickerList* picker = openPicker(*list, QStringLiteral("p12"));
        QVERIFY(picker);
        QVERIFY(picker->model()->current());
        QCOMPARE(picker->model()->current()->bundleID, opensIn);
        auto* restore = picker->findChild<QWidget*>(QStringLiteral("restoreDefault"));
        QVERIFY(restore);
        QCOMPARE(restore->findChild<QLabel*>()->text(),
                 AppCopy::Picker::revertToDefault(QStringLiteral("CertA")));

        // No other app is recorded as the one .p12 files first opened in, on disk either.
        QCOMPARE(AppModelProbe::env(*model).baselines()->all().value(xPkcs12).bundleID, certA);
        const auto recorded = JSONFile::read(TestHome::localDataDir() + QStringLiteral("/baselines.json"));
        QVERIFY(recorded && !recorded->contains(opensIn.toUtf8()));
    }

    // The earlier version's last change, from one route to another, undone on the home page: .p12 files go
    // where they went before it, and the list says so.
    void undo_ofTheEarlierVersionsLastChange_routesP12AsBefore()
    {
        startFrom(routedTwice);
        if (QTest::currentTestFailed())
            return;
        LiveShell shell(m_proxy);
        AppModel* const model = shell.model();
        QVERIFY(model);
        auto* home = shell.delegate().mainWindow()->findChild<DashboardView*>();
        QVERIFY(home);
        QTRY_VERIFY(!home->recentChangesSection()->tiles().isEmpty());
        QWidget* undo = static_cast<HomeTile*>(home->recentChangesSection()->tiles().first())->accessory();
        QVERIFY(undo);
        QTest::mouseClick(undo, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!model->isApplying(), 10000);
        QCOMPARE(model->message(), std::optional<QString>());

        QCOMPARE(GioMime::query(xPkcs12).defaultDesktopFile, desktopFile(m_proxy.bundleID));
        const QString file = TestHome::makeFolder(QStringLiteral("files")) + QStringLiteral("/key.p12");
        TestHome::writeFile(file, "no magic in here\n");
        const ProxyRouter::Plan plan =
            AppModelProbe::env(*model).router().plan({QUrl::fromLocalFile(file)}, WebRouting());
        QCOMPARE(plan.grouped.size(), 1);
        QCOMPARE(plan.grouped.first().app.bundleID, certC);
        TypeList* list = allTypes(shell);
        QVERIFY(list);
        QTRY_COMPARE_WITH_TIMEOUT(headingOf(*list, QStringLiteral("p12")), QStringLiteral("CertC"), 10000);
    }

    // Settings ▸ Uninstall, one way or the other: the sheet counts one type to go back, .p12, and afterwards
    // .p12 files open in CertA, or where they opened before the uninstall.
    void uninstall_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("opensIn");
        QTest::newRow("given to CertB, restore") << givenToB << QStringLiteral("resetButton") << certA;
        QTest::newRow("given to CertB, keep") << givenToB << QStringLiteral("keepButton") << certB;
        QTest::newRow("routed twice, restore") << routedTwice << QStringLiteral("resetButton") << certA;
        QTest::newRow("routed twice, keep") << routedTwice << QStringLiteral("keepButton") << certD;
    }
    void uninstall()
    {
        QFETCH(QString, home);
        QFETCH(QString, button);
        QFETCH(QString, opensIn);
        startFrom(home);
        if (QTest::currentTestFailed())
            return;
        LiveShell shell(m_proxy);
        QVERIFY(shell.model());

        QVERIFY(shell.uninstallWith(button));
        QTRY_COMPARE_WITH_TIMEOUT(shell.desktop->terminations, 1, 30000);
        QCOMPARE(GioMime::query(xPkcs12).defaultDesktopFile, desktopFile(opensIn));
        QCOMPARE(p12OpensIn(), opensIn);
        // The restore waits for the count, which the sheet showed by it, and puts back the user's list as it
        // was before the earlier version changed .p12.
        if (button == QStringLiteral("resetButton")) {
            QCOMPARE(shell.resetWarning, AppCopy::Uninstall::resetWarning(1));
            QCOMPARE(JSONFile::read(GioHandlerDatabase::userList()),
                     std::optional<QByteArray>("[Default Applications]\n"
                                               "application/x-pkcs12=org.example.CertA.desktop;\n"));
        }
    }
};

QUORVALEN_WIDGET_TEST_MAIN_ON_DESKTOP(TestNamesStoredEarlier, QStringLiteral("GNOME"))
#include "tst_namesstoredearlier.moc"
