/*
 * Drives the picker's model without a view: choices and a query go in, and the rows, the first
 * match, the empty text and the list height are read back. Filtering has to work by inserting and
 * removing single rows rather than by a reset, so several tests attach Qt's model tester, which
 * checks the model's signals and indexes at each change. The expected rows come from fixed lists,
 * from the static matchIndices or from a plain search in the test itself.
 */
#include "support/ListFixtures.h"

#include "AppPickerModel.h"

#include "AppCopy.h"
#include "TestApps.h"
#include "WidgetTestMain.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

// Needed by the optional column of emptyText_data; the macro has to stand at global scope.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

using ListFixtures::apps;

// Reads the names through index() and data(), the way a view does, so the result is what a user
// would see rather than the model's inner list.
QStringList shown(const AppPickerModel& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.append(model.index(row).data().toString());
    return names;
}

// The order matters: it is the expected order of the rows, and Videos is looked up as row 5. The
// last name starts with a letter beyond ASCII to test case folding.
const QStringList someApps{QStringLiteral("Text Editor"),     QStringLiteral("Image Viewer"),
                           QStringLiteral("Document Viewer"), QStringLiteral("Web Browser"),
                           QStringLiteral("Archive Manager"), QStringLiteral("Videos"),
                           QStringLiteral("Übersetzer")};

} // namespace

// The apps a picker shows as a filter is typed: which match, in which order, what shows when none do, how
// tall the list is, and a model that stays sound under the tester through every keystroke.
class TestAppPickerModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matches_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("nothing typed: all, in order") << QString() << someApps;
        QTest::newRow("only spaces: all") << QStringLiteral("   ") << someApps;
        // Spaces, tabs and a no-break space around the word are ignored, as is its case.
        QTest::newRow("spaces and tabs around a word, any case")
            << QStringLiteral(" \tVIEWER\u00a0 ")
            << QStringList{QStringLiteral("Image Viewer"), QStringLiteral("Document Viewer")};
        // Only the ends are trimmed. "t E" matches across the gap between the two words of Text
        // Editor.
        QTest::newRow("inner space kept")
            << QStringLiteral("t E") << QStringList{QStringLiteral("Text Editor")};
        // QString::trimmed() would strip the line break too and find both viewers, so it cannot
        // stand in for the model's own trimming.
        QTest::newRow("a line break is not trimmed") << QStringLiteral("viewer\n") << QStringList();
        // The search covers names alone; typing part of an identifier finds nothing.
        QTest::newRow("part of a bundle identifier only") << QStringLiteral("org.example") << QStringList();
        QTest::newRow("case folded beyond ASCII")
            << QStringLiteral("ÜBER") << QStringList{QStringLiteral("Übersetzer")};
        QTest::newRow("markup as typed") << QStringLiteral("<b>") << QStringList();
    }

    void matches()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, names);
        AppPickerModel model;
        model.setChoices(apps(someApps));
        model.setQuery(query);
        QCOMPARE(shown(model), names);
        // matches(), firstMatch() and the rows have to agree, including an empty firstMatch when
        // there are no rows.
        QCOMPARE(model.matches().size(), names.size());
        QCOMPARE(model.firstMatch().has_value(), !names.isEmpty());
        if (!names.isEmpty())
            QCOMPARE(model.firstMatch()->name, names.first());
    }

    void emptyText_data()
    {
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QString>("query");
        QTest::addColumn<std::optional<QString>>("emptyMessage");
        QTest::addColumn<QString>("text");
        const std::optional<QString> message = QStringLiteral("Nothing here.");
        QTest::newRow("no choices, a message") << QStringList() << QString() << message << *message;
        QTest::newRow("no choices, no message")
            << QStringList() << QString() << std::optional<QString>() << AppCopy::Picker::noApps();
        // The caller's message is for a list without choices. Here choices exist, so it is passed
        // over, and the text quotes the filter with its spaces.
        QTest::newRow("no match: the filter as typed") << someApps << QStringLiteral("  zz ") << message
                                                       << AppCopy::Picker::noMatch(QStringLiteral("  zz "));
    }

    void emptyText()
    {
        QFETCH(QStringList, choices);
        QFETCH(QString, query);
        QFETCH(std::optional<QString>, emptyMessage);
        QFETCH(QString, text);
        AppPickerModel model;
        model.setChoices(apps(choices));
        model.setQuery(query);
        // The empty text only matters when no row is left, so this makes sure the case is really
        // one of those.
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.emptyText(emptyMessage), text);
    }

    // The height is 26 per row plus 4, held between one row and sixteen: 2 rows give 56, 16 give
    // 420, 17 would give 446 but stay at 420, and 0 rows take the 30 of a single one.
    void listHeight_data()
    {
        QTest::addColumn<int>("matches");
        QTest::addColumn<int>("height");
        QTest::newRow("none") << 0 << 30;
        QTest::newRow("one") << 1 << 30;
        QTest::newRow("two") << 2 << 56;
        QTest::newRow("sixteen") << 16 << 420;
        QTest::newRow("seventeen: scrolls") << 17 << 420;
        QTest::newRow("five hundred") << 500 << 420;
    }

    void listHeight()
    {
        QFETCH(int, matches);
        QStringList names;
        for (int i = 0; i < matches; ++i)
            names.append(QStringLiteral("App %1").arg(i));
        AppPickerModel model;
        model.setChoices(apps(names));
        QFETCH(int, height);
        QCOMPARE(model.listHeight(), height);
    }

    // The current app is marked by bundle identifier alone.
    void current_byBundleIdentifier()
    {
        AppPickerModel model;
        model.setChoices(apps(someApps));
        // Attached after the choices are set, so it watches just the changes of the current app.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Keeps the identifier of Videos but changes name and place, so a comparison by either of
        // those would mark nothing.
        AppRef moved = TestApps::app(QStringLiteral("Videos"));
        moved.name = QStringLiteral("Videos (old)");
        moved.url = QUrl::fromLocalFile(QStringLiteral("/opt/videos.desktop"));
        model.setCurrent(moved);
        // Marking the app takes a single dataChanged, with no rows moved.
        QCOMPARE(changed.size(), 1);
        for (int row = 0; row < model.rowCount(); ++row)
            QCOMPARE(model.index(row).data(AppPickerModel::IsCurrentRole).toBool(),
                     model.index(row).data().toString() == u"Videos");
        model.setCurrent(std::nullopt);
        // Row 5 is Videos, the row marked a moment ago.
        QVERIFY(!model.index(5).data(AppPickerModel::IsCurrentRole).toBool());
    }

    // Typing and deleting a filter, letter by letter, under the tester: the rows are the matches after every
    // keystroke, and rows that stay are never removed and inserted again.
    void typing_underTester_data()
    {
        QTest::addColumn<QStringList>("keystrokes");
        // "v" matches four names, "vi" drops Archive Manager from between the others, and "vie"
        // drops Videos. Deleting the letters has to put both back in their places.
        QTest::newRow("type a word, then delete it") << QStringList{
            QStringLiteral("v"),   QStringLiteral("vi"), QStringLiteral("vie"), QStringLiteral("view"),
            QStringLiteral("vie"), QStringLiteral("vi"), QStringLiteral("v"),   QString()};
        // From "o" to "r" one change does both: Videos goes, while Image Viewer, Archive Manager
        // and Übersetzer come in around rows that stay.
        QTest::newRow("matches that come and go in the middle") << QStringList{
            QStringLiteral("e"), QStringLiteral("er"), QStringLiteral("e"), QStringLiteral("o"),
            QStringLiteral("r"), QStringLiteral("zz"), QStringLiteral("e"), QString()};
        // Blank filters show everything, and " w" and " we " find the same three apps, so that
        // step changes the query but not the rows.
        QTest::newRow("blank, then a word with spaces") << QStringList{
            QStringLiteral(" "), QStringLiteral(" w"), QStringLiteral(" we "), QStringLiteral("\t")};
    }

    void typing_underTester()
    {
        QFETCH(QStringList, keystrokes);
        AppPickerModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setChoices(apps(someApps));
        // The spies start after the choices are set, so they count only what the keystrokes cause.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &AppPickerModel::matchesChanged);
        for (const QString& keystroke : keystrokes) {
            const QStringList before = shown(model);
            QStringList removed;
            QStringList inserted;
            // Names are read before a removal and after an insertion, the moments when the rows
            // concerned are in the model.
            auto onRemove = connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                                    [&](const QModelIndex&, int first, int last) {
                                        for (int row = first; row <= last; ++row)
                                            removed.append(model.index(row).data().toString());
                                    });
            auto onInsert = connect(&model, &QAbstractItemModel::rowsInserted, this,
                                    [&](const QModelIndex&, int first, int last) {
                                        for (int row = first; row <= last; ++row)
                                            inserted.append(model.index(row).data().toString());
                                    });
            model.setQuery(keystroke);
            // The handlers refer to lists that live for one keystroke only, so they must be gone
            // before the next round.
            disconnect(onRemove);
            disconnect(onInsert);
            QStringList expected;
            for (qsizetype index : AppPickerModel::matchIndices(model.choices(), keystroke))
                expected.append(model.choices()[index].name);
            QCOMPARE(shown(model), expected);
            // A name removed now must not be among the matches, and a name inserted must not have
            // been shown before; either would mean that a staying row was taken out and put back.
            for (const QString& name : removed)
                QVERIFY2(!expected.contains(name), qPrintable(name));
            for (const QString& name : inserted)
                QVERIFY2(!before.contains(name), qPrintable(name));
        }
        // A reset would make a view drop its selection and indexes with each letter.
        QCOMPARE(resets.size(), 0);
        // The signal comes once per keystroke, even from "vie" to "view", where the rows stay the
        // same.
        QCOMPARE(changed.size(), keystrokes.size());
    }

    // Random filters over many apps: whatever the change, the rows end up as the matches.
    void randomFilters_underTester()
    {
        QStringList names;
        // The fixed seed gives the same names and filters on each run, so a failure can be
        // repeated.
        QRandomGenerator random(19);
        for (int i = 0; i < 200; ++i) {
            QString name;
            for (int letter = 0; letter < 6; ++letter)
                name.append(QChar(u'a' + random.bounded(4)));
            names.append(name);
        }
        AppPickerModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setChoices(apps(names));
        for (int step = 0; step < 200; ++step) {
            QString query;
            // The length, 0 to 3, is drawn once in the loop's initialiser; drawing it in the
            // condition would change it with each letter. Length 0 is the empty filter.
            for (int letter = 0, length = random.bounded(4); letter < length; ++letter)
                query.append(QChar(u'a' + random.bounded(4)));
            model.setQuery(query);
            QStringList expected;
            // A plain search is enough as a second opinion, since these names and filters have no
            // capitals or spaces. Equal names do no harm, because the lists are compared by
            // position.
            for (const QString& name : names)
                if (name.contains(query))
                    expected.append(name);
            QCOMPARE(shown(model), expected);
        }
        // New choices keep the filter.
        model.setQuery(QStringLiteral("ab"));
        // The query is not set again, yet "xyz" has to be left out at once.
        model.setChoices(apps({QStringLiteral("abc"), QStringLiteral("xyz")}));
        QCOMPARE(shown(model), QStringList{QStringLiteral("abc")});
    }
};

QUORVALEN_WIDGET_TEST_MAIN(TestAppPickerModel)
#include "tst_apppickermodel.moc"
