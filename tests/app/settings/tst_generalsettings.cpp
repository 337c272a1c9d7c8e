#include "SettingsTestSupport.h"

#include "AppCopy.h"
#include "Appearance.h"
#include "BusyIndicator.h"
#include "ElidedLabel.h"
#include "GeneralSettings.h"
#include "UninstallSheet.h"
#include "WidgetTestMain.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The General page in a window of its own, over a model on doubles.
struct Page
{
    ModelWorld world;
    std::unique_ptr<AppModel> model;
    QWidget window;
    GeneralSettings* page = nullptr;

    explicit Page(const std::function<void(ModelWorld&)>& setUp = {})
    {
        if (setUp)
            setUp(world);
        model = world.start();
        page = new GeneralSettings(*model);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page, 0, Qt::AlignTop);
        window.resize(GeneralSettings::pageWidth, page->heightForWidth(GeneralSettings::pageWidth));
    }

    template<class T = QWidget>
    T* find(const char* name) const
    {
        return child<T>(*page, name);
    }
    bool shown(const char* name) const { return find(name)->isVisibleTo(page); }

    // Opens the uninstall sheet as the button does.
    UninstallSheet* openSheet()
    {
        if (!window.isVisible())
            activate(window);
        QTest::mouseClick(find<QPushButton>("uninstall"), Qt::LeftButton);
        UninstallSheet* sheet = page->uninstallSheet();
        if (sheet && !QTest::qWaitForWindowExposed(sheet))
            return nullptr;
        return sheet;
    }
};

template<class T = QWidget>
T* inSheet(const UninstallSheet& sheet, const char* name)
{
    return child<T>(sheet, name);
}

// A click on a check box's or a radio button's indicator (a wide button's middle may lie past its label).
void clickIndicator(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->height() / 2, button->height() / 2));
}

QString longPath()
{
    return QStringLiteral("/home/someone/") + QString(160, u'x') + QStringLiteral("/Sync");
}

} // namespace

// The General page: each control follows the model, and each action is one model call; the uninstall sheet.
class TestGeneralSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void states_data()
    {
        QTest::addColumn<SyncMode>("mode");
        QTest::addColumn<std::optional<QString>>("folder");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("handingBack");
        QTest::addColumn<std::optional<QString>>("report");
        QTest::addColumn<bool>("uninstalling");
        QTest::addColumn<std::optional<QString>>("step");

        const std::optional<QString> none;
        QTest::newRow("kept here, nothing running")
            << SyncMode::off << none << true << false << none << false << none;
        QTest::newRow("iCloud in force, unreachable")
            << SyncMode::iCloud << none << false << false << none << false << none;
        QTest::newRow("a folder not chosen yet")
            << SyncMode::custom << none << true << false << none << false << none;
        QTest::newRow("a folder") << SyncMode::custom << std::optional(QStringLiteral("/home/someone/Sync"))
                                  << true << false << none << false << none;
        QTest::newRow("unreachable whatever the mode")
            << SyncMode::off << none << false << false << none << false << none;
        QTest::newRow("handing back") << SyncMode::off << none << true << true << none << false << none;
        QTest::newRow("handed back: the report stays")
            << SyncMode::off << none << true << false << std::optional(AppCopy::HandBack::report(3)) << false
            << none;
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
        QVERIFY(QDir().mkpath(drive));
        Page page;
        QVERIFY(page.find("syncICloud")->isEnabled());
        QVERIFY(QDir(QDir::home().filePath(QStringLiteral("Library"))).removeRecursively());
    }

    void longFolderPath_oneLineCutInTheMiddle()
    {
        Page page;
        AppModelProbe::setSyncState(*page.model, SyncMode::custom, longPath(), true);
        activate(page.window);
        const auto* folder = page.find<ElidedLabel>("syncFolder");
        const QString shown = folder->shownText();
        QVERIFY2(shown.contains(u'…'), qPrintable(shown));
        QVERIFY(shown.startsWith(QStringLiteral("/home/")));
        QVERIFY(shown.endsWith(QStringLiteral("/Sync")));
        QCOMPARE(folder->height(), folder->fontMetrics().height());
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

    void launchAtLogin()
    {
        QFETCH(std::optional<QString>, failure);
        QFETCH(bool, shown);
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
        // Choosing goes to the model; the radio shows what the model then holds (a cancelled folder panel
        // leaves the mode as it was).
        Page page;
        activate(page.window);
        clickIndicator(page.find<QRadioButton>("syncCustom"));
        QCOMPARE(page.model->syncMode(), SyncMode::off);
        QVERIFY(page.find<QRadioButton>("syncOff")->isChecked());
        QVERIFY(!page.shown("syncFolderRow"));
    }

    // ---- The uninstall sheet.

    void sheet_opensOverTheWindowAndWaitsForTheCount()
    {
        Page page;
        UninstallSheet* sheet = page.openSheet();
        QVERIFY(sheet);
        QVERIFY(page.page->isConfirmingUninstall());
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(sheet->parentWidget(), &page.window);
        QCOMPARE(page.model->resetPromptCount(), std::optional<int>());
        QVERIFY(!inSheet(*sheet, "resetButton")->isEnabled());
        QVERIFY(inSheet(*sheet, "resetCounting")->isVisible());
        QVERIFY(!inSheet(*sheet, "resetWarning")->isVisible());
        QVERIFY(inSheet(*sheet, "keepButton")->isEnabled());
        QVERIFY(inSheet(*sheet, "cancel")->isEnabled());

        AppModelProbe::setResetPromptCount(*page.model, 4);
        QVERIFY(inSheet(*sheet, "resetButton")->isEnabled());
        QVERIFY(!inSheet(*sheet, "resetCounting")->isVisible());
        QVERIFY(inSheet(*sheet, "resetWarning")->isVisible());
    }

    void sheet_resetWarning_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("yellow");
        QTest::newRow("none") << 0 << AppCopy::Uninstall::resetWarning(0) << false;
        QTest::newRow("one") << 1 << AppCopy::Uninstall::resetWarning(1) << false;
        QTest::newRow("two") << 2 << AppCopy::Uninstall::resetWarning(2) << true;
    }

    void sheet_resetWarning()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QFETCH(bool, yellow);
        Page page;
        UninstallSheet* sheet = page.openSheet();
        AppModelProbe::setResetPromptCount(*page.model, count);
        QCOMPARE(inSheet<QLabel>(*sheet, "resetWarning")->text(), text);
        const QPalette palette = sheet->palette();
        QCOMPARE(sheet->warningColor(), yellow
                                            ? Appearance::color(Appearance::NamedColor::Yellow, palette)
                                            : Appearance::foreground(Appearance::Level::Secondary, palette));
        // The texts differ: none, one, several.
        QVERIFY(AppCopy::Uninstall::resetWarning(0) != AppCopy::Uninstall::resetWarning(1));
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
        QCOMPARE(inSheet(*sheet, "syncedSetup")->isVisible(), synced);
        QVERIFY(!sheet->deletesSharedSetup());
        if (!synced)
            return;
        // The message names where the setup lives.
        const QString message = AppCopy::Uninstall::syncedMessage(page.model->syncDescription());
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

    void sheet_cancelAndEscape_changeNothing()
    {
        QFETCH(bool, escape);
        Page page;
        UninstallSheet* sheet = page.openSheet();
        AppModelProbe::setResetPromptCount(*page.model, 2);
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
        UninstallSheet* next = page.openSheet();
        QVERIFY(next && next->isVisible());
    }

    void sheet_returnUninstallsNothing()
    {
        Page page;
        UninstallSheet* sheet = page.openSheet();
        AppModelProbe::setResetPromptCount(*page.model, 0);
        QTest::keyClick(sheet, Qt::Key_Return);
        QVERIFY(sheet->isVisible());
        QVERIFY(!page.model->isUninstalling());
    }

    void looks()
    {
        Page page;
        AppModelProbe::setSyncState(*page.model, SyncMode::custom, longPath(), false);
        AppModelProbe::setHandBack(*page.model, false, AppCopy::HandBack::report(3));
        AppModelProbe::setUninstall(*page.model, true, QStringLiteral("Restoring .pdf"));
        page.window.resize(GeneralSettings::pageWidth, page.page->heightForWidth(GeneralSettings::pageWidth));
        activate(page.window);
        // The turning indicators are still for the grab.
        for (BusyIndicator* busy : page.page->findChildren<BusyIndicator*>())
            busy->hide();
        const QString failure = lookFailure(page.window, QStringLiteral("general-busy"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void sheetLooks()
    {
        Page page;
        AppModelProbe::setSyncState(*page.model, SyncMode::custom, QStringLiteral("/home/someone/Sync"),
                                    true);
        activate(page.window);
        UninstallSheet* sheet = page.openSheet();
        AppModelProbe::setResetPromptCount(*page.model, 2);
        const QString failure = lookFailure(*sheet, QStringLiteral("uninstall-sheet"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestGeneralSettings)
#include "tst_generalsettings.moc"
