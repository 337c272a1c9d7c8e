#include "AppCopy.h"
#include "AppPickerList.h"
#include "BackupService.h"
#include "ChooserSheet.h"
#include "FixtureApps.h"
#include "GioMime.h"
#include "LiveShell.h"
#include "MainSplitViewController.h"
#include "OwnBundle.h"
#include "OwnEntryFixture.h"
#include "PlistReader.h"
#include "Popover.h"
#include "SidebarModel.h"
#include "SidebarView.h"
#include "TypeList.h"
#include "WidgetTestMain.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// How a person puts types on the list.
enum class Adding
{
    // Sidebar "+" ▸ New File Category, then the toolbar's "+".
    NewCategory,
    // The Plain Text category, then the toolbar's "+".
    ExistingCategory,
    // Import Settings… with a backup that has one more category, "Sources" and the types, listing them.
    Import,
};
Q_DECLARE_METATYPE(Adding)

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

    // The action of that text in the menu of the sidebar's footer button of that name.
    static QAction* footerAction(LiveShell& shell, const QString& button, const QString& text)
    {
        auto* menuButton = shell.delegate().mainWindow()->findChild<QToolButton*>(button);
        if (!menuButton || !menuButton->menu())
            return nullptr;
        for (QAction* action : menuButton->menu()->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    // The toolbar's "+" for the selected category, the types typed into its field, then Return.
    static void typeIntoAddField(LiveShell& shell, const QString& typed)
    {
        auto* add = shell.delegate().mainWindow()->findChild<QToolButton*>(QStringLiteral("add"));
        QVERIFY(add);
        QTRY_VERIFY(add->isVisible() && add->isEnabled());
        add->click();
        auto* popover = shell.delegate().mainWindow()->findChild<QWidget*>(QStringLiteral("addTypesPopover"));
        QVERIFY(popover && popover->isVisible());
        auto* field = popover->findChild<QLineEdit*>();
        QVERIFY(field);
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Puts the types on the list the way `adding` says, and shows the category that lists them.
    void add(LiveShell& shell, Adding adding, const QStringList& extensions)
    {
        AppModel* const model = shell.model();
        switch (adding) {
        case Adding::NewCategory: {
            QAction* newCategory =
                footerAction(shell, QStringLiteral("addMenu"), AppCopy::Sidebar::addCategory());
            QVERIFY(newCategory);
            newCategory->trigger();
            QVERIFY(model->selectedGroup() && model->selectedGroup()->targets.isEmpty());
            typeIntoAddField(shell, extensions.join(u' '));
            break;
        }
        case Adding::ExistingCategory:
            shell.clickSidebarLine(QStringLiteral("Plain Text"));
            if (QTest::currentTestFailed())
                return;
            typeIntoAddField(shell, extensions.join(u' '));
            break;
        case Adding::Import: {
            // A backup from elsewhere: these categories, and one more.
            QList<FileGroup> groups = AppCopy::Group::stored(model->groups());
            const QString name = QStringLiteral("Sources ") + extensions.join(u' ');
            FileGroup sources{
                QStringLiteral("sources-") + extensions.join(u'-'), name, Target::Kind::FileExtension, {}};
            for (const QString& extension : extensions)
                sources.targets.append(Target::ext(extension));
            groups.append(sources);
            const QString backup = m_files.filePath(extensions.join(u'-') + QStringLiteral(".quorvalen"));
            QVERIFY(BackupService::write(groups, {}, {}, {}, backup).has_value());
            shell.panels->filesToOpen = {backup};
            QAction* import =
                footerAction(shell, QStringLiteral("settingsMenu"), AppCopy::Sidebar::importSettings());
            QVERIFY(import);
            import->trigger();
            QTRY_VERIFY(model->group(sources.id));
            shell.clickSidebarLine(name);
            break;
        }
        }
        if (QTest::currentTestFailed())
            return;
        for (const QString& extension : extensions)
            QVERIFY(model->selectedGroup()->targets.contains(Target::ext(extension)));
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

    // The section title each line of the window's list is under.
    static QMap<QString, QString> headings(const TypeList& list)
    {
        QMap<QString, QString> under;
        const QMap<QString, QStringList> shown = sections(list);
        for (auto section = shown.cbegin(); section != shown.cend(); ++section)
            for (const QString& line : *section)
                under.insert(line, section.key());
        return under;
    }

    // Where the window's list shows each of `extensions`: the list the window shows now, as pages come and
    // go.
    static QStringList headingsOf(LiveShell& shell, const QStringList& extensions)
    {
        QMap<QString, QString> under;
        for (const TypeList* list : shell.delegate().mainWindow()->findChildren<TypeList*>())
            if (list->isVisible())
                under = headings(*list);
        QStringList found;
        for (const QString& extension : extensions)
            found.append(extension + QStringLiteral(": ") +
                         under.value(extension, QStringLiteral("(not listed)")));
        return found;
    }

    // A click on the app of the list's line of that extension, then on the picker's "Ask Every Time…", then
    // on the sheet's Save, as a person makes the type ask.
    static void askEveryTime(LiveShell& shell, const QString& extension)
    {
        TypeList* list = nullptr;
        QRect line;
        // The line is there once the window has read the handlers.
        QTRY_VERIFY([&] {
            for (TypeList* each : shell.delegate().mainWindow()->findChildren<TypeList*>()) {
                if (!each->isVisible())
                    continue;
                list = each;
                for (int element = 0; element < list->elementCount(); ++element)
                    if (list->elementId(element) == extension)
                        line = list->elementRect(element);
            }
            return line.isValid();
        }());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(line.right() - 40, line.center().y()));
        Popover* const popover = list->picker();
        QVERIFY(popover);
        auto* picker = qobject_cast<AppPickerList*>(popover->content());
        QVERIFY(picker);
        auto* ask = picker->findChild<QAbstractButton*>(QStringLiteral("askEveryTime"));
        QVERIFY(ask);
        QTest::mouseClick(ask, Qt::LeftButton);
        ChooserSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = shell.delegate().mainWindow()->findChild<ChooserSheet*>()) &&
                    sheet->isVisible());
        auto* save = sheet->findChild<QAbstractButton*>(QStringLiteral("save"));
        QVERIFY(save);
        QTest::mouseClick(save, Qt::LeftButton);
    }

    static QStringList words(const char* text) { return QString::fromLatin1(text).split(u' '); }

    static QStringList expected(const QStringList& extensions, const QString& heading)
    {
        QStringList lines;
        for (const QString& extension : extensions)
            lines.append(extension + QStringLiteral(": ") + heading);
        return lines;
    }

    QTemporaryDir m_files;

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

        shell.clickSidebarLine(QStringLiteral("Plain Text"));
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

    // Types added to the list later, none of which an app declares: the desktop opens them as plain text, so
    // the list shows them under the app plain text goes to, without a reload, however they came onto the
    // list, and also when plain text's route changes after they came.
    void addedTypes_showUnderTheAppPlainTextGoesTo_data()
    {
        QTest::addColumn<Adding>("adding");
        QTest::addColumn<bool>("beforeTheRoute");
        QTest::addColumn<QStringList>("extensions");
        QTest::newRow("new category, after the route")
            << Adding::NewCategory << false << words("cob erl f90");
        QTest::newRow("new category, before the route")
            << Adding::NewCategory << true << words("adb ocl tcl");
        QTest::newRow("existing category, after the route")
            << Adding::ExistingCategory << false << words("bib idl pas");
        QTest::newRow("existing category, before the route")
            << Adding::ExistingCategory << true << words("ldif lhs po");
        QTest::newRow("import, after the route") << Adding::Import << false << words("ex feature twig");
        QTest::newRow("import, before the route") << Adding::Import << true << words("mup t2t uil");
    }

    void addedTypes_showUnderTheAppPlainTextGoesTo()
    {
        QFETCH(Adding, adding);
        QFETCH(bool, beforeTheRoute);
        QFETCH(QStringList, extensions);
        QVERIFY(m_files.isValid());

        LiveShell shell(m_proxy);
        AppModel* const model = shell.model();
        QVERIFY(model);
        model->setIsRouterMode(true);
        // Before Writer's route, plain text goes to Pad.
        model->setHandler(shell.app(beforeTheRoute ? padID : writerID), Target::ext(QStringLiteral("txt")));
        changed(*model);

        add(shell, adding, extensions);
        if (QTest::currentTestFailed())
            return;
        // What the desktop says: they open as plain text does, through Quorvalen.
        for (const QString& extension : extensions) {
            const QString type =
                AppModelProbe::env(*model).resolver().resolve(Target::ext(extension))->type->identifier;
            QCOMPARE(GioMime::query(type).defaultDesktopFile, desktopFile(m_proxy.bundleID));
        }
        if (beforeTheRoute) {
            QTRY_COMPARE_WITH_TIMEOUT(headingsOf(shell, extensions),
                                      expected(extensions, QStringLiteral("Pad")), 5000);
            model->setHandler(shell.app(writerID), Target::ext(QStringLiteral("txt")));
            changed(*model);
        }
        QTRY_COMPARE_WITH_TIMEOUT(headingsOf(shell, extensions),
                                  expected(extensions, QStringLiteral("Writer")), 5000);
    }

    // Plain Text ▸ .txt ▸ "Ask Every Time…" ▸ Save: Quorvalen holds plain text, and with it every type that
    // has neither a line nor an app of its own; their files ask as text files do, so the list shows them all
    // under Ask Every Time, with or without router mode. Comma-separated values, given to Sheets, stay there.
    void askEveryTime_typesWithoutALineOfTheirOwnAskToo_data()
    {
        QTest::addColumn<bool>("routerMode");
        QTest::newRow("router mode") << true;
        QTest::newRow("without router mode") << false;
    }
    void askEveryTime_typesWithoutALineOfTheirOwnAskToo()
    {
        QFETCH(bool, routerMode);
        LiveShell shell(m_proxy);
        AppModel* const model = shell.model();
        QVERIFY(model);
        model->setIsRouterMode(routerMode);
        // Plain text opens in Pad, comma-separated values in Sheets, and nothing asks.
        model->setHandler(shell.app(padID), Target::ext(QStringLiteral("txt")));
        changed(*model);
        model->setHandler(shell.app(QStringLiteral("org.example.Sheets")),
                          Target::ext(QStringLiteral("csv")));
        changed(*model);
        QVERIFY(model->choosers().isEmpty());
        const GioMime tables = GioMime::query(QStringLiteral("text/csv"));
        shell.clickSidebarLine(QStringLiteral("Plain Text"));
        if (QTest::currentTestFailed())
            return;
        // The lines move when the window reads the handlers again; the click waits for them to settle.
        QTRY_COMPARE_WITH_TIMEOUT(headingsOf(shell, words("csv txt")),
                                  expected({QStringLiteral("csv")}, QStringLiteral("Sheets")) +
                                      expected({QStringLiteral("txt")}, QStringLiteral("Pad")),
                                  10000);

        askEveryTime(shell, QStringLiteral("txt"));
        if (QTest::currentTestFailed())
            return;
        changed(*model);
        QVERIFY(model->choosers().contains(Target::ext(QStringLiteral("txt"))));
        const QString self = desktopFile(m_proxy.bundleID);
        for (const char* type : {"text/plain", "text/x-log", "text/x-nfo", "text/x-rst",
                                 "text/tab-separated-values", "text/markdown"})
            QCOMPARE(GioMime::query(QString::fromLatin1(type)).defaultDesktopFile, self);
        QCOMPARE(GioMime::query(QStringLiteral("text/csv")).defaultDesktopFile, tables.defaultDesktopFile);
        // ".text" is no type here, so no app opens it.
        const QStringList following = words("log markdown nfo rst tsv txt");
        QTRY_COMPARE_WITH_TIMEOUT(headingsOf(shell, following),
                                  expected(following, AppCopy::Sections::asks()), 5000);
        QCOMPARE(headingsOf(shell, {QStringLiteral("text")}),
                 expected({QStringLiteral("text")}, AppCopy::Sections::noApp()));
        QCOMPARE(headingsOf(shell, {QStringLiteral("csv")}),
                 expected({QStringLiteral("csv")}, QStringLiteral("Sheets")));
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestInheritedRoutes)
#include "tst_inheritedroutes.moc"
