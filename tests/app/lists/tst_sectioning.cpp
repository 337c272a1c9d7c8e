/*
 * Checks how rows are sorted into sections, and which rows share a line, for type rows, for
 * profile rows and for type rows filed by category. Each table row pairs a function that builds
 * the input with the expected listing, and dump() turns the resulting sections into text of that
 * form. A heading is written as its key, a bar and its title; below it each item is indented by
 * two spaces, with plus signs between the rows folded into it. The last tests look at one folded
 * item and at the headings themselves: key, title, order class, equality and hash.
 */
#include "support/ListFixtures.h"

#include "AppCopy.h"
#include "TestHome.h"

#include <QTest>

#include <functional>

using namespace ListFixtures;

using TargetRows = std::function<QList<TargetRow>()>;
using ProfileRows = std::function<QList<ProfileRow>()>;
// These types travel through the test tables as QVariants. A column of functions holds a recipe,
// not rows: the list is built when the test slot calls it.
Q_DECLARE_METATYPE(TargetRows)
Q_DECLARE_METATYPE(ProfileRows)
Q_DECLARE_METATYPE(SectionHeading)

namespace {

// One type shared by jpg() and jpegRow(), which also name each other's extension as the alias.
// That makes them the pair that can fold into one line.
const TypeRef jpeg = declaredType(QStringLiteral("image/jpeg"));

TargetRow jpg(const QString& appName)
{
    return openedBy(extRow(QStringLiteral("jpg"), jpeg, {QStringLiteral("jpeg")}), appName);
}

TargetRow jpegRow(const QString& appName)
{
    return openedBy(extRow(QStringLiteral("jpeg"), jpeg, {QStringLiteral("jpg")}), appName);
}

// Derives a separate type from each extension, such as type/pdf for pdf, and gives no alias, so
// these rows do not fold, not even with an identical twin.
TargetRow plain(const QString& extension, const QString& appName)
{
    return openedBy(extRow(extension, declaredType(QStringLiteral("type/") + extension)), appName);
}

// Replaces the handler that the row was built with, so in held(plain("a", "Viewer"), std::nullopt)
// nothing of Viewer remains and the row counts as having no app. The row is taken by value, so the
// caller's own copy stays unchanged.
TargetRow held(TargetRow row, const std::optional<QString>& route)
{
    row.handler = app(QStringLiteral("Quorvalen"));
    row.isHeldByProxy = true;
    // Without a route, routedTo keeps whatever the row came with.
    if (route)
        row.routedTo = app(*route);
    return row;
}

// The order of the names matters: byCategory() files a row by the first one.
TargetRow withCategories(TargetRow row, const QStringList& categories)
{
    row.categories = categories;
    return row;
}

// Puts line breaks between the lines but none after the last, as the comparison with dump() is
// exact to the character.
QString lines(std::initializer_list<const char*> listing)
{
    QStringList joined;
    for (const char* line : listing)
        joined.append(QString::fromUtf8(line));
    return joined.join(u'\n');
}

} // namespace

// Rows grouped under headings in the fixed order of heading kinds and by title, and the rows of one content
// type folded into one line; each case is a listing of sections and their items.
class TestSectioning : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typeRows_data()
    {
        QTest::addColumn<TargetRows>("rows");
        QTest::addColumn<QString>("listing");

        QTest::newRow("no rows") << TargetRows([] { return QList<TargetRow>(); }) << QString();
        QTest::newRow("one row") << TargetRows([] {
            return QList<TargetRow>{plain(QStringLiteral("pdf"), QStringLiteral("Viewer"))};
        }) << lines({"app:org.example.Viewer | Viewer", "  pdf"});
        // The jpg and jpeg rows fold although mailto stands between them, and the line takes the
        // place of the earlier one, after pdf. Editor comes before Viewer by name, although its
        // only row is the last in the input. The md row has no handler and ends up under No App.
        QTest::newRow("apps by name, asks, no app; one content type on one line")
            << TargetRows([] {
                   TargetRow mailto = held(schemeRow(QStringLiteral("mailto")), std::nullopt);
                   mailto.isChooser = true;
                   return QList<TargetRow>{
                       plain(QStringLiteral("pdf"), QStringLiteral("Viewer")),
                       extRow(QStringLiteral("md"), declaredType(QStringLiteral("text/markdown"))),
                       jpg(QStringLiteral("Viewer")),
                       mailto,
                       jpegRow(QStringLiteral("Viewer")),
                       plain(QStringLiteral("txt"), QStringLiteral("Editor")),
                   };
               })
            << lines({"app:org.example.Editor | Editor", "  txt", "app:org.example.Viewer | Viewer", "  pdf",
                      "  jpg + jpeg", "asks | Ask Every Time", "  mailto:", "noApp | No App", "  md"});
        // Rows fold only within a section: type and aliases match here, but the different handlers
        // put the rows under different headings.
        QTest::newRow("one content type under two apps: two lines")
            << TargetRows([] {
                   return QList<TargetRow>{jpg(QStringLiteral("Viewer")), jpegRow(QStringLiteral("Painter"))};
               })
            << lines({"app:org.example.Painter | Painter", "  jpeg", "app:org.example.Viewer | Viewer",
                      "  jpg"});
        // All three rows share a type and a handler, and so a section, but a difference in
        // isChooser or isUndeclared keeps each on its own line. Asking alone does not move a row
        // under Ask Every Time: this one is not held, so its handler still heads it.
        QTest::newRow("asking or declared differently: two lines") << TargetRows([] {
            TargetRow asking = jpegRow(QStringLiteral("Viewer"));
            asking.isChooser = true;
            TargetRow undeclared = jpg(QStringLiteral("Viewer"));
            undeclared.isUndeclared = true;
            return QList<TargetRow>{jpg(QStringLiteral("Viewer")), asking, undeclared};
        }) << lines({"app:org.example.Viewer | Viewer", "  jpg", "  jpeg", "  jpg"});
        // A scheme row and a type with a single extension have nothing to fold by. Duplicates are
        // not removed either: four rows in, four lines out, in input order.
        QTest::newRow("no merge key: identical rows stay apart") << TargetRows([] {
            const TargetRow gopher = openedBy(schemeRow(QStringLiteral("gopher")), QStringLiteral("Viewer"));
            const TargetRow alone = plain(QStringLiteral("pdf"), QStringLiteral("Viewer"));
            return QList<TargetRow>{gopher, alone, gopher, alone};
        }) << lines({"app:org.example.Viewer | Viewer", "  gopher:", "  pdf", "  gopher:", "  pdf"});
        // In contrast to the case above, jpg has an alias and so can fold, even with an equal row.
        // The line then shows the extension twice, since folding does not drop repeats.
        QTest::newRow("a listed twice target with a shared type joins its twin") << TargetRows([] {
            return QList<TargetRow>{jpg(QStringLiteral("Viewer")), jpg(QStringLiteral("Viewer"))};
        }) << lines({"app:org.example.Viewer | Viewer", "  jpg + jpg"});
        // Both rows hold the same type and name each other as alias, just as jpg and jpeg do. Only
        // the type being dynamic keeps them apart.
        QTest::newRow("dynamic types never share a line") << TargetRows([] {
            const TypeRef dynamic = dynamicType(QStringLiteral("qq"));
            return QList<TargetRow>{openedBy(extRow(QStringLiteral("qq"), dynamic, {QStringLiteral("qqq")}),
                                             QStringLiteral("Viewer")),
                                    openedBy(extRow(QStringLiteral("qqq"), dynamic, {QStringLiteral("qq")}),
                                             QStringLiteral("Viewer"))};
        }) << lines({"app:org.example.Viewer | Viewer", "  qq", "  qqq"});
        // Compared character by character, Editor10 would come first, because 1 sorts before 9.
        QTest::newRow("digits by value") << TargetRows([] {
            return QList<TargetRow>{plain(QStringLiteral("a"), QStringLiteral("Editor10")),
                                    plain(QStringLiteral("b"), QStringLiteral("Editor9"))};
        })
                                         << lines({"app:org.example.Editor9 | Editor9", "  b",
                                                   "app:org.example.Editor10 | Editor10", "  a"});
        // The titles differ only in case and count as equal, so the tie goes to the section whose
        // row came first. Sorting ties by bundle identifier would put org.one.Same on top instead.
        // The two stay separate sections because their keys differ.
        QTest::newRow("equal titles keep their first rows' order") << TargetRows([] {
            TargetRow first = plain(QStringLiteral("a"), QStringLiteral("Zed"));
            first.handler = AppRef{QStringLiteral("org.two.Same"), QStringLiteral("same"), QUrl()};
            TargetRow second = plain(QStringLiteral("b"), QStringLiteral("Zed"));
            second.handler = AppRef{QStringLiteral("org.one.Same"), QStringLiteral("Same"), QUrl()};
            return QList<TargetRow>{first, second};
        }) << lines({"app:org.two.Same | same", "  a", "app:org.one.Same | Same", "  b"});
        // The section key is made from the bundle identifier, so the changed name opens no second
        // section, and Viewer Pro does not show up in the listing.
        QTest::newRow("one bundle identifier, two names: the first row's app heads") << TargetRows([] {
            TargetRow renamed = plain(QStringLiteral("b"), QStringLiteral("Viewer"));
            renamed.handler->name = QStringLiteral("Viewer Pro");
            return QList<TargetRow>{plain(QStringLiteral("a"), QStringLiteral("Viewer")), renamed};
        }) << lines({"app:org.example.Viewer | Viewer", "  a", "  b"});
        // Row b goes under Painter, the app it is routed to, and not under the handler that held()
        // put in. Row c is a chooser but not held, so its flag has no effect on the heading and
        // Viewer keeps it.
        QTest::newRow("held: the route's app, else no app; a chooser not held: its handler")
            << TargetRows([] {
                   TargetRow asking = plain(QStringLiteral("c"), QStringLiteral("Viewer"));
                   asking.isChooser = true;
                   return QList<TargetRow>{
                       held(plain(QStringLiteral("a"), QStringLiteral("Viewer")), std::nullopt),
                       held(plain(QStringLiteral("b"), QStringLiteral("Viewer")), QStringLiteral("Painter")),
                       asking};
               })
            << lines({"app:org.example.Painter | Painter", "  b", "app:org.example.Viewer | Viewer", "  c",
                      "noApp | No App", "  a"});
        // The log row is not a chooser itself but follows the one for txt, and that is enough to
        // put it under Ask Every Time. It precedes txt because it comes first in the input. The
        // csv row is held in the same way, but neither asks nor follows, and so falls to No App.
        QTest::newRow("held with no route: asks where it asks as another's chooser, else no app")
            << TargetRows([] {
                   TargetRow asking =
                       held(plain(QStringLiteral("txt"), QStringLiteral("Viewer")), std::nullopt);
                   asking.isChooser = true;
                   TargetRow following =
                       held(plain(QStringLiteral("log"), QStringLiteral("Viewer")), std::nullopt);
                   following.followedChooser = Target::ext(QStringLiteral("txt"));
                   return QList<TargetRow>{
                       following, held(plain(QStringLiteral("csv"), QStringLiteral("Viewer")), std::nullopt),
                       asking};
               })
            << lines({"asks | Ask Every Time", "  log", "  txt", "noApp | No App", "  csv"});
        // Both Browser rows leave their app's section: https and html go under Web Links whatever
        // opens them. Row a is routed to Viewer, but as it is held and asks, asking wins over the
        // route. The input order is mixed, so the order of the sections has to come from the kinds
        // of heading.
        QTest::newRow("web links before no app, after asks")
            << TargetRows([] {
                   TargetRow asking =
                       held(plain(QStringLiteral("a"), QStringLiteral("Viewer")), QStringLiteral("Viewer"));
                   asking.isChooser = true;
                   TargetRow html =
                       openedBy(extRow(QStringLiteral("html"), declaredType(QStringLiteral("public.html"))),
                                QStringLiteral("Browser"));
                   return QList<TargetRow>{
                       unresolvedRow(QStringLiteral("zzz")),
                       openedBy(schemeRow(QStringLiteral("https")), QStringLiteral("Browser")), html, asking,
                       plain(QStringLiteral("b"), QStringLiteral("Viewer"))};
               })
            << lines({"app:org.example.Viewer | Viewer", "  b", "asks | Ask Every Time", "  a",
                      "webLinks | Web Links", "  https:", "  html", "noApp | No App", "  zzz"});
    }

    void typeRows()
    {
        QFETCH(TargetRows, rows);
        QFETCH(QString, listing);
        // rows() builds its list here, once for each table row. Comparing the whole text checks
        // keys, titles, order and folding in one go.
        QCOMPARE(dump(Sectioning::sections(rows())), listing);
    }

    void profileRows_data()
    {
        QTest::addColumn<ProfileRows>("rows");
        QTest::addColumn<QString>("listing");

        const TypeRef jpegType = jpeg;
        // Captured by value here and in the functions below: they run in profileRows(), after this
        // slot has returned, when references to its locals would dangle.
        auto entry = [jpegType](const QString& extension, const QString& other) {
            return entryRow(extension, jpegType, {other});
        };
        // Row by row: jpg has both a route and an ask list, and the list wins. The tif row is held
        // and takes its route's app, though it records none itself. The gif row is held without a
        // route and joins the row that records nothing under Not Set. The doc row names Writer as
        // not installed, so its key is built from the name instead of a bundle identifier.
        QTest::newRow("apps, missing apps, asks, web links, not set")
            << ProfileRows([entry] {
                   ProfileRow asking = recording(entry(QStringLiteral("jpg"), QStringLiteral("jpeg")),
                                                 QStringLiteral("Quorvalen"));
                   asking.isHeldByProxy = true;
                   asking.routedTo = app(QStringLiteral("Viewer"));
                   asking.ask = {runner(QStringLiteral("Viewer"))};
                   ProfileRow heldRouted(Target::ext(QStringLiteral("tif")));
                   heldRouted.isHeldByProxy = true;
                   heldRouted.routedTo = app(QStringLiteral("Painter"));
                   ProfileRow heldAlone(Target::ext(QStringLiteral("gif")));
                   heldAlone.isHeldByProxy = true;
                   return QList<ProfileRow>{
                       ProfileRow(Target::ext(QStringLiteral("none"))),
                       recording(entrySchemeRow(QStringLiteral("http")), QStringLiteral("Browser")),
                       asking,
                       recording(ProfileRow(Target::ext(QStringLiteral("doc"))), QStringLiteral("Writer"),
                                 false),
                       heldRouted,
                       heldAlone,
                       recording(ProfileRow(Target::ext(QStringLiteral("txt"))), QStringLiteral("Editor"))};
               })
            << lines({"app:org.example.Editor | Editor", "  txt", "app:org.example.Painter | Painter",
                      "  tif", "missing:Writer | Writer", "  doc", "asks | Ask Every Time", "  jpg",
                      "webLinks | Web Links", "  http:", "notSet | Not Set", "  none", "  gif"});
        // Ask lists are compared in order: jpe offers the same two apps the other way round and
        // stays on a line of its own. It stands between the other two in the input, yet does not
        // stop them folding. No row here is held, so an ask list is enough to bring a row under
        // Ask Every Time.
        QTest::newRow("one type, one app, one ask list: one line") << ProfileRows([entry] {
            ProfileRow first = entry(QStringLiteral("jpg"), QStringLiteral("jpeg"));
            first.ask = {runner(QStringLiteral("Viewer")), runner(QStringLiteral("Painter"))};
            ProfileRow second = entry(QStringLiteral("jpeg"), QStringLiteral("jpg"));
            second.ask = first.ask;
            ProfileRow reordered = entry(QStringLiteral("jpe"), QStringLiteral("jpg"));
            reordered.ask = {runner(QStringLiteral("Painter")), runner(QStringLiteral("Viewer"))};
            return QList<ProfileRow>{first, reordered, second};
        }) << lines({"asks | Ask Every Time", "  jpg + jpeg", "  jpe"});
        // A different runnerName prevents folding but not sharing a section, whose key comes from
        // the bundle identifier. So jpe skips over the renamed row and joins jpg, while jpeg
        // follows on its own line.
        QTest::newRow("one type, names differ: two lines") << ProfileRows([entry] {
            ProfileRow viewer =
                recording(entry(QStringLiteral("jpg"), QStringLiteral("jpeg")), QStringLiteral("Viewer"));
            ProfileRow renamed =
                recording(entry(QStringLiteral("jpeg"), QStringLiteral("jpg")), QStringLiteral("Viewer"));
            renamed.runnerName = QStringLiteral("Viewer Pro");
            ProfileRow same =
                recording(entry(QStringLiteral("jpe"), QStringLiteral("jpg")), QStringLiteral("Viewer"));
            return QList<ProfileRow>{viewer, renamed, same};
        }) << lines({"app:org.example.Viewer | Viewer", "  jpg + jpe", "  jpeg"});
        // The order class is compared before the title: Aardvark would win by name, but missing
        // apps are in class 1 and installed ones in class 0.
        QTest::newRow("a missing app sorts after every installed one") << ProfileRows([] {
            return QList<ProfileRow>{
                recording(ProfileRow(Target::ext(QStringLiteral("a"))), QStringLiteral("Aardvark"), false),
                recording(ProfileRow(Target::ext(QStringLiteral("b"))), QStringLiteral("Zebra"))};
        }) << lines({"app:org.example.Zebra | Zebra", "  b", "missing:Aardvark | Aardvark", "  a"});
    }

    void profileRows()
    {
        QFETCH(ProfileRows, rows);
        QFETCH(QString, listing);
        QCOMPARE(dump(Sectioning::sections(rows())), listing);
    }

    void byCategory_data()
    {
        QTest::addColumn<TargetRows>("rows");
        QTest::addColumn<QString>("listing");

        // The pdf row names Documents first, and byCategory() below has no such group. It does not
        // fall back to Images, its second category, but goes to the unfiled section. There pdf
        // stays ahead of bin because it comes first in the input.
        QTest::newRow("the first category only, by name, then unfiled")
            << TargetRows([] {
                   return QList<TargetRow>{
                       withCategories(plain(QStringLiteral("pdf"), QStringLiteral("Viewer")),
                                      {QStringLiteral("Documents"), QStringLiteral("Images")}),
                       withCategories(plain(QStringLiteral("png"), QStringLiteral("Viewer")),
                                      {QStringLiteral("Images")}),
                       plain(QStringLiteral("bin"), QStringLiteral("Viewer")),
                       withCategories(plain(QStringLiteral("gif"), QStringLiteral("Viewer")),
                                      {QStringLiteral("Animations"), QStringLiteral("Images")}),
                   };
               })
            << lines({"category:animations | Animations", "  gif", "category:images | Images", "  png",
                      "unfiled | Not in a Category", "  pdf", "  bin"});
        // Unlike in typeRows_data(), where a row that asks keeps its own line, the flag makes no
        // difference here and the two rows fold.
        QTest::newRow("one content type on one line, asking or not") << TargetRows([] {
            TargetRow asking = withCategories(jpegRow(QStringLiteral("Viewer")), {QStringLiteral("Images")});
            asking.isChooser = true;
            return QList<TargetRow>{withCategories(jpg(QStringLiteral("Viewer")), {QStringLiteral("Images")}),
                                    asking};
        }) << lines({"category:images | Images", "  jpg + jpeg"});
        // A row carries only the category's name, not its identifier, so two groups called Twins
        // cannot be told apart and the earlier one in the list takes the row.
        QTest::newRow("two categories of one name: the first") << TargetRows([] {
            return QList<TargetRow>{withCategories(plain(QStringLiteral("pdf"), QStringLiteral("Viewer")),
                                                   {QStringLiteral("Twins")})};
        }) << lines({"category:twin-1 | Twins", "  pdf"});
    }

    void byCategory()
    {
        QFETCH(TargetRows, rows);
        // Shared by all the cases, so a changed group can alter more than one listing. The target
        // lists are left empty: rows are filed by the names in their categories, not by what a
        // group contains.
        const QList<FileGroup> groups{
            {QStringLiteral("animations"), QStringLiteral("Animations"), Target::Kind::FileExtension, {}},
            {QStringLiteral("images"), QStringLiteral("Images"), Target::Kind::FileExtension, {}},
            {QStringLiteral("twin-1"), QStringLiteral("Twins"), Target::Kind::FileExtension, {}},
            {QStringLiteral("twin-2"), QStringLiteral("Twins"), Target::Kind::FileExtension, {}},
        };
        QFETCH(QString, listing);
        QCOMPARE(dump(Sectioning::byCategory(rows(), groups)), listing);
    }

    // The folded line of an item: the displays joined, the shown extensions left out of the aliases.
    void foldingAnItem()
    {
        const auto sections = Sectioning::sections(
            QList<TargetRow>{jpg(QStringLiteral("Viewer")), jpegRow(QStringLiteral("Viewer"))});
        QList<TypeListRow> rows;
        // Takes the rows from a real section, so the test also depends on sections() having folded
        // jpg and jpeg into its first item.
        for (const TargetRow& row : sections.first().items.first().rows)
            rows.append(TypeListRow(row, std::nullopt, false));
        const TypeListRow line = TypeListRow::merging(rows);
        QCOMPARE(line.display, QStringLiteral(".jpg  .jpeg"));
        // Each row lists the other's extension as an alias. With both on the line, none is left to
        // mention.
        QVERIFY(line.sharedWith.isEmpty());
        // The item is identified by its first row alone, so swapping the two input rows would
        // change the identifier.
        QCOMPARE(sections.first().items.first().id(), QStringLiteral("jpg"));
    }

    void heading_data()
    {
        QTest::addColumn<SectionHeading>("heading");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");
        // The lower class comes first; titles decide only within a class. Kinds that do not meet
        // in one listing may share a number, as an app and a category do with 0.
        QTest::addColumn<int>("orderClass");
        const FileGroup images{
            QStringLiteral("images"), QStringLiteral("Images"), Target::Kind::FileExtension, {}};
        // Plain string literals may fill the key and title columns, because Qt Test stores a const
        // char pointer as a QString.
        QTest::newRow("app") << SectionHeading::app(app(QStringLiteral("Viewer"))) << "app:org.example.Viewer"
                             << "Viewer" << 0;
        QTest::newRow("missing") << SectionHeading::missing(QStringLiteral("Gone")) << "missing:Gone"
                                 << "Gone" << 1;
        QTest::newRow("asks") << SectionHeading::asks() << "asks" << AppCopy::Sections::asks() << 2;
        QTest::newRow("web links") << SectionHeading::webLinks() << "webLinks"
                                   << AppCopy::Sections::webLinks() << 3;
        // No App, Not Set and Not in a Category all have class 4 and so come last. In the listings
        // above each belongs to a different grouping: type rows, profile rows and categories.
        QTest::newRow("no app") << SectionHeading::noApp() << "noApp" << AppCopy::Sections::noApp() << 4;
        QTest::newRow("not set") << SectionHeading::notSet() << "notSet" << AppCopy::Sections::notSet() << 4;
        QTest::newRow("category") << SectionHeading::category(images) << "category:images"
                                  << "Images" << 0;
        QTest::newRow("unfiled") << SectionHeading::unfiled() << "unfiled" << AppCopy::Sections::unfiled()
                                 << 4;
    }

    void heading()
    {
        QFETCH(SectionHeading, heading);
        QFETCH(QString, key);
        QCOMPARE(heading.key(), key);
        QFETCH(QString, title);
        QCOMPARE(heading.title(), title);
        QFETCH(int, orderClass);
        QCOMPARE(heading.orderClass(), orderClass);
    }

    // Equal keys are one section; equal values are the same heading, and hash alike.
    void heading_equalityAndHash()
    {
        const AppRef viewer = app(QStringLiteral("Viewer"));
        AppRef renamed = viewer;
        renamed.name = QStringLiteral("Viewer Pro");
        // Key and value equality answer different questions: a renamed app still belongs to the
        // same section, but its heading no longer equals the old one. Code that looks for a row's
        // section must therefore compare keys.
        QCOMPARE(SectionHeading::app(viewer).key(), SectionHeading::app(renamed).key());
        QVERIFY(SectionHeading::app(viewer) != SectionHeading::app(renamed));
        QCOMPARE(SectionHeading::app(viewer), SectionHeading::app(viewer));
        // The second heading is made from a fresh copy of the app, so the hash has to come from
        // the contents and not from a shared object.
        QCOMPARE(qHash(SectionHeading::app(viewer)), qHash(SectionHeading::app(AppRef(viewer))));
        QVERIFY(SectionHeading::noApp() != SectionHeading::notSet());
        // Hashes of unequal values may collide in general, so this asks for more than a hash table
        // needs: these two headings must differ in their hash as well.
        QVERIFY(qHash(SectionHeading::noApp()) != qHash(SectionHeading::notSet()));
        FileGroup group{QStringLiteral("g"), QStringLiteral("G"), Target::Kind::FileExtension, {}};
        FileGroup more = group;
        more.targets = {Target::ext(QStringLiteral("pdf"))};
        // Identifier, name and kind are the same, so it is the target list alone that makes the
        // headings unequal: the whole group counts, not just its identifier.
        QVERIFY(SectionHeading::category(group) != SectionHeading::category(more));
        QCOMPARE(SectionHeading::missing(QStringLiteral("A")), SectionHeading::missing(QStringLiteral("A")));
    }
};

QUORVALEN_TEST_MAIN(TestSectioning)
#include "tst_sectioning.moc"
