/*
 * Checks one line of the type list, first as a plain value and then inside a live list. The
 * table-driven tests turn a string of flags into a TypeListRow, wrap it in a TypeItemRow and
 * compare its answers about clicks, tick, colours, tags and picker without a list widget. The
 * later tests put rows into a TypeList through TypeListFixture, whose decorate hook adjusts them,
 * and drive the list's viewport with mouse, leave and context-menu events. Callbacks write into
 * local variables captured by pointer or reference, so those locals have to outlive the rows.
 */
#include "support/ActiveWindow.h"
#include "support/TypeListFixture.h"

#include "AppCopy.h"
#include "AppPickerList.h"
#include "AppPickerModel.h"
#include "Appearance.h"
#include "ClickModifiers.h"
#include "ExtensionDrag.h"
#include "HelpCursor.h"
#include "TypeDescription.h"
#include "TypeItemRow.h"
#include "TypeList.h"
#include "WidgetTestMain.h"

#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMimeDatabase>
#include <QMouseEvent>

namespace {

// Builds a row from space-separated flag words: "undeclared chooserLost" gives a pdf row with
// isUndeclared, isChooser and a lost-to name set. Words are matched whole, so "chooserLostNoName"
// does not also take the "chooserLost" branch. A word that matches nothing is ignored without a
// message, so a misspelt flag yields the plain row.
TypeListRow line(const QString& flags)
{
    const QStringList set = flags.split(u' ', Qt::SkipEmptyParts);
    const bool scheme = set.contains(QStringLiteral("scheme"));
    // The scheme flag swaps the whole target and leaves the other flags alone, so "web" and "web
    // scheme" differ in the target and not in the state set on it.
    TargetRow target =
        scheme ? ListFixtures::schemeRow(QStringLiteral("mailto"))
               : ListFixtures::extRow(
                     QStringLiteral("pdf"),
                     ListFixtures::declaredType(QStringLiteral("application/pdf"), {QStringLiteral("pdf")}));
    TypeListRow row(target, std::nullopt, false);
    row.isWebManaged = set.contains(QStringLiteral("web"));
    row.isUnresolved = set.contains(QStringLiteral("unresolved"));
    row.enabled = set.contains(QStringLiteral("ticked"));
    row.isUndeclared = set.contains(QStringLiteral("undeclared"));
    if (set.contains(QStringLiteral("chooserHeld")))
        row.isChooser = true;
    if (set.contains(QStringLiteral("chooserLost"))) {
        row.isChooser = true;
        row.chooserLostTo = std::optional<QString>(QStringLiteral("Viewer"));
    }
    // An assigned but empty name differs from a field left alone. Here the chooser has lost the
    // type to an app without a known name, and tags() expects the lost tag; chooserHeld leaves the
    // field as constructed and expects no tag.
    if (set.contains(QStringLiteral("chooserLostNoName"))) {
        row.isChooser = true;
        row.chooserLostTo = std::optional<QString>();
    }
    return row;
}

// A row whose callbacks write what they were asked into one log.
TypeItemRow recordingRow(const TypeListRow& listRow, bool showsTick, QStringList* log)
{
    TypeItemRow row(listRow);
    row.showsTick = showsTick;
    // The log is captured as a pointer and the row is returned by value, so copies of the row
    // write to the same list. The caller has to keep that list alive for as long as it may call
    // into the row.
    row.selection.toggle = [log](bool value) {
        log->append(value ? QStringLiteral("toggle=1") : QStringLiteral("toggle=0"));
    };
    row.selection.click = [log] { log->append(QStringLiteral("click")); };
    row.onOpenWebLinks = [log] { log->append(QStringLiteral("web")); };
    row.picker.onSelect = [log](const AppRef& app) { log->append(QStringLiteral("select ") + app.name); };
    return row;
}

// Replaces the source of the modifier keys for one scope, so that code asking ClickModifiers sees
// the given keys without a real keyboard. The destructor installs an empty source again; the
// setting is shared by the whole process and would otherwise leak into the next test.
struct ModifiersHeld
{
    explicit ModifiersHeld(Qt::KeyboardModifiers modifiers)
    {
        ClickModifiers::setSource([modifiers] { return modifiers; });
    }
    ~ModifiersHeld() { ClickModifiers::setSource({}); }
};

// Delivers a left-button or move event straight to the widget, and the handler has run by the time
// it returns. A move carries no changed button, so `button` is NoButton there, while `buttons`
// tells which ones are held. A drag therefore needs Qt::LeftButton passed for each move, and a
// release keeps the default because nothing is held afterwards.
void send(QWidget* target, QEvent::Type type, const QPoint& position, Qt::MouseButtons buttons = Qt::NoButton)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, position, target->mapToGlobal(position), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// The attribute has to be tested too, because cursor() on a widget without its own cursor returns
// the one inherited from its parent. The bitmap shape tells a pixmap cursor from the standard
// shapes.
bool showsHelpCursor(const QWidget* widget)
{
    return widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() == Qt::BitmapCursor;
}

} // namespace

// QtTest pairs a slot with its table by name, so behaviour_data() feeds behaviour() and the two
// must be renamed together. A slot with a table runs once for each row of it.
class TypeItemRowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void behaviour_data();
    void behaviour();
    void tags_data();
    void tags();
    void pickerFields_data();
    void pickerFields();
    void descriptionFromTheMimeDatabase();
    void clickOpensThePopoverAndPicks();
    void helpCursorOverATag();
    void dragCarriesTheTargetsOfTheMoment();
    void contextMenuIsTheOwners();
};

// `tap` and `tick` hold the log expected after clicking the line and after pressing its tick,
// where an empty string means nothing was called. `background` is a keyword that behaviour() turns
// into a colour, and `none` stands for a line without a tooltip.
void TypeItemRowTest::behaviour_data()
{
    QTest::addColumn<bool>("showsTick");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QString>("tap");
    QTest::addColumn<QString>("tick");
    QTest::addColumn<bool>("tickVisible");
    QTest::addColumn<bool>("tickEnabled");
    QTest::addColumn<QString>("background");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<QString>("toolTip");

    const QString none;
    const QString unresolvedHelp = AppCopy::List::unresolvedHelp();
    // clang-format off
    QTest::newRow("outside tick mode the tick waits for the pointer")
        << false << "" << false << false << "picker" << "" << false << false << "clear" << 1.0 << none;
    QTest::newRow("hovered, the tick shows and works")
        << false << "" << true << false << "picker" << "toggle=1" << true << true << "hover" << 1.0 << none;
    QTest::newRow("a ticked line's tick unticks it")
        << false << "ticked" << true << false << "picker" << "toggle=0" << true << true << "hover" << 1.0 << none;
    // Without Ctrl this row would log "toggle=1" for the tick. With it, both the line and its tick
    // report a plain click, which leaves the decision about a range to the list.
    QTest::newRow("ctrl on the tick is a selection click")
        << true << "" << false << true << "click" << "click" << true << true << "clear" << 1.0 << none;
    // Being web-managed decides the click and being unresolved decides the tooltip and the
    // dimming, so this row fixes which state wins where. Hovering still shows the tick, but
    // disabled.
    QTest::newRow("web-managed and unresolved: web links, unresolved help, dimmed, no tick")
        << false << "web unresolved" << true << false << "web" << "" << true << false << "hover" << 0.45 << unresolvedHelp;
    QTest::newRow("web-managed alone: its help")
        << false << "web" << false << false << "web" << "" << false << false << "clear" << 1.0 << AppCopy::List::webManagedHelp();
    QTest::newRow("web-managed scheme: the scheme help")
        << false << "web scheme" << false << false << "web" << "" << false << false << "clear" << 1.0 << AppCopy::List::webManagedSchemeHelp();
    // Tick mode outranks the web links: the click now goes to the selection. The tick stays
    // visible and disabled, so the `tick` column is empty because it is not pressed at all.
    QTest::newRow("tick mode: a web-managed line takes a selection click")
        << true << "web" << false << false << "click" << "" << true << false << "clear" << 1.0 << AppCopy::List::webManagedHelp();
    QTest::newRow("tick mode: an unresolved line takes a selection click")
        << true << "unresolved" << false << false << "click" << "" << true << false << "clear" << 0.45 << unresolvedHelp;
    // The one row with an empty `tap`: no callback runs and tap() does not ask for the picker
    // either.
    QTest::newRow("unresolved outside tick mode: a click does nothing")
        << false << "unresolved" << false << false << "" << "" << false << false << "clear" << 0.45 << unresolvedHelp;
    QTest::newRow("ctrl-click outside tick mode selects, never the popover")
        << false << "" << true << true << "click" << "click" << true << true << "hover" << 1.0 << none;
    QTest::newRow("ctrl-click on a web-managed line selects")
        << false << "web" << false << true << "click" << "" << false << false << "clear" << 1.0 << AppCopy::List::webManagedHelp();
    QTest::newRow("ticked outside tick mode: no accent")
        << false << "ticked" << false << false << "picker" << "" << false << false << "clear" << 1.0 << none;
    // The line is hovered as well, so this row also shows that the accent takes precedence over
    // the hover fill.
    QTest::newRow("ticked in tick mode: the accent")
        << true << "ticked" << true << false << "click" << "toggle=0" << true << true << "accent" << 1.0 << none;
    // clang-format on
}

void TypeItemRowTest::behaviour()
{
    QFETCH(bool, showsTick);
    QFETCH(QString, flags);
    QFETCH(bool, hovered);
    QFETCH(bool, ctrl);
    QFETCH(QString, tap);
    QFETCH(QString, tick);
    QFETCH(bool, tickVisible);
    QFETCH(bool, tickEnabled);
    QFETCH(QString, background);
    QFETCH(double, opacity);
    QFETCH(QString, toolTip);

    QStringList log;
    const TypeItemRow row = recordingRow(line(flags), showsTick, &log);
    const TypeItemRow::State state{hovered, false};
    // The modifiers have to stay installed for both tap() and pressTick() below, which is why this
    // is a named local; a temporary would be gone at the end of its own statement.
    const ModifiersHeld held(ctrl ? Qt::ControlModifier : Qt::NoModifier);

    // Opening the picker is reported as a result and not through a callback, since the row has no
    // widget to open it on. The test adds the word "picker" itself, so one log covers all outcomes
    // of a click.
    const TypeItemRow::TapResult result = row.tap();
    if (result == TypeItemRow::TapResult::OpenPicker)
        log.append(QStringLiteral("picker"));
    QCOMPARE(log.join(u' '), tap);

    // Cleared so that the `tick` column holds just what pressTick() adds, without the words the
    // click left behind.
    log.clear();
    QCOMPARE(row.isTickVisible(state), tickVisible);
    QCOMPARE(row.isTickEnabled(state), tickEnabled);
    // The list presses only an enabled tick.
    if (row.isTickEnabled(state))
        row.pressTick();
    QCOMPARE(log.join(u' '), tick);

    const QPalette palette = QApplication::palette();
    // "clear" has no branch of its own and stays at this transparent default.
    QColor expected = Qt::transparent;
    if (background == QStringLiteral("accent")) {
        expected = Appearance::accent(palette);
        expected.setAlphaF(0.07f);
    } else if (background == QStringLiteral("hover")) {
        expected = Appearance::fill(Appearance::Level::Quaternary, palette);
        // The fill colour may already be translucent, so its alpha is scaled and not replaced: an
        // alpha of 0.10 becomes 0.06. The accent above is different and gets a fixed alpha of
        // 0.07.
        expected.setAlphaF(expected.alphaF() * 0.6f);
    }
    QCOMPARE(row.background(palette, state), expected);
    // An open popover highlights the line as the pointer does, unless the accent shows.
    if (background != QStringLiteral("accent") && !hovered) {
        QColor hover = Appearance::fill(Appearance::Level::Quaternary, palette);
        hover.setAlphaF(hover.alphaF() * 0.6f);
        // State is filled by position: the first value is the hover, the second an open popover.
        // Here the pointer is away and the popover is open, and the result has to equal the hover
        // colour.
        QCOMPARE(row.background(palette, TypeItemRow::State{false, true}), hover);
    }
    QCOMPARE(row.opacity(), opacity);
    // A row without a tooltip and a row with an empty one count as equal here, which lets the
    // table use a plain QString.
    QCOMPARE(row.toolTip().value_or(QString()), toolTip);
}

// Expected texts and help strings come from AppCopy, so a change of wording does not break the
// table. What it pins down is which tags appear, in which order, and which help text goes with
// each.
void TypeItemRowTest::tags_data()
{
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("helps");

    const QString unknown = AppCopy::List::unknownTag();
    const QString lost = AppCopy::Chooser::lostTag();
    QTest::newRow("none") << "" << QStringList() << QStringList();
    QTest::newRow("undeclared file type")
        << "undeclared" << QStringList{unknown} << QStringList{AppCopy::List::unknownHelp()};
    QTest::newRow("undeclared scheme")
        << "undeclared scheme" << QStringList{unknown} << QStringList{AppCopy::List::unknownSchemeHelp()};
    // isChooser alone gives no tag; the tag appears when chooserLostTo is set as well. The next
    // two rows differ from this one in that field alone.
    QTest::newRow("a chooser still holding the type") << "chooserHeld" << QStringList() << QStringList();
    QTest::newRow("a chooser lost to an app")
        << "chooserLost" << QStringList{lost}
        << QStringList{AppCopy::Chooser::lostHelp(QStringLiteral("Viewer"))};
    QTest::newRow("a chooser lost to no known app")
        << "chooserLostNoName" << QStringList{lost} << QStringList{AppCopy::Chooser::lostHelp(std::nullopt)};
    // Order matters in the comparison: the unknown tag comes before the lost one, whatever the
    // order of the flag words, because line() just looks words up.
    QTest::newRow("both, in order") << "undeclared chooserLost" << QStringList{unknown, lost}
                                    << QStringList{AppCopy::List::unknownHelp(),
                                                   AppCopy::Chooser::lostHelp(QStringLiteral("Viewer"))};
}

// Compares the tags as data first and then their geometry. The layout must return one rectangle
// per tag, so a row without tags expects an empty list and the loop below does not run.
void TypeItemRowTest::tags()
{
    QFETCH(QString, flags);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, helps);

    const TypeItemRow row(line(flags));
    QStringList shownTexts;
    QStringList shownHelps;
    for (const HelpTag& tag : row.tags()) {
        shownTexts.append(tag.text());
        shownHelps.append(tag.help());
    }
    QCOMPARE(shownTexts, texts);
    QCOMPARE(shownHelps, helps);
    // Laid out after the name, inside the line, one rectangle each.
    const QRect rect(0, 0, 700, TypeItemRow::lineHeight(QApplication::font()));
    const TypeItemRow::Layout parts = row.layout(rect, QApplication::font());
    QCOMPARE(parts.tags.size(), texts.size());
    for (const QRect& tag : parts.tags) {
        QVERIFY(parts.padded.contains(tag));
        // QRect::right() is the last pixel inside the rectangle, so a strict comparison is enough
        // to rule out any overlap with the name.
        QVERIFY(tag.left() > parts.name.right());
    }
}

// `details` lists just the leading detail lines, in order. Notes about the line's state come after
// them and are compared separately, so a chooser row can expect `{type}` here and still have
// further lines.
void TypeItemRowTest::pickerFields_data()
{
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<bool>("hasCurrent");
    QTest::addColumn<bool>("schemeMessage");
    QTest::addColumn<QStringList>("details");

    const QString type = AppCopy::Picker::contentType() + QStringLiteral(": application/pdf");
    const QString filed = AppCopy::Picker::filedUnder() + QStringLiteral(": Documents, Print");
    QTest::newRow("a file type") << "" << QStringList{QStringLiteral("Documents"), QStringLiteral("Print")}
                                 << true << false << QStringList{type, filed};
    QTest::newRow("no categories, no filed-under line")
        << "" << QStringList() << true << false << QStringList{type};
    QTest::newRow("a scheme: no content type, the scheme message")
        << "scheme" << QStringList() << true << true << QStringList();
    // A chooser that still holds the type is not a candidate app, so there is no current app to
    // mark, although pickerFields() sets listRow.app. The row after this one shows the mark
    // returning once the chooser has lost the type.
    QTest::newRow("a chooser holding the type marks no app")
        << "chooserHeld" << QStringList() << false << false << QStringList{type};
    QTest::newRow("a chooser lost marks the line's app")
        << "chooserLost" << QStringList() << true << false << QStringList{type};
}

void TypeItemRowTest::pickerFields()
{
    QFETCH(QString, flags);
    QFETCH(QStringList, categories);
    QFETCH(bool, hasCurrent);
    QFETCH(bool, schemeMessage);
    QFETCH(QStringList, details);

    TypeListRow listRow = line(flags);
    listRow.categories = categories;
    listRow.app = ListFixtures::app(QStringLiteral("Viewer"));
    listRow.candidates = ListFixtures::apps({QStringLiteral("Viewer"), QStringLiteral("Reader")});
    // The row is built after categories, app and candidates are filled in; listRow stays around as
    // the reference the answers are compared with.
    TypeItemRow row(listRow);
    bool chose = false;
    row.picker.onChoose = [&chose] { chose = true; };

    const AppPickerOptions options = row.pickerOptions();
    QCOMPARE(options.choices, listRow.candidates);
    QVERIFY(options.onChoose);
    // Checking that onChoose is set is not enough, so it is called: the flag proves that the
    // options pass on the row's own callback and not some other one.
    options.onChoose();
    QVERIFY(chose);
    // The options offer no way to clear the choice: onClear has to stay unset for these rows.
    QVERIFY(!options.onClear);
    QCOMPARE(options.emptyMessage.has_value(), schemeMessage);
    if (schemeMessage)
        QCOMPARE(*options.emptyMessage, AppCopy::Message::schemeNotDeclared());
    QCOMPARE(row.pickerHeading().title, std::optional<QString>(listRow.display));
    if (listRow.isScheme)
        QVERIFY(!row.pickerHeading().subtitle);
    QCOMPARE(row.pickerCurrent().has_value(), hasCurrent);
    // Notes of the line's state follow the content type and categories.
    QCOMPARE(row.detailLines().mid(0, details.size()), details);
    // Splits the detail lines at the size of the expected prefix. With `{type, filed}` the first
    // two are compared above, and everything from index 2 on must equal statusNotes(), so an extra
    // or a missing line fails here.
    QCOMPARE(row.detailLines().mid(details.size()), listRow.statusNotes());
}

void TypeItemRowTest::descriptionFromTheMimeDatabase()
{
    // The comment depends on the installed MIME database and on the locale, so it is read at run
    // time instead of being written out. The check below stops the test early when the database
    // has no text for pdf, since the comparisons would then mean nothing.
    const QString comment = QMimeDatabase().mimeTypeForName(QStringLiteral("application/pdf")).comment();
    QVERIFY(!comment.isEmpty());
    QCOMPARE(TypeItemRow(line(QString())).description(), std::optional<QString>(comment));
    QCOMPARE(TypeDescription::of(QStringLiteral("application/x-extension-qzx")), std::nullopt);
    TypeListRow dynamic = line(QString());
    // An identifier the database does not know must give no description at all, as opposed to an
    // empty one or the identifier itself. The extension stays pdf, so the answer has to come from
    // typeIdentifier.
    dynamic.typeIdentifier = QStringLiteral("application/x-extension-qzx");
    QCOMPARE(TypeItemRow(dynamic).description(), std::nullopt);
    QCOMPARE(TypeItemRow(line(QStringLiteral("scheme"))).description(), std::nullopt);

    // Shown after the name, cut at its tail when the line is narrow, gone when there is no room.
    const TypeItemRow row(line(QString()));
    const QFont font = QApplication::font();
    const int height = TypeItemRow::lineHeight(font);
    // Three widths walk through the shrinking: at 800 px the description has its full text width,
    // at 240 px it is narrower, at 120 px it is empty. The name keeps the same width throughout,
    // so the description gives way first.
    const TypeItemRow::Layout wide = row.layout(QRect(0, 0, 800, height), font);
    QVERIFY(wide.description.left() > wide.name.right());
    QCOMPARE(wide.description.width(), QFontMetrics(font).horizontalAdvance(comment));
    const TypeItemRow::Layout narrow = row.layout(QRect(0, 0, 240, height), font);
    QVERIFY(narrow.description.width() < wide.description.width());
    const TypeItemRow::Layout tiny = row.layout(QRect(0, 0, 120, height), font);
    QVERIFY(tiny.description.isEmpty());
    QCOMPARE(tiny.name.width(), wide.name.width());
}

void TypeItemRowTest::clickOpensThePopoverAndPicks()
{
    auto* list = new TypeList;
    list->setMinimumSize(500, 300);
    TypeListFixture fixture(list);
    fixture.showsTick = false;
    QStringList picked;
    // Candidates and onSelect go in through decorate, before setLayout() asks for the lines. A
    // pick thus lands in `picked`, while tick changes would land in fixture.calls, which has to
    // stay empty.
    fixture.decorate = [&picked](TypeItemRow& row) {
        row.row.candidates = ListFixtures::apps({QStringLiteral("Viewer"), QStringLiteral("Reader")});
        row.picker.onSelect = [&picked](const AppRef& app) { picked.append(app.name); };
    };
    fixture.setLayout(QStringLiteral("a b"));
    ActiveWindow window(list);

    // Element 1 is "b", as elements count from 0. The click lands 40 px from the right edge, away
    // from the name and clear of the 20 px padding at the end of the line.
    const QRect rect = list->elementRect(1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(rect.right() - 40, rect.center().y()));
    Popover* popover = list->picker();
    QVERIFY(popover);
    QCOMPARE(list->pickerElement(), 1);
    QVERIFY(list->rowState(1).isShowingPicker);
    // Anchored at 40 % of the line's width.
    const QPoint anchor = list->viewport()->mapToGlobal(QPoint(rect.left() + int(rect.width() * 0.4), 0));
    QVERIFY2(qAbs(popover->pos().x() - anchor.x()) <= 3, qPrintable(QString::number(popover->pos().x())));
    auto* content = qobject_cast<AppPickerList*>(popover->content());
    QVERIFY(content);
    QCOMPARE(content->model()->rowCount(), 2);
    QVERIFY(fixture.calls.isEmpty());

    // Submitting without moving the highlight takes the first candidate, "Viewer".
    content->submit();
    QCOMPARE(picked, QStringList{QStringLiteral("Viewer")});
    // The popover need not be gone as soon as submit() returns, so this keeps processing events
    // until picker() is null. After that the list must have forgotten the element as well, hence
    // -1.
    QTRY_VERIFY(!list->picker());
    QCOMPARE(list->pickerElement(), -1);
}

void TypeItemRowTest::helpCursorOverATag()
{
    TypeList list;
    list.resize(600, 300);
    TypeListFixture fixture(&list);
    bool undeclared = true;
    // The flag is captured by reference, so changing it later and rebuilding gives the same line
    // without its tag.
    fixture.decorate = [&undeclared](TypeItemRow& row) { row.row.isUndeclared = undeclared; };
    fixture.setLayout(QStringLiteral("a b"));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QWidget* viewport = list.viewport();

    const QRect rect = list.elementRect(0);
    // value(0) returns a null rectangle when there is no tag, so the isValid() check fails cleanly
    // where first() on an empty list would assert. The layout is computed inside elementRect(),
    // which makes the result usable as viewport coordinates.
    const QRect tag = list.itemRow(0)->layout(rect, list.font()).tags.value(0);
    QVERIFY(tag.isValid());
    send(viewport, QEvent::MouseMove, tag.center());
    QVERIFY(showsHelpCursor(viewport));
    // Equal cache keys mean that both cursors share the same pixmap data, so the viewport uses the
    // shared help cursor and not a lookalike drawn again.
    QCOMPARE(viewport->cursor().pixmap().cacheKey(), HelpCursor::shared().pixmap().cacheKey());
    send(viewport, QEvent::MouseMove, QPoint(rect.right() - 40, rect.center().y()));
    QVERIFY(!showsHelpCursor(viewport));
    send(viewport, QEvent::MouseMove, tag.center());
    QVERIFY(showsHelpCursor(viewport));
    // Sent by hand because the synthetic moves do not take the pointer out of the widget, so no
    // real Leave would follow them.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(viewport, &leave);
    QVERIFY(!showsHelpCursor(viewport));

    // Rebuilt under a resting pointer without the tag: back to the arrow.
    QCursor::setPos(viewport->mapToGlobal(tag.center()));
    send(viewport, QEvent::MouseMove, tag.center());
    QVERIFY(showsHelpCursor(viewport));
    undeclared = false;
    fixture.rebuild();
    QVERIFY(!showsHelpCursor(viewport));
}

// Separates the two gestures that start with a press on a line. From the name of a line with
// dragTargets comes a file-type drag; from the background, or from the name of a line without
// them, comes a paint that sets ticks. `started` counts the drags and fixture.calls the ticks, so
// each part checks both.
void TypeItemRowTest::dragCarriesTheTargetsOfTheMoment()
{
    TypeList list;
    list.resize(500, 300);
    TypeListFixture fixture(&list);
    QList<Target> targets{Target::ext(QStringLiteral("pdf"))};
    // Just the line ".a" gets drag targets; "b" and "c" stay without, which the last part relies
    // on. The callback returns the current value of `targets` each time it is asked.
    fixture.decorate = [&targets](TypeItemRow& row) {
        if (row.row.display == QStringLiteral(".a"))
            row.dragTargets = [&targets] { return targets; };
    };
    QList<ExtensionDrag> started;
    QList<QSize> previews;
    // Stands in for the system drag, which would run its own event loop and block the test. The
    // starter owns the MIME data and lets it go when the lambda ends, so what is needed later is
    // copied out first.
    list.setDragStarter([&](std::unique_ptr<QMimeData> data, const QPixmap& preview) {
        started.append(ExtensionDrag::fromMimeData(*data).value());
        QCOMPARE(data->formats(), QStringList{ExtensionDrag::mimeType()});
        previews.append(preview.size());
    });
    fixture.setLayout(QStringLiteral("a b c"));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QWidget* viewport = list.viewport();

    // From the name of a draggable line: the file-type drag, after the drag distance, and no paint.
    const QRect name = list.itemRow(0)->layout(list.elementRect(0), list.font()).name;
    const QPoint start = name.center();
    send(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton);
    // 6 px is enough to start a paint but stays below the drag distance, which Qt sets to 10 px by
    // default. Nothing may start yet: no drag, and no paint either, as the empty fixture.calls
    // below confirms.
    send(viewport, QEvent::MouseMove, start + QPoint(0, 6), Qt::LeftButton);
    QVERIFY(started.isEmpty());
    // Changed between the press and the start of the drag. The drag must carry "md" and "mailto:"
    // and not the "pdf" that was valid at the press, so targets are read when the drag starts.
    targets = {Target::ext(QStringLiteral("md")), Target::scheme(QStringLiteral("mailto"))};
    send(viewport, QEvent::MouseMove, start + QPoint(0, QApplication::startDragDistance() + 1),
         Qt::LeftButton);
    send(viewport, QEvent::MouseButtonRelease, start + QPoint(0, 40));
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.first().targets, (QStringList{QStringLiteral("md"), QStringLiteral("mailto:")}));
    // The preview is compared by size with one drawn from the same two labels; a preview made from
    // the old ".pdf" target would be a different picture.
    QCOMPARE(previews.first(), DragPreview(QStringList{QStringLiteral(".md"), QStringLiteral("mailto:")})
                                   .pixmap(list.palette())
                                   .size());
    QVERIFY(fixture.calls.isEmpty());

    // From the background of the same line: a paint, side by side with the drag.
    const QRect line = list.elementRect(0);
    const QPoint background(line.right() - 40, line.center().y());
    send(viewport, QEvent::MouseButtonPress, background, Qt::LeftButton);
    // Moves on to element 1, so the paint covers "a" and "b". The release goes back to the first
    // line, and "b" still stays ticked.
    send(viewport, QEvent::MouseMove, list.elementRect(1).center() + QPoint(100, 0), Qt::LeftButton);
    send(viewport, QEvent::MouseButtonRelease, background);
    QCOMPARE(fixture.calls.join(u' '), QStringLiteral("a=1 b=1"));
    QCOMPARE(started.size(), 1);

    // A line without drag targets paints from its name too.
    fixture.calls.clear();
    const QRect otherName = list.itemRow(2)->layout(list.elementRect(2), list.font()).name;
    send(viewport, QEvent::MouseButtonPress, otherName.center(), Qt::LeftButton);
    // 12 px passes both the paint threshold and the default drag distance, so a drag would have
    // had its chance. The count of started drags staying at 1 shows that the missing targets rule
    // it out.
    send(viewport, QEvent::MouseMove, otherName.center() + QPoint(0, 12), Qt::LeftButton);
    send(viewport, QEvent::MouseButtonRelease, otherName.center());
    QCOMPARE(fixture.calls.join(u' '), QStringLiteral("c=1"));
    QCOMPARE(started.size(), 1);
}

void TypeItemRowTest::contextMenuIsTheOwners()
{
    TypeList list;
    list.resize(500, 300);
    TypeListFixture fixture(&list);
    QStringList chosen;
    fixture.decorate = [&chosen](TypeItemRow& row) {
        const QString name = row.row.display;
        // The name is copied into the callback because the row reference is valid just while
        // decorate runs, whereas the menu is filled later. `chosen` is a reference to a local of
        // the test that outlives the list.
        row.menu = [&chosen, name](QMenu& menu) {
            menu.addAction(QStringLiteral("Add to profile"), [&chosen, name] { chosen.append(name); });
        };
    };
    fixture.setLayout(QStringLiteral("a b"));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    const QRect rect = list.elementRect(1);
    QContextMenuEvent event(QContextMenuEvent::Mouse, rect.center(),
                            list.viewport()->mapToGlobal(rect.center()));
    // The call has to return with the menu still open, so the list must show it without blocking
    // in a loop of its own; otherwise the lines below would not run until the menu closed.
    QApplication::sendEvent(list.viewport(), &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    // One action means that the list adds no entries of its own to those of the owner.
    QCOMPARE(menu->actions().size(), 1);
    menu->actions().first()->trigger();
    menu->close();
    QCOMPARE(chosen, QStringList{QStringLiteral(".b")});
}

// The .moc include that follows is needed because the Q_OBJECT class is defined in this source
// file; without it the class has no meta-object code to link.
QUORVALEN_WIDGET_TEST_MAIN(TypeItemRowTest)
#include "tst_typeitemrow.moc"
