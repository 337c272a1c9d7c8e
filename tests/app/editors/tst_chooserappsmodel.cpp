/*
 * Checks the list model behind the chooser sheet without any view, through its roles and its
 * chooser() copy. The tests change the model by swap, append, remove, replaceApps or setData and
 * then compare the rows as text, built by lines(), or the stored apps and path rules. Apps are
 * named by short names that runner() and id() turn into runners and bundle identifiers, the latter
 * being the keys of the path rules. A QAbstractItemModelTester watches the model in every test, so
 * a wrong row signal fails a test even when the final contents are right.
 */
#include "ChooserAppsModel.h"
#include "TestApps.h"
#include "TestHome.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

Runner runner(const QString& name)
{
    return Runner(TestApps::app(name));
}

// "Viewer Painter Editor" as runners.
QList<Runner> runners(const QString& names)
{
    QList<Runner> out;
    // Skipping empty parts makes an empty string an empty list instead of a list with one nameless
    // app.
    for (const QString& name : names.split(u' ', Qt::SkipEmptyParts))
        out.append(runner(name));
    return out;
}

QString id(const QString& name)
{
    return TestApps::app(name).bundleID;
}

// The rows as the list shows them: "Ctrl+1 Viewer /art/" (the rule only when there is one).
QStringList lines(const ChooserAppsModel& model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        // Read through the roles, as a view would, so a position or name that the model stores
        // correctly but reports wrongly still shows up.
        QString line = index.data(ChooserAppsModel::PositionRole).toString() + u' ' + index.data().toString();
        const QString path = index.data(ChooserAppsModel::PathRole).toString();
        if (!path.isEmpty())
            line += u' ' + path;
        out.append(line);
    }
    return out;
}

// Three apps and two rules, one of them for "Gone", an app that is not listed. That stray rule
// shows which operations clean up the rules and which leave them alone.
struct Fixture
{
    ChooserAppsModel model{Chooser{Target::ext(QStringLiteral("jpg")),
                                   runners(QStringLiteral("Viewer Painter Editor")),
                                   {{id(QStringLiteral("Painter")), QStringLiteral("/art/")},
                                    {id(QStringLiteral("Gone")), QStringLiteral("/old/")}}}};
    // Declared after the model it watches, so it is built later and destroyed earlier. Its
    // findings are reported as QtTest failures.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
};

} // namespace

// The chooser sheet's working copy as a list: rows added, moved, removed and replaced under the model tester,
// with positions that follow and path rules that stay with their apps.
class TestChooserAppsModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void swap_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("order");
        QTest::newRow("down by one") << 0 << 1 << "Painter Viewer Editor";
        QTest::newRow("up by one") << 2 << -1 << "Viewer Editor Painter";
        // The two rows trade places and the one between stays. Moving Viewer to the end would give
        // "Painter Editor Viewer" instead.
        QTest::newRow("first with last") << 0 << 2 << "Editor Painter Viewer";
        QTest::newRow("last with first") << 2 << -2 << "Editor Painter Viewer";
        // The other row would be 0 - 1 = -1, outside the list, so the call changes nothing.
        QTest::newRow("first up: nothing") << 0 << -1 << "Viewer Painter Editor";
        QTest::newRow("last down: nothing") << 2 << 1 << "Viewer Painter Editor";
        QTest::newRow("no offset: nothing") << 1 << 0 << "Viewer Painter Editor";
    }
    void swap()
    {
        QFETCH(int, row);
        QFETCH(int, offset);
        QFETCH(QString, order);
        Fixture f;
        // Must be taken before the swap: a persistent index is updated only by the change signals
        // the model sends while it exists.
        const QPersistentModelIndex moved = f.model.index(row);
        const QString name = moved.data().toString();
        f.model.swap(row, offset);
        QStringList names;
        for (const Runner& app : f.model.chooser().apps)
            names.append(app.name);
        QCOMPARE(names.join(u' '), order);
        // A persistent index (the list's selection) follows its app.
        QCOMPARE(moved.data().toString(), name);
        // Positions belong to rows and not to apps, so the first row is Ctrl+1 whichever app is
        // there now.
        QCOMPARE(f.model.index(0).data(ChooserAppsModel::PositionRole).toString(), QStringLiteral("Ctrl+1"));
        // Swapping leaves the rules alone, even the one for the unlisted app.
        QCOMPARE(f.model.chooser().paths.size(), 2);
    }

    void append_refusesAListedApp()
    {
        Fixture f;
        // A refused app returns false and leaves the list as it was; the comparison below still
        // shows Painter once.
        QVERIFY(!f.model.append(runner(QStringLiteral("Painter"))));
        QVERIFY(f.model.append(runner(QStringLiteral("Player"))));
        QCOMPARE(lines(f.model),
                 QStringList({QStringLiteral("Ctrl+1 Viewer"), QStringLiteral("Ctrl+2 Painter /art/"),
                              QStringLiteral("Ctrl+3 Editor"), QStringLiteral("Ctrl+4 Player")}));
    }

    void remove_takesEveryEntryAndTheRuleAndRenumbers()
    {
        // The fixture lists each app once, so this test builds its own model with Painter in rows
        // 0 and 2.
        ChooserAppsModel model(Chooser{Target::ext(QStringLiteral("jpg")),
                                       runners(QStringLiteral("Painter Viewer Painter")),
                                       {{id(QStringLiteral("Painter")), QStringLiteral("/art/")}}});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.remove(id(QStringLiteral("Painter")));
        // Both Painter rows are gone and Viewer has moved from Ctrl+2 to Ctrl+1.
        QCOMPARE(lines(model), QStringList{QStringLiteral("Ctrl+1 Viewer")});
        QVERIFY(model.chooser().paths.isEmpty());
        // An unknown identifier is ignored.
        model.remove(id(QStringLiteral("Nobody")));
        QCOMPARE(model.rowCount(), 1);
    }

    void replaceApps_keepsOnlyTheRulesOfListedApps()
    {
        Fixture f;
        // Viewer is dropped, Painter keeps its rule in its new row, and the rule of the unlisted
        // "Gone" disappears with this call.
        f.model.replaceApps(runners(QStringLiteral("Editor Painter")));
        QCOMPARE(lines(f.model),
                 QStringList({QStringLiteral("Ctrl+1 Editor"), QStringLiteral("Ctrl+2 Painter /art/")}));
        QCOMPARE(f.model.chooser().paths.keys(), QStringList{id(QStringLiteral("Painter"))});
        f.model.replaceApps({});
        QCOMPARE(f.model.rowCount(), 0);
        QVERIFY(f.model.chooser().paths.isEmpty());
    }

    void paths_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // "-" for no rule
        // How many dataChanged signals the edit sends.
        QTest::addColumn<int>("told");
        QTest::newRow("a new rule") << "/photos/"
                                    << "/photos/" << 1;
        QTest::newRow("spaces kept around text") << " raw  "
                                                 << " raw  " << 1;
        // Text made only of white space counts as blank and deletes the rule, while spaces around
        // other text are stored unchanged.
        QTest::newRow("blank removes") << " \t\n"
                                       << "-" << 1;
        QTest::newRow("the same rule again tells nobody") << "/art/"
                                                          << "/art/" << 0;
    }
    void paths()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(int, told);
        Fixture f;
        QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
        // Row 1 is Painter, whose rule is "/art/" at the start. The call reports success even when
        // the same text is set again and no signal follows.
        QVERIFY(f.model.setData(f.model.index(1), typed, ChooserAppsModel::PathRole));
        const QMap<QString, QString>& paths = f.model.chooser().paths;
        const QString painter = id(QStringLiteral("Painter"));
        QCOMPARE(paths.contains(painter) ? paths.value(painter) : QStringLiteral("-"), stored);
        QCOMPARE(changed.size(), told);
        // Only the path can be edited here; writing to the display role is refused, so an app
        // cannot be renamed through the list.
        QVERIFY(!f.model.setData(f.model.index(1), typed, Qt::DisplayRole));
    }
};

// A core application is enough because the model is tested without widgets. The test home is set
// up first, before the application object exists.
int main(int argc, char** argv)
{
    TestHome::setUpProcess();
    QCoreApplication app(argc, argv);
    TestChooserAppsModel tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_chooserappsmodel.moc"
