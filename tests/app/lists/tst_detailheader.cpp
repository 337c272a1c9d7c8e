/*
 * Checks the detail pane's header: its icon, title and subtitle, the field that replaces the title
 * during a rename, and the Ctrl+F shortcut. The rename state lives in the model: beginTitleEdit
 * sets a draft, the header shows its field and writes keystrokes back to the draft, and Return or
 * a loss of focus commits it while Escape drops it. RenameWorld supplies a model with one selected
 * category, and PaneWindow surrounds the header with rivals for the same keys and counts what they
 * receive. The last test compares the header with stored trees and pictures.
 */
#include "../model/support/ModelWorld.h"

#include "AppCopy.h"
#include "AppIconCache.h"
#include "Appearance.h"
#include "DetailHeader.h"
#include "GrabCheck.h"
#include "OneLineLabel.h"
#include "SelectionBar.h"
#include "SymbolIcons.h"
#include "TestApps.h"
#include "WidgetTestMain.h"
#include "WidgetTree.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// The identifier stays the same through a rename, so the tests use it to look up the category
// whatever its name has become.
const QString categoryID = QStringLiteral("images");
const QString categoryName = QStringLiteral("Images");

// A model over doubles with one category selected, which a rename renames.
struct RenameWorld
{
    // Declared before the model so that it is destroyed after it; the model is started from this
    // world.
    ModelWorld world;
    std::unique_ptr<AppModel> model;

    // The category is written before the model starts and then selected, so that a title edit
    // begun later has a category to rename.
    RenameWorld()
    {
        world.writeGroups({category(categoryID, categoryName, {ext(QStringLiteral("png"))})});
        model = world.start();
        model->select(SidebarSelection::group(categoryID));
    }

    // Gives the committed name. The draft is separate, so this does not change while someone
    // types.
    QString storedName() const { return model->group(categoryID)->name; }
};

// An active dialog holding a header, a button to click into, a default button, a window shortcut on Return
// and a selection bar, each counting what reaches it: nothing but the field may take Return or Escape.
class PaneWindow
{
public:
    // The counters stand before the dialog and so outlive it and the widgets whose handlers raise
    // them.
    int defaultClicks = 0;
    int returnShortcuts = 0;
    int done = 0;

    PaneWindow(AppModel& model, const DetailHeader::Content& content)
        : header(new DetailHeader(model, content))
        , elsewhere(new QPushButton(QStringLiteral("Elsewhere")))
    {
        // Adding a widget to this layout makes the dialog its parent, so the dialog deletes the
        // header, the buttons and the bar; the raw pointers below own nothing.
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(header);
        layout->addWidget(elsewhere);
        auto* ok = new QPushButton(QStringLiteral("OK"));
        // A QDialog clicks its default button on a Return that the focused widget leaves unused,
        // so a Return slipping through the field shows up in defaultClicks.
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, [this] { ++defaultClicks; });
        layout->addWidget(ok);
        auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Return), &dialog);
        // With window context the shortcut can fire wherever the focus is in the dialog, so the
        // field has to claim Return before it.
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, &dialog, [this] { ++returnShortcuts; });
        // The hook given here is the one Escape sets off in the bar, so done counts the Escapes
        // that got past the field.
        bar = new SelectionBar({{}, {}, [this] { ++done; }}, nullptr, nullptr, false);
        bar->setState({2, true, false, std::nullopt});
        layout->addWidget(bar);
        dialog.show();
        dialog.activateWindow();
        // Activation can take a while, and focus and shortcuts depend on it. Stopping the run here
        // is clearer than a row of unrelated failures later.
        if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }))
            qFatal("The test window did not become active");
    }

    QDialog dialog;
    DetailHeader* header;
    QPushButton* elsewhere;
    SelectionBar* bar;

    QLineEdit* field() const { return header->renameField(); }
    QLabel* title() const { return header->findChild<QLabel*>(QStringLiteral("title")); }
};

// Counts presses of one key that reach a widget.
class KeyCounter : public QObject
{
public:
    explicit KeyCounter(int key)
        : m_key(key)
    {}
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The type is checked first because the cast is valid for key events only.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == m_key)
            ++count;
        // The event is counted but not swallowed, so the watched widget handles it as if no filter
        // were installed.
        return QObject::eventFilter(watched, event);
    }

private:
    int m_key;
};

// Uses the same name as the stored category, so the title can be compared with categoryName after
// a cancelled rename. The flag decides whether the header takes Ctrl+F.
DetailHeader::Content imagesContent(bool filterable = true)
{
    DetailHeader::Content content;
    content.icon = QStringLiteral("photo");
    content.name = categoryName;
    content.subtitle = QStringLiteral("3 extensions");
    content.isFilterable = filterable;
    return content;
}

} // namespace

class TestDetailHeader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void iconsAndIndentsFollowWhatIsGiven();
    void aDraftShowsTheFocusedFieldAndFollowsEveryKeystroke();
    void escapeRestoresTheTitleAndRenamesNothing();
    void escapeInTheFieldLeavesTheBarAlone();
    void aClickElsewhereCommits();
    void returnCommitsOnceAndNothingElseFires();
    void aBlankNameEndsTheRenameWithoutChange();
    void ctrlFCallsFocusFilterOnlyOnAFilterableHeader();
    void headersLookAsReviewed();
};

void TestDetailHeader::iconsAndIndentsFollowWhatIsGiven()
{
    RenameWorld world;
    const AppRef viewer = TestApps::app(QStringLiteral("Viewer"));
    const QColor pink = Appearance::color(Appearance::NamedColor::Pink, QApplication::palette());

    // The table fixes the precedence: an app's icon beats a symbol, a symbol without a colour
    // takes the accent, and with neither there is no icon. The subtitle is indented by 40 under an
    // icon and by 0 without one.
    const struct
    {
        const char* name;
        std::optional<QString> icon;
        std::optional<QColor> colour;
        std::optional<AppRef> app;
        // What the icon shows: "app", "symbol" or "" for none.
        const char* shows;
        int indent;
    } cases[] = {
        {"both: the application's icon wins", QStringLiteral("photo"), pink, viewer, "app", 40},
        {"a symbol in its colour", QStringLiteral("photo"), pink, std::nullopt, "symbol", 40},
        {"a symbol without colour takes the accent", QStringLiteral("photo"), std::nullopt, std::nullopt,
         "symbol", 40},
        {"neither", std::nullopt, std::nullopt, std::nullopt, "", 0},
    };
    for (const auto& given : cases) {
        DetailHeader::Content content;
        content.icon = given.icon;
        content.iconColor = given.colour;
        content.appIcon = given.app;
        // The ampersand and the tags would be changed or swallowed by a label that reads mnemonics
        // or rich text.
        content.name = QStringLiteral("Images & <b>more</b>");
        content.subtitle = QStringLiteral("3 extensions");
        DetailHeader header(*world.model, content);
        header.resize(500, header.sizeHint().height());
        header.show();
        QVERIFY(QTest::qWaitForWindowExposed(&header));

        const auto* icon = header.findChild<QLabel*>(QStringLiteral("icon"));
        const auto* title = header.findChild<OneLineLabel*>(QStringLiteral("title"));
        const auto* subtitle = header.findChild<OneLineLabel*>(QStringLiteral("subtitle"));
        const QString shows = QString::fromLatin1(given.shows);
        // The case's name is the failure message, as the loop would otherwise not tell which case
        // failed.
        QVERIFY2(icon->isVisible() == !shows.isEmpty(), given.name);
        if (shows == QStringLiteral("app")) {
            // Converting to images compares the pixels rather than the pixmap objects.
            QCOMPARE(icon->pixmap().toImage(), AppIconCache::image(viewer, 30).toImage());
        } else if (shows == QStringLiteral("symbol")) {
            // The tint is worked out as the header should do it: the given colour, else the accent
            // of its own palette.
            const QColor tint = given.colour.value_or(Appearance::accent(header.palette()));
            // The expected pixmap has to use the header's pixel ratio, or the images would differ
            // in size on a scaled screen.
            QCOMPARE(
                icon->pixmap().toImage(),
                SymbolIcons::pixmap(QStringLiteral("photo"), 22, tint, header.devicePixelRatioF()).toImage());
            // The 22 px symbol sits in a label 30 px wide, the size of an app icon, so titles line
            // up with either.
            QCOMPARE(icon->width(), 30);
        } else {
            // The title starts at the left inset.
            QCOMPARE(title->mapTo(&header, QPoint(0, 0)).x(), 28);
        }
        QVERIFY2(subtitle->contentsMargins().left() == given.indent, given.name);
        QCOMPARE(subtitle->text(), content.subtitle);
        // Names show as typed.
        QCOMPARE(title->textFormat(), Qt::PlainText);
        QCOMPARE(title->text(), content.name);
    }
}

void TestDetailHeader::aDraftShowsTheFocusedFieldAndFollowsEveryKeystroke()
{
    RenameWorld world;
    PaneWindow pane(*world.model, imagesContent());
    QVERIFY(!pane.field()->isVisible());
    QVERIFY(pane.title()->isVisible());

    // The draft differs from the stored name on purpose: the field has to show the draft.
    world.model->beginTitleEdit(QStringLiteral("Pictures"));
    QVERIFY(pane.header->isRenaming());
    QVERIFY(pane.field()->isVisible());
    QVERIFY(!pane.title()->isVisible());
    QCOMPARE(pane.field()->text(), QStringLiteral("Pictures"));
    // The focus may arrive only after events have run, so this waits instead of checking once.
    QTRY_VERIFY(pane.field()->hasFocus());

    // With the whole text selected the first letter replaces it rather than adding to it.
    pane.field()->selectAll();
    for (const QChar typed : QStringLiteral("Photos & Scans")) {
        QTest::keyClick(pane.field(), typed.toLatin1());
        // Checked after each letter, so a draft updated only at the end would fail. The comparison
        // with the literal text after the loop makes sure the field itself is right.
        QCOMPARE(world.model->titleDraft(), std::optional<QString>(pane.field()->text()));
    }
    QCOMPARE(pane.field()->text(), QStringLiteral("Photos & Scans"));
    QTest::keyClick(pane.field(), Qt::Key_Backspace);
    QCOMPARE(world.model->titleDraft(), std::optional<QString>(QStringLiteral("Photos & Scan")));
    // Typing changes the draft alone; the category keeps its name until a commit.
    QCOMPARE(world.storedName(), categoryName);
}

void TestDetailHeader::escapeRestoresTheTitleAndRenamesNothing()
{
    RenameWorld world;
    PaneWindow pane(*world.model, imagesContent());
    world.model->beginTitleEdit(categoryName);
    QTRY_VERIFY(pane.field()->hasFocus());
    // Started after the edit has begun, so it sees only what typing and Escape cause.
    QSignalSpy groups(world.model.get(), &AppModel::groupsChanged);

    pane.field()->selectAll();
    QTest::keyClicks(pane.field(), QStringLiteral("Renamed"));
    QTest::keyClick(pane.field(), Qt::Key_Escape);

    QCOMPARE(world.model->titleDraft(), std::nullopt);
    QVERIFY(!pane.field()->isVisible());
    QVERIFY(pane.title()->isVisible());
    QCOMPARE(pane.title()->text(), categoryName);
    // The field lost the focus as it went away; that commit found no draft.
    QVERIFY(!pane.field()->hasFocus());
    // No change of the groups at all, which is stricter than finding the old name afterwards.
    QCOMPARE(groups.size(), 0);
    QCOMPARE(world.storedName(), categoryName);
}

void TestDetailHeader::escapeInTheFieldLeavesTheBarAlone()
{
    RenameWorld world;
    PaneWindow pane(*world.model, imagesContent());
    world.model->beginTitleEdit(categoryName);
    QTRY_VERIFY(pane.field()->hasFocus());

    QTest::keyClick(pane.field(), Qt::Key_Escape);
    QCOMPARE(world.model->titleDraft(), std::nullopt);
    // The field used up the Escape; otherwise one press would cancel the rename and also reach the
    // bar.
    QCOMPARE(pane.done, 0);

    // With the rename over, Escape is the bar's again.
    QTest::keyClick(&pane.dialog, Qt::Key_Escape);
    QCOMPARE(pane.done, 1);
    // Escape closes a plain QDialog, so a dialog still open shows that the bar took the key.
    QVERIFY(pane.dialog.isVisible());
}

void TestDetailHeader::aClickElsewhereCommits()
{
    RenameWorld world;
    PaneWindow pane(*world.model, imagesContent());
    world.model->beginTitleEdit(categoryName);
    QTRY_VERIFY(pane.field()->hasFocus());

    pane.field()->selectAll();
    QTest::keyClicks(pane.field(), QStringLiteral("Pictures"));
    // The click moves the focus to the button, and the field commits because it loses it.
    QTest::mouseClick(pane.elsewhere, Qt::LeftButton);

    // Waits, since the commit need not be finished when the click returns.
    QTRY_COMPARE(world.storedName(), QStringLiteral("Pictures"));
    QCOMPARE(world.model->titleDraft(), std::nullopt);
    QVERIFY(!pane.field()->isVisible());
}

void TestDetailHeader::returnCommitsOnceAndNothingElseFires()
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Each key gets its own world and window, because the first rename has already changed the
        // stored name.
        RenameWorld world;
        PaneWindow pane(*world.model, imagesContent());
        world.model->beginTitleEdit(categoryName);
        QTRY_VERIFY(pane.field()->hasFocus());
        QSignalSpy groups(world.model.get(), &AppModel::groupsChanged);

        pane.field()->selectAll();
        // The blanks around the name must not be stored: the category ends up as plain "Pictures".
        QTest::keyClicks(pane.field(), QStringLiteral("  Pictures \t"));
        QTest::keyClick(pane.field(), key);

        QCOMPARE(world.storedName(), QStringLiteral("Pictures"));
        // Hiding the field also takes its focus away, which is itself a reason to commit. One
        // signal shows that this does not rename a second time.
        QCOMPARE(groups.size(), 1);
        QCOMPARE(world.model->titleDraft(), std::nullopt);
        // The three rivals stay at zero: the default button, the window's shortcut and the
        // selection bar.
        QCOMPARE(pane.defaultClicks, 0);
        QCOMPARE(pane.returnShortcuts, 0);
        QCOMPARE(pane.done, 0);
        QVERIFY(pane.dialog.isVisible());
        QVERIFY(!pane.field()->isVisible());
    }
}

// A name of spaces has nothing left once trimmed. The rename then ends like a cancelled one: the
// draft goes, no groups change and the old name stays.
void TestDetailHeader::aBlankNameEndsTheRenameWithoutChange()
{
    RenameWorld world;
    PaneWindow pane(*world.model, imagesContent());
    world.model->beginTitleEdit(categoryName);
    QTRY_VERIFY(pane.field()->hasFocus());
    QSignalSpy groups(world.model.get(), &AppModel::groupsChanged);

    pane.field()->selectAll();
    QTest::keyClicks(pane.field(), QStringLiteral("   "));
    QTest::keyClick(pane.field(), Qt::Key_Return);
    QCOMPARE(world.model->titleDraft(), std::nullopt);
    QVERIFY(!pane.field()->isVisible());
    QCOMPARE(groups.size(), 0);
    QCOMPARE(world.storedName(), categoryName);
}

void TestDetailHeader::ctrlFCallsFocusFilterOnlyOnAFilterableHeader()
{
    // Each case tells who gets Ctrl+F. A visible filterable header takes the key even without a
    // hook, so both counts are 0. A header that is hidden or not filterable leaves it to the
    // focused button, which then counts one press.
    const struct
    {
        const char* name;
        bool filterable;
        bool hookInstalled;
        bool headerShown;
        int focusFilterCalls;
        // Ctrl+F presses that reach the focused control because no shortcut took them.
        int paneCalls;
    } cases[] = {
        {"filterable", true, true, true, 1, 0},
        {"not filterable: the key is not the header's", false, true, true, 0, 1},
        {"filterable without a hook: nothing", true, false, true, 0, 0},
        {"filterable but hidden", true, true, false, 0, 1},
    };
    for (const auto& given : cases) {
        RenameWorld world;
        int focusFilterCalls = 0;
        if (given.hookInstalled)
            world.model->setFocusFilter([&] { ++focusFilterCalls; });
        PaneWindow pane(*world.model, imagesContent(given.filterable));
        KeyCounter reached(Qt::Key_F);
        // The filter sits on the button that has the focus, since that is where a key goes when no
        // shortcut claims it.
        pane.elsewhere->installEventFilter(&reached);
        pane.header->setVisible(given.headerShown);
        pane.elsewhere->setFocus();
        // The key is sent only once the button has the focus; before that the count would say
        // nothing about the shortcut.
        QTRY_VERIFY(pane.elsewhere->hasFocus());

        QTest::keyClick(pane.elsewhere, Qt::Key_F, Qt::ControlModifier);
        QVERIFY2(focusFilterCalls == given.focusFilterCalls, given.name);
        QVERIFY2(reached.count == given.paneCalls, given.name);
    }

    // Made filterable later, and back.
    RenameWorld world;
    int calls = 0;
    world.model->setFocusFilter([&] { ++calls; });
    PaneWindow pane(*world.model, imagesContent(false));
    // New content on a header already shown has to switch the shortcut on, without building the
    // header again.
    pane.header->setContent(imagesContent(true));
    QTest::keyClick(&pane.dialog, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(calls, 1);
    pane.header->setContent(imagesContent(false));
    QTest::keyClick(&pane.dialog, Qt::Key_F, Qt::ControlModifier);
    // Still 1: switched off again, the header no longer calls the hook.
    QCOMPARE(calls, 1);
}

void TestDetailHeader::headersLookAsReviewed()
{
    RenameWorld world;
    // The field's text cursor is drawn steadily, not blinking, so a late grab sees what an early one sees.
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    // A failing check returns from the test early, so a guard restores the application-wide
    // setting for whatever runs afterwards.
    const auto restoreFlashTime = qScopeGuard([&] { QApplication::setCursorFlashTime(flashTime); });
    for (const bool renaming : {false, true}) {
        DetailHeader header(*world.model, imagesContent());
        header.resize(520, header.sizeHint().height());
        if (renaming)
            world.model->beginTitleEdit(QStringLiteral("Pictures"));
        // Sized again because the size hint may differ once the field has taken the title's place.
        header.resize(520, header.sizeHint().height());
        header.show();
        QVERIFY(QTest::qWaitForWindowExposed(&header));
        const QString name =
            renaming ? QStringLiteral("detail-header-renaming") : QStringLiteral("detail-header");
        const QString folder = QStringLiteral(QUORVALEN_TEST_DATA_DIR);
        // An empty result means a match; otherwise the text tells what differs and becomes the
        // failure message. The tree comes before the picture, so a changed structure is reported
        // in words first.
        const QString tree = WidgetTree::check(WidgetTree::dump(header), folder + QStringLiteral("/golden/") +
                                                                             name + QStringLiteral(".txt"));
        QVERIFY2(tree.isEmpty(), qPrintable(tree));
        const QString grab = GrabCheck::check(
            header.grab().toImage(), folder + QStringLiteral("/references/") + name + QStringLiteral(".png"));
        QVERIFY2(grab.isEmpty(), qPrintable(grab));
        // Ends the draft while this header still exists, so no rename stays open in the world that
        // both rounds share.
        world.model->cancelTitleEdit();
    }
}

QUORVALEN_WIDGET_TEST_MAIN(TestDetailHeader)
#include "tst_detailheader.moc"
