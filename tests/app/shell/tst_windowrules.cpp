/*
 * Checks the rules that decide how the main window opens: whether a saved frame can be used, how a
 * frame is fitted to a screen, and what is offered at launch. The first tests call those rules
 * directly with table rows and an in-memory defaults store; the later ones drive real windows
 * through DelegateFixture. The defaults store links the steps: a call may write or remove a key,
 * and the next call decides by what it finds there. For that reason the order of calls inside a
 * test matters, and keys are set before the window is built.
 */
#include "AppDelegate.h"
#include "LaunchOffers.h"
#include "ReleaseNotes.h"
#include "SavedFrame.h"
#include "ScreenFit.h"
#include "ShellDoubles.h"
#include "ShellWindow.h"
#include "WidgetTestMain.h"
#include "WindowTitle.h"

#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <cmath>

namespace {

// Builds a release with a fixed date and no changes, because the tests that use it look only at
// the version.
Changelog::Release release(const QString& version)
{
    return Changelog::Release{version, QStringLiteral("2026-01-01"), {}};
}

} // namespace

// Each private slot is a test, and a slot with a twin ending in _data runs once per row of that
// twin. QFETCH finds a column by name and type, so a column renamed or retyped in addColumn must
// change in the matching test too.
class TestWindowRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A frame text is usable when it yields at least four finite numbers, read as x, y, width and
    // height, and the last two reach the minimum. The minimum is 820 wide and 612 high for the
    // content, plus the title bar: with a title bar of 28 the height must be at least 612 + 28 =
    // 640, so 640 passes and 639 fails.
    void savedFrame_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("titleBar");
        QTest::addColumn<bool>("usable");
        QTest::newRow("roomy") << QStringLiteral("10 20 980 740") << 28.0 << true;
        QTest::newRow("width 800") << QStringLiteral("10 20 800 740") << 28.0 << false;
        QTest::newRow("exactly the minimum") << QStringLiteral("0 0 820 640") << 28.0 << true;
        QTest::newRow("one short of the height") << QStringLiteral("0 0 820 639") << 28.0 << false;
        QTest::newRow("three numbers") << QStringLiteral("10 20 980") << 0.0 << false;
        // Letters between the numbers are skipped, which leaves 10, 20, 980 and 740. A text made
        // up only of letters has no numbers left and is refused.
        QTest::newRow("garbage between") << QStringLiteral("10 x 20 y 980 z 740") << 0.0 << true;
        QTest::newRow("extra spaces") << QStringLiteral("  10   20  980   740  ") << 0.0 << true;
        // Whichever way .5e3 is read, it gives no height of 612: even as 500 it is too low.
        QTest::newRow("decimals and signs") << QStringLiteral("-10.5 +20 980.0 .5e3") << 0.0 << false;
        // Only the first four numbers decide here, so 900 by 700 is accepted whatever follows.
        QTest::newRow("more than four") << QStringLiteral("1 2 900 700 0 0 1280 1024") << 0.0 << true;
        // Without nan and inf just 980 and 740 remain, two numbers where four are needed.
        QTest::newRow("not finite") << QStringLiteral("nan inf 980 740") << 0.0 << false;
        // 400 nines exceed the range of a double. They must not come out as an infinite width,
        // which would pass any test for a minimum.
        QTest::newRow("overflowing digits")
            << QStringLiteral("1 2 ") + QString(400, u'9') + QStringLiteral(" 740") << 0.0 << false;
        QTest::newRow("empty") << QString() << 0.0 << false;
        QTest::newRow("binary") << QString::fromLatin1("\x01\x02 \xff 9 9") << 0.0 << false;
    }
    void savedFrame()
    {
        QFETCH(QString, text);
        QFETCH(double, titleBar);
        QFETCH(bool, usable);
        QCOMPARE(SavedFrame::isUsable(text, titleBar), usable);
        // Checked for every row, refused ones included, so that no caller of numbers() has to deal
        // with infinity or NaN.
        for (double number : SavedFrame::numbers(text))
            QVERIFY(std::isfinite(number));

        // The same verdict seen through the store: discardUnusable has to leave the key exactly
        // when isUsable accepts the text.
        InMemoryDefaults defaults;
        defaults.setValue(SavedFrame::key, text);
        SavedFrame::discardUnusable(defaults, titleBar);
        QCOMPARE(defaults.value(SavedFrame::key).has_value(), usable);
    }

    void savedFrame_ofAnotherTypeIsRemoved()
    {
        InMemoryDefaults defaults;
        // A number is stored where text is expected. It has to be removed like an unusable frame,
        // and a second call with the key already gone must change nothing.
        defaults.setValue(SavedFrame::key, 42);
        SavedFrame::discardUnusable(defaults, 0);
        QVERIFY(!defaults.value(SavedFrame::key));
        SavedFrame::discardUnusable(defaults, 0);
        QVERIFY(!defaults.value(SavedFrame::key));
    }

    void savedFrame_restoresWithinReach()
    {
        using Restored = SavedFrame::Restored;
        // The parentheses around Restored{...} keep the commas inside the braces from splitting
        // the macro's arguments.
        QCOMPARE(SavedFrame::restorable(QStringLiteral("10 20 980 740")), (Restored{{10, 20}, {980, 740}}));
        // The title bar the frame was saved with is not content.
        QCOMPARE(SavedFrame::restorable(QStringLiteral("10 20 980 740 28")),
                 (Restored{{10, 20}, {980, 712}}));
        // 740 - 9999 would be negative, so the content height stops at 1.
        QCOMPARE(SavedFrame::restorable(QStringLiteral("10 20 980 740 9999")),
                 (Restored{{10, 20}, {980, 1}}));
        // A negative title bar counts as none; subtracting -5 would make the content taller than
        // the saved frame.
        QCOMPARE(SavedFrame::restorable(QStringLiteral("10 20 980 740 -5")),
                 (Restored{{10, 20}, {980, 740}}));
        const auto huge = SavedFrame::restorable(QStringLiteral("-1e309 5000000000 99999999999 0"));
        QVERIFY(!huge); // "-1e309" is no decimal number, so only three remain
        // Position and size are held within a million, since these values do not fit an int. Here
        // x goes from -5000000000 to -1000000, the width from 99999999999 to 1000000, and the
        // height of 0 is raised to 1.
        const auto far = SavedFrame::restorable(QStringLiteral("-5000000000 5000000000 99999999999 0"));
        QVERIFY(far);
        QCOMPARE(far->position.x(), -1'000'000);
        QCOMPARE(far->contentSize, QSize(1'000'000, 1));
        // Saved and restored, the content keeps its size.
        const QString saved = SavedFrame::format({-3, 4}, {900, 700}, 28);
        // format() writes the height with the title bar included, 700 + 28 = 728, and adds the
        // title bar as a fifth number. restorable() subtracts that number again, so repeated
        // saving and restoring does not make the window grow by a title bar each time.
        QCOMPARE(saved, QStringLiteral("-3 4 900 728 28"));
        QVERIFY(SavedFrame::isUsable(saved, 28));
        QCOMPARE(SavedFrame::restorable(saved), (Restored{{-3, 4}, {900, 700}}));
    }

    // The expected minimum is 820 by 612, cut to the screen: the width to the visible width, the
    // height to the visible height less the title bar, and never below 0. The frame is first cut
    // to the visible size and then moved the shortest way inside.
    void screenFit_data()
    {
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<QRectF>("visible");
        QTest::addColumn<double>("titleBar");
        QTest::addColumn<QSizeF>("minimum");
        QTest::addColumn<QRectF>("fitted");
        QTest::newRow("inside: untouched") << QRectF(100, 100, 980, 740) << QRectF(0, 25, 1440, 875) << 28.0
                                           << QSizeF(820, 612) << QRectF(100, 100, 980, 740);
        // The height is cut to 600 and the minimum to 600 - 28 = 572. The width of 980 fits, but
        // its right edge at 200 + 980 = 1180 is past 1024, so x becomes 1024 - 980 = 44.
        QTest::newRow("small screen") << QRectF(200, 50, 980, 740) << QRectF(0, 0, 1024, 600) << 28.0
                                      << QSizeF(820, 572) << QRectF(44, 0, 980, 600);
        QTest::newRow("narrow screen") << QRectF(0, 0, 980, 740) << QRectF(0, 0, 800, 1000) << 28.0
                                       << QSizeF(800, 612) << QRectF(0, 0, 800, 740);
        QTest::newRow("off to the left and up") << QRectF(-500, -300, 980, 740) << QRectF(0, 30, 1920, 1050)
                                                << 28.0 << QSizeF(820, 612) << QRectF(0, 30, 980, 740);
        QTest::newRow("off to the right and down") << QRectF(1800, 900, 980, 740) << QRectF(0, 0, 1920, 1080)
                                                   << 28.0 << QSizeF(820, 612) << QRectF(940, 340, 980, 740);
        QTest::newRow("second screen") << QRectF(0, 0, 980, 740) << QRectF(1920, 0, 1280, 1024) << 0.0
                                       << QSizeF(820, 612) << QRectF(1920, 0, 980, 740);
        // 20 - 28 is negative, so the minimum height becomes 0 instead of an invalid size.
        QTest::newRow("tiny screen") << QRectF(0, 0, 980, 740) << QRectF(0, 0, 300, 20) << 28.0
                                     << QSizeF(300, 0) << QRectF(0, 0, 300, 20);
    }
    void screenFit()
    {
        QFETCH(QRectF, frame);
        QFETCH(QRectF, visible);
        QFETCH(double, titleBar);
        QFETCH(QSizeF, minimum);
        QFETCH(QRectF, fitted);
        const ScreenFit fit = ScreenFit::fit(frame, visible, titleBar);
        QCOMPARE(fit.minimumContentSize, minimum);
        QCOMPARE(fit.frame, fitted);
    }

    void title()
    {
        QCOMPARE(WindowTitle::text(false), QStringLiteral("Quorvalen"));
        QCOMPARE(WindowTitle::text(true), QStringLiteral("Quorvalen — Router Mode"));
    }

    // The intro is offered when it is asked for through the defaults, whatever the other columns
    // say. Otherwise it needs all three: the newest system, not seen yet, and router mode off.
    void routerIntro_data()
    {
        QTest::addColumn<bool>("newestSystem");
        QTest::addColumn<bool>("seen");
        QTest::addColumn<bool>("showAlways");
        QTest::addColumn<bool>("routerMode");
        QTest::addColumn<bool>("offered");
        QTest::newRow("newest, first time") << true << false << false << false << true;
        QTest::newRow("newest, seen") << true << true << false << false << false;
        QTest::newRow("newest, router on") << true << false << false << true << false;
        QTest::newRow("newest, seen, asked for") << true << true << true << false << true;
        QTest::newRow("linux, first time") << false << false << false << false << false;
        QTest::newRow("linux, asked for") << false << false << true << true << true;
    }
    void routerIntro()
    {
        QFETCH(bool, newestSystem);
        QFETCH(bool, seen);
        QFETCH(bool, showAlways);
        QFETCH(bool, routerMode);
        QFETCH(bool, offered);
        InMemoryDefaults defaults;
        if (seen)
            defaults.setValue(LaunchOffers::routerIntroSeenKey, true);
        if (showAlways)
            defaults.setValue(LaunchOffers::showRouterIntroKey, true);
        QCOMPARE(LaunchOffers::offerRouterIntro(defaults, newestSystem, routerMode), offered);
        // The offer itself sets the seen mark. A launch that offers nothing leaves it unset, so
        // someone with router mode on can still get the intro after turning it off.
        QCOMPARE(defaults.isTrue(LaunchOffers::routerIntroSeenKey), seen || offered);
        // Offered once unasked: the next build does not offer it again.
        if (offered && !showAlways)
            QVERIFY(!LaunchOffers::offerRouterIntro(defaults, newestSystem, routerMode));
    }

    // First launch records the version, an update highlights once, the launch after that does not.
    void whatsNew_acrossLaunches()
    {
        InMemoryDefaults defaults;
        // An empty list has no version to record, so the key stays absent and the next launch with
        // releases still counts as the first.
        QVERIFY(!LaunchOffers::highlightWhatsNew(defaults, {}));
        QVERIFY(!defaults.value(LaunchOffers::whatsNewSeenVersionKey));
        QVERIFY(!LaunchOffers::highlightWhatsNew(defaults, {release(QStringLiteral("1.0"))}));
        QCOMPARE(defaults.stringValue(LaunchOffers::whatsNewSeenVersionKey), QStringLiteral("1.0"));
        // The store holds 1.0 and the list starts with 1.1, so the update is highlighted and 1.1
        // is recorded. The next call finds 1.1 and stays quiet.
        QVERIFY(LaunchOffers::highlightWhatsNew(
            defaults, {release(QStringLiteral("1.1")), release(QStringLiteral("1.0"))}));
        QVERIFY(!LaunchOffers::highlightWhatsNew(defaults, {release(QStringLiteral("1.1"))}));
        // This key forces the highlight even though 1.1 has been recorded as seen.
        defaults.setValue(LaunchOffers::highlightWhatsNewKey, true);
        QVERIFY(LaunchOffers::highlightWhatsNew(defaults, {release(QStringLiteral("1.1"))}));
    }

    // Text that is not valid UTF-8 rejects the whole file, even where the release heading itself
    // is plain ASCII. A lone \xe9 and the first two bytes of a three-byte character are both
    // invalid, hence 0 releases.
    void releaseNotes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("releases");
        QTest::newRow("utf-8") << QByteArray("## 1.0 (2026-01-02)\n### New: Caf\xc3\xa9\n") << 1;
        QTest::newRow("utf-8 with a byte-order mark") << QByteArray("\xef\xbb\xbf## 1.0 (2026-01-02)\n") << 1;
        QTest::newRow("latin-1") << QByteArray("## 1.0 (2026-01-02)\n### New: Caf\xe9\n") << 0;
        QTest::newRow("cut inside a character") << QByteArray("## 1.0 (2026-01-02)\n### New: \xe2\x82") << 0;
        QTest::newRow("empty") << QByteArray() << 0;
    }
    void releaseNotes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, releases);
        const QString path = TestHome::makeFolder(QStringLiteral("notes")) + QStringLiteral("/CHANGELOG.md");
        TestHome::writeFile(path, bytes);
        QCOMPARE(ReleaseNotes::read(path).size(), releases);
    }

    void releaseNotes_missingAndShipped()
    {
        QVERIFY(ReleaseNotes::read(std::nullopt).isEmpty());
        QVERIFY(ReleaseNotes::read(TestHome::root() + QStringLiteral("/nothing.md")).isEmpty());
        // The release notes that ship read as releases, newest first.
        const auto shipped = ReleaseNotes::read(ReleaseNotes::changelogFile());
        QVERIFY(!shipped.isEmpty());
        QVERIFY(!shipped.first().changes.isEmpty());
        // Ties the first heading of the shipped changelog to the version the test is built with,
        // so raising one without the other fails here.
        QCOMPARE(shipped.first().version, QStringLiteral(QUORVALEN_TEST_VERSION));
    }

    // The main window over a saved frame: an unusable one is removed and the window opens at its default
    // size, centred; a usable one is restored.
    void mainWindow_savedFrame_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QSize>("size");
        QTest::newRow("nothing saved") << QString() << false << QSize(980, 712);
        QTest::newRow("too narrow") << QStringLiteral("10 20 800 740") << false << QSize(980, 712);
        QTest::newRow("garbage") << QStringLiteral("x y w h") << false << QSize(980, 712);
        // There is no fifth number, so no title bar is subtracted and the whole 700 becomes
        // content height.
        QTest::newRow("usable") << QStringLiteral("30 40 900 700") << true << QSize(900, 700);
    }
    void mainWindow_savedFrame()
    {
        QFETCH(QString, saved);
        QFETCH(bool, kept);
        QFETCH(QSize, size);
        DelegateFixture f;
        if (!saved.isEmpty())
            f.defaults->setValue(SavedFrame::key, saved);
        f.delegate->showWindow();
        ShellWindow* window = f.delegate->mainWindow();
        QVERIFY(window);
        QCOMPARE(window->size(), size);
        QCOMPARE(window->minimumSize(), QSize(820, 612));
        if (!kept) {
            QVERIFY(!saved.isEmpty() || !f.defaults->value(SavedFrame::key));
            const QPoint centre = window->screen()->availableGeometry().center();
            // Centred before the window manager adds its frame, so within the frame's width.
            const QRect frame = window->frameGeometry();
            // Only the horizontal centre is compared. Without side borders both widths are equal
            // and the tolerance is 0.
            QVERIFY(qAbs(frame.center().x() - centre.x()) <= frame.width() - window->width());
        } else {
            QCOMPARE(window->pos(), QPoint(30, 40));
        }
        // Closing saves the frame as it is.
        window->close();
        // The window's position and size are read after close(), so the object has to outlive that
        // call.
        QCOMPARE(f.defaults->stringValue(SavedFrame::key),
                 SavedFrame::format(window->pos(), window->size(), window->titleBarHeight()));
        // The next window opens at the size this one had.
        const QSize closedSize = window->size();
        f.delegate->showWindow();
        QCOMPARE(f.delegate->mainWindow()->size(), closedSize);
    }

    void mainWindow_builtOnce_offersOnce()
    {
        DelegateFixture f;
        // Set before the first showWindow, so that the model already lists 2.0 when the offers are
        // decided against the recorded 1.0.
        f.prepareModel = [](FakeShellModel& model) { model.releases = {release(QStringLiteral("2.0"))}; };
        f.defaults->setValue(LaunchOffers::whatsNewSeenVersionKey, QStringLiteral("1.0"));
        // Asking for the intro makes the offer independent of the system and of the seen mark,
        // which is why it can come again for the window built after closing.
        f.defaults->setValue(LaunchOffers::showRouterIntroKey, true);
        f.delegate->showWindow();
        ShellWindow* window = f.delegate->mainWindow();
        QVERIFY(f.model->whatsNewHighlighted);
        QVERIFY(f.model->showingRouterIntro);
        // Both flags are cleared by hand; if the second showWindow made the offers again, they
        // would be set once more.
        f.model->whatsNewHighlighted = false;
        f.model->showingRouterIntro = false;
        f.delegate->showWindow();
        QCOMPARE(f.delegate->mainWindow(), window);
        QVERIFY(!f.model->whatsNewHighlighted);
        QVERIFY(!f.model->showingRouterIntro);
        // A window built anew after closing offers again.
        window->close();
        f.delegate->showWindow();
        QVERIFY(f.model->showingRouterIntro);
    }

    void settingsClosing_keepsTheMainWindow()
    {
        DelegateFixture f;
        f.delegate->showWindow();
        f.delegate->showPreferences(ShellModel::SettingsTab::general);
        // Forgets the calls made while opening, so that the check below sees only what closing the
        // settings causes.
        f.app->calls.clear();
        f.delegate->preferencesWindow()->close();
        QVERIFY(f.delegate->mainWindow());
        QVERIFY(!f.app->calls.contains(QStringLiteral("accessory")));
    }

    void jump_opensTheWindowWithTheSheet()
    {
        DelegateFixture f;
        // No window is shown beforehand: showJump has to build it and then raise the sheet on its
        // model.
        f.delegate->showJump();
        QVERIFY(f.delegate->mainWindow());
        QVERIFY(f.model->showingJump);
    }

    void otherScreen_refitsOnlyTheMainWindow()
    {
        DelegateFixture f;
        f.delegate->showWindow();
        f.delegate->showPreferences(ShellModel::SettingsTab::general);
        ShellWindow* window = f.delegate->mainWindow();
        const QRect visible = window->screen()->availableGeometry();
        // Both windows go 500 pixels past the bottom right corner of the usable area, so a refit
        // is visible as a change of position. The settings window must stay where it was put.
        window->move(visible.right() + 500, visible.bottom() + 500);
        ShellWindow* settings = f.delegate->preferencesWindow();
        settings->move(visible.right() + 500, visible.bottom() + 500);
        f.delegate->windowDidChangeScreen(settings);
        QCOMPARE(settings->pos(), QPoint(visible.right() + 500, visible.bottom() + 500));
        f.delegate->windowDidChangeScreen(window);
        // frameGeometry includes the borders and title bar, so those must be on the screen as well
        // as the content.
        QVERIFY(visible.contains(window->frameGeometry()));
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestWindowRules)
#include "tst_windowrules.moc"
