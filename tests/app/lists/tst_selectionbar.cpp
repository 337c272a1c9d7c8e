/*
 * Drives the selection bar and the progress capsule from outside, as real widgets in a window.
 * Helpers build a bar around a counter struct and find its parts by object name. The tests then
 * push a state in with setState, or send clicks and keys, and read back visibility, enabling,
 * texts and counts. Placement over a host widget is tested by resizing the host and waiting for
 * the geometry to settle. The last test compares widget trees and grabbed images with stored
 * files.
 */
#include "support/ActiveWindow.h"

#include "AppCopy.h"
#include "ApplyProgress.h"
#include "BottomOverlay.h"
#include "CapsuleButton.h"
#include "GrabCheck.h"
#include "LinkButton.h"
#include "ProgressSpinner.h"
#include "SelectionBar.h"
#include "WidgetTestMain.h"
#include "WidgetTree.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// The callbacks a pane would give, counted.
struct Calls
{
    int selectAll = 0;
    int selectNone = 0;
    int done = 0;

    // The lambdas capture this, so a Calls must stay in place for as long as its bar can fire. The
    // tests declare it before the bar's owner, so it is destroyed after it. The braces fill the
    // callbacks by position, and since all three have the same signature, a swapped pair would
    // still compile.
    SelectionBar::Callbacks callbacks()
    {
        return {[this] { ++selectAll; }, [this] { ++selectNone; }, [this] { ++done; }};
    }
};

// A bar with a stand-in picker and action menu, as a pane makes it.
SelectionBar* makeBar(Calls& calls, bool newestSystem = false)
{
    auto* picker = new QPushButton(QStringLiteral("Text Editor"));
    auto* actions = new QToolButton;
    actions->setText(QStringLiteral("More"));
    // The bar has no parent yet. Each test hands it on at once, to a window, a smart pointer, a
    // layout or an overlay host.
    return new SelectionBar(calls.callbacks(), picker, actions, newestSystem);
}

// The search goes through all descendants and needs both the type and the object name to match. A
// miss ends the whole test program, so callers use the result without a null check.
template<class T>
T* part(const QWidget& bar, const char* name)
{
    T* found = bar.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("No part named %s", name);
    return found;
}

bool shown(const QWidget& bar, const char* name)
{
    // isVisibleTo asks whether the part would show if the bar did, so the answer does not depend
    // on the bar being on screen.
    return part<QWidget>(bar, name)->isVisibleTo(&bar);
}

} // namespace

class TestSelectionBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statesShowAndEnableTheirParts_data();
    void statesShowAndEnableTheirParts();
    void aReplacedPickerTakesTheBarsState();
    void buttonsCallTheirCallbacks();
    void escapeCallsDoneOnceWhileTheBarIsShown();
    void aPlainFocusedFieldLeavesEscapeToTheBar();
    void applyProgressShowsTheTargetBeingWritten();
    void capsulesFloatOverTheHostsBottomEdge();
    void barsLookAsReviewed();
};

void TestSelectionBar::statesShowAndEnableTheirParts_data()
{
    // QFETCH and QTEST look columns up by these strings at run time, so a renamed column must be
    // renamed there too. Values in a row follow the order of the addColumn calls.
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("canSelectAll");
    QTest::addColumn<bool>("isApplying");
    QTest::addColumn<std::optional<Target>>("currentTarget");
    QTest::addColumn<bool>("selectAllShown");
    QTest::addColumn<bool>("selectNoneShown");
    QTest::addColumn<bool>("pickerEnabled");
    QTest::addColumn<bool>("actionsEnabled");
    QTest::addColumn<bool>("progressShown");
    QTest::addColumn<QString>("targetText");

    const std::optional<Target> none;
    const std::optional<Target> png = Target::ext(QStringLiteral("png"));
    // count, select all offered, applying, target → select all, select none, picker, actions, spinner, text
    QTest::newRow("nothing ticked") << 0 << true << false << none << true << false << false << false << false
                                    << QString();
    QTest::newRow("select all not offered, nothing ticked")
        << 0 << false << false << none << false << false << false << false << false << QString();
    QTest::newRow("select all not offered, some ticked")
        << 3 << false << false << none << false << true << true << true << false << QString();
    // The rows differ by one input at a time where they can. Select none and the actions follow
    // count > 0, the picker also needs no change to be running, and select all follows
    // canSelectAll alone.
    QTest::newRow("some ticked") << 2 << true << false << none << true << true << true << true << false
                                 << QString();
    QTest::newRow("applying with lines ticked: actions stay")
        << 2 << true << true << png << true << true << false << true << true << QStringLiteral(".png");
    QTest::newRow("applying without a target: empty text")
        << 1 << true << true << none << true << true << false << true << true << QString();
    // Actions are off here because nothing is ticked, not because a change runs: the row with 2
    // ticked keeps them on while applying. The target is wrapped by hand because a value must have
    // exactly its column's type.
    QTest::newRow("applying with nothing ticked")
        << 0 << true << true << std::optional<Target>(Target::scheme(QStringLiteral("mailto"))) << true
        << false << false << false << true << QStringLiteral("mailto:");
}

void TestSelectionBar::statesShowAndEnableTheirParts()
{
    QFETCH(int, count);
    QFETCH(bool, canSelectAll);
    QFETCH(bool, isApplying);
    QFETCH(std::optional<Target>, currentTarget);

    Calls calls;
    SelectionBar* bar = makeBar(calls);
    ActiveWindow window(bar);
    bar->setState({count, canSelectAll, isApplying, currentTarget});

    QCOMPARE(part<QLabel>(*bar, "count")->text(), AppCopy::Footer::selected(count));
    QTEST(shown(*bar, "selectAll"), "selectAllShown");
    QTEST(shown(*bar, "selectNone"), "selectNoneShown");
    QTEST(bar->picker()->isEnabled(), "pickerEnabled");
    QTEST(bar->actions()->isEnabled(), "actionsEnabled");
    QTEST(shown(*bar, "spinner"), "progressShown");
    // Label and spinner share one column, since they come and go together. The label counts as
    // shown even when applying without a target leaves its text empty.
    QTEST(shown(*bar, "currentTarget"), "progressShown");
    QTEST(part<QLabel>(*bar, "currentTarget")->text(), "targetText");
    // Hiding the spinner is not enough: it must also stand still when no change runs.
    QCOMPARE(part<ProgressSpinner>(*bar, "spinner")->isTurning(), isApplying);
    // Done works in every state.
    QVERIFY(shown(*bar, "done"));
    QVERIFY(part<QWidget>(*bar, "done")->isEnabled());
}

void TestSelectionBar::aReplacedPickerTakesTheBarsState()
{
    Calls calls;
    // Nothing here needs a window, as enabling and layout order can be read from a bar that was
    // never shown.
    const std::unique_ptr<SelectionBar> bar(makeBar(calls));
    bar->setState({2, true, true, std::nullopt});
    // A QPointer turns null when its object is destroyed. No event loop runs between setPicker and
    // the check, so the old picker has to be deleted at once and not by deleteLater.
    QPointer<QWidget> old = bar->picker();

    auto* rebuilt = new QPushButton(QStringLiteral("Image Viewer"));
    bar->setPicker(rebuilt);
    QVERIFY(old.isNull());
    QCOMPARE(bar->picker(), rebuilt);
    // A new button starts enabled, so finding it disabled shows that setPicker applied the running
    // change without another setState.
    QVERIFY(!rebuilt->isEnabled());

    bar->setState({2, true, false, std::nullopt});
    QVERIFY(rebuilt->isEnabled());
    // It stands between the two dividers, where the picker belongs.
    auto* layout = bar->layout();
    // indexOf gives -1 for a widget outside the layout, while the right side is never below 0, so
    // a picker that was not inserted fails here too.
    QCOMPARE(layout->indexOf(rebuilt), layout->indexOf(part<QWidget>(*bar, "pickerDivider")) + 1);
    QCOMPARE(layout->indexOf(bar->actions()), layout->indexOf(part<QWidget>(*bar, "actionsDivider")) + 1);
}

void TestSelectionBar::buttonsCallTheirCallbacks()
{
    Calls calls;
    SelectionBar* bar = makeBar(calls);
    ActiveWindow window(bar);
    // One ticked line with select all offered is a state in which both links show, so all three
    // buttons can be clicked.
    bar->setState({1, true, false, std::nullopt});

    QTest::mouseClick(part<LinkButton>(*bar, "selectAll"), Qt::LeftButton);
    QTest::mouseClick(part<LinkButton>(*bar, "selectNone"), Qt::LeftButton);
    QTest::mouseClick(part<CapsuleButton>(*bar, "done"), Qt::LeftButton);
    QCOMPARE(calls.selectAll, 1);
    QCOMPARE(calls.selectNone, 1);
    QCOMPARE(calls.done, 1);
}

void TestSelectionBar::escapeCallsDoneOnceWhileTheBarIsShown()
{
    for (const SelectionBar::State& state :
         {SelectionBar::State{0, true, false, std::nullopt},
          SelectionBar::State{4, true, false, std::nullopt},
          SelectionBar::State{4, true, true, Target::ext(QStringLiteral("txt"))}}) {
        Calls calls;
        SelectionBar* bar = makeBar(calls);
        ActiveWindow window(bar);
        bar->setState(state);

        // The key goes to the window and not to the bar, so the bar has to catch it without being
        // the target. Calls is new in each pass, so the count is 1 every time.
        QTest::keyClick(&window.window(), Qt::Key_Escape);
        QCOMPARE(calls.done, 1);

        // A hidden bar (tick mode left) takes no key.
        bar->hide();
        QTest::keyClick(&window.window(), Qt::Key_Escape);
        QCOMPARE(calls.done, 1);
    }
}

void TestSelectionBar::aPlainFocusedFieldLeavesEscapeToTheBar()
{
    // A field without an Escape action of its own (a filter field, say) does not keep the key.
    Calls calls;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* field = new QLineEdit;
    layout->addWidget(field);
    SelectionBar* bar = makeBar(calls);
    layout->addWidget(bar);
    ActiveWindow window(content);
    field->setFocus();
    // Focus may arrive only after events have been handled, so the test waits for it before
    // typing.
    QTRY_VERIFY(field->hasFocus());

    QTest::keyClicks(field, QStringLiteral("png"));
    QTest::keyClick(field, Qt::Key_Escape);
    QCOMPARE(calls.done, 1);
    // The text typed before Escape must survive: the key ends the selection without clearing the
    // field.
    QCOMPARE(field->text(), QStringLiteral("png"));
}

void TestSelectionBar::applyProgressShowsTheTargetBeingWritten()
{
    auto* made = new ApplyProgress(false);
    ActiveWindow window(made);
    ApplyProgress& progress = *made;
    const auto* label = part<QLabel>(progress, "currentTarget");
    QVERIFY(part<ProgressSpinner>(progress, "spinner")->isTurning());
    QCOMPARE(label->text(), QString());

    progress.setCurrentTarget(Target::ext(QStringLiteral("html")));
    QCOMPARE(label->text(), QStringLiteral(".html"));
    progress.setCurrentTarget(Target::scheme(QStringLiteral("irc")));
    QCOMPARE(label->text(), QStringLiteral("irc:"));
    // The label still holds "irc:" at this point, so an empty target has to clear it and not just
    // leave it alone.
    progress.setCurrentTarget(std::nullopt);
    QCOMPARE(label->text(), QString());
    QCOMPARE(progress.height(), ApplyProgress::capsuleHeight);
}

void TestSelectionBar::capsulesFloatOverTheHostsBottomEdge()
{
    Calls calls;
    // Attaching makes the capsules children of this host, which then deletes them. Calls stands
    // above it and so outlives the bar.
    QWidget host;
    auto* list = new QWidget(&host);
    list->setGeometry(0, 0, 600, 400);
    host.resize(600, 400);
    SelectionBar* bar = makeBar(calls);
    BottomOverlay::attach(bar, &host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    // QRect::bottom() is top + height - 1, hence the extra 1: in a host 400 high the bar's bottom
    // is 399 minus the inset. Halving whole pixels can shift the centre by one, which the
    // tolerance allows. The width is the size hint, capped so that an inset remains on both sides.
    const auto placedAtBottomCentre = [&] {
        const QRect geometry = bar->geometry();
        return bar->parentWidget() == &host &&
               geometry.bottom() == host.height() - 1 - BottomOverlay::inset &&
               std::abs(geometry.center().x() - host.width() / 2) <= 1 &&
               geometry.width() == std::min(bar->sizeHint().width(), host.width() - 2 * BottomOverlay::inset);
    };
    QTRY_VERIFY(placedAtBottomCentre());
    QCOMPARE(bar->height(), SelectionBar::barHeight);

    host.resize(900, 300);
    // The bar may follow the resize only once events are handled, so each placement check is
    // retried and not made once.
    QTRY_VERIFY(placedAtBottomCentre());

    // The bar grows when lines are ticked and a change runs; it stays centred.
    const int before = bar->width();
    bar->setState({12, true, true, Target::ext(QStringLiteral("markdown"))});
    QTRY_VERIFY(bar->width() > before);
    QTRY_VERIFY(placedAtBottomCentre());

    // Narrower than the bar: it keeps the side insets.
    host.resize(300, 300);
    QTRY_VERIFY(placedAtBottomCentre());
    // The cap is in force now: the width is 300 minus two insets, which leaves x at exactly one
    // inset.
    QCOMPARE(bar->x(), BottomOverlay::inset);

    // A capsule its owner hid stays hidden when attached, and takes its place once shown.
    auto* progress = new ApplyProgress(false);
    progress->hide();
    BottomOverlay::attach(progress, &host);
    QVERIFY(progress->isHidden());
    progress->show();
    QTRY_COMPARE(progress->geometry().bottom(), host.height() - 1 - BottomOverlay::inset);
    QCOMPARE(progress->height(), ApplyProgress::capsuleHeight);

    // It stays above children added later.
    auto* late = new QWidget(&host);
    late->setGeometry(host.rect());
    late->show();
    // childAt returns the topmost visible child at a point. The late widget covers the whole host,
    // so it would be found here if the bar were not raised above it.
    QTRY_VERIFY(host.childAt(bar->geometry().center()) != late);
}

void TestSelectionBar::barsLookAsReviewed()
{
    const struct
    {
        // The name also picks the files: golden/<name>.txt for the tree and references/<name>.png
        // for the image.
        const char* name;
        SelectionBar::State state;
    } looks[] = {
        {"selection-bar-none", {0, true, false, std::nullopt}},
        {"selection-bar-some", {3, true, false, std::nullopt}},
        {"selection-bar-applying", {3, false, true, Target::ext(QStringLiteral("png"))}},
    };
    for (const auto& look : looks) {
        Calls calls;
        QWidget host;
        host.resize(720, 90);
        SelectionBar* bar = makeBar(calls);
        BottomOverlay::attach(bar, &host);
        bar->setState(look.state);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QString name = QString::fromLatin1(look.name);
        const QString folder = QStringLiteral(QUORVALEN_TEST_DATA_DIR);
        // An empty result means a match; otherwise the text becomes the failure message. The image
        // check below works the same way.
        const QString tree = WidgetTree::check(WidgetTree::dump(host), folder + QStringLiteral("/golden/") +
                                                                           name + QStringLiteral(".txt"));
        QVERIFY2(tree.isEmpty(), qPrintable(tree));
        // The spinner turns while the grab is taken: every step of it matches, however late the grab comes.
        const bool turning = look.state.isApplying;
        // A still bar needs a single grab. A turning one is grabbed once per spinner step, with a
        // step's time between grabs.
        for (int step = 0; step < (turning ? ProgressSpinner::steps : 1); ++step) {
            const QString grab =
                GrabCheck::check(host.grab().toImage(),
                                 folder + QStringLiteral("/references/") + name + QStringLiteral(".png"));
            QVERIFY2(grab.isEmpty(), qPrintable(grab));
            if (turning)
                QTest::qWait(ProgressSpinner::stepMilliseconds);
        }
    }

    // The capsule on its own gets the same two checks. Its spinner turns from the start, so it too
    // is grabbed over a full round of steps.
    QWidget host;
    host.resize(300, 60);
    auto* progress = new ApplyProgress(false);
    BottomOverlay::attach(progress, &host);
    progress->setCurrentTarget(Target::ext(QStringLiteral("png")));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QUORVALEN_COMPARE_TREE(host, "apply-progress");
    for (int step = 0; step < ProgressSpinner::steps; ++step) {
        QUORVALEN_VERIFY_GRAB(&host, "apply-progress");
        QTest::qWait(ProgressSpinner::stepMilliseconds);
    }
}

// The .moc include below has to stay, because a class with Q_OBJECT is defined in this .cpp and
// not in a header.
QUORVALEN_WIDGET_TEST_MAIN(TestSelectionBar)
#include "tst_selectionbar.moc"
