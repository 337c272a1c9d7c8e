/*
 * Tests how a TypeListRow is derived from a TargetRow, from a ProfileRow, or by merging several
 * rows. Most tests are table driven: a _data slot fills rows of input and expected cells, and Qt
 * Test then runs the slot of the same name once per table row. Inputs are mostly stored as maker
 * functions, so the source row is built inside the test that uses it. The helpers flags() and
 * lostTo() turn a row's state into short strings that a table cell can state. Expected notes come
 * from the AppCopy functions, so the tables check which note is chosen and in which order, not its
 * wording.
 */
#include "support/ListFixtures.h"

#include "AppCopy.h"
#include "TestHome.h"

#include <QTest>

#include <functional>

using namespace ListFixtures;

using TargetRowMaker = std::function<TargetRow()>;
using ProfileRowMaker = std::function<ProfileRow()>;
// QTest::addColumn and QFETCH pass cell values through Qt's meta-type system, so the non-Qt types
// used as columns are declared here. A new column type of this kind belongs in this list too.
Q_DECLARE_METATYPE(TargetRowMaker)
Q_DECLARE_METATYPE(ProfileRowMaker)
Q_DECLARE_METATYPE(std::optional<ApplyResult>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The flags a line shows, as words, so a table states them in one cell.
QString flags(const TypeListRow& row)
{
    QStringList words;
    // The order of this array is the order of the words in the expected cells: a ticked https
    // scheme reads "web scheme ticked", whatever order the row set its flags in. Moving an entry
    // breaks cells that hold both words, and a flag missing from the array goes unseen by the
    // tables.
    const std::pair<bool, const char*> all[] = {
        {row.isUnresolved, "unresolved"},    {row.isWebManaged, "web"},  {row.isScheme, "scheme"},
        {row.isQuorvalenManaged, "managed"}, {row.isRouted, "routed"},   {row.enabled, "ticked"},
        {row.isUndeclared, "undeclared"},    {row.isChooser, "chooser"},
    };
    for (const auto& [set, word] : all)
        if (set)
            words.append(QString::fromLatin1(word));
    // With no flag set the list is empty and joins to an empty string, which is what the "" cells
    // expect.
    return words.join(u' ');
}

// "-" for a chooser that is not lost, "?" for one lost to no known app, else the app's name.
QString lostTo(const TypeListRow& row)
{
    // chooserLostTo is an optional inside an optional. The outer one says whether the chooser is
    // lost, the inner one whether the app it was lost to is known, so "lost, app unknown" stays
    // distinct from "not lost".
    if (!row.chooserLostTo)
        return QStringLiteral("-");
    return row.chooserLostTo->value_or(QStringLiteral("?"));
}

// Gives a0, a1 and so on without dots. Counting starts at zero, so aliases(13) ends with a12.
QStringList aliases(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(QStringLiteral("a%1").arg(i));
    return names;
}

} // namespace

// The display line of a type row and of a profile entry: the app it shows, its flags, its subtitle, the last
// change's failure and the notes of its info popover.
class TestTypeListRow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typeRow_data()
    {
        QTest::addColumn<TargetRowMaker>("make");
        QTest::addColumn<bool>("routerMode");
        QTest::addColumn<QString>("expectedApp");
        QTest::addColumn<QString>("expectedFlags");
        QTest::addColumn<QString>("expectedLostTo");
        QTest::addColumn<QStringList>("notes");

        const TypeRef pdf = declaredType(QStringLiteral("application/pdf"));
        // The makers capture by value because they run later, in typeRow(), when the locals of
        // this function are gone. A reference capture would dangle.
        auto pdfRow = [pdf] { return extRow(QStringLiteral("pdf"), pdf); };
        // A row held by the proxy: its handler is Quorvalen itself, and the app the user chose, if
        // there is one, sits in routedTo. Passing std::nullopt leaves the route unset.
        auto held = [pdfRow](std::optional<QString> route) {
            TargetRow row = pdfRow();
            row.isHeldByProxy = true;
            row.handler = app(QStringLiteral("Quorvalen"));
            if (route)
                row.routedTo = app(*route);
            return row;
        };

        // The handler is Quorvalen, yet the expected app is empty: a held row shows its route's
        // app and not the proxy. "routed" appears although no route is set, since here it follows
        // from being held while router mode is on.
        QTest::newRow("held, no route, router mode")
            << TargetRowMaker([held] { return held(std::nullopt); }) << true << ""
            << "managed routed"
            << "-" << QStringList{AppCopy::List::managedUnsetHelp()};
        // Router mode changes only the flag and the note. The route's app is still shown, but
        // "routed" is gone and managedHelp takes the place of routedHelp.
        QTest::newRow("held, routed, router mode off")
            << TargetRowMaker([held] { return held(QStringLiteral("Painter")); }) << false << "Painter"
            << "managed"
            << "-" << QStringList{AppCopy::List::managedHelp()};
        QTest::newRow("held, routed, router mode")
            << TargetRowMaker([held] { return held(QStringLiteral("Painter")); }) << true << "Painter"
            << "managed routed"
            << "-" << QStringList{AppCopy::List::routedHelp()};
        // A route on a row that is not held still decides the app shown, Painter over Viewer, but
        // sets neither "managed" nor "routed", even in router mode.
        QTest::newRow("not held: the route's app before the handler") << TargetRowMaker([pdfRow] {
            TargetRow row = openedBy(pdfRow(), QStringLiteral("Viewer"));
            row.routedTo = app(QStringLiteral("Painter"));
            return row;
        }) << true << "Painter"
                                                                      << ""
                                                                      << "-" << QStringList();
        QTest::newRow("not held: the handler")
            << TargetRowMaker([pdfRow] { return openedBy(pdfRow(), QStringLiteral("Viewer")); }) << false
            << "Viewer"
            << ""
            << "-" << QStringList();
        // The same row without isChooser would give managedUnsetHelp, as in the first case. The
        // chooser note replaces it and is not added to it, while the "managed routed" flags stay.
        QTest::newRow("chooser held: the chooser note alone") << TargetRowMaker([held] {
            TargetRow row = held(std::nullopt);
            row.isChooser = true;
            return row;
        }) << true << ""
                                                              << "managed routed chooser"
                                                              << "-"
                                                              << QStringList{AppCopy::Chooser::tagHelp()};
        // A chooser row counts as lost when the proxy does not hold it. With neither handler nor
        // route there is no app to name, so lostTo() gives "?" and the note is built from
        // std::nullopt.
        QTest::newRow("chooser lost to no known app")
            << TargetRowMaker([pdfRow] {
                   TargetRow row = pdfRow();
                   row.isChooser = true;
                   return row;
               })
            << true << ""
            << "chooser"
            << "?" << QStringList{AppCopy::Chooser::lostHelp(std::nullopt)};
        QTest::newRow("chooser lost to the handler")
            << TargetRowMaker([pdfRow] {
                   TargetRow row = openedBy(pdfRow(), QStringLiteral("Viewer"));
                   row.isChooser = true;
                   return row;
               })
            << true << "Viewer"
            << "chooser"
            << "Viewer" << QStringList{AppCopy::Chooser::lostHelp(QStringLiteral("Viewer"))};
        // The app named as the one that took the chooser is the same as the app shown, so a route
        // wins over the handler in both places.
        QTest::newRow("chooser lost to the route's app, not the handler")
            << TargetRowMaker([pdfRow] {
                   TargetRow row = openedBy(pdfRow(), QStringLiteral("Viewer"));
                   row.routedTo = app(QStringLiteral("Painter"));
                   row.isChooser = true;
                   return row;
               })
            << true << "Painter"
            << "chooser"
            << "Painter" << QStringList{AppCopy::Chooser::lostHelp(QStringLiteral("Painter"))};
        // Twelve is the limit itself, so nothing is cut here. aliasNote_cutsAfterTwelve() covers
        // the step to thirteen.
        QTest::newRow("12 aliases: all named")
            << TargetRowMaker([pdf] { return extRow(QStringLiteral("a"), pdf, aliases(12)); }) << false << ""
            << ""
            << "-" << QStringList{AppCopy::List::aliasesHelp(aliases(12), 12)};
        // An undeclared scheme takes unknownSchemeHelp, where an undeclared extension takes
        // unknownHelp as in the next case.
        QTest::newRow("scheme, undeclared: last note for schemes")
            << TargetRowMaker([] {
                   TargetRow row = schemeRow(QStringLiteral("gopher"));
                   row.isUndeclared = true;
                   return row;
               })
            << false << ""
            << "scheme undeclared"
            << "-" << QStringList{AppCopy::List::unknownSchemeHelp()};
        // The two notes add up, and their order counts because whole lists are compared: aliases
        // first, the undeclared note last.
        QTest::newRow("extension, undeclared, with aliases")
            << TargetRowMaker([pdf] {
                   TargetRow row = extRow(QStringLiteral("pdf"), pdf, {QStringLiteral("ai")});
                   row.isUndeclared = true;
                   return row;
               })
            << false << ""
            << "undeclared"
            << "-"
            << QStringList{AppCopy::List::aliasesHelp({QStringLiteral("ai")}, 12),
                           AppCopy::List::unknownHelp()};
        // An unresolved extension carries its flag but no note and no app.
        QTest::newRow("unresolved") << TargetRowMaker([] { return unresolvedRow(QStringLiteral("zzz")); })
                                    << false << ""
                                    << "unresolved"
                                    << "-" << QStringList();
        // "web" is expected for https but not for gopher above, so being a scheme alone does not
        // set it.
        QTest::newRow("browser owned") << TargetRowMaker([] {
            TargetRow row = openedBy(schemeRow(QStringLiteral("https")), QStringLiteral("Browser"));
            row.enabled = true;
            return row;
        }) << false << "Browser"
                                       << "web scheme ticked"
                                       << "-" << QStringList();
    }

    void typeRow()
    {
        QFETCH(TargetRowMaker, make);
        QFETCH(bool, routerMode);
        // No change result is passed, so these cases see the notes without a failed change.
        // routerMode goes to the constructor and is not part of the source row.
        const TypeListRow row(make(), std::nullopt, routerMode);
        QFETCH(QString, expectedApp);
        // A row without an app is compared as an empty string, so "" in the table stands for no
        // app.
        QCOMPARE(row.app ? row.app->name : QString(), expectedApp);
        QFETCH(QString, expectedFlags);
        QCOMPARE(flags(row), expectedFlags);
        QFETCH(QString, expectedLostTo);
        QCOMPARE(lostTo(row), expectedLostTo);
        QFETCH(QStringList, notes);
        QCOMPARE(row.statusNotes(), notes);
    }

    void typeRow_carriesTheRowsLists()
    {
        TargetRow source = openedBy(extRow(QStringLiteral("jpg"), declaredType(QStringLiteral("image/jpeg")),
                                           {QStringLiteral("jpeg")}),
                                    QStringLiteral("Viewer"));
        // Two candidates and two categories in a set order let the comparisons below catch a
        // dropped or reordered element.
        source.candidates = {app(QStringLiteral("Viewer")), app(QStringLiteral("Painter"))};
        source.categories = {QStringLiteral("Images"), QStringLiteral("Photos")};
        // The source holds a runner, but the row keeps only its name, as the defaultAppName check
        // at the end shows.
        source.recordedDefault = runner(QStringLiteral("Painter"));
        const TypeListRow row(source, std::nullopt, false);
        QCOMPARE(row.display, QStringLiteral(".jpg"));
        // For an unmerged extension row the id is the same dotted text as the display.
        QCOMPARE(row.id(), QStringLiteral(".jpg"));
        QCOMPARE(row.typeIdentifier, std::optional<QString>(QStringLiteral("image/jpeg")));
        QCOMPARE(row.sharedWith, QStringList{QStringLiteral("jpeg")});
        QCOMPARE(row.candidates, source.candidates);
        QCOMPARE(row.categories, source.categories);
        QCOMPARE(row.defaultAppName, std::optional<QString>(QStringLiteral("Painter")));
    }

    // 13 aliases name the first 12 and count one more.
    void aliasNote_cutsAfterTwelve()
    {
        const TypeListRow row(extRow(QStringLiteral("a"), declaredType(QStringLiteral("t")), aliases(13)),
                              std::nullopt, false);
        // Builds the expected list apart from aliasesHelp(): a0 to a11 become ".a0, .a1, ...
        // .a11", and 13 - 12 leaves 1 for andMore().
        QStringList dotted;
        for (const QString& name : aliases(12))
            dotted.append(u'.' + name);
        const QString expected = AppCopy::List::aliasesHelp(aliases(13), 12);
        // This shows that the row passes all 13 names with a limit of 12. The two checks after it
        // look at the text itself, which this comparison alone would not do.
        QCOMPARE(row.statusNotes(), QStringList{expected});
        QVERIFY(expected.contains(AppCopy::Common::andMore(dotted.join(QStringLiteral(", ")), 1)));
        // .a12 is the thirteenth name, the first one past the limit, so it must be counted and not
        // written out.
        QVERIFY(!expected.contains(QStringLiteral(".a12")));
    }

    void subtitle_data()
    {
        QTest::addColumn<TargetRowMaker>("make");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("declared type") << TargetRowMaker([] {
            return extRow(QStringLiteral("pdf"), declaredType(QStringLiteral("application/pdf")));
        }) << "application/pdf";
        // A dynamic type has an identifier, but the row leaves it out, so the subtitle is empty
        // just as for an extension without a type.
        QTest::newRow("dynamic type") << TargetRowMaker([] {
            return extRow(QStringLiteral("qqq"), dynamicType(QStringLiteral("qqq")));
        }) << "";
        QTest::newRow("resolved extension without a type")
            << TargetRowMaker([] { return extRow(QStringLiteral("qqq"), std::nullopt); }) << "";
        QTest::newRow("unresolved") << TargetRowMaker([] { return unresolvedRow(QStringLiteral("qqq")); })
                                    << "";
        // For a scheme typeIdentifier holds display text, not the identifier of a type, so code
        // that reads the field must check isScheme first.
        QTest::newRow("scheme") << TargetRowMaker([] { return schemeRow(QStringLiteral("mailto")); })
                                << AppCopy::List::urlSchemeSubtitle();
    }

    void subtitle()
    {
        QFETCH(TargetRowMaker, make);
        const TypeListRow row(make(), std::nullopt, false);
        QFETCH(QString, subtitle);
        // The subtitle is read from typeIdentifier. value_or() turns a missing one into the empty
        // string that the table uses.
        QCOMPARE(row.typeIdentifier.value_or(QString()), subtitle);
    }

    void failureReason_data()
    {
        QTest::addColumn<std::optional<ApplyResult>>("result");
        // The reason is optional and not a plain string, so that "no failure" and "failed without
        // a message" remain two different expectations.
        QTest::addColumn<std::optional<QString>>("reason");
        const Target pdf = Target::ext(QStringLiteral("pdf"));
        const Association type = Association::contentType(QStringLiteral("application/pdf"));
        // Capturing by reference is enough here: the lambda is called only while this function
        // fills the table, unlike the makers in the other tables.
        auto result = [&](ApplyStatus status) {
            return std::optional<ApplyResult>(ApplyResult{pdf, type, status});
        };
        QTest::newRow("no result") << std::optional<ApplyResult>() << std::optional<QString>();
        QTest::newRow("native") << result(ApplyStatus::native()) << std::optional<QString>();
        QTest::newRow("proxied") << result(ApplyStatus::proxied()) << std::optional<QString>();
        QTest::newRow("unhandled") << result(ApplyStatus::unhandled()) << std::optional<QString>();
        QTest::newRow("unchanged") << result(ApplyStatus::unchanged()) << std::optional<QString>();
        QTest::newRow("failed") << result(ApplyStatus::failed(QStringLiteral("Viewer did not take over pdf")))
                                << std::optional<QString>(QStringLiteral("Viewer did not take over pdf"));
        // A failure with empty text must still count as one: the expected value is an optional
        // that holds an empty string, which does not equal std::nullopt.
        QTest::newRow("failed, no words")
            << result(ApplyStatus::failed(QString())) << std::optional<QString>(QString());
    }

    void failureReason()
    {
        QFETCH(std::optional<ApplyResult>, result);
        // The source row is the same for every case, so a difference in failureReason can come
        // only from the change result.
        const TypeListRow row(extRow(QStringLiteral("pdf"), declaredType(QStringLiteral("application/pdf"))),
                              result, false);
        QFETCH(std::optional<QString>, reason);
        QCOMPARE(row.failureReason, reason);
    }

    void profileRow_data()
    {
        QTest::addColumn<ProfileRowMaker>("make");
        QTest::addColumn<bool>("routerMode");
        QTest::addColumn<QString>("expectedApp");
        QTest::addColumn<QString>("expectedFlags");
        QTest::addColumn<QStringList>("notes");

        const TypeRef pdf = declaredType(QStringLiteral("application/pdf"));
        // The profile counterpart of the held row above. The proxy appears as runnerName, and the
        // cases below expect no app unless a route is set.
        auto held = [pdf] {
            ProfileRow row = entryRow(QStringLiteral("pdf"), pdf);
            row.isHeldByProxy = true;
            row.runnerName = QStringLiteral("Quorvalen");
            return row;
        };
        // For a profile entry the chooser follows from a filled ask list, where a TargetRow has
        // isChooser. Its note again stands alone in place of managedUnsetHelp.
        QTest::newRow("asks, and held") << ProfileRowMaker([held] {
            ProfileRow row = held();
            row.ask = {runner(QStringLiteral("Viewer")), runner(QStringLiteral("Painter"))};
            return row;
        }) << true << ""
                                        << "managed routed chooser"
                                        << QStringList{AppCopy::Chooser::tagHelp()};
        QTest::newRow("held, no route, router mode")
            << ProfileRowMaker(held) << true << ""
            << "managed routed" << QStringList{AppCopy::List::managedUnsetHelp()};
        QTest::newRow("held, routed, router mode off") << ProfileRowMaker([held] {
            ProfileRow row = held();
            row.routedTo = app(QStringLiteral("Painter"));
            return row;
        }) << false << "Painter"
                                                       << "managed"
                                                       << QStringList{AppCopy::List::managedHelp()};
        // The order is the reverse of a TargetRow's: the app recorded in the entry, Viewer, wins
        // over the current route, Painter. The route's app is shown only when the entry has none
        // of its own, as in the case before.
        QTest::newRow("routed now, not the entry's app: the entry's app")
            << ProfileRowMaker([pdf] {
                   ProfileRow row = recording(entryRow(QStringLiteral("pdf"), pdf), QStringLiteral("Viewer"));
                   row.isRoutedNow = true;
                   row.routedTo = app(QStringLiteral("Painter"));
                   return row;
               })
            << true << "Viewer"
            << "managed routed" << QStringList{AppCopy::List::routedHelp()};
        // The last argument, false, marks the app as not installed. The row then shows no app at
        // all, not the name Gone.
        QTest::newRow("app not installed") << ProfileRowMaker([pdf] {
            return recording(entryRow(QStringLiteral("pdf"), pdf), QStringLiteral("Gone"), false);
        }) << false << ""
                                           << "" << QStringList();
        // Built straight from a Target, so the entry has no type. A TargetRow for the same
        // extension may read "unresolved", but an entry must show only "ticked".
        QTest::newRow("no type: never unresolved") << ProfileRowMaker([] {
            ProfileRow row(Target::ext(QStringLiteral("zzz")));
            row.enabled = true;
            return row;
        }) << false << ""
                                                   << "ticked" << QStringList();
        QTest::newRow("scheme, undeclared") << ProfileRowMaker([] {
            ProfileRow row = entrySchemeRow(QStringLiteral("gopher"));
            row.isUndeclared = true;
            return row;
        }) << false << ""
                                            << "scheme undeclared"
                                            << QStringList{AppCopy::List::unknownSchemeHelp()};
    }

    void profileRow()
    {
        QFETCH(ProfileRowMaker, make);
        QFETCH(bool, routerMode);
        // The constructor for profile entries takes no change result, unlike the one used in
        // typeRow().
        const TypeListRow row(make(), routerMode);
        QFETCH(QString, expectedApp);
        QCOMPARE(row.app ? row.app->name : QString(), expectedApp);
        QFETCH(QString, expectedFlags);
        QCOMPARE(flags(row), expectedFlags);
        QFETCH(QStringList, notes);
        QCOMPARE(row.statusNotes(), notes);
        // An entry has no change result, no categories and is never a lost chooser.
        QCOMPARE(row.failureReason, std::nullopt);
        QVERIFY(row.categories.isEmpty());
        QCOMPARE(lostTo(row), QStringLiteral("-"));
    }

    void profileRow_defaultAppName()
    {
        ProfileRow entry =
            recording(entryRow(QStringLiteral("pdf"), declaredType(QStringLiteral("application/pdf"))),
                      QStringLiteral("Viewer"));
        // The entry's own app, Viewer, must not pass for the default. The name stays unset until
        // recordedDefault is filled, and then it is Painter, not Viewer.
        QCOMPARE(TypeListRow(entry, false).defaultAppName, std::nullopt);
        entry.recordedDefault = runner(QStringLiteral("Painter"));
        QCOMPARE(TypeListRow(entry, false).defaultAppName, std::optional<QString>(QStringLiteral("Painter")));
    }

    void merging_data()
    {
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<QList<bool>>("ticks");
        QTest::addColumn<QStringList>("sharedWith");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QStringList>("mergedSharedWith");
        QTest::addColumn<bool>("enabled");

        // Each extension's row lists the extensions of its type but itself.
        const QStringList jpegFamily{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe")};
        // A single row comes back as it was. jpegFamily contains jpg, and jpg stays in sharedWith
        // although the display shows it too.
        QTest::newRow("one row unchanged") << QStringList{QStringLiteral("jpg")} << QList<bool>{false}
                                           << jpegFamily << ".jpg" << jpegFamily << false;
        // Displays are joined with two spaces, and the extensions now shown leave the shared list:
        // jpg, jpeg, jpe without jpg and jpeg is jpe.
        QTest::newRow("two rows, both ticked")
            << QStringList{QStringLiteral("jpg"), QStringLiteral("jpeg")} << QList<bool>{true, true}
            << jpegFamily << ".jpg  .jpeg" << QStringList{QStringLiteral("jpe")} << true;
        // A merged row is ticked only if all its rows are, so true and false give false.
        QTest::newRow("one row not ticked")
            << QStringList{QStringLiteral("jpg"), QStringLiteral("jpeg")} << QList<bool>{true, false}
            << jpegFamily << ".jpg  .jpeg" << QStringList{QStringLiteral("jpe")} << false;
        // The leading dot is ignored when shown extensions are removed: .jpeg and jpe both go, and
        // only jfif is left.
        QTest::newRow("names with and without the dot")
            << QStringList{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe")}
            << QList<bool>{true, true, true}
            << QStringList{QStringLiteral(".jpeg"), QStringLiteral("jpe"), QStringLiteral("jfif")}
            << ".jpg  .jpeg  .jpe" << QStringList{QStringLiteral("jfif")} << true;
    }

    void merging()
    {
        QFETCH(QStringList, extensions);
        QFETCH(QList<bool>, ticks);
        QFETCH(QStringList, sharedWith);
        QList<TypeListRow> rows;
        // ticks is read with the same index, so each table row needs one tick per extension.
        for (qsizetype i = 0; i < extensions.size(); ++i) {
            // The first row is opened by Viewer and later ones by Painter, so a merge that took
            // its app from another row would fail the check on merged.app below.
            TargetRow source =
                openedBy(extRow(extensions[i], declaredType(QStringLiteral("image/jpeg")), sharedWith),
                         i == 0 ? QStringLiteral("Viewer") : QStringLiteral("Painter"));
            source.enabled = ticks[i];
            rows.append(TypeListRow(source, std::nullopt, false));
        }
        // The list must not be empty here, since the checks below dereference merged.app and call
        // rows.first(). Each table row therefore names at least one extension.
        const TypeListRow merged = TypeListRow::merging(rows);
        QFETCH(QString, display);
        QCOMPARE(merged.display, display);
        QFETCH(QStringList, mergedSharedWith);
        QCOMPARE(merged.sharedWith, mergedSharedWith);
        QFETCH(bool, enabled);
        QCOMPARE(merged.enabled, enabled);
        // Everything else is the first row's.
        QCOMPARE(merged.app->name, QStringLiteral("Viewer"));
        QCOMPARE(merged.typeIdentifier, rows.first().typeIdentifier);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in this source file
// and not in a header. It has to come after the class.
QUORVALEN_TEST_MAIN(TestTypeListRow)
#include "tst_typelistrow.moc"
