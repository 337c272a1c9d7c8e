/*
 * Tests the small help widgets of the lists: a painted tag with its colours, size and hit area,
 * the cursor shown over it, the popover it opens, tooltips and the drag preview. TagStrip stands
 * in for a list row: it lays tags out, paints them and answers whether a point is over one, which
 * is the question HelpCursorTracker asks through a callback. The cursor tests send the strip mouse
 * and leave events, or place the real pointer, and then read the cursor state off the strip
 * itself.
 */
#include "support/ActiveWindow.h"

#include "AppCopy.h"
#include "Appearance.h"
#include "DragPreview.h"
#include "GrabCheck.h"
#include "HelpCursor.h"
#include "HelpTag.h"
#include "OptionalHelp.h"
#include "Popover.h"
#include "ShownText.h"
#include "SymbolIcons.h"
#include "WidgetTestMain.h"
#include "WidgetTree.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>

// Stands outside the unnamed namespace because the macro specialises a Qt template at global
// scope. The tint column of colours_data() holds this type.
Q_DECLARE_METATYPE(std::optional<QColor>)

namespace {

const QColor red = Appearance::color(Appearance::NamedColor::Red, QApplication::palette());

// Paints tags in a row, as a row delegate would, and says where they are.
class TagStrip : public QWidget
{
public:
    // Lays the tags out once, left to right, with 8 px before, between and after them. Tags 40 and
    // 60 px wide start at x = 8 and x = 56, and the strip is 124 px wide.
    explicit TagStrip(QList<HelpTag> tags)
        : m_tags(std::move(tags))
    {
        setAutoFillBackground(true);
        int x = 8;
        for (const HelpTag& tag : m_tags) {
            const QSize size = tag.sizeHint(font());
            m_rects.append(QRect(QPoint(x, 8), size));
            x += size.width() + 8;
        }
        // The list must hold at least one tag, as the first one gives the height for all. That
        // fits because a tag's height does not depend on its word, which size() checks.
        setFixedSize(x, 8 + m_rects.first().height() + 8);
    }

    const QList<QRect>& rects() const { return m_rects; }
    // Asks the tag's own hit test instead of QRect::contains, so a point in the clipped corner of
    // a round end counts as off the tag.
    bool isOverTag(const QPoint& point) const
    {
        return std::any_of(m_rects.begin(), m_rects.end(),
                           [point](const QRect& rect) { return HelpTag::contains(rect, point); });
    }
    // Where a rebuilt row puts its tags now.
    void moveTags(int dx)
    {
        // Shifts only the stored rectangles: the strip is neither resized nor told to repaint, and
        // no mouse event results, so a tracker learns of the move only when asked to look again.
        for (QRect& rect : m_rects)
            rect.translate(dx, 0);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // One index serves both lists, since the constructor appends exactly one rectangle for
        // each tag.
        for (qsizetype i = 0; i < m_tags.size(); ++i)
            m_tags[i].paint(painter, m_rects[i], font(), palette());
    }

private:
    QList<HelpTag> m_tags;
    QList<QRect> m_rects;
};

void moveMouse(QWidget* widget, const QPoint& point)
{
    // The event goes straight to the widget and is handled before sendEvent returns, so the cursor
    // can be checked on the next line. The real pointer stays where it is.
    QMouseEvent move(QEvent::MouseMove, point, widget->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

void leave(QWidget* widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

// Both checks are needed: a widget without a cursor of its own reports its parent's from cursor(),
// and the attribute tells the two apart. BitmapCursor is the shape of any cursor made from a
// pixmap, so this does not prove which pixmap it is.
bool showsHelpCursor(const QWidget& widget)
{
    return widget.testAttribute(Qt::WA_SetCursor) && widget.cursor().shape() == Qt::BitmapCursor;
}

} // namespace

// The help tag's look, shape and cursor, its explanation's popover, the optional tooltip and the drag
// preview.
class TestHelpTag : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void colours_data()
    {
        QTest::addColumn<std::optional<QColor>>("tint");
        QTest::addColumn<QColor>("foreground");
        QTest::addColumn<QColor>("fill");
        const QPalette palette = QApplication::palette();
        QColor faintRed = red;
        // A tint is used at full strength for the word and at 18 % opacity for the fill behind it.
        faintRed.setAlphaF(0.18f);
        QTest::newRow("neutral") << std::optional<QColor>()
                                 << Appearance::foreground(Appearance::Level::Secondary, palette)
                                 << Appearance::fill(Appearance::Level::Quaternary, palette);
        QTest::newRow("red") << std::optional<QColor>(red) << red << faintRed;
    }

    void colours()
    {
        QFETCH(std::optional<QColor>, tint);
        QFETCH(QColor, foreground);
        QFETCH(QColor, fill);
        const HelpTag tag(QStringLiteral("Asks"), QStringLiteral("Help"), tint);
        QCOMPARE(tag.foreground(QApplication::palette()), foreground);
        // Comparing rgba() reduces both colours to 8 bits a channel, so a difference in QColor's
        // finer internal storage does not count.
        QCOMPARE(tag.fill(QApplication::palette()).rgba(), fill.rgba());
    }

    // The tag is as wide as its word and question mark with their insets, never wrapped; the type is 10 px
    // semibold.
    void size()
    {
        const QFont base = QApplication::font();
        const QFont font = HelpTag::font(base);
        QCOMPARE(font.pixelSize(), 10);
        QCOMPARE(font.weight(), QFont::DemiBold);
        const HelpTag shortTag(QStringLiteral("Undeclared"), QString());
        const HelpTag longTag(QStringLiteral("Undeclared and then some words more"), QString());
        const QFontMetrics metrics(font);
        // What is left after the word's own width is the room for insets, spacing and question
        // mark. If a long word leaves the same remainder as a short one, it was neither wrapped
        // nor elided. The word is measured in the tag's font, while sizeHint() is handed the base
        // font.
        const int extra = shortTag.sizeHint(base).width() - metrics.horizontalAdvance(shortTag.text());
        QCOMPARE(longTag.sizeHint(base).width() - metrics.horizontalAdvance(longTag.text()), extra);
        // Strictly greater, because insets and spacing alone would leave no room for the symbol.
        QVERIFY(extra > 2 * HelpTag::horizontalInset + HelpTag::spacing);
        QCOMPARE(longTag.sizeHint(base).height(), shortTag.sizeHint(base).height());
        QVERIFY(shortTag.sizeHint(base).height() >= metrics.height() + 2 * HelpTag::verticalInset);
    }

    void hitTest_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("inside");
        // A tag of 60 × 16 at (10, 10).
        QTest::newRow("middle") << QPointF(40, 18) << true;
        QTest::newRow("left end's middle") << QPointF(11, 18) << true;
        // Inside the plain rectangle, which spans 10 to 70 by 10 to 26, so a simple rectangle test
        // would wrongly accept it. Measured against a half circle of radius 8 around (18, 18) the
        // point is about 10.6 away, while (11, 18) in the row above is 7 away.
        QTest::newRow("top left corner, outside the round end") << QPointF(10.5, 10.5) << false;
        QTest::newRow("bottom right corner") << QPointF(69.5, 25.5) << false;
        QTest::newRow("beyond the right end") << QPointF(71, 18) << false;
        QTest::newRow("above") << QPointF(40, 9) << false;
    }

    void hitTest()
    {
        QFETCH(QPointF, point);
        QFETCH(bool, inside);
        QCOMPARE(HelpTag::contains(QRect(10, 10, 60, 16), point), inside);
    }

    // Every symbol the lists draw is in the bundled set, so none falls back to the question mark unseen.
    void symbolsAreBundled()
    {
        for (const char* name : {"questionmark.circle", "questionmark.circle.fill", "chevron.down",
                                 "magnifyingglass", "checkmark"})
            QVERIFY2(SymbolIcons::contains(QString::fromLatin1(name)), name);
    }

    void helpCursor()
    {
        const QCursor& cursor = HelpCursor::shared();
        // The addresses are compared, so shared() has to hand out one and the same object, not
        // equal copies.
        QCOMPARE(&cursor, &HelpCursor::shared());
        QCOMPARE(cursor.shape(), Qt::BitmapCursor);
        // Measured in device independent pixels: a 32 × 32 pixmap with a device pixel ratio of 2
        // also counts as 16 × 16. The hot spot below is the middle of that square.
        QCOMPARE(cursor.pixmap().deviceIndependentSize().toSize(), QSize(16, 16));
        QCOMPARE(cursor.hotSpot(), QPoint(8, 8));
    }

    // In and out, again and again: the help cursor exactly while over a tag, and the arrow after.
    void cursorFollowsThePointer()
    {
        auto* strip = new TagStrip({HelpTag(QStringLiteral("Asks"), QStringLiteral("Help")),
                                    HelpTag(QStringLiteral("Undeclared"), QStringLiteral("Help"), red)});
        ActiveWindow window(strip);
        // Declared after the window and so destroyed before it. The callback holds a bare pointer
        // to the strip, which must stay alive for as long as the tracker may call it.
        const HelpCursorTracker tracker(strip,
                                        [strip](const QPoint& point) { return strip->isOverTag(point); });
        const QPoint onFirst = strip->rects()[0].center();
        const QPoint onSecond = strip->rects()[1].center();
        // QRect::right() is the last column inside the rectangle. For a first tag 40 px wide it is
        // 47, so this point is at x = 51, within the gap from 48 to 55.
        const QPoint between(strip->rects()[0].right() + 4, onFirst.y());
        for (int round = 0; round < 3; ++round) {
            moveMouse(strip, onFirst);
            QVERIFY(showsHelpCursor(*strip));
            moveMouse(strip, onSecond);
            QVERIFY(showsHelpCursor(*strip));
            moveMouse(strip, between);
            QVERIFY(!showsHelpCursor(*strip));
            // Stricter than the line above, which an explicitly set arrow would also pass: the
            // strip must have no cursor of its own left.
            QVERIFY(!strip->testAttribute(Qt::WA_SetCursor));
            // Goes back over a tag first, so that leaving has a help cursor to take away.
            moveMouse(strip, onSecond);
            leave(strip);
            QVERIFY(!strip->testAttribute(Qt::WA_SetCursor));
        }
        QCOMPARE(strip->cursor().shape(), Qt::ArrowCursor);
    }

    // When the rows are rebuilt under a still pointer, the cursor follows what is under it now.
    void cursorAfterARebuild()
    {
        auto* strip = new TagStrip({HelpTag(QStringLiteral("Asks"), QStringLiteral("Help"))});
        ActiveWindow window(strip);
        HelpCursorTracker tracker(strip, [strip](const QPoint& point) { return strip->isOverTag(point); });
        const QPoint onTag = strip->rects()[0].center();
        // recompute() is given no point, so the real pointer is placed over the tag instead of
        // sending an event as moveMouse() does.
        QCursor::setPos(strip->mapToGlobal(onTag));
        tracker.recompute();
        QVERIFY(tracker.isShowingHelpCursor());
        QVERIFY(showsHelpCursor(*strip));
        // The pointer was at the tag's centre, so a shift of 200 px takes any tag narrower than
        // 400 px out from under it.
        strip->moveTags(200);
        tracker.recompute();
        QVERIFY(!tracker.isShowingHelpCursor());
        QVERIFY(!strip->testAttribute(Qt::WA_SetCursor));
    }

    // The explanation wraps inside 280 px instead of widening, and is never cut short.
    void helpPopover()
    {
        auto* strip = new TagStrip({HelpTag(QStringLiteral("Asks"), QStringLiteral("Help"))});
        ActiveWindow window(strip);
        // Two explanations joined make the text long enough to need several lines, and the markup
        // at its end would vanish from view if the label read it as rich text.
        const QString longHelp = AppCopy::Chooser::lostHelp(QStringLiteral("Some Application")) + u' ' +
                                 AppCopy::List::managedHelp() + QStringLiteral(" <b>&</b>");
        const HelpTag tag(QStringLiteral("Lost"), longHelp);
        Popover* popover = tag.showHelp(strip, strip->rects()[0]);
        QVERIFY(popover->isVisible());
        auto* label = popover->findChild<QLabel*>(QStringLiteral("help"));
        QCOMPARE(popover->content()->width(), HelpTag::helpWidth);
        QCOMPARE(label->text(), longHelp);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(label->height() >= 3 * label->fontMetrics().height());
        // The label is exactly as high as its text needs at this width: less would cut off the
        // last line, more would leave a gap.
        QCOMPARE(label->height(), label->heightForWidth(label->width()));
        QCOMPARE(label->geometry().left(), HelpTag::helpPadding);
        QUORVALEN_COMPARE_TREE(*popover, "help-popover");
        // The spy has to be connected before the key press, or a signal sent during it would be
        // missed. QTRY_COMPARE runs the event loop, so closing may also finish later.
        QSignalSpy closed(popover, &Popover::closed);
        QTest::keyClick(popover, Qt::Key_Escape);
        QTRY_COMPARE(closed.size(), 1);
    }

    // A neutral tag and a red one.
    void grab()
    {
        TagStrip strip({HelpTag(AppCopy::Chooser::lostTag(), QString()),
                        HelpTag(AppCopy::List::unknownTag(), QString(), red)});
        strip.show();
        // The grab waits for the window to be exposed, since show() alone does not mean it is on
        // screen yet.
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        QUORVALEN_VERIFY_GRAB(&strip, "help-tags");
    }

    void optionalHelp_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none: no tooltip") << std::optional<QString>() << QString();
        // No text and an empty text look the same on a fresh label, so both rows expect an empty
        // string.
        QTest::newRow("empty: an empty tooltip") << std::optional<QString>(QString()) << QString();
        QTest::newRow("plain") << std::optional<QString>(QStringLiteral("Opens .pdf"))
                               << QStringLiteral("Opens .pdf");
        QTest::newRow("markup as typed") << std::optional<QString>(QStringLiteral("<b>Tom & Jerry</b> <i>"))
                                         << QStringLiteral("<b>Tom & Jerry</b> <i>");
    }

    void optionalHelp()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(QString, shown);
        QLabel widget;
        OptionalHelp::apply(widget, text);
        // Qt decides by itself whether a tooltip is rich text, so the comparison is with what the
        // stored string shows, not with the string as stored.
        QCOMPARE(shownToolTip(widget.toolTip()), shown);
    }

    void dragPreview_data()
    {
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<QString>("text");
        QTest::newRow("one type") << QStringList{QStringLiteral(".pdf")} << QStringLiteral(".pdf");
        // The expected text is made from three empty names, so it may depend on how many targets
        // there are but not on what they are called.
        QTest::newRow("three") << QStringList{QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
                                              QStringLiteral("mailto:")}
                               << AppCopy::List::dragPreview({QString(), QString(), QString()});
    }

    void dragPreview()
    {
        QFETCH(QStringList, targets);
        QFETCH(QString, text);
        const DragPreview preview(targets);
        QCOMPARE(preview.text(), text);
        // The expected text comes from AppCopy too, so this checks separately that the number is
        // really in it.
        if (targets.size() > 1)
            QVERIFY(text.contains(QString::number(targets.size())));
        const QFontMetrics metrics(Appearance::font(Appearance::TextStyle::Callout));
        // The preview adds 16 px to the text's width and 8 px to its height: text measuring 60 by
        // 16 gives 76 by 24.
        QCOMPARE(preview.size(), QSize(metrics.horizontalAdvance(text) + 16, metrics.height() + 8));
        const QImage image = preview.pixmap(QApplication::palette()).toImage();
        // An image's size counts device pixels, so this expects a pixmap with a device pixel ratio
        // of 1. The pixel positions below rest on that too.
        QCOMPARE(image.size(), preview.size());
        // Rounded corners: the very corner is left clear, the middle is filled.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        // Halfway down the left edge the rounding no longer reaches. Any alpha above zero will do,
        // so a translucent fill passes.
        QVERIFY(qAlpha(image.pixel(2, image.height() / 2)) > 0);
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestHelpTag)
#include "tst_helptag.moc"
