#include "MimeAppsList.h"
#include "SeveralTypesUndo.h"
#include "TestHome.h"
#include "TypeLinesUndo.h"

#include <QTest>

#include <algorithm>

namespace {

const QString plain = QStringLiteral("text/plain");
const QString ours = QStringLiteral("org.quorvalen.Quorvalen.desktop");

MimeAppsList parsed(const QByteArray& bytes)
{
    auto list = MimeAppsList::parse(bytes, QStringLiteral("/x/mimeapps.list"));
    if (!list)
        qFatal("%s", qPrintable(list.error()));
    return *list;
}

TypeLinesUndo::Before found(const MimeAppsList& list)
{
    return {list.presentHandlerGroups(), list.lineCount(), list.typeLines(plain)};
}

// What `gio mime text/plain <app>` writes: the app alone as the default, and first among the type's added
// associations.
void gioSetsDefault(MimeAppsList& list, const QString& app)
{
    list.setTypeItems(MimeAppsList::defaultApplications, plain, {}, {app});
    QStringList added = list.typeItems(MimeAppsList::addedAssociations, plain);
    added.removeAll(app);
    added.prepend(app);
    list.setTypeItems(MimeAppsList::addedAssociations, plain, {}, added);
}

} // namespace

// An undo takes back what its change did to a type's lines, and only that: what other programs wrote to the
// same lines since stays, and the default the change replaced comes back only while the user's list still
// names the change's. Where nobody else touched the type's lines, the list reads as before, byte for byte.
class TestTypeLinesUndo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The user's list: the change made `changedTo` the default the way Quorvalen writes it; then another
    // program (`later`) did what it did.
    void sharedList_keepsWhatOthersWroteSince_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("later");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<bool>("stands");
        const QByteArray first(
            "# mine\n[Default Applications]\ntext/plain=first.desktop\nimage/png=v.desktop;\n\n"
            "[Added Associations]\ntext/plain=first.desktop;third.desktop;\n");
        QTest::newRow("nobody else wrote: back byte for byte") << first << QString() << first << true;
        QTest::newRow("another app made the default since: it stays, with its association")
            << first << QStringLiteral("default fourth.desktop")
            << QByteArray(
                   "# mine\n[Default Applications]\ntext/plain=fourth.desktop;\nimage/png=v.desktop;\n\n"
                   "[Added Associations]\ntext/plain=fourth.desktop;first.desktop;third.desktop;\n")
            << false;
        QTest::newRow("another app associated since: the old default comes back beside it")
            << first << QStringLiteral("associate fourth.desktop")
            << QByteArray(
                   "# mine\n[Default Applications]\ntext/plain=first.desktop;\nimage/png=v.desktop;\n\n"
                   "[Added Associations]\ntext/plain=first.desktop;third.desktop;fourth.desktop;\n")
            << true;
        QTest::newRow("the default taken out since: no default comes back")
            << first << QStringLiteral("default -")
            << QByteArray("# mine\n[Default Applications]\nimage/png=v.desktop;\n\n"
                          "[Added Associations]\ntext/plain=first.desktop;third.desktop;\n")
            << false;
        QTest::newRow("another type written since: the type's lines come back exactly")
            << first << QStringLiteral("other")
            << QByteArray(
                   "# mine\n[Default Applications]\ntext/plain=first.desktop\nimage/png=v.desktop;\n\n"
                   "[Added Associations]\ntext/plain=first.desktop;third.desktop;\nimage/gif=g.desktop;\n")
            << true;
        const QByteArray removedBefore(
            "[Default Applications]\ntext/plain=first.desktop;\n[Removed Associations]\n"
            "text/plain=gone.desktop;org.quorvalen.Quorvalen.desktop;old.desktop;\n");
        QTest::newRow("a removed association the change took out goes back to its place")
            << removedBefore << QStringLiteral("associate fourth.desktop")
            << QByteArray("[Default Applications]\ntext/plain=first.desktop;\n[Removed Associations]\n"
                          "text/plain=gone.desktop;org.quorvalen.Quorvalen.desktop;old.desktop;\n\n"
                          "[Added Associations]\ntext/plain=fourth.desktop;\n")
            << true;
        QTest::newRow("groups the change made go when nothing is left in them")
            << QByteArray("[X-Other]\nk=v\n") << QStringLiteral("other")
            << QByteArray("[X-Other]\nk=v\n\n[Added Associations]\nimage/gif=g.desktop;\n") << true;
        const QByteArray crlf(
            "[Added Associations]\r\ntext/plain=first.desktop;\r\n[Default Applications]\r\n"
            "image/png=v.desktop;\r\ntext/plain=first.desktop;");
        QTest::newRow("a CR LF list whose last line is the type's, unterminated")
            << crlf << QString() << crlf << true;
    }
    void sharedList_keepsWhatOthersWroteSince()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, later);
        QFETCH(QByteArray, expected);
        QFETCH(bool, stands);
        MimeAppsList list = parsed(before);
        const TypeLinesUndo::Before recorded = found(list);

        QVERIFY(list.setDefault(plain, ours));
        const QString what = later.section(u' ', 0, 0);
        const QString app = later.section(u' ', 1);
        if (what == u"default" && app == u"-")
            list.setTypeItems(MimeAppsList::defaultApplications, plain, {}, {});
        else if (what == u"default")
            gioSetsDefault(list, app);
        else if (what == u"associate")
            list.setTypeItems(MimeAppsList::addedAssociations, plain, {},
                              list.typeItems(MimeAppsList::addedAssociations, plain) + QStringList{app});
        else if (what == u"other")
            list.setValues(MimeAppsList::addedAssociations, QStringLiteral("image/gif"),
                           {QStringLiteral("g.desktop")});

        const TypeLinesUndo undo(plain, {}, {ours, QStringLiteral("first-choice.desktop")});
        QCOMPARE(undo.defaultStands(list, recorded), stands);
        undo.apply(list, recorded, TypeLinesUndo::Role::Shared, stands);
        QCOMPARE(list.text(), expected);
        // Undone once, there is nothing more to take back.
        QVERIFY(!undo.apply(list, recorded, TypeLinesUndo::Role::Shared, undo.defaultStands(list, recorded)));
    }

    // The desktop's own list (gnome-mimeapps.list): the change only took the type's default out of it, so
    // that it would not hide the user's list's. The line comes back while the change's default still stands,
    // and not once another program chose one: it would hide that choice in this desktop's sessions.
    void desktopList_getsItsDefaultBackOnlyWhileTheChangesStands_data()
    {
        QTest::addColumn<bool>("stands");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray gnome(
            "# GNOME's own\n[Default Applications]\nimage/png=n.desktop;\ntext/plain=n.desktop;\n"
            "[Added Associations]\ntext/plain=n.desktop;\n");
        QTest::newRow("the change's default stands") << true << gnome;
        QTest::newRow("another program chose one since")
            << false
            << QByteArray("# GNOME's own\n[Default Applications]\nimage/png=n.desktop;\n"
                          "[Added Associations]\ntext/plain=n.desktop;\n");
    }
    void desktopList_getsItsDefaultBackOnlyWhileTheChangesStands()
    {
        QFETCH(bool, stands);
        QFETCH(QByteArray, expected);
        MimeAppsList list =
            parsed("# GNOME's own\n[Default Applications]\nimage/png=n.desktop;\ntext/plain=n.desktop;\n"
                   "[Added Associations]\ntext/plain=n.desktop;\n");
        const TypeLinesUndo::Before recorded = found(list);
        QVERIFY(list.removeDefault(plain));

        const TypeLinesUndo undo(plain, {}, {ours});
        undo.apply(list, recorded, TypeLinesUndo::Role::DesktopOwn, stands);
        QCOMPARE(list.text(), expected);
    }

    // A change over several types, undone one type after the other as its record is: until a type's own
    // undo, what the change wrote for it stands among the lines of the others, above or below the places
    // theirs go back to. Whatever the order of the types and which of them had lines of their own, the list
    // reads as before, byte for byte; also where another program took the association the change added for
    // a type still to be undone out since, leaving the group the change made with nothing of the first.
    void severalTypes_undoneOneAfterTheOther_leaveTheListAsItWas_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<bool>("desktopsOwn");
        QTest::addColumn<QString>("takenOutSince");
        const QByteArray addedFirst("[Added Associations]\nimage/png=v.desktop;\n\n[Default Applications]\n"
                                    "application/pdf=v.desktop;\ntext/markdown=first.desktop;\n"
                                    "video/mp4=p.desktop;\n");
        QStringList order{QStringLiteral("application/x-shellscript"), QStringLiteral("text/markdown"),
                          QStringLiteral("text/x-python")};
        do {
            QTest::addRow("Added Associations first: %s", qPrintable(order.join(u' ')))
                << addedFirst << order << false << QString();
        } while (std::next_permutation(order.begin(), order.end()));
        const QByteArray gnome(
            "# GNOME's own\n[Default Applications]\napplication/x-shellscript=w.desktop;\n"
            "application/pdf=v.desktop;\ntext/x-python=w.desktop;\ntext/markdown=w.desktop;\n"
            "video/mp4=p.desktop;\n\n[Added Associations]\ntext/markdown=w.desktop;\n");
        const QStringList eight{QStringLiteral("text/markdown"),
                                QStringLiteral("text/x-python"),
                                QStringLiteral("application/x-shellscript"),
                                plain,
                                QStringLiteral("text/csv"),
                                QStringLiteral("text/x-csrc"),
                                QStringLiteral("application/javascript"),
                                QStringLiteral("text/x-log")};
        QStringList reversed = eight;
        std::reverse(reversed.begin(), reversed.end());
        for (const QStringList& types : {eight, reversed}) {
            QTest::addRow("the desktop's own list, eight types from %s", qPrintable(types.first()))
                << gnome << types << true << QString();
            QTest::addRow("the user's list, eight types from %s", qPrintable(types.first()))
                << gnome << types << false << QString();
        }
        // GNOME's own list may hold associations (GIO reads none there), which taking its defaults out leaves
        // alone: the lines of a type undone later stand where they stood, above and below the first's, the
        // last one ending the list with a "\r" and no line break.
        const QByteArray gnomeAdded("# GNOME's own\n[Added Associations]\ntext/markdown=w.desktop;\n"
                                    "video/mp4=p.desktop;\ntext/markdown=first.desktop;\r");
        const QStringList videoFirst{QStringLiteral("video/mp4"), QStringLiteral("text/markdown")};
        QTest::newRow("the desktop's own associations, a later type's lines around the first's")
            << gnomeAdded << videoFirst << true << QString();
        QTest::newRow("the desktop's own associations, a later type's lines around the first's, reversed")
            << gnomeAdded << QStringList{videoFirst.last(), videoFirst.first()} << true << QString();
        const QStringList two{QStringLiteral("text/markdown"), plain};
        QTest::newRow("a later type's association taken out since, a blank line ending the list")
            << QByteArray(
                   "[Default Applications]\ntext/markdown=first.desktop;\napplication/pdf=v.desktop;\n\n")
            << two << false << plain;
        QTest::newRow("a later type's association taken out since, two blank lines ending the list")
            << QByteArray("[Default Applications]\napplication/pdf=v.desktop;\n\n\n") << two << false
            << plain;
    }
    void severalTypes_undoneOneAfterTheOther_leaveTheListAsItWas()
    {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, types);
        QFETCH(bool, desktopsOwn);
        QFETCH(QString, takenOutSince);
        QList<SeveralTypesUndo::ChangedType> changed;
        for (const QString& type : std::as_const(types))
            changed.append({type, {}});
        const auto role = desktopsOwn ? TypeLinesUndo::Role::DesktopOwn : TypeLinesUndo::Role::Shared;
        const auto since = [&](MimeAppsList& list) {
            if (!takenOutSince.isEmpty())
                list.setTypeItems(MimeAppsList::addedAssociations, takenOutSince, {}, {});
        };
        QCOMPARE(SeveralTypesUndo::changedAndUndone(parsed(before), changed, role, ours, {ours}, since),
                 before);
    }

    // A record from before the apps a change wrote were kept: its lines go back exactly as recorded.
    void recordWithoutTheChangesApps_putsTheLinesBackAsRecorded()
    {
        MimeAppsList list = parsed("[Default Applications]\ntext/plain=first.desktop;\n");
        const TypeLinesUndo::Before recorded = found(list);
        QVERIFY(list.setDefault(plain, ours));
        gioSetsDefault(list, QStringLiteral("fourth.desktop"));

        const TypeLinesUndo undo(plain, {}, {});
        QVERIFY(undo.defaultStands(list, recorded));
        QVERIFY(undo.apply(list, recorded, TypeLinesUndo::Role::Shared, true));
        QCOMPARE(list.text(), QByteArray("[Default Applications]\ntext/plain=first.desktop;\n"));
    }

    // A line put back after a last line that had no line break: that line keeps the "\r" it ended with, as
    // the reader read it (which drops one "\r" before a line break).
    void lineAfterAnUnterminatedLastLine_leavesThatLineAsItWasRead()
    {
        MimeAppsList list = parsed("[Default Applications]\nimage/png=v.desktop;\r");
        const QStringList png =
            list.typeItems(MimeAppsList::defaultApplications, QStringLiteral("image/png"));
        QVERIFY(list.restoreTypeLines(plain, {}, {MimeAppsList::defaultApplications}, 3,
                                      {{2, MimeAppsList::defaultApplications, "text/plain=w.desktop;"}}));
        QCOMPARE(list.text(),
                 QByteArray("[Default Applications]\nimage/png=v.desktop;\r\r\ntext/plain=w.desktop;"));
        QCOMPARE(
            parsed(list.text()).typeItems(MimeAppsList::defaultApplications, QStringLiteral("image/png")),
            png);
    }

    // A record that says the list had fewer lines than it records, on a list left with nothing but the type's
    // own group: nothing is read past the end of the list.
    void recordThatCountsFewerLinesThanItHolds_readsNothingPastTheList()
    {
        MimeAppsList list = parsed("[Added Associations]\ntext/plain=q.desktop;\n");
        QVERIFY(list.restoreTypeLines(plain, {}, {}, 0,
                                      {{5, MimeAppsList::defaultApplications, "text/plain=a;"}}));
        QVERIFY(MimeAppsList::parse(list.text(), QString()));
    }
};

QUORVALEN_TEST_MAIN(TestTypeLinesUndo)
#include "tst_typelinesundo.moc"
