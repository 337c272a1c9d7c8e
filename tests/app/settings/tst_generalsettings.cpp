/*
 * Drives the General settings page and its uninstall sheet with real clicks and keys, over a model
 * whose surroundings are test doubles. Page sets up the world, starts the model on it and puts the
 * page in a window; the tests then either force a model state through AppModelProbe and read the
 * widgets, or operate the widgets and read the model and the doubles. The sheet asks the model for
 * a count when it opens, and that count arrives later through the event loop, so tests wait for it
 * before forcing another or pressing the reset button. Two tests compare looks with stored
 * references.
 */
#include "SettingsTestSupport.h"

#include "AppCopy.h"
#include "Appearance.h"
#include "ElidedLabel.h"
#include "GeneralSettings.h"
#include "ProgressSpinner.h"
#include "SyncAdoptionDialog.h"
#include "UninstallSheet.h"
#include "WidgetTestMain.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// The General page in a window of its own, over a model on doubles.
struct Page
{
    // The order of these members matters: they are destroyed from last to first, so the window
    // goes with the page in it, then the model the page refers to, then the world the model was
    // started on.
    ModelWorld world;
    std::unique_ptr<AppModel> model;
    QWidget window;
    // Owned by the window, which becomes its parent when the layout takes it in.
    GeneralSettings* page = nullptr;

    // setUp gets the world before the model starts, for handlers, records or failures that must be
    // there from the beginning. What is set on page.world afterwards reaches a model that is
    // already running.
    explicit Page(const std::function<void(ModelWorld&)>& setUp = {})
    {
        if (setUp)
            setUp(world);
        model = world.start();
        page = new GeneralSettings(*model);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page, 0, Qt::AlignTop);
        // The page's height depends on its width because its texts wrap, so the window asks for
        // the height that belongs to the fixed page width.
        window.resize(GeneralSettings::pageWidth, page->heightForWidth(GeneralSettings::pageWidth));
    }

    // Searches below the page, not the window, so the widgets of the sheet are out of its reach;
    // inSheet() is for those. A missing name ends the run in child(), so callers need no null
    // check.
    template<class T = QWidget>
    T* find(const char* name) const
    {
        return child<T>(*page, name);
    }
    // isVisibleTo() tells whether the widget would show if the page did. It therefore works in
    // tests that never show the window, where isVisible() would be false for everything.
    bool shown(const char* name) const { return find(name)->isVisibleTo(page); }

    // Once the sheet's own count has arrived, shows `count` in its place.
    void showCount(int count) const
    {
        // Without this wait the sheet's own count could arrive after the forced one and replace
        // it.
        QTRY_VERIFY(model->resetPromptCount().has_value());
        AppModelProbe::setResetPromptCount(*model, count);
    }

    // Opens the uninstall sheet as the button does.
    UninstallSheet* openSheet()
    {
        // A second call in the same test finds the window already shown and goes straight to the
        // click.
        if (!window.isVisible())
            activate(window);
        QTest::mouseClick(find<QPushButton>("uninstall"), Qt::LeftButton);
        UninstallSheet* sheet = page->uninstallSheet();
        // Null comes back when the click opened no sheet or when the sheet never reached the
        // screen. On success the sheet is exposed, so clicks and keys can be sent to it at once.
        if (sheet && !QTest::qWaitForWindowExposed(sheet))
            return nullptr;
        return sheet;
    }
};

// The counterpart of Page::find() for the sheet; it too ends the run when the name is missing.
template<class T = QWidget>
T* inSheet(const UninstallSheet& sheet, const char* name)
{
    return child<T>(sheet, name);
}

// A click on a check box's or a radio button's indicator (a wide button's middle may lie past its label).
void clickIndicator(QAbstractButton* button)
{
    // For a button 20 high the click lands at (10, 10), which is on the indicator in a
    // left-to-right layout.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->height() / 2, button->height() / 2));
}

// A folder that already holds a portable setup file.
QString folderWithASetup()
{
    // The list in the file is empty, yet its presence is enough to make the page ask: the sync
    // question tests rely on it.
    const QString folder = TestHome::makeFolder(QStringLiteral("shared-setup"));
    TestHome::writeFile(QDir(folder).filePath(QStringLiteral("groups.json")), "[]");
    return folder;
}

QString longPath()
{
    // 14 + 160 + 5 = 179 characters, too long for the row, with a recognisable start and end for
    // the check of the cut.
    return QStringLiteral("/home/someone/") + QString(160, u'x') + QStringLiteral("/Sync");
}

} // namespace

// The General page: each control follows the model, and each action is one model call; the uninstall sheet.
class TestGeneralSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row is a complete model state, forced through AppModelProbe; what the page should show
    // is worked out from the same columns in states().
    void states_data()
    {
        QTest::addColumn<SyncMode>("mode");
        QTest::addColumn<std::optional<QString>>("folder");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("handingBack");
        QTest::addColumn<std::optional<QString>>("report");
        QTest::addColumn<bool>("uninstalling");
        QTest::addColumn<std::optional<QString>>("step");

        // A cell must have the type of its column, so the absent value is an optional string
        // rather than a bare std::nullopt.
        const std::optional<QString> none;
        QTest::newRow("kept here, nothing running")
            << SyncMode::off << none << true << false << none << false << none;
        QTest::newRow("iCloud in force, unreachable")
            << SyncMode::iCloud << none << false << false << none << false << none;
        QTest::newRow("a folder not chosen yet")
            << SyncMode::custom << none << true << false << none << false << none;
        QTest::newRow("a folder") << SyncMode::custom << std::optional(QStringLiteral("/home/someone/Sync"))
                                  << true << false << none << false << none;
        // The mode is off here, so the notice has to follow availability alone and not the choice
        // of a synced mode.
        QTest::newRow("unreachable whatever the mode")
            << SyncMode::off << none << false << false << none << false << none;
        QTest::newRow("handing back") << SyncMode::off << none << true << true << none << false << none;
        QTest::newRow("handed back: the report stays")
            << SyncMode::off << none << true << false << std::optional(AppCopy::HandBack::report(3)) << false
            << none;
        // Running without a step name: the step line has to be there all the same, with the
        // general progress text in it.
        QTest::newRow("uninstalling, between steps")
            << SyncMode::off << none << true << false << none << true << none;
        QTest::newRow("uninstalling, a step") << SyncMode::off << none << true << false << none << true
                                              << std::optional(QStringLiteral("Restoring .pdf"));
    }

    void states()
    {
        QFETCH(SyncMode, mode);
        QFETCH(std::optional<QString>, folder);
        QFETCH(bool, available);
        QFETCH(bool, handingBack);
        QFETCH(std::optional<QString>, report);
        QFETCH(bool, uninstalling);
        QFETCH(std::optional<QString>, step);
        Page page;
        // The page is already built when these calls change the model, so the checks below cover
        // how it follows changes, not just how it fills itself at the start.
        AppModelProbe::setSyncState(*page.model, mode, folder, available);
        AppModelProbe::setHandBack(*page.model, handingBack, report);
        AppModelProbe::setUninstall(*page.model, uninstalling, step);

        QCOMPARE(page.find<QRadioButton>("syncOff")->isChecked(), mode == SyncMode::off);
        QCOMPARE(page.find<QRadioButton>("syncICloud")->isChecked(), mode == SyncMode::iCloud);
        QCOMPARE(page.find<QRadioButton>("syncCustom")->isChecked(), mode == SyncMode::custom);
        // No iCloud Drive here: the choice is offered only while it is the mode in force.
        QCOMPARE(page.find("syncICloud")->isEnabled(), mode == SyncMode::iCloud);
        QCOMPARE(page.shown("syncFolderRow"), mode == SyncMode::custom);
        QCOMPARE(page.find<ElidedLabel>("syncFolder")->text(),
                 folder.value_or(AppCopy::Sync::locationFolder()));
        QCOMPARE(page.shown("syncUnavailable"), !available);

        QCOMPARE(page.find("handBack")->isEnabled(), !handingBack);
        QCOMPARE(page.shown("handBackProgress"), handingBack);
        // The status line outlives the work. The spinner goes when handing back ends, while the
        // line stays as long as there is a report.
        QCOMPARE(page.shown("handBackStatus"), handingBack || report.has_value());
        if (handingBack || report)
            QCOMPARE(page.find<QLabel>("handBackStatus")->text(),
                     handingBack ? AppCopy::HandBack::inProgress() : *report);

        QCOMPARE(page.find("uninstall")->isEnabled(), !uninstalling);
        QCOMPARE(page.shown("uninstallProgress"), uninstalling);
        QCOMPARE(page.shown("uninstallStep"), uninstalling);
        if (uninstalling)
            QCOMPARE(page.find<ElidedLabel>("uninstallStep")->text(),
                     step.value_or(AppCopy::Uninstall::inProgress()));
    }

    void iCloudChoice_offeredWhereTheDriveExists()
    {
        const QString drive =
            QDir::home().filePath(QStringLiteral("Library/Mobile Documents/com~apple~CloudDocs"));
        // Created before the page, so that the drive is there when the page decides whether to
        // offer the choice.
        QVERIFY(QDir().mkpath(drive));
        Page page;
        QVERIFY(page.find("syncICloud")->isEnabled());
        // Removed again because states() expects the choice to be disabled unless iCloud is the
        // mode in force.
        QVERIFY(QDir(QDir::home().filePath(QStringLiteral("Library"))).removeRecursively());
    }

    void longFolderPath_oneLineCutInTheMiddle()
    {
        Page page;
        AppModelProbe::setSyncState(*page.model, SyncMode::custom, longPath(), true);
        activate(page.window);
        const auto* folder = page.find<ElidedLabel>("syncFolder");
        // shownText() is what is painted, after the cut; text() would still give the full path.
        const QString shown = folder->shownText();
        QVERIFY2(shown.contains(u'…'), qPrintable(shown));
        QVERIFY(shown.startsWith(QStringLiteral("/home/")));
        QVERIFY(shown.endsWith(QStringLiteral("/Sync")));
        // A height of exactly one line of the font shows that the path was cut and not wrapped.
        QCOMPARE(folder->height(), folder->fontMetrics().height());
        // Nor may the label run under the button beside it, however long the path is.
        QVERIFY(folder->geometry().right() < page.find("changeFolder")->geometry().left());
    }

    void launchAtLogin_data()
    {
        QTest::addColumn<std::optional<QString>>("failure");
        QTest::addColumn<bool>("shown");
        QTest::newRow("taken") << std::optional<QString>() << true;
        QTest::newRow("refused: the real state and the model's message")
            << std::optional(QStringLiteral("The autostart folder is read-only")) << false;
    }

    // One click asks the login item once to turn on. When it is taken, box and model agree on
    // true; when it is refused, the box has to fall back to unchecked although the click had
    // checked it, and the model carries the reason in its message.
    void launchAtLogin()
    {
        QFETCH(std::optional<QString>, failure);
        QFETCH(bool, shown);
        // The failure is set before the model starts. Capturing by reference is fine here, since
        // the constructor runs the function at once and does not keep it.
        Page page([&](ModelWorld& world) { world.loginItem->failure = failure; });
        activate(page.window);
        clickIndicator(page.find<QCheckBox>("launchAtLogin"));
        QCOMPARE(page.world.loginItem->calls, QList<bool>{true});
        QCOMPARE(page.find<QCheckBox>("launchAtLogin")->isChecked(), shown);
        QCOMPARE(page.model->launchesAtLogin(), shown);
        if (failure)
            QCOMPARE(page.model->message(), std::optional(AppCopy::Preferences::loginItemFailed(*failure)));
        else
            QCOMPARE(page.model->message(), std::optional<QString>());
    }

    // Covers both directions: a click on the box reaches the model and the stored defaults, and a
    // change made in the model comes back to the box.
    void statusIcon_followsAndSetsTheModel()
    {
        Page page;
        activate(page.window);
        auto* box = page.find<QCheckBox>("showsMenuBarItem");
        QVERIFY(box->isChecked());
        clickIndicator(box);
        QVERIFY(!page.model->showsMenuBarItem());
        QCOMPARE(page.world.defaults->boolValue(QStringLiteral("showsMenuBarItem")), std::optional(false));
        page.model->setShowsMenuBarItem(true);
        QVERIFY(box->isChecked());
    }

    void syncChoice_showsTheModeTheModelKeeps()
    {
        // Choosing goes to the model; the radio shows what the model then holds: a cancelled folder panel
        // leaves the mode as it was.
        Page page;
        activate(page.window);
        // No folder is scripted in the panels, so the request this click causes ends as a
        // cancelled one.
        clickIndicator(page.find<QRadioButton>("syncCustom"));
        QCOMPARE(page.world.panels->requests.size(), 1);
        QCOMPARE(page.world.panels->requests.first().first, ScriptedPanels::Kind::Folder);
        QCOMPARE(page.model->syncMode(), SyncMode::off);
        // The click had checked the other radio button, so the page must have put this one back
        // itself.
        QVERIFY(page.find<QRadioButton>("syncOff")->isChecked());
        QVERIFY(!page.shown("syncFolderRow"));
        // The mode in force again: nothing happens.
        clickIndicator(page.find<QRadioButton>("syncOff"));
        // Still the single request from the first click.
        QCOMPARE(page.world.panels->requests.size(), 1);
        QCOMPARE(page.model->syncMode(), SyncMode::off);
    }

    void syncChoice_aFolder_thenChangeFolderAsksAgain()
    {
        Page page;
        activate(page.window);
        const QString folder = TestHome::makeFolder(QStringLiteral("sync-choice"));
        // One answer for two requests: the click on the radio button uses it up, and the request
        // from the Change Folder button at the end finds none and counts as cancelled.
        page.world.panels->folders = {folder};
        clickIndicator(page.find<QRadioButton>("syncCustom"));
        // The switch may finish some turns of the event loop after the click, so the mode is
        // waited for.
        QTRY_COMPARE(page.model->syncMode(), SyncMode::custom);
        QVERIFY(page.find<QRadioButton>("syncCustom")->isChecked());
        QTRY_VERIFY(page.shown("syncFolderRow"));
        QCOMPARE(page.find<ElidedLabel>("syncFolder")->text(), page.model->syncFolder().value_or(QString()));
        // Needed beside the comparison above, which falls back to an empty text and would also
        // pass with no folder in the model and nothing in the label.
        QVERIFY(page.model->syncFolder());
        // "Change Folder…" asks for a folder as choosing the mode again does; cancelled, nothing changes.
        QTest::mouseClick(page.find<QPushButton>("changeFolder"), Qt::LeftButton);
        QCOMPARE(page.world.panels->requests.size(), 2);
        QCOMPARE(page.model->syncMode(), SyncMode::custom);
    }

    // ---- The question about a setup already at the sync place chosen.

    // Choosing a folder that holds a setup asks over the page's window; Adopt and Replace finish the
    // switch, every other way of closing leaves nothing waiting and the mode as it was.
    void syncQuestion_askedWhereChosen_answers_data()
    {
        // Holds the object name of the button to press in the question, except for "escape", which
        // stands for the key.
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("switched");
        QTest::newRow("adopt") << QStringLiteral("adopt") << true;
        QTest::newRow("replace") << QStringLiteral("replace") << true;
        QTest::newRow("cancel") << QStringLiteral("cancel") << false;
        QTest::newRow("escape") << QStringLiteral("escape") << false;
    }
    void syncQuestion_askedWhereChosen_answers()
    {
        QFETCH(QString, button);
        QFETCH(bool, switched);
        Page page;
        activate(page.window);
        const QString folder = folderWithASetup();
        page.world.panels->folders = {folder};
        clickIndicator(page.find<QRadioButton>("syncCustom"));
        // Read right after the click without waiting: the question has to be up by the time the
        // click has been handled.
        SyncAdoptionDialog* question = page.page->syncQuestion();
        QVERIFY(question);
        QVERIFY(QTest::qWaitForWindowExposed(question));
        // Window modal over the page's window, so the question blocks this window and not the rest
        // of the application.
        QCOMPARE(question->parentWidget(), &page.window);
        QCOMPARE(question->windowModality(), Qt::WindowModal);
        if (button == QLatin1String("escape"))
            QTest::keyClick(question, Qt::Key_Escape);
        else
            child<QPushButton>(*question, button.toLatin1().constData())->click();
        // The page gives null again once the question has closed, whichever way it was answered.
        QTRY_VERIFY(!page.page->syncQuestion());
        // Both traces of the waiting switch must be cleared, or the page would go on asking about
        // a choice already settled.
        QVERIFY(!page.model->pendingCloudFiles());
        QVERIFY(!page.model->pendingSync());
        if (switched) {
            QTRY_COMPARE(page.model->syncMode(), SyncMode::custom);
            QCOMPARE(page.model->syncFolder(), folder);
        } else {
            // Nothing is expected to happen here, so there is no condition to wait for; the short
            // pause gives a switch that wrongly went on time to show itself.
            QTest::qWait(20);
            QCOMPARE(page.model->syncMode(), SyncMode::off);
            QVERIFY(page.find<QRadioButton>("syncOff")->isChecked());
            // A declined switch leaves no mode in the stored defaults either, so the next start
            // would not pick it up.
            QVERIFY(!page.world.defaults->value(QStringLiteral("syncMode")));
        }
    }

    // The question goes when the model no longer waits; a new choice asks anew.
    void syncQuestion_closesWhenTheModelStopsWaiting()
    {
        Page page;
        activate(page.window);
        // Two answers, one for each of the two choices below.
        page.world.panels->folders = {folderWithASetup(), folderWithASetup()};
        clickIndicator(page.find<QRadioButton>("syncCustom"));
        // The QPointer turns null when the dialog is deleted, which is how the test notices that
        // it is gone and not merely hidden.
        const QPointer<SyncAdoptionDialog> first = page.page->syncQuestion();
        const SyncAdoptionDialog* const shown = first.data();
        QVERIFY(shown);
        QVERIFY(shown->isVisible());
        // Cancelled in the model and not through the dialog, so the dialog can close only by
        // following the model.
        page.model->cancelSync();
        QTRY_VERIFY(!first);
        QCOMPARE(page.model->syncMode(), SyncMode::off);
        clickIndicator(page.find<QRadioButton>("syncCustom"));
        QVERIFY(page.page->syncQuestion());
        QVERIFY(page.model->pendingSync());
    }

    // ---- The uninstall sheet.

    void sheet_opensOverTheWindowAndWaitsForTheCount()
    {
        // One recorded first handler that a reset would bring back: Viewer for "text/a", opened by Editor
        // now.
        Page page([](ModelWorld& world) {
            // The recorded handler and the present one differ, and the recorded app is installed,
            // so the count to come is 1. Had Viewer still been the default, there would be nothing
            // to bring back.
            const AppRef viewer = world.app(QStringLiteral("Viewer"));
            const AppRef editor = world.app(QStringLiteral("Editor"));
            world.handlers(Association::contentType(QStringLiteral("text/a")), {viewer, editor}, editor);
            world.baselines->record({{QStringLiteral("text/a"), Runner(viewer)}});
        });
        // The count asks the desktop, which holds the question until the test lets it go.
        page.world.registry->gate.close();
        UninstallSheet* sheet = page.openSheet();
        QVERIFY(sheet);
        QVERIFY(page.page->isConfirmingUninstall());
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(sheet->parentWidget(), &page.window);
        // The sheet is up while the count is held back. Reset waits for the number because its
        // warning depends on it; keeping the apps and cancelling do not need it and stay
        // available.
        QCOMPARE(page.model->resetPromptCount(), std::optional<int>());
        QVERIFY(!inSheet(*sheet, "resetButton")->isEnabled());
        QVERIFY(inSheet(*sheet, "resetCounting")->isVisible());
        QVERIFY(!inSheet(*sheet, "resetWarning")->isVisible());
        QVERIFY(inSheet(*sheet, "keepButton")->isEnabled());
        QVERIFY(inSheet(*sheet, "cancel")->isEnabled());

        // Makes sure the question has really reached the registry, so the checks above were made
        // during the counting and not before it began.
        QVERIFY(page.world.registry->gate.waitForHeld(1));
        page.world.registry->gate.open();
        QTRY_VERIFY(inSheet(*sheet, "resetButton")->isEnabled());
        QCOMPARE(page.model->resetPromptCount(), std::optional(1));
        QVERIFY(!inSheet(*sheet, "resetCounting")->isVisible());
        QVERIFY(inSheet(*sheet, "resetWarning")->isVisible());
        QCOMPARE(inSheet<QLabel>(*sheet, "resetWarning")->text(), AppCopy::Uninstall::resetWarning(1));
    }

    // So does the line under the page's Uninstall button, before the sheet is opened: it does not say that
    // the program itself is removed.
    void page_saysWhatBecomesOfTheProgram()
    {
        Page page;
        QStringList texts;
        for (const QLabel* label : page.page->findChildren<QLabel*>())
            texts.append(label->text());
        // The sentence is written out here instead of taken from AppCopy, so a wrong choice among
        // the wordings cannot pass by agreeing with itself. On failure the message lists the
        // labels that were found.
        QVERIFY2(
            texts.contains(QStringLiteral("Removes Quorvalen's settings and records from this computer; the "
                                          "program itself stays in its build folder.")),
            qPrintable(texts.join(u'\n')));
        QVERIFY(!texts.join(u'\n').contains(QStringLiteral("package manager")));
    }

    // The sheet says what becomes of the program that runs: one run from its build folder stays there, and
    // no package manager has anything to do with it.
    void sheet_saysWhatBecomesOfTheProgram()
    {
        Page page;
        UninstallSheet* sheet = page.openSheet();
        QVERIFY(sheet);
        QStringList texts;
        for (const QLabel* label : sheet->findChildren<QLabel*>())
            texts.append(label->text());
        // Spelled out for the same reason as in the page's test; this wording also says that
        // Quorvalen quits.
        QVERIFY2(texts.contains(QStringLiteral(
                     "Quorvalen removes its settings and records from this computer and quits; the program "
                     "itself stays in its build folder. First choose which apps should open your files and "
                     "links.")),
                 qPrintable(texts.join(u'\n')));
        QVERIFY(!texts.join(u'\n').contains(QStringLiteral("package manager")));
    }

    void sheet_resetWarning_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("yellow");
        QTest::addColumn<bool>("dark");
        // Three counts in two palettes make six rows, named from "none, light" to "two, dark". The
        // warning colour starts at 2: with 0 or 1 the text stays in the secondary colour.
        for (const bool dark : {false, true}) {
            const char* palette = dark ? ", dark" : ", light";
            QTest::addRow("none%s", palette) << 0 << AppCopy::Uninstall::resetWarning(0) << false << dark;
            QTest::addRow("one%s", palette) << 1 << AppCopy::Uninstall::resetWarning(1) << false << dark;
            QTest::addRow("two%s", palette) << 2 << AppCopy::Uninstall::resetWarning(2) << true << dark;
        }
    }

    // Several handlers to reset show in yellow, readable as text is on the sheet's background (WCAG AA) in
    // either palette: the light shade of yellow, darkened where it would not read.
    void sheet_resetWarning()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QFETCH(bool, yellow);
        QFETCH(bool, dark);
        // A copy of the palette in force, from which the dark one is derived and to which the
        // guard below returns.
        const QPalette pinned = QApplication::palette();
        if (dark) {
            QPalette night = pinned;
            // Colours are kept per group, so the active and the inactive window both need them;
            // otherwise the look would depend on whether the sheet has the focus.
            for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
                night.setColor(group, QPalette::Window, QColor(0x1e, 0x1e, 0x1e));
                night.setColor(group, QPalette::WindowText, QColor(0xf5, 0xf5, 0xf7));
                night.setColor(group, QPalette::Button, QColor(0x3a, 0x3a, 0x3c));
                night.setColor(group, QPalette::ButtonText, QColor(0xf5, 0xf5, 0xf7));
            }
            // Set before the page and the sheet are built, so they take their colours from it from
            // the start.
            QApplication::setPalette(night);
        }
        // Declared before the page and so run after it is destroyed: the palette changes back when
        // no widget of this test is left. It also runs when a check fails halfway, which keeps a
        // dark palette out of the next test.
        const auto restore = qScopeGuard([&pinned] { QApplication::setPalette(pinned); });
        Page page;
        UninstallSheet* sheet = page.openSheet();
        page.showCount(count);
        QCOMPARE(inSheet<QLabel>(*sheet, "resetWarning")->text(), text);
        const QPalette palette = sheet->palette();
        // Confirms that the palette set on the application reached the sheet; without this the
        // dark rows could pass while testing light colours.
        QCOMPARE(Appearance::isDark(palette), dark);
        const QColor shown = sheet->warningColor();
        if (!yellow) {
            QCOMPARE(shown, Appearance::foreground(Appearance::Level::Secondary, palette));
        } else {
            const QColor partYellow = Appearance::color(Appearance::NamedColor::Yellow, palette);
            // The hue runs from 0 to 1, so 0.01 allows 3.6 degrees. Darkening may change the
            // lightness, but the result has to remain the same yellow.
            QVERIFY2(qAbs(shown.hslHueF() - partYellow.hslHueF()) < 0.01, qPrintable(shown.name()));
            const double contrast = Appearance::contrast(shown, palette.color(QPalette::Window));
            QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
            // Where the yellow reads already it stays as it is.
            if (Appearance::contrast(partYellow, palette.color(QPalette::Window)) >= 4.5)
                QCOMPARE(shown, partYellow);
        }
        // Pictures are written when the variable names a folder, for example uninstall-2-dark.png;
        // otherwise this step does nothing.
        if (const QString folder = qEnvironmentVariable("QUORVALEN_SCREENSHOT_DIR"); !folder.isEmpty())
            sheet->grab().save(
                QDir(folder).filePath(QStringLiteral("uninstall-%1-%2.png")
                                          .arg(count)
                                          .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))));
        // The texts differ: none, one, several.
        QVERIFY(AppCopy::Uninstall::resetWarning(0) != AppCopy::Uninstall::resetWarning(1));
    }

    // Whether the synced-setup box shows or not, and before and after the count arrives, every button of
    // the sheet has its natural height and the sheet holds all of its rows.
    void sheet_buttonsAtTheirNaturalHeight_data()
    {
        QTest::addColumn<SyncMode>("mode");
        QTest::newRow("sync off") << SyncMode::off;
        QTest::newRow("sync on") << SyncMode::custom;
    }

    void sheet_buttonsAtTheirNaturalHeight()
    {
        QFETCH(SyncMode, mode);
        Page page;
        // The folder is given in both rows, but with the mode off the synced-setup box does not
        // show, so the two rows give the sheet different heights.
        AppModelProbe::setSyncState(*page.model, mode, QStringLiteral("/home/someone/Sync"), true);
        UninstallSheet* sheet = page.openSheet();
        // A layout with too little room squeezes buttons below their size hint. Hidden buttons are
        // passed over because they are not laid out, and the last line checks that the sheet is as
        // high as its rows need at its present width.
        const auto natural = [sheet] {
            for (const QPushButton* button : sheet->findChildren<QPushButton*>()) {
                if (button->isVisible() && button->height() < button->sizeHint().height())
                    return false;
            }
            return sheet->height() >= sheet->layout()->totalHeightForWidth(sheet->width());
        };
        // Lets pending layout requests take effect before anything is measured.
        QCoreApplication::processEvents();
        QVERIFY(natural());
        // Any number above 1 brings the warning for several handlers. It takes the place of the
        // counting row, so the sheet has to lay itself out again after it was shown.
        page.showCount(65);
        QCoreApplication::processEvents();
        QVERIFY(natural());
    }

    void sheet_syncedSetup_data()
    {
        QTest::addColumn<SyncMode>("mode");
        QTest::newRow("kept here: no box") << SyncMode::off;
        QTest::newRow("iCloud") << SyncMode::iCloud;
        QTest::newRow("a folder") << SyncMode::custom;
    }

    void sheet_syncedSetup()
    {
        QFETCH(SyncMode, mode);
        Page page;
        AppModelProbe::setSyncState(*page.model, mode, QStringLiteral("/home/someone/Sync"), true);
        UninstallSheet* sheet = page.openSheet();
        const bool synced = mode != SyncMode::off;
        // The box appears for both synced modes and stays hidden when the setup is kept here,
        // where nothing is shared.
        QCOMPARE(inSheet(*sheet, "syncedSetup")->isVisible(), synced);
        // Deleting the shared setup must be a deliberate choice, so the box starts unchecked, also
        // when it is hidden.
        QVERIFY(!sheet->deletesSharedSetup());
        if (!synced)
            return;
        // The message names where the setup lives.
        const QString message = AppCopy::Uninstall::syncedMessage(page.model->syncDescription());
        // The label is looked for by its full text among all labels of the sheet.
        bool found = false;
        for (const QLabel* label : sheet->findChildren<QLabel*>())
            found = found || label->text() == message;
        QVERIFY(found);
        clickIndicator(inSheet<QCheckBox>(*sheet, "deleteSharedSetup"));
        QVERIFY(sheet->deletesSharedSetup());
    }

    void sheet_cancelAndEscape_changeNothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Escape") << true;
    }

    // Both ways out have to leave the model, the alerts and the desktop untouched. The forced
    // count of 2 means that the reset could have been chosen, so it is the cancelling that
    // prevents it.
    void sheet_cancelAndEscape_changeNothing()
    {
        QFETCH(bool, escape);
        Page page;
        UninstallSheet* sheet = page.openSheet();
        page.showCount(2);
        // Watches the deletion. The plain pointer is read just below, straight after the closing
        // and before the wait that lets the deletion happen; it must not be used after that wait.
        QPointer<UninstallSheet> watched = sheet;
        if (escape)
            QTest::keyClick(sheet, Qt::Key_Escape);
        else
            QTest::mouseClick(inSheet<QPushButton>(*sheet, "cancel"), Qt::LeftButton);
        QVERIFY(!sheet->isVisible());
        QVERIFY(!page.page->isConfirmingUninstall());
        QVERIFY(!page.model->isUninstalling());
        QVERIFY(page.world.alerts->shown.isEmpty());
        QCOMPARE(page.world.desktop->terminations, 0);
        // The sheet goes with its closing; the next one starts afresh.
        QTRY_VERIFY(watched.isNull());
        // A new object, since the first was seen to be deleted; the window is still open and is
        // not activated again.
        UninstallSheet* next = page.openSheet();
        QVERIFY(next && next->isVisible());
    }

    // Recorded first handlers: Viewer for "text/a" (Editor opens it now); with `missing`, an app no longer
    // installed for "text/c", so a reset cannot be complete.
    static void recorded(const ModelWorld& world, bool missing)
    {
        // Viewer is recorded and Editor is the default, so a complete reset comes down to a single
        // write for "text/a". The missing app adds an entry that cannot be written and brings up
        // the question.
        const AppRef viewer = world.app(QStringLiteral("Viewer"));
        const AppRef editor = world.app(QStringLiteral("Editor"));
        world.handlers(Association::contentType(QStringLiteral("text/a")), {viewer, editor}, editor);
        QMap<QString, Runner> baselines{{QStringLiteral("text/a"), Runner(viewer)}};
        if (missing)
            baselines.insert(QStringLiteral("text/c"),
                             Runner(QStringLiteral("org.gone.Old"), QStringLiteral("/nowhere/old"),
                                    QStringLiteral("Old")));
        world.baselines->record(baselines);
    }

    void sheet_choice_closesThenUninstalls_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::addColumn<bool>("missing");
        // The value 0 means that no question is expected; the script of answers is then left
        // empty.
        QTest::addColumn<int>("answer"); // to the question whether to go on without what was not restored
        QTest::addColumn<bool>("deleteSynced");
        QTest::addColumn<bool>("completes");
        // An app is missing here too, but keeping restores nothing, so it must not lead to a
        // question.
        QTest::newRow("keep: the handlers stay") << false << true << 0 << false << true;
        QTest::newRow("keep, deleting the synced setup") << false << false << 0 << true << true;
        QTest::newRow("reset") << true << false << 0 << false << true;
        QTest::newRow("reset, incomplete, go on")
            << true << true << int(Alerts::firstButton) << false << true;
        // The box for deleting is checked and the uninstall then stopped, which shows that the
        // shared file survives a stop.
        QTest::newRow("reset, incomplete, stop: still installed")
            << true << true << int(Alerts::secondButton) << true << false;
    }

    void sheet_choice_closesThenUninstalls()
    {
        QFETCH(bool, reset);
        QFETCH(bool, missing);
        QFETCH(int, answer);
        QFETCH(bool, deleteSynced);
        QFETCH(bool, completes);
        Page page([&](ModelWorld& world) {
            recorded(world, missing);
            if (answer)
                world.alerts->answers = {answer};
        });
        const Locations locations(page.world.local, page.world.portable);
        // Stands for the synced setup; whether it still exists at the end tells if the box had its
        // effect.
        TestHome::writeFile(locations.profilesFile(), "[]");
        // A synced mode is needed for the sheet to show the box at all, and its folder is the one
        // the file was just written to.
        AppModelProbe::setSyncState(*page.model, SyncMode::custom, page.world.portable, true);
        UninstallSheet* sheet = page.openSheet();
        // The reset button is disabled until the count is there, and a click before that would be
        // lost.
        QTRY_VERIFY(page.model->resetPromptCount().has_value());
        if (deleteSynced)
            clickIndicator(inSheet<QCheckBox>(*sheet, "deleteSharedSetup"));
        // Three outcomes are kept apart: empty when the model never began, true when it began with
        // the sheet still up, false when the sheet had closed first.
        std::optional<bool> shownWhenStarted;
        // The sheet is the context of the connection, so the connection ends with it. The model
        // changes again when a stopped uninstall finishes, and by then the sheet may be deleted.
        connect(page.model.get(), &AppModel::isUninstallingChanged, sheet, [&] {
            if (page.model->isUninstalling())
                shownWhenStarted = sheet->isVisible();
        });

        QTest::mouseClick(inSheet<QPushButton>(*sheet, reset ? "resetButton" : "keepButton"), Qt::LeftButton);
        // The sheet closed before the model began.
        QCOMPARE(shownWhenStarted, std::optional(false));
        QVERIFY(!page.page->isConfirmingUninstall());
        if (completes)
            QTRY_COMPARE(page.world.desktop->terminations, 1);
        else
            QTRY_VERIFY(!page.model->isUninstalling());

        // Keep never touches the desktop's handlers; reset gives Viewer back its type.
        QCOMPARE(page.world.writer->writes,
                 reset ? QStringList{QStringLiteral("org.example.Viewer -> text/a")} : QStringList());
        // Built in the order in which the alerts appear: the question about the incomplete reset
        // comes before the closing message, and a stop at the question means there is no closing
        // message.
        QList<Alert> alerts;
        if (reset && missing)
            alerts.append({Alert::Style::Warning,
                           AppCopy::Uninstall::incompleteTitle(),
                           AppCopy::Uninstall::incomplete({QStringLiteral("Old")}, {}),
                           {AppCopy::Uninstall::incompleteContinue(), AppCopy::Common::cancel()}});
        // Linux has no bundle to move away: the alert tells, as information, where the program that runs
        // stays, its build folder here, before Quorvalen quits.
        if (completes)
            alerts.append(
                {Alert::Style::Informational,
                 AppCopy::Uninstall::doneTitle(),
                 QStringLiteral("Quorvalen removed its settings and records from this computer. The "
                                "program itself is still in its build folder, %1, which you can delete.")
                     .arg(QStringLiteral(QUORVALEN_BUILD_DIR)),
                 {}});
        QCOMPARE(page.world.alerts->shown, alerts);
        // The order of the steps counts, and a stopped uninstall must not have begun any of them.
        QCOMPARE(page.world.remains->steps,
                 completes ? QStringList({QStringLiteral("loginItem"), QStringLiteral("defaults"),
                                          QStringLiteral("leftovers"), QStringLiteral("bundle")})
                           : QStringList());
        // The shared file goes only when the box was checked and the uninstall went through;
        // either one alone leaves it.
        QCOMPARE(QFileInfo::exists(locations.profilesFile()), !(completes && deleteSynced));
        // Stopped, the page is ready for another try.
        QCOMPARE(page.find("uninstall")->isEnabled(), !completes);
        // The desktop double counts the termination without ending the process, so after a
        // completed uninstall the model still says it is uninstalling and the page still shows the
        // progress.
        QCOMPARE(page.shown("uninstallProgress"), completes);
    }

    void sheet_returnUninstallsNothing()
    {
        Page page;
        UninstallSheet* sheet = page.openSheet();
        // With the count in place the reset button is no longer held back by the counting, so
        // Return would reach it if it were the default button.
        page.showCount(0);
        // Neither choice may be the default one: a stray Return must not start something that
        // cannot be undone.
        QTest::keyClick(sheet, Qt::Key_Return);
        QVERIFY(sheet->isVisible());
        QVERIFY(!page.model->isUninstalling());
    }

    void looks()
    {
        Page page;
        // Puts as many optional parts as possible into one picture: a cut path, the unreachable
        // notice, a hand-back report and a running step.
        AppModelProbe::setSyncState(*page.model, SyncMode::custom, longPath(), false);
        AppModelProbe::setHandBack(*page.model, false, AppCopy::HandBack::report(3));
        AppModelProbe::setUninstall(*page.model, true, QStringLiteral("Restoring .pdf"));
        // The rows that have just appeared make the page higher than at its construction, so the
        // window is fitted again before the grab.
        page.window.resize(GeneralSettings::pageWidth, page.page->heightForWidth(GeneralSettings::pageWidth));
        activate(page.window);
        // The turning indicators are still for the grab.
        for (ProgressSpinner* busy : page.page->findChildren<ProgressSpinner*>())
            busy->hide();
        const QString failure = lookFailure(page.window, QStringLiteral("general-busy"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void sheetLooks()
    {
        Page page;
        AppModelProbe::setSyncState(*page.model, SyncMode::custom, QStringLiteral("/home/someone/Sync"),
                                    true);
        // Activated here already, so openSheet() goes straight to the button.
        activate(page.window);
        UninstallSheet* sheet = page.openSheet();
        // Fixes the warning to the text and colour for several handlers; the world has no recorded
        // ones, so the sheet's own count would give another picture.
        page.showCount(2);
        const QString failure = lookFailure(*sheet, QStringLiteral("uninstall-sheet"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestGeneralSettings)
#include "tst_generalsettings.moc"
