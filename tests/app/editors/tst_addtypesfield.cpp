/*
 * Drives the type-entry field with key and mouse events and checks both what it offers and what
 * reaches the model. Each test builds its own Form, which starts a model over a populated world,
 * selects a category and hosts the field in a window. Input goes through Form::type or straight to
 * the line edit; results are read back from the model with Form::keys and from the visible buttons
 * with Form::links. The _data functions fill the table for the test of the same name, so the
 * values of a row must follow the order of its addColumn calls.
 */
#include "EditorsTestSupport.h"

#include "AddTypesField.h"
#include "AppCopy.h"
#include "LinkButton.h"
#include "WidgetTestMain.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <algorithm>

namespace {

// The field in a window of its own, as the add popover hosts it, for a selected category.
struct Form
{
    // Members are destroyed in reverse order: the window takes the field down first, then the
    // model goes, then the world under it. Keep this order, since the field holds on to the model.
    ModelWorld world;
    std::unique_ptr<AppModel> model;
    QWidget window;
    // Owned by the window through its Qt parent, so the Form does not delete it.
    AddTypesField* field = nullptr;

    explicit Form(const QString& selected = QStringLiteral("images"))
    {
        // The world must be filled before the model starts from it, and the category selected
        // before its kind is read.
        populateDesktop(world);
        model = world.start();
        model->select(SidebarSelection::group(selected));
        // The selection is dereferenced unchecked, so the name passed in must be a category that
        // populateDesktop creates.
        const Target::Kind kind = model->selectedGroup()->kind;
        field = new AddTypesField(*model, kind, &window);
        window.resize(field->sizeHint());
        activate(window);
        field->field()->setFocus();
    }

    // Typed key by key; text outside Latin-1, which the test's key events cannot carry, is inserted whole.
    void type(const QString& text) const
    {
        // One character from U+0100 up sends the whole text through insert, its plain commas and
        // spaces included. An empty text counts as Latin-1 and sends no keys.
        const bool latin1 =
            std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x100; });
        if (latin1)
            QTest::keyClicks(field->field(), text);
        else
            field->field()->insert(text);
    }

    // The keys of the selected category, in order.
    QStringList keys() const
    {
        QStringList out;
        // The local copy keeps the targets alive for the whole loop, whatever selectedGroup()
        // hands back.
        const FileGroup group = *model->selectedGroup();
        for (const Target& target : group.targets)
            out.append(target.key());
        return out;
    }

    // The completion links on show, by their text.
    QStringList links() const
    {
        QStringList out;
        // Visibility is asked relative to the field, so a link hidden inside it is skipped even
        // while it still exists. The result follows child order, which is what the order checks
        // compare.
        for (const LinkButton* link : field->findChildren<LinkButton*>())
            if (link->isVisibleTo(field))
                out.append(link->text());
        return out;
    }
};

} // namespace

// Adding types by typing: completions for the last piece, commits by Return or Add, accepted completions with
// the finished pieces before them; the model gets whatever was typed, and the field always ends empty.
class TestAddTypesField : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void completions_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("one letter offers none") << "images"
                                                << "p" << QStringList();
        // By alphabet "pages" would come before "pam", so this row tells ordering by length from
        // ordering by name.
        QTest::newRow("two letters, shortest first")
            << "images"
            << "pa" << QStringList{QStringLiteral(".pam"), QStringLiteral(".pages")};
        // Both jpg and jpeg begin with "jp"; the images category holds jpg already, which leaves
        // one link.
        QTest::newRow("what the category holds is left out") << "images"
                                                             << "jp" << QStringList{QStringLiteral(".jpeg")};
        // Only ".TI" after the comma is completed, and its dot and capitals do not matter for the
        // match.
        QTest::newRow("the last piece counts")
            << "images"
            << "png, .TI" << QStringList{QStringLiteral(".tif"), QStringLiteral(".tiff")};
        // mailto begins with "ma" too, but the links category holds it.
        QTest::newRow("schemes show their colon")
            << "links"
            << "ma" << QStringList{QStringLiteral("magnet:"), QStringLiteral("mailbox:")};
    }
    void completions()
    {
        QFETCH(QString, selected);
        QFETCH(QString, typed);
        QFETCH(QStringList, links);
        Form form(selected);
        form.type(typed);
        QCOMPARE(form.links(), links);
        QCOMPARE(form.field->suggestions().size(), links.size());
        // The row of links must disappear as a whole when there is nothing to offer.
        QCOMPARE(child(*form.field, "completions")->isVisibleTo(form.field), !links.isEmpty());
    }

    // Whatever is typed goes to the model, which adds what parses and nothing else.
    void commit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how"); // "Return" or "add"
        QTest::addColumn<bool>("addEnabled");
        QTest::addColumn<QStringList>("keys");
        // What the images category holds at the start; every row expects these first and any
        // additions after them.
        const QStringList before{QStringLiteral("png"), QStringLiteral("jpg")};
        QTest::newRow("two pieces by Return")
            << "txt, .TIF"
            << "Return" << true << before + QStringList{QStringLiteral("txt"), QStringLiteral("tif")};
        QTest::newRow("one piece by Add") << "pam"
                                          << "add" << true << before + QStringList{QStringLiteral("pam")};
        // Blank text disables Add, yet Return still empties the field.
        QTest::newRow("spaces: Return hands them on") << "   "
                                                      << "Return" << false << before;
        QTest::newRow("separators only") << " , ,\t,"
                                         << "Return" << true << before;
        // Add is enabled by text that is not blank, not by text that parses: a lone colon enables
        // it and adds nothing.
        QTest::newRow("a colon alone") << ":"
                                       << "Return" << true << before;
        QTest::newRow("a scheme in an extension category") << "mailto:"
                                                           << "Return" << true << before;
        // The dot and the case are dropped before comparing, so ".PNG" is the png already held.
        QTest::newRow("a held type again") << ".PNG"
                                           << "Return" << true << before;
        QTest::newRow("any script") << "файл, 表"
                                    << "Return" << true
                                    << before + QStringList{QStringLiteral("файл"), QStringLiteral("表")};
    }
    void commit()
    {
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(bool, addEnabled);
        QFETCH(QStringList, keys);
        Form form;
        form.type(typed);
        QCOMPARE(form.field->addButton()->isEnabled(), addEnabled);
        // Return goes to the line edit itself, so it works without Add being enabled, as the row
        // of spaces needs.
        if (how == u"Return")
            QTest::keyClick(form.field->field(), Qt::Key_Return);
        else
            QTest::mouseClick(form.field->addButton(), Qt::LeftButton);
        QCOMPARE(form.keys(), keys);
        // Checked for rejected input as well: the field is emptied even when no type was added.
        QCOMPARE(form.field->field()->text(), QString());
        QVERIFY(form.field->suggestions().isEmpty());
        QVERIFY(!form.field->addButton()->isEnabled());
    }

    void commit_thousandsOfPieces_addsEachOnce()
    {
        Form form;
        QStringList pieces;
        // i % 2000 runs through x0 to x1999 and then repeats x0 to x999, giving 2000 distinct
        // pieces and 1000 duplicates.
        for (int i = 0; i < 3000; ++i)
            pieces.append(QStringLiteral("x%1").arg(i % 2000));
        // Set in one go instead of typed. The joined text is 15779 characters, below the 32767
        // that a QLineEdit takes by default; a much longer list would be cut there.
        form.field->field()->setText(pieces.join(u','));
        QTest::keyClick(form.field->field(), Qt::Key_Return);
        // The two types held at the start plus 2000 new ones. The last key stays x1999 because
        // repeated pieces neither add nor move anything.
        QCOMPARE(form.keys().size(), 2 + 2000);
        QCOMPARE(form.keys().last(), QStringLiteral("x1999"));
        QCOMPARE(form.field->field()->text(), QString());
    }

    void accept_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("completion");
        QTest::addColumn<QStringList>("added");
        QTest::newRow("an empty field adds just the completion")
            << ""
            << "tiff" << QStringList{QStringLiteral("tiff")};
        // "ti" is the unfinished piece that the completion replaces; "txt" before the comma is
        // finished and is added first.
        QTest::newRow("a finished piece goes along")
            << "txt, ti"
            << "tif" << QStringList{QStringLiteral("txt"), QStringLiteral("tif")};
        // With nothing typed after the comma, "txt" itself counts as the piece being completed, so
        // it is not added.
        QTest::newRow("after a separator the finished piece is replaced")
            << "txt,"
            << "tif" << QStringList{QStringLiteral("tif")};
    }
    void accept()
    {
        QFETCH(QString, typed);
        QFETCH(QString, completion);
        QFETCH(QStringList, added);
        Form form;
        form.type(typed);
        // Created after typing, so it counts only what accept() causes. One signal means that the
        // finished pieces and the completion are saved as a single change.
        QSignalSpy saved(form.model.get(), &AppModel::groupsChanged);
        form.field->accept(ext(completion));
        QCOMPARE(saved.size(), 1);
        QCOMPARE(form.keys(), QStringList({QStringLiteral("png"), QStringLiteral("jpg")}) + added);
        QCOMPARE(form.field->field()->text(), QString());
    }

    void clickingACompletion_addsItAndEmptiesTheRow()
    {
        Form form;
        form.type(QStringLiteral("txt, pa"));
        LinkButton* pam = nullptr;
        for (LinkButton* link : form.field->findChildren<LinkButton*>())
            if (link->text() == u".pam")
                pam = link;
        // Stops the test here if the link was not offered, before the click would use a null
        // pointer.
        QVERIFY(pam);
        QTest::mouseClick(pam, Qt::LeftButton);
        QCOMPARE(form.keys(), QStringList({QStringLiteral("png"), QStringLiteral("jpg"),
                                           QStringLiteral("txt"), QStringLiteral("pam")}));
        QCOMPARE(form.field->field()->text(), QString());
        // A widget released with deleteLater() remains a child until its deferred delete is
        // delivered, and findChildren would still find it. The event loop does not run here, so
        // the deletes are delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(form.links().isEmpty());
        QVERIFY(!child(*form.field, "completions")->isVisibleTo(form.field));
    }

    void schemeCategory_placeholderAndCompletionWithItsColon()
    {
        Form form(QStringLiteral("links"));
        QCOMPARE(form.field->field()->placeholderText(), AppCopy::Category::addSchemePlaceholder());
        form.type(QStringLiteral("mag"));
        QCOMPARE(form.links(), QStringList{QStringLiteral("magnet:")});
        form.field->accept(form.field->suggestions().first());
        // The key of a scheme carries its colon, while the key of an extension has no dot.
        QCOMPARE(form.keys(), QStringList({QStringLiteral("mailto:"), QStringLiteral("magnet:")}));
        Form files;
        QCOMPARE(files.field->field()->placeholderText(), AppCopy::Category::addPlaceholder());
    }

    void look()
    {
        Form form;
        form.type(QStringLiteral("pa"));
        QCOMPARE(form.field->width(), AddTypesField::fieldWidth);
        // The Form sized its window before anything was typed; the hint is taken again now that
        // completions are on show.
        form.field->resize(form.field->sizeHint());
        const QString failure = lookFailure(*form.field, QStringLiteral("add-types"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QUORVALEN_WIDGET_TEST_MAIN(TestAddTypesField)
#include "tst_addtypesfield.moc"
