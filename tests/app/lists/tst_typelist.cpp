/*
 * Drives a whole TypeList and checks ticking by click, Ctrl-click and painting, the geometry of
 * headings and lines, scrolling, heading menus, the line model and its cost with many lines.
 * TypeListFixture turns a layout string such as "a b | c" into sections of lines with ids like
 * ".a" and logs each tick change as "a=1" or "a=0", so most tests compare one joined string.
 * Gestures plays scripted mouse input against that pair. Lines are addressed by element number,
 * which runs through all sections and leaves headings out. The last tests fill a list through its
 * owner callbacks directly and check the scope chips on their own.
 */
#include "support/ActiveWindow.h"
#include "support/TypeListFixture.h"

#include "ClickModifiers.h"
#include "GrabCheck.h"
#include "ScopeChips.h"
#include "SegmentedControl.h"
#include "TypeList.h"
#include "TypeListModel.h"
#include "WidgetTestMain.h"
#include "WidgetTree.h"

#include "AppCopy.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// An empty string gives an empty set, which the tables use for "nothing ticked" and "nothing
// fixed". The split list needs a name because begin() and end() must come from the same container.
QSet<QString> nameSet(const QString& names)
{
    const QStringList list = names.split(u' ', Qt::SkipEmptyParts);
    return QSet<QString>(list.begin(), list.end());
}

// Sends one mouse event synchronously. `button` is the one that changed and `buttons` those held
// after the event, so a press passes the left button twice, a held move passes NoButton and
// LeftButton, and a release the reverse.
void send(QWidget* target, QEvent::Type type, const QPoint& position, Qt::MouseButton button,
          Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    QMouseEvent event(type, position, target->mapToGlobal(position), button, buttons, modifiers);
    QApplication::sendEvent(target, &event);
}

// Runs a gesture script on a list: "click b", "ctrlclick d", "shiftclick c", "press b", "press b.top",
// "press heading0", "press end", "move e", "move +5", "release", "drop b". Points are on a line's
// background, in the middle of its height unless ".top" names its top edge; "+N" is N px below the press.
class Gestures
{
public:
    Gestures(TypeList* list, TypeListFixture* fixture)
        : m_list(list)
        , m_fixture(fixture)
    {
        // The source reads m_modifiers at the moment of asking, so run() can change the keys from
        // step to step. It also captures `this`, so the object must stay in place until its
        // destructor takes the source away again.
        ClickModifiers::setSource([this] { return m_modifiers; });
    }
    ~Gestures() { ClickModifiers::setSource({}); }

    // Turns a place name from a script into viewport coordinates. The special forms are tested
    // first, so a line whose name is "end" or begins with "heading" or "+" cannot be addressed.
    QPoint point(const QString& where) const
    {
        // 40 px from the right edge is clear of the line's name, where a press could mean
        // something else than a tick or a paint.
        const int x = m_list->viewport()->width() - 40;
        // Counted from the last "press" step and not from the current position: after "press b",
        // "+5" and then "+6" are 5 and 6 px below the same point.
        if (where.startsWith(u'+'))
            return m_pressed + QPoint(0, where.mid(1).toInt());
        if (where == QStringLiteral("end")) {
            const QRect last = m_list->elementRect(m_list->elementCount() - 1);
            // 30 px below the last line falls into the 72 px of empty space that closes the list,
            // so the point is inside the list but on no line.
            return QPoint(x, last.bottom() + 30);
        }
        if (where.startsWith(QStringLiteral("heading"))) {
            // Skips the seven letters of "heading", so "heading1" gives section 1. The second
            // argument of contentRect() tells it whether this is the first section, whose space
            // above is smaller.
            const int section = where.mid(7).toInt();
            const QRect content = SectionHeadingView::contentRect(m_list->headingRect(section), section == 0);
            // Another 40 px to the left keeps the press away from the ellipsis, which ends at the
            // right edge of the heading's content and opens a menu.
            return QPoint(x - 40, content.center().y());
        }
        const QStringList parts = where.split(u'.');
        const QRect rect = m_list->elementRect(m_fixture->element(parts.first()));
        // The top pixel row of a line is the edge it shares with the line above, and the list
        // gives that edge a meaning of its own: see the two shared-edge rows of the table.
        if (parts.size() > 1 && parts[1] == QStringLiteral("top"))
            return QPoint(x, rect.top());
        return QPoint(x, rect.center().y());
    }

    // Plays the steps in order, for example "press b; move d; release". Steps are trimmed because
    // a space follows each semicolon, and value(1) gives an empty place for "release", which has
    // none. Events are delivered synchronously, so each step sees the effect of the one before.
    void run(const QString& script)
    {
        QWidget* viewport = m_list->viewport();
        for (const QString& step : script.split(u';', Qt::SkipEmptyParts)) {
            const QStringList words = step.trimmed().split(u' ');
            const QString& verb = words.first();
            const QString where = words.value(1);
            // Reset at each step, so a modifier applies to its own click and does not carry over
            // to a press or move after it.
            m_modifiers = Qt::NoModifier;
            if (verb.endsWith(QStringLiteral("click"))) {
                if (verb == QStringLiteral("ctrlclick"))
                    m_modifiers = Qt::ControlModifier;
                else if (verb == QStringLiteral("shiftclick"))
                    m_modifiers = Qt::ShiftModifier;
                // Press and release use one point worked out beforehand, so the pointer does not
                // move in between and the list cannot take the click for a paint. m_pressed is
                // left as it was, so "+N" does not refer to clicks.
                const QPoint at = point(where);
                send(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, m_modifiers);
                send(viewport, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, m_modifiers);
            } else if (verb == QStringLiteral("press")) {
                m_pressed = point(where);
                send(viewport, QEvent::MouseButtonPress, m_pressed, Qt::LeftButton, Qt::LeftButton,
                     m_modifiers);
            } else if (verb == QStringLiteral("move")) {
                m_last = point(where);
                send(viewport, QEvent::MouseMove, m_last, Qt::NoButton, Qt::LeftButton, m_modifiers);
            } else if (verb == QStringLiteral("release")) {
                // Released where the last "move" went. A script that releases therefore needs a
                // move before it, since m_last is not set by "press".
                send(viewport, QEvent::MouseButtonRelease, m_last, Qt::LeftButton, Qt::NoButton, m_modifiers);
            } else if (verb == QStringLiteral("drop")) {
                // Takes the named line out of the list between two gestures, which is how a script
                // makes the anchor disappear.
                m_fixture->drop(where);
            } else {
                // Aborts the whole test program, so a typing error in a script cannot pass as a
                // gesture that does nothing.
                qFatal("Unknown gesture step %s", qPrintable(step));
            }
        }
    }

private:
    TypeList* m_list;
    TypeListFixture* m_fixture;
    // Read by the source installed in the constructor, and also put into the sent events, so both
    // ways of asking for the keys agree.
    Qt::KeyboardModifiers m_modifiers = Qt::NoModifier;
    QPoint m_pressed;
    QPoint m_last;
};

} // namespace

// The slots share no list: each one that needs a TypeList creates its own. What they do share is
// the process-wide ClickModifiers source, which Gestures clears when it is destroyed.
class TypeListTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gestures_data();
    void gestures();
    void laterFrameWinsForOneId();
    void insetsAndHeights();
    void emptyListShowsTopAndEndSpace();
    void topViewScrollsWithTheLines();
    void ctrlClickThroughTheWindow();
    void headingMenuSelectsOrDeselects();
    void headingEntryAndNote_data();
    void headingEntryAndNote();
    void modelUnderTesterWhileFilteringTickingRebuilding();
    void tenThousandLinesBuildNoWidgets();
    void threeSectionsGrabbedAndListed();
    void scopeChipsByPosition();
};

// `ticked` and `fixed` name lines by letter, and `calls` is the complete log, so an additional
// call fails a row just as a missing one does. `anchor` is the line from which a later Ctrl-click
// would extend, empty when there is none.
void TypeListTest::gestures_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("ticked");
    QTest::addColumn<QString>("fixed");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("calls");
    QTest::addColumn<QString>("anchor");

    // clang-format off
    QTest::newRow("a click toggles and anchors")
        << "a b c" << "" << "" << "click b" << "b=1" << "b";
    QTest::newRow("a click unticks a ticked line")
        << "a b c" << "b" << "" << "click b" << "b=0" << "b";
    // The click gives b=1 and makes "b" the anchor. The Ctrl-click then sets the whole range from
    // "b" to "f" to the anchor's state: b again, c, e and f. "d" is fixed and gets no call, and
    // the heading between the sections takes no part.
    QTest::newRow("ctrl-click spreads the anchor's tick across sections, skipping headings and fixed lines")
        << "a b c | d e f" << "d" << "d" << "click b; ctrlclick f" << "b=1 b=1 c=1 e=1 f=1" << "f";
    // The range is applied in list order, so the calls run b, c, d although the anchor "d" is at
    // the lower end. The anchor then moves to the line that was Ctrl-clicked.
    QTest::newRow("ctrl-click upwards spreads too")
        << "a b c d" << "" << "" << "click d; ctrlclick b" << "d=1 b=1 c=1 d=1" << "b";
    // The range copies the state of the anchor and does not invert each line: "b" is off after the
    // click, so b, c and d go off, while "a" and "e" stay ticked.
    QTest::newRow("after a click unticks, a ctrl-click unticks the range")
        << "a b c d e" << "a b c d e" << "" << "click b; ctrlclick d" << "b=0 b=0 c=0 d=0" << "d";
    QTest::newRow("ctrl-click on the anchor line toggles it")
        << "a b c" << "" << "" << "click b; ctrlclick b" << "b=1 b=0" << "b";
    QTest::newRow("ctrl-click without an anchor is a plain toggle")
        << "a b c" << "" << "" << "ctrlclick c" << "c=1" << "c";
    // With "b" gone there is no range to fill, so "c" gets no call and "d" is toggled by itself
    // and becomes the new anchor.
    QTest::newRow("ctrl-click whose anchor left the list is a plain toggle")
        << "a b c d" << "" << "" << "click b; drop b; ctrlclick d" << "b=1 d=1" << "d";
    QTest::newRow("a click on a fixed line changes nothing and keeps the anchor")
        << "a b c" << "" << "c" << "click a; click c" << "a=1" << "a";
    QTest::newRow("shift-click is a plain toggle")
        << "a b c d" << "" << "" << "click a; shiftclick c" << "a=1 c=1" << "c";
    QTest::newRow("a paint ticks every line it passes")
        << "a b c d e" << "" << "" << "press b; move d; release" << "b=1 c=1 d=1" << "b";
    QTest::newRow("a paint goes upwards too")
        << "a b c d e" << "" << "" << "press d; move b; release" << "b=1 c=1 d=1" << "d";
    // The first line decides the value, here off. "c" is already off and "d" is fixed, so neither
    // gets a call and just b=0 and e=0 remain.
    QTest::newRow("a paint from a ticked line unticks only ticked toggleable lines")
        << "a b c d e f" << "b d e" << "d" << "press b; move e; release" << "b=0 e=0" << "b";
    // Moving back from "e" to "c" does not take back "d" and "e", and lines already painted are
    // not called again.
    QTest::newRow("a paint only adds when the span shrinks")
        << "a b c d e" << "" << "" << "press b; move e; move c; release" << "b=1 c=1 d=1 e=1" << "b";
    QTest::newRow("a paint crosses into the next section")
        << "a b | c d" << "" << "" << "press b; move c; release" << "b=1 c=1" << "b";
    // The script ends with the button still down, so the result depends on the press and the 5 px
    // move alone. No anchor is set at this point either.
    QTest::newRow("less than 6 px starts no paint")
        << "a b c" << "" << "" << "press b; move +5" << "" << "";
    QTest::newRow("6 px start the paint")
        << "a b c" << "" << "" << "press b; move +6; release" << "b=1" << "b";
    // The press is on the first pixel row of "c", yet "b" is painted first and becomes the anchor:
    // at the start of a paint the shared edge belongs to the line above.
    QTest::newRow("a paint from a shared edge starts on the upper line")
        << "a b c d" << "" << "" << "press c.top; move +6; release" << "b=1 c=1" << "b";
    // The same edge as the end of a span counts for the line below, so "c" is included although
    // the pointer reached just its first pixel row.
    QTest::newRow("a span ending on a shared edge reaches the line below")
        << "a b c d" << "" << "" << "press b; move c.top; release" << "b=1 c=1" << "b";
    // Where the press lands decides for the whole gesture: passing over "d" and "a" afterwards
    // does not start a paint.
    QTest::newRow("a paint from a heading paints nothing")
        << "a b | c d" << "" << "" << "press heading1; move d; move a; release" << "" << "";
    QTest::newRow("a paint from below the last line paints nothing")
        << "a b c" << "" << "" << "press end; move a; release" << "" << "";
    QTest::newRow("a paint from a fixed line paints nothing")
        << "a b c" << "" << "b" << "press b; move c; release" << "" << "";
    // The paint leaves its first line "b" as the anchor, not the last one reached. The Ctrl-click
    // therefore covers b to e and calls b and c a second time.
    QTest::newRow("ctrl-click after a paint extends from the paint's first line")
        << "a b c d e" << "" << "" << "press b; move c; release; ctrlclick e" << "b=1 c=1 b=1 c=1 d=1 e=1" << "e";
    // clang-format on
}

void TypeListTest::gestures()
{
    QFETCH(QString, layout);
    QFETCH(QString, ticked);
    QFETCH(QString, fixed);
    QFETCH(QString, script);
    QFETCH(QString, calls);
    QFETCH(QString, anchor);

    TypeList list;
    list.resize(400, 700);
    TypeListFixture fixture(&list);
    // Ticked and fixed names are set before setLayout(), so the lines are built with these states
    // from the start.
    fixture.ticked = nameSet(ticked);
    fixture.fixed = nameSet(fixed);
    fixture.setLayout(layout);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    // The temporary lives until the end of this statement. The modifier source is thus installed
    // for the whole script and removed before the results are compared.
    Gestures(&list, &fixture).run(script);

    QCOMPARE(fixture.calls.join(u' '), calls);
    // Line ids carry a dot that the table leaves out: "b" in the table stands for the id ".b". An
    // empty entry means that the list has no anchor.
    QCOMPARE(list.anchor().value_or(QString()), anchor.isEmpty() ? QString() : u'.' + anchor);
    // No value to paint may be left over, neither after a finished paint nor after a press that
    // never became one.
    QVERIFY(!list.dragValue());
}

void TypeListTest::laterFrameWinsForOneId()
{
    TypeList list;
    list.resize(400, 500);
    TypeListFixture fixture(&list, QStringLiteral("a b | c a"));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    // Frames are read right after being collected. They are keyed by line id, so the four lines of
    // "a b | c a" give three entries, and the one for ".a" is that of the second occurrence,
    // element 3.
    list.collectFrames();
    QCOMPARE(list.frames().size(), 3);
    const QRect later = list.elementRect(3);
    QCOMPARE(list.frames().value(QStringLiteral(".a")), QRectF(later));
    // Both lines are painted and take clicks each on their own.
    QVERIFY(list.elementRect(0) != later);
    // lineOfElement() translates an element number into a row of the model, which also has rows
    // for the headings and for the space at the top and end. Both lookups must find ".a", since
    // the two lines stay separate in the model.
    QCOMPARE(list.lines()->line(list.lines()->lineOfElement(0)).id, QStringLiteral(".a"));
    QCOMPARE(list.lines()->line(list.lines()->lineOfElement(3)).id, QStringLiteral(".a"));
}

void TypeListTest::insetsAndHeights()
{
    TypeList list;
    list.resize(400, 500);
    TypeListFixture fixture(&list, QStringLiteral("a b | c"));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    const QRect first = list.headingRect(0);
    const QRect second = list.headingRect(1);
    const int content = SectionHeadingView::contentHeight(list.font());
    // The first heading has 8 px above its text and the later ones 26 px, to set sections apart; 4
    // px follow below in both cases.
    QCOMPARE(first.height(), 8 + content + 4);
    QCOMPARE(second.height(), 26 + content + 4);
    QCOMPARE(SectionHeadingView::contentRect(first, true).top(), first.top() + 8);
    QCOMPARE(SectionHeadingView::contentRect(first, true).left(), first.left() + 28);
    QCOMPARE(SectionHeadingView::contentRect(first, true).right(), first.right() - 28);

    // Consecutive lines touch: the 1 px under each is part of its frame.
    const QRect a = list.elementRect(0);
    const QRect b = list.elementRect(1);
    // QRect::bottom() is the last row inside the rectangle, so touching lines differ by one: a
    // bottom of 99 is followed by a top of 100. The same holds for each + 1 in this test.
    QCOMPARE(a.top(), first.bottom() + 1);
    QCOMPARE(b.top(), a.bottom() + 1);
    QCOMPARE(second.top(), b.bottom() + 1);
    const TypeItemRow::Layout parts = list.itemRow(0)->layout(a, list.font());
    // The padded part is 20 px narrower on each side and 1 px shorter, while the frame itself has
    // no gap. A paint moving down therefore does not fall between two lines.
    QCOMPARE(parts.padded, a.adjusted(20, 0, -20, -1));
    QCOMPARE(a.height(), b.height());

    // 72 px under the last line.
    const QModelIndex end = list.lines()->index(list.lines()->rowCount() - 1);
    QCOMPARE(list.lines()->data(end, TypeListModel::KindRole).toInt(), int(TypeListModel::LineKind::End));
    QCOMPARE(list.visualRect(end).height(), 72);
    QCOMPARE(list.visualRect(end).top(), list.elementRect(2).bottom() + 1);
}

void TypeListTest::emptyListShowsTopAndEndSpace()
{
    TypeList list;
    list.resize(400, 500);
    auto* top = new QLabel(QStringLiteral("Header"));
    top->setFixedHeight(40);
    list.setTop(top);
    TypeListFixture fixture(&list, QString());
    fixture.rebuild();
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    // Even without sections the model keeps two rows, one for the view at the top and one for the
    // space at the end. The first takes its height from the label, 40 px.
    QCOMPARE(list.lines()->rowCount(), 2);
    QCOMPARE(list.visualRect(list.lines()->index(0)).height(), 40);
    QCOMPARE(list.visualRect(list.lines()->index(1)).height(), 72);
    QVERIFY(top->isVisible());
    QCOMPARE(top->geometry().top(), 0);
    list.collectFrames();
    QVERIFY(list.frames().isEmpty());
}

void TypeListTest::topViewScrollsWithTheLines()
{
    TypeList list;
    list.resize(400, 300);
    auto* top = new QLabel(QStringLiteral("Header"));
    top->setFixedHeight(50);
    list.setTop(top);
    // Forty lines are far more than 300 px can show, so the scroll bar has room for the 30 px used
    // below.
    QStringList names;
    for (int i = 0; i < 40; ++i)
        names.append(QStringLiteral("t%1").arg(i));
    TypeListFixture fixture(&list, names.join(u' '));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // The first line starts below the 50 px top view and the heading of the first section. After
    // scrolling by 30, the same sum begins with 50 - 30 = 20.
    QCOMPARE(list.elementRect(0).top(), 50 + SectionHeadingView::lineHeight(list.font(), true));

    // The top view is a real widget on a list whose lines are painted, so the list has to move it
    // along by hand; its top must end up at exactly -30.
    list.verticalScrollBar()->setValue(30);
    QCOMPARE(top->geometry().top(), -30);
    QCOMPARE(list.elementRect(0).top(), 20 + SectionHeadingView::lineHeight(list.font(), true));

    // A rebuild keeps the top view, the scroll position and the unchanged lines.
    fixture.ticked.insert(QStringLiteral("t3"));
    fixture.rebuild();
    QCOMPARE(list.top(), top);
    QCOMPARE(list.verticalScrollBar()->value(), 30);
}

void TypeListTest::ctrlClickThroughTheWindow()
{
    auto* list = new TypeList;
    list->setMinimumSize(400, 400);
    TypeListFixture fixture(list, QStringLiteral("a b c d"));
    ActiveWindow window(list);

    const auto middleOf = [&](const QString& name) {
        const QRect rect = list->elementRect(fixture.element(name));
        return QPoint(rect.right() - 40, rect.center().y());
    };
    // No ClickModifiers source is installed in this test, so Ctrl has to reach the list along with
    // the click itself. The first click logs a=1; the second fills the range from the anchor and
    // logs a, b and c.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, middleOf(QStringLiteral("a")));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, middleOf(QStringLiteral("c")));
    QCOMPARE(fixture.calls.join(u' '), QStringLiteral("a=1 a=1 b=1 c=1"));
    QCOMPARE(list->anchor(), QStringLiteral(".c"));
}

void TypeListTest::headingMenuSelectsOrDeselects()
{
    TypeList list;
    list.resize(400, 400);
    TypeListFixture fixture(&list, QStringLiteral("a b | c"));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    QMenu* menu = list.openHeadingMenu(1);
    // The menu is returned while open, so it can be inspected and triggered without an event loop.
    // Section 1 is the one holding "c", and the logged id shows that the callback received that
    // heading and not the first.
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), AppCopy::Footer::selectAll());
    menu->actions().first()->trigger();
    QCOMPARE(fixture.calls, QStringList{QStringLiteral("selectAll category:group1")});
    // Closed before the second half, because activePopupWidget() below must find the menu opened
    // by the click and not this one.
    menu->close();

    // A click on the ellipsis opens the same menu.
    const QRect content = SectionHeadingView::contentRect(list.headingRect(0), true);
    // The layout is given the content rectangle in viewport coordinates, so the ellipsis comes
    // back in viewport coordinates too and its centre can be clicked directly.
    const QRect ellipsis = list.headingView(0)->layout(content, list.font()).ellipsis;
    send(list.viewport(), QEvent::MouseButtonPress, ellipsis.center(), Qt::LeftButton, Qt::LeftButton,
         Qt::NoModifier);
    send(list.viewport(), QEvent::MouseButtonRelease, ellipsis.center(), Qt::LeftButton, Qt::NoButton,
         Qt::NoModifier);
    auto* opened = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(opened);
    QCOMPARE(opened->actions().size(), 1);
    opened->close();
}

void TypeListTest::headingEntryAndNote_data()
{
    // The kind travels through the table as an int and is cast back in the test. The rows vary
    // kind and selection separately: the entry follows `allSelected` alone, the note follows the
    // missing kind alone.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("allSelected");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("note");

    const AppRef app = ListFixtures::app(QStringLiteral("Viewer"));
    const QString select = AppCopy::Footer::selectAll();
    const QString deselect = AppCopy::Sections::deselectAll();
    QTest::newRow("an app, some unticked") << int(SectionHeading::Kind::App) << false << select << false;
    QTest::newRow("an app, all ticked") << int(SectionHeading::Kind::App) << true << deselect << false;
    QTest::newRow("a missing app shows the note")
        << int(SectionHeading::Kind::Missing) << false << select << true;
    QTest::newRow("a missing app, all ticked")
        << int(SectionHeading::Kind::Missing) << true << deselect << true;
    QTest::newRow("asks") << int(SectionHeading::Kind::Asks) << false << select << false;
    QTest::newRow("web links") << int(SectionHeading::Kind::WebLinks) << true << deselect << false;
    QTest::newRow("not set") << int(SectionHeading::Kind::NotSet) << false << select << false;
    QTest::newRow("a category") << int(SectionHeading::Kind::Category) << false << select << false;
}

void TypeListTest::headingEntryAndNote()
{
    QFETCH(int, kind);
    QFETCH(bool, allSelected);
    QFETCH(QString, entry);
    QFETCH(bool, note);

    // Called on the spot, so the heading can be const although a switch chooses it. The return
    // type is deduced, so the factory functions have to return one and the same type. NotSet is
    // served by the default branch, as would be a kind that has no case here.
    const auto heading = [kind] {
        switch (SectionHeading::Kind(kind)) {
        case SectionHeading::Kind::App:
            return SectionHeading::app(ListFixtures::app(QStringLiteral("Viewer")));
        case SectionHeading::Kind::Missing:
            return SectionHeading::missing(QStringLiteral("Old Viewer"));
        case SectionHeading::Kind::Asks:
            return SectionHeading::asks();
        case SectionHeading::Kind::WebLinks:
            return SectionHeading::webLinks();
        case SectionHeading::Kind::Category:
            return SectionHeading::category(
                FileGroup{QStringLiteral("docs"), QStringLiteral("Docs"), Target::Kind::FileExtension, {}});
        default:
            return SectionHeading::notSet();
        }
    }();
    QStringList calls;
    // Filled by position, with the select callback before the deselect one. The comparison after
    // the trigger would notice if the two were swapped or if the menu text and its action did not
    // match.
    SectionHeadingView view{heading, allSelected, [&calls] { calls.append(QStringLiteral("select")); },
                            [&calls] { calls.append(QStringLiteral("deselect")); }};
    QMenu menu;
    view.fillMenu(menu);
    QCOMPARE(menu.actions().size(), 1);
    QCOMPARE(menu.actions().first()->text(), entry);
    menu.actions().first()->trigger();
    QCOMPARE(calls, QStringList{allSelected ? QStringLiteral("deselect") : QStringLiteral("select")});

    QCOMPARE(view.showsNote(), note);
    const QFont font = QApplication::font();
    const SectionHeadingView::Layout parts =
        view.layout(QRect(0, 0, 500, SectionHeadingView::contentHeight(font)), font);
    QCOMPARE(!parts.note.isEmpty(), note);
    QCOMPARE(parts.icon.size(), QSize(18, 18));
    // right() is the last pixel of the icon, so + 1 gives its outer edge and 8 is the gap before
    // the title.
    QVERIFY(parts.title.left() == parts.icon.right() + 1 + 8);
    // A rectangle 500 px wide starting at 0 ends at pixel 499, so the ellipsis sits flush with the
    // right edge.
    QCOMPARE(parts.ellipsis.right(), 499);
}

void TypeListTest::modelUnderTesterWhileFilteringTickingRebuilding()
{
    TypeList list;
    list.resize(400, 400);
    // Attached before the fixture fills the model, so the tester also watches the first build. It
    // checks the model's signals and indexes on each change and reports an inconsistency as a
    // failure of this test.
    QAbstractItemModelTester tester(list.lines(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    TypeListFixture fixture(&list, QStringLiteral("a b c | d e | f"));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    // Writes the model as one string, with "#" before a heading id. Rows of other kinds, such as
    // the ones for the top and the end space, are skipped, so an empty list gives an empty string.
    const auto ids = [&] {
        QStringList shown;
        for (int i = 0; i < list.lines()->rowCount(); ++i) {
            const QModelIndex index = list.lines()->index(i);
            const auto kind =
                TypeListModel::LineKind(list.lines()->data(index, TypeListModel::KindRole).toInt());
            if (kind == TypeListModel::LineKind::Heading)
                shown.append(u'#' + list.lines()->data(index, TypeListModel::IdRole).toString());
            else if (kind == TypeListModel::LineKind::Item)
                shown.append(list.lines()->data(index).toString());
        }
        return shown.join(u' ');
    };
    QCOMPARE(ids(), QStringLiteral("#category:group0 .a .b .c #category:group1 .d .e #category:group2 .f"));

    // Typing a filter narrows the lines, a tick rebuilds, clearing the filter brings all back.
    fixture.setLayout(QStringLiteral("b | e"));
    QCOMPARE(ids(), QStringLiteral("#category:group0 .b #category:group1 .e"));
    fixture.ticked.insert(QStringLiteral("e"));
    fixture.rebuild();
    // Lines and sections come back in the middle and not just at the end, and "e" appears twice in
    // one section, so the model also has to cope with repeated ids.
    fixture.setLayout(QStringLiteral("a b c | d e e | f"));
    QCOMPARE(ids(),
             QStringLiteral("#category:group0 .a .b .c #category:group1 .d .e .e #category:group2 .f"));
    fixture.setLayout(QString());
    QCOMPARE(ids(), QString());
    QCOMPARE(list.lines()->rowCount(), 2);
    fixture.setLayout(QStringLiteral("a"));
    QCOMPARE(ids(), QStringLiteral("#category:group0 .a"));
}

void TypeListTest::tenThousandLinesBuildNoWidgets()
{
    TypeList list;
    list.resize(400, 600);
    QStringList sections;
    for (int s = 0; s < 100; ++s) {
        QStringList names;
        for (int i = 0; i < 100; ++i)
            names.append(QStringLiteral("x%1y%2").arg(s).arg(i));
        // Names such as "x3y42" are unique, so the 100 sections of 100 lines give 10000 different
        // ids.
        sections.append(names.join(u' '));
    }
    TypeListFixture fixture(&list, sections.join(QStringLiteral(" | ")));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Counted once the list is on screen, so that the widgets any list needs, such as viewport and
    // scroll bars, are part of the baseline.
    const int widgets = int(list.findChildren<QWidget*>().size());

    for (int step = 0; step < 20; ++step) {
        // Dividing by 19 makes the 20 steps run from 0 to exactly the maximum. Multiplying first
        // avoids losing the fraction in integer division. Events are processed after each jump so
        // that the list can paint what has come into view before the widgets are counted again.
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum() * step / 19);
        QApplication::processEvents();
    }
    QCOMPARE(int(list.findChildren<QWidget*>().size()), widgets);
    QCOMPARE(list.elementCount(), 10000);
    // More than 200000 px of scroll range for 10000 lines means over 20 px per line, so the range
    // covers all of them and not just those already painted.
    QVERIFY(list.verticalScrollBar()->maximum() > 10000 * 20);
}

void TypeListTest::threeSectionsGrabbedAndListed()
{
    TypeList list;
    list.setObjectName(QStringLiteral("typeList"));
    list.resize(520, 420);
    auto* top = new QWidget;
    top->setObjectName(QStringLiteral("top"));
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(28, 16, 28, 4);
    auto* title = new QLabel(QStringLiteral("Documents & <b>Print</b>"));
    // Plain text makes the label show "&" and "<b>" literally. The heading of the second section
    // carries similar markup in its name, so the picture also shows how painted text treats it.
    title->setTextFormat(Qt::PlainText);
    topLayout->addWidget(title);
    topLayout->addWidget(new ScopeChips({{RowScope::All, AppCopy::Sections::scopeAll()},
                                         {RowScope::Changed, AppCopy::Sections::scopeChanged()},
                                         {RowScope::Links, AppCopy::Sections::scopeLinks()}},
                                        RowScope::All, {}));
    list.setTop(top);

    using Item = Merged<TypeListRow>;
    // Makes an item with exactly one row, after the caller's lambda has changed it. The owner
    // callbacks below rely on that when they take rows.first().
    const auto lineOf = [](TargetRow row, auto&& change) {
        TypeListRow made(row, std::nullopt, false);
        change(made);
        return Item{{made}};
    };
    const auto pdf = ListFixtures::extRow(QStringLiteral("pdf"),
                                          ListFixtures::declaredType(QStringLiteral("application/pdf")));
    const auto txt =
        ListFixtures::extRow(QStringLiteral("txt"), ListFixtures::declaredType(QStringLiteral("text/plain")));
    const auto qzx =
        ListFixtures::extRow(QStringLiteral("qzx"), ListFixtures::dynamicType(QStringLiteral("qzx")));
    // Puts different states into one picture: a ticked line, one with a failure reason, an
    // undeclared one and a web-managed scheme, under a category, a missing app and the web links.
    QList<TypeSection<Item>> sections{
        {SectionHeading::category(FileGroup{
             QStringLiteral("documents"), QStringLiteral("Documents"), Target::Kind::FileExtension, {}}),
         {lineOf(pdf, [](TypeListRow& r) { r.enabled = true; }),
          lineOf(txt,
                 [](TypeListRow& r) { r.failureReason = QStringLiteral("The desktop kept another app."); })}},
        {SectionHeading::missing(QStringLiteral("Old <i>Viewer</i> & Co")),
         {lineOf(qzx, [](TypeListRow& r) { r.isUndeclared = true; })}},
        {SectionHeading::webLinks(),
         {lineOf(ListFixtures::schemeRow(QStringLiteral("https")),
                 [](TypeListRow& r) { r.isWebManaged = true; })}}};
    // Supplies the callbacks directly instead of going through TypeListFixture. setEnabled does
    // nothing, so the ticks stay as given above and the picture does not depend on earlier input.
    TypeList::Owner<Item> owner;
    owner.canToggle = [](const Item&) { return true; };
    owner.isEnabled = [](const Item& item) { return item.rows.first().enabled; };
    owner.setEnabled = [](const Item&, bool) {};
    owner.header = [](const TypeSection<Item>& section) {
        return SectionHeadingView{section.heading, false, {}, {}};
    };
    owner.row = [](const Item& item, const RowSelection& selection) {
        TypeItemRow row(item.rows.first());
        row.showsTick = true;
        // The selection comes from the list and has to be handed on to the row; it carries the
        // callbacks through which clicks and ticks get back to the list.
        row.selection = selection;
        return row;
    };
    list.setSections(sections, owner);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    QUORVALEN_VERIFY_GRAB(&list, "typelist-three-sections");
    QUORVALEN_COMPARE_TREE(list, "typelist-three-sections");
}

void TypeListTest::scopeChipsByPosition()
{
    QList<RowScope> written;
    // Scopes and texts both repeat on purpose: Links appears twice, and the text "All" also stands
    // for Files. Neither can identify a segment, so the chips have to go by position.
    ScopeChips chips({{RowScope::All, QStringLiteral("All")},
                      {RowScope::Links, QStringLiteral("Links")},
                      {RowScope::Links, QStringLiteral("Links")},
                      {RowScope::Files, QStringLiteral("All")}},
                     RowScope::Links, [&written](RowScope scope) { written.append(scope); });
    chips.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chips));
    SegmentedControl* control = chips.control();
    QCOMPARE(control->count(), 4);
    QCOMPARE(control->segmentText(2), QStringLiteral("Links"));
    QCOMPARE(control->segmentText(3), QStringLiteral("All"));
    // Of two segments with the chosen scope, the first shows as chosen.
    QCOMPARE(control->currentIndex(), 1);
    // Segment 3 reads "All" but stands for Files, so writing Files proves that the index was used.
    // The click on segment 2 then writes Links, although segment 1 has that scope too.
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->segmentRect(3).center());
    QCOMPARE(written, QList<RowScope>{RowScope::Files});
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->segmentRect(2).center());
    QCOMPARE(written, (QList<RowScope>{RowScope::Files, RowScope::Links}));
    chips.setScope(RowScope::Links);
    // Setting the scope from outside names no segment, so the first match is chosen again: index
    // 1, although the last click was on index 2.
    QCOMPARE(control->currentIndex(), 1);
}

QUORVALEN_WIDGET_TEST_MAIN(TypeListTest)
#include "tst_typelist.moc"
