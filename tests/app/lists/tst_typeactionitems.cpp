/*
 * Checks how a value made of lists, titles and optional callbacks becomes a menu. One helper
 * builds such a value from letters and counts, and two listing overloads flatten its entries() and
 * its rendered QMenu into the same kind of text lines. One expected list can therefore be compared
 * with both. Two further tests fire the actions along both paths and check that names with "&" are
 * escaped only on the way into the menu.
 */
#include "AppCopy.h"
#include "TypeActionItems.h"
#include "WidgetTestMain.h"

#include <QAction>
#include <QMenu>

namespace {

using Entry = TypeActionItems::Entry;

QStringList texts(std::initializer_list<const char*> texts)
{
    QStringList made;
    for (const char* text : texts)
        made.append(QString::fromUtf8(text));
    return made;
}

// One line per entry, children indented by two spaces: "button Title", "separator", "submenu Title".
QStringList listing(const QList<Entry>& entries, const QString& indent = {})
{
    // Each level of recursion adds two spaces, so nesting is part of the compared text: a submenu
    // at the top gives "submenu Title" and its child "  button Title".
    QStringList lines;
    for (const Entry& entry : entries) {
        // There is no default case, so compilers can warn when a new kind is added. Without a case
        // of its own, such an entry would leave no line in the listing.
        switch (entry.kind) {
        case Entry::Kind::Button:
            lines.append(indent + QStringLiteral("button ") + entry.title);
            break;
        case Entry::Kind::Separator:
            lines.append(indent + QStringLiteral("separator"));
            break;
        case Entry::Kind::Submenu:
            lines.append(indent + QStringLiteral("submenu ") + entry.title);
            lines.append(listing(entry.children, indent + QStringLiteral("  ")));
            break;
        }
    }
    return lines;
}

// The same listing read back from a rendered menu; titles as the menu shows them ("&&" shows as "&").
QStringList listing(const QMenu& menu, const QString& indent = {})
{
    QStringList lines;
    for (const QAction* action : menu.actions()) {
        QString shown = action->text();
        // Undoing the doubling lets the menu be compared with unescaped titles: "R&&D" in the
        // action reads as "R&D".
        shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
        // Separators are sorted out first, since they are QActions as well and would otherwise end
        // up in the button branch.
        if (action->isSeparator())
            lines.append(indent + QStringLiteral("separator"));
        else if (action->menu()) {
            lines.append(indent + QStringLiteral("submenu ") + shown);
            lines.append(listing(*action->menu(), indent + QStringLiteral("  ")));
        } else {
            lines.append(indent + QStringLiteral("button ") + shown);
        }
        // This extra line is in no expected list, so a disabled entry, an icon or a shortcut makes
        // the comparison fail and shows which entry caused it.
        if (!action->isEnabled() || !action->icon().isNull() || !action->shortcut().isEmpty())
            lines.append(indent + QStringLiteral("  (not a plain enabled entry)"));
    }
    return lines;
}

// Expected listings name the catalogue's texts by key in braces.
QStringList expand(const QStringList& lines)
{
    QStringList expanded;
    // The line is taken by copy because replace changes it in place. Lines without a key pass
    // through unchanged.
    for (QString line : lines) {
        line.replace(QStringLiteral("{addToProfile}"), AppCopy::Actions::addToProfile());
        line.replace(QStringLiteral("{newProfile}"), AppCopy::Actions::newProfile());
        line.replace(QStringLiteral("{moveToCategory}"), AppCopy::Actions::moveToCategory());
        line.replace(QStringLiteral("{askEveryTime}"), AppCopy::Chooser::action());
        // The number is part of the key, and only 2 and 1 are handled. A row with three app groups
        // would need its own replacement here.
        line.replace(QStringLiteral("{askWithGroup 2}"), AppCopy::Chooser::askWithGroup(2));
        line.replace(QStringLiteral("{askWithGroup 1}"), AppCopy::Chooser::askWithGroup(1));
        expanded.append(line);
    }
    return expanded;
}

Profile profile(const QString& id, const QString& name)
{
    return Profile{id, name, {}};
}

AppGroup appGroup(const QString& id, const QString& name)
{
    return AppGroup{id, name, {}};
}

// Which callbacks are given, by letter: a add-to-profile, n new profile, m move, r remove, e ask every
// time, g ask with group; and how many profiles, destinations and app groups there are.
TypeActionItems items(const QString& given, int profiles, int destinations, int appGroups)
{
    // Ids count from 0 and names from 1, so the first profile is "p0" with the name "Profile 1".
    // Lists and the remove title are filled whatever letters are given, which lets a row offer
    // data without its callback and expect no entry.
    TypeActionItems made;
    for (int i = 0; i < profiles; ++i)
        made.profiles.append(profile(QStringLiteral("p%1").arg(i), QStringLiteral("Profile %1").arg(i + 1)));
    for (int i = 0; i < destinations; ++i)
        made.moveDestinations.append(FileGroup{QStringLiteral("c%1").arg(i),
                                               QStringLiteral("Category %1").arg(i + 1),
                                               Target::Kind::FileExtension,
                                               {}});
    for (int i = 0; i < appGroups; ++i)
        made.appGroups.append(appGroup(QStringLiteral("g%1").arg(i), QStringLiteral("Group %1").arg(i + 1)));
    made.removeTitle = QStringLiteral("Remove from Category");
    // A letter that is not given leaves its callback as a new TypeActionItems has it. The lambdas
    // do nothing, as the table only looks at which entries appear.
    if (given.contains(u'a'))
        made.onAddToProfile = [](const Profile&) {};
    if (given.contains(u'n'))
        made.onNewProfile = [] {};
    if (given.contains(u'm'))
        made.onMove = [](const FileGroup&) {};
    if (given.contains(u'r'))
        made.onRemove = [] {};
    if (given.contains(u'e'))
        made.onAskEveryTime = [] {};
    if (given.contains(u'g'))
        made.onAskWithGroup = [](const AppGroup&) {};
    return made;
}

} // namespace

// The first slot pair covers which entries appear and in what order, the next what they call, and
// the last how names are written.
class TestTypeActionItems : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entriesStandInOrderUnderTheirConditions_data();
    void entriesStandInOrderUnderTheirConditions();
    void pickingAnEntryCallsItsCallbackWithWhatItNames();
    void namesShowAsTyped();
};

void TestTypeActionItems::entriesStandInOrderUnderTheirConditions_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<int>("profiles");
    QTest::addColumn<int>("destinations");
    QTest::addColumn<int>("appGroups");
    QTest::addColumn<QStringList>("expected");

    // Profiles, destinations and groups are all there, but without their callbacks they add
    // nothing.
    QTest::newRow("remove alone, no separator")
        << QStringLiteral("r") << 2 << 2 << 2 << texts({"button Remove from Category"});
    QTest::newRow("add and ask every time: separator belongs to the ask entry")
        << QStringLiteral("ae") << 1 << 0 << 0
        << texts({"submenu {addToProfile}", "  button Profile 1", "separator", "button {askEveryTime}"});
    // Move needs both its callback and at least one destination. With 0 destinations it drops out
    // and takes the separator after the add submenu with it.
    QTest::newRow("add and move without destinations: neither separator nor move")
        << QStringLiteral("am") << 1 << 0 << 0 << texts({"submenu {addToProfile}", "  button Profile 1"});
    // The separator inside the submenu divides profiles from the new profile button, so with 0
    // profiles it is left out.
    QTest::newRow("new profile without profiles: the button alone")
        << QStringLiteral("an") << 0 << 0 << 0 << texts({"submenu {addToProfile}", "  button {newProfile}"});
    // The two ask entries share one separator in front of them. The submenu's title is made from
    // the number of groups, here 2.
    QTest::newRow("ask every time and two app groups: one separator")
        << QStringLiteral("eg") << 0 << 0 << 2
        << texts({"separator", "button {askEveryTime}", "submenu {askWithGroup 2}", "  button Group 1",
                  "  button Group 2"});
    QTest::newRow("ask with group without app groups: nothing")
        << QStringLiteral("rg") << 0 << 0 << 0 << texts({"button Remove from Category"});
    QTest::newRow("ask every time alone begins with a separator")
        << QStringLiteral("e") << 3 << 3 << 3 << texts({"separator", "button {askEveryTime}"});

    // The full order: add submenu, separator, move, remove, separator, ask every time, ask with
    // group. Move and remove form one block with no separator between them.
    QTest::newRow("everything") << QStringLiteral("anmreg") << 2 << 2 << 1
                                << texts({"submenu {addToProfile}", "  button Profile 1",
                                          "  button Profile 2", "  separator", "  button {newProfile}",
                                          "separator", "submenu {moveToCategory}", "  button Category 1",
                                          "  button Category 2", "button Remove from Category", "separator",
                                          "button {askEveryTime}", "submenu {askWithGroup 1}",
                                          "  button Group 1"});
    // The add callback alone is enough for its submenu, even with no profile and no new profile
    // button to put in it.
    QTest::newRow("add without callbacks inside: an empty submenu")
        << QStringLiteral("ar") << 0 << 0 << 0
        << texts({"submenu {addToProfile}", "separator", "button Remove from Category"});
    QTest::newRow("ask with group alone: its own separator")
        << QStringLiteral("g") << 0 << 0 << 1
        << texts({"separator", "submenu {askWithGroup 1}", "  button Group 1"});
    // The separator before this block depends on the add submenu: "ar" has one, "mr" has none. The
    // ask entries differ, as they bring theirs even when nothing stands above them.
    QTest::newRow("move and remove without add: no separator between")
        << QStringLiteral("mr") << 0 << 1 << 0
        << texts({"submenu {moveToCategory}", "  button Category 1", "button Remove from Category"});
    QTest::newRow("nothing given: no entries") << QStringLiteral("") << 2 << 2 << 2 << QStringList();
}

void TestTypeActionItems::entriesStandInOrderUnderTheirConditions()
{
    QFETCH(QString, given);
    QFETCH(int, profiles);
    QFETCH(int, destinations);
    QFETCH(int, appGroups);
    QFETCH(QStringList, expected);

    const TypeActionItems made = items(given, profiles, destinations, appGroups);
    QCOMPARE(listing(made.entries()), expand(expected));

    // The rendered menu holds the same entries, its separators never collapsed (a leading one stays).
    QMenu menu;
    made.render(menu);
    // This needs a check of its own, because the listing reads the menu's actions and would
    // contain a separator even if the menu collapsed it on screen.
    QVERIFY(!menu.separatorsCollapsible());
    QCOMPARE(listing(menu), expand(expected));
}

void TestTypeActionItems::pickingAnEntryCallsItsCallbackWithWhatItNames()
{
    // The callbacks below append to this list by reference. It is declared before the value that
    // holds them, so it outlives them.
    QStringList calls;
    TypeActionItems made;
    made.profiles = {profile(QStringLiteral("p1"), QStringLiteral("Work")),
                     profile(QStringLiteral("p2"), QStringLiteral("Home"))};
    made.onAddToProfile = [&](const Profile& chosen) { calls.append(QStringLiteral("add ") + chosen.id); };
    made.onNewProfile = [&] { calls.append(QStringLiteral("new")); };
    made.moveDestinations = {
        FileGroup{QStringLiteral("c1"), QStringLiteral("Images"), Target::Kind::FileExtension, {}}};
    made.onMove = [&](const FileGroup& chosen) { calls.append(QStringLiteral("move ") + chosen.id); };
    made.removeTitle = QStringLiteral("Remove");
    made.onRemove = [&] { calls.append(QStringLiteral("remove")); };
    made.onAskEveryTime = [&] { calls.append(QStringLiteral("ask")); };
    made.appGroups = {appGroup(QStringLiteral("g1"), QStringLiteral("Editors")),
                      appGroup(QStringLiteral("g2"), QStringLiteral("Viewers"))};
    made.onAskWithGroup = [&](const AppGroup& chosen) { calls.append(QStringLiteral("group ") + chosen.id); };

    // Through the value's actions.
    const QList<Entry> entries = made.entries();
    // With every callback given, the top level is 0 add, 1 separator, 2 move, 3 remove, 4
    // separator, 5 ask, 6 groups. Inside add, 0 and 1 are the profiles, 2 is the separator and 3
    // the new profile button, so children[1] is "Home" with the id p2.
    entries[0].children[1].action();
    entries[0].children[3].action();
    entries[2].children[0].action();
    entries[3].action();
    entries[5].action();
    entries[6].children[1].action();
    QCOMPARE(calls, texts({"add p2", "new", "move c1", "remove", "ask", "group g2"}));

    // Through the rendered menu: each action fires its own callback once.
    calls.clear();
    QMenu menu;
    made.render(menu);
    const QList<QAction*> top = menu.actions();
    // The positions are the same as in the entries, but this pass picks the first profile and the
    // first group where the one above picked the second. Together they show that an action passes
    // on its own item and not a fixed one.
    top[0]->menu()->actions()[0]->trigger();
    top[2]->menu()->actions()[0]->trigger();
    top[3]->trigger();
    top[5]->trigger();
    top[6]->menu()->actions()[0]->trigger();
    QCOMPARE(calls, texts({"add p1", "move c1", "remove", "ask", "group g1"}));
}

void TestTypeActionItems::namesShowAsTyped()
{
    TypeActionItems made;
    made.profiles = {profile(QStringLiteral("p1"), QStringLiteral("R&D <b>team</b>"))};
    made.onAddToProfile = [](const Profile&) {};
    made.removeTitle = QStringLiteral("Drop & forget");
    made.onRemove = [] {};

    // The entry keeps the name as it was given; the doubling happens only in render. Markup is
    // left alone in both.
    QCOMPARE(made.entries()[0].children[0].title, QStringLiteral("R&D <b>team</b>"));
    QMenu menu;
    made.render(menu);
    // A single "&" would mark a mnemonic and vanish; doubled it shows as typed.
    QCOMPARE(menu.actions()[0]->menu()->actions()[0]->text(), QStringLiteral("R&&D <b>team</b>"));
    // Index 2 is the remove entry, after the add submenu and its separator. Its title comes from
    // removeTitle and not from a profile, and it has to be escaped as well.
    QCOMPARE(menu.actions()[2]->text(), QStringLiteral("Drop && forget"));
}

QUORVALEN_WIDGET_TEST_MAIN(TestTypeActionItems)
#include "tst_typeactionitems.moc"
