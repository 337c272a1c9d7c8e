#include "AppCopy.h"
#include "FixtureApps.h"
#include "GioMime.h"
#include "LiveShell.h"
#include "MainSplitViewController.h"
#include "OwnBundle.h"
#include "OwnEntryFixture.h"
#include "PlistReader.h"
#include "SidebarModel.h"
#include "SidebarView.h"
#include "TypeList.h"
#include "WidgetTestMain.h"

#include <QMap>
#include <QProcess>
#include <QTest>

// The Plain Text category in router mode, in the main window as the shell builds it over the live desktop of
// the test home. Plain text is given to Writer, one of the two apps that open it; log files, release notes,
// reStructuredText, Markdown and tab-separated values have no line of their own, so the desktop gives them
// plain text's default, Quorvalen, which forwards them to Writer: the list shows them under Writer.
// Comma-separated values, which Sheets opened, are cleared: Quorvalen is their default by a line of their
// own, with no route, so Quorvalen asks about them, and the list shows them under No App.
class TestInheritedRoutes : public QObject
{
    Q_OBJECT

    const QString writerID = QStringLiteral("org.example.Writer");
    const QString padID = QStringLiteral("org.example.Pad");
    const QString plainText = QStringLiteral("text/plain");

    ProxyApp m_proxy;

    static QString desktopFile(const QString& id) { return id + QStringLiteral(".desktop"); }

    // A change made in the window, once it has run and told nothing.
    static void changed(const AppModel& model)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!model.isApplying(), 10000);
        QCOMPARE(model.message(), std::optional<QString>());
    }

    // A click on the sidebar's line of that title.
    static void clickSidebarLine(LiveShell& shell, const QString& title)
    {
        auto* sidebar = qobject_cast<SidebarView*>(shell.delegate().splitViewController()->sidebar());
        QVERIFY(sidebar);
        const QModelIndexList found = sidebar->lines()->match(
            sidebar->lines()->index(0, 0), Qt::DisplayRole, title, 1, Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!found.isEmpty());
        SidebarList* list = sidebar->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(found.first()).center());
    }

    // The window's list as it reads: each section's title, with the lines under it (by extension).
    static QMap<QString, QStringList> sections(const TypeList& list)
    {
        QMap<QString, QStringList> shown;
        QString heading;
        for (int line = 0; line < list.lines()->lineCount(); ++line) {
            const TypeListModel::Line& each = list.lines()->line(line);
            if (each.kind == TypeListModel::LineKind::Heading)
                heading = each.text;
            else if (each.kind == TypeListModel::LineKind::Item)
                shown[heading].append(each.text);
        }
        return shown;
    }

private Q_SLOTS:
    void initTestCase()
    {
        OwnBundle::install(PlistReader());
        FixtureApps::install({writerID, QStringLiteral("Writer"), {plainText}});
        FixtureApps::install({padID, QStringLiteral("Pad"), {plainText}});
        FixtureApps::install(
            {QStringLiteral("org.example.Sheets"), QStringLiteral("Sheets"), {QStringLiteral("text/csv")}});
        FixtureApps::refreshDatabase();
        // Plain text opens in Pad until it is given to Writer.
        QCOMPARE(
            QProcess::execute(QStringLiteral("gio"), {QStringLiteral("mime"), plainText, desktopFile(padID)}),
            0);
        m_proxy = OwnEntryFixture::install();
    }

    void plainTextList_showsTypesWithoutALineOfTheirOwnUnderTheRoutedApp()
    {
        LiveShell shell(m_proxy);
        AppModel* const model = shell.model();
        QVERIFY(model);
        model->setIsRouterMode(true);
        model->setHandler(shell.app(writerID), Target::ext(QStringLiteral("txt")));
        changed(*model);
        model->clearHandler(Target::ext(QStringLiteral("csv")));
        changed(*model);
        // What the desktop says: Quorvalen opens them all, plain text and the cleared type by lines of their
        // own, the others through plain text.
        const QString self = desktopFile(m_proxy.bundleID);
        for (const char* type : {"text/plain", "text/csv", "text/x-log", "text/x-nfo", "text/x-rst",
                                 "text/tab-separated-values"})
            QCOMPARE(GioMime::query(QString::fromLatin1(type)).defaultDesktopFile, self);

        clickSidebarLine(shell, QStringLiteral("Plain Text"));
        if (QTest::currentTestFailed())
            return;
        auto* list = shell.delegate().mainWindow()->findChild<TypeList*>();
        QVERIFY(list);
        const auto listing = [list] {
            const QMap<QString, QStringList> shown = sections(*list);
            QStringList lines;
            for (auto section = shown.cbegin(); section != shown.cend(); ++section)
                lines.append(section.key() + QStringLiteral(": ") + section->join(u' '));
            return lines;
        };
        // Lines go by extension; Markdown's two share one line. ".text" is no type here, so no app opens it.
        // The list settles once the refresh after the last change is in.
        QTRY_COMPARE(listing(), QStringList({AppCopy::Sections::noApp() + QStringLiteral(": csv text"),
                                             QStringLiteral("Writer: log markdown nfo rst tsv txt")}));
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestInheritedRoutes)
#include "tst_inheritedroutes.moc"
